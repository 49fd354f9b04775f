#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/LevelData.h"

// A run's timeline read back from its CSV.
struct TimelineRow {
    double time = 0;  // seconds of play
    int session = 0;
    double balance = 0;
    double incomePerMinute = 0;
    double earned = 0;      // everything the cars have paid since the first start
    std::vector<int> cars;  // by level
    int stations = 0;
    int roads = 0;
    int adverts = 0;
    int affordable = 0;  // purchase buttons the player could pay for
    std::string event;   // open, sample, buy, affordable, close
    std::string item;    // what was bought
    double price = 0;
    std::string paid;  // coins or advert
};

struct Timeline {
    std::string policy;
    unsigned seed = 0;
    std::vector<TimelineRow> rows;

    // Seconds of play when `item` ("station C", "road 3") was bought; nullopt if never.
    std::optional<double> TimeOf(const std::string& item) const;
    // The longest stretch within [0, until] seconds in which nothing could be bought.
    double LongestIdle(double until) const;
    // The last row at or before `time` (the first row if none).
    const TimelineRow* At(double time) const;
    double End() const { return rows.empty() ? 0 : rows.back().time; }
};

std::optional<Timeline> ReadTimeline(std::istream& in, std::string* error);

// Everything a level lets a player unlock, in purchase order: "station C" ... "road 1" ...
std::vector<std::string> UnlockItems(const LevelData& level);

struct Spread {
    int reached = 0;  // runs that got there
    int runs = 0;
    double median = 0, low = 0, high = 0;  // over the runs that got there
};
Spread SpreadOf(std::vector<double> values, int runs);

// Minutes to `item` over the runs of one policy.
Spread MinutesTo(const std::vector<Timeline>& runs, const std::string& item);

// The median over runs of a value sampled at `time` (runs shorter than that are left out).
double MedianAt(const std::vector<Timeline>& runs, double time,
                double (*value)(const TimelineRow&));

struct PolicyRuns {
    std::string policy;
    std::vector<Timeline> runs;
};

// The summary table in Markdown: minutes to each station and road per policy
// (median and range over seeds), and a few figures per policy.
void WriteSummaryMarkdown(std::ostream& out, const std::vector<PolicyRuns>& policies,
                          const LevelData& level);
// The same unlock times as CSV for charts: item, then per policy median, low, high.
void WriteUnlockCsv(std::ostream& out, const std::vector<PolicyRuns>& policies,
                    const LevelData& level);
// Median balance and income per minute over the runs, a row a sample time.
void WriteMedianCsv(std::ostream& out, const std::vector<Timeline>& runs, double step);
