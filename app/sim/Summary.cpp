/*
 * Reads a run's timeline CSV back into rows and condenses many such runs into medians, as Markdown
 * tables and CSV for charts. ReadTimeline builds a Timeline, whose queries answer for one run.
 * MinutesTo and MedianAt ask those queries of several runs and pass the answers through SpreadOf,
 * and the writers print the results. Rows keep time in seconds; unlock times and time axes are
 * turned into minutes on the way out. Unlocks are matched by item text, so the names here must
 * equal those the simulation writes.
 */
#include "app/sim/Summary.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/sim/Simulation.h"

namespace {

// Plain split with no quoting, so a cell can't hold a comma. getline yields nothing after a final
// comma, so the last empty cell is added by hand: "a,b," gives three cells. Rows that are not
// purchases end this way, with an empty paid cell, and would otherwise fail the cell count check.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// Empty text counts as 0 because rows without an item leave the price blank. Otherwise the whole
// text must parse to a finite number: "12x", "inf" and "nan" are refused.
bool ToNumber(const std::string& text, double* out) {
    if (text.empty()) {
        *out = 0;
        return true;
    }
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*out);
}

// Tenths below ten minutes, whole minutes above.
std::string Minutes(double m) {
    // The limit is 9.95 and not 10 because one decimal would round 9.96 up to "10.0"; this way it
    // prints as "10".
    return m < 9.95 ? fmt::format("{:.1f}", m) : fmt::format("{:.0f}", m);
}

// The median and range cover only the runs that got there. With three runs, two of them arriving
// at 4 and 6 minutes, the cell reads "5.0 (4.0–6.0) 2/3".
std::string Cell(const Spread& s) {
    if (s.reached == 0) return "—";
    std::string text = Minutes(s.median);
    if (s.runs > 1) text += " (" + Minutes(s.low) + "–" + Minutes(s.high) + ")";
    if (s.reached < s.runs) text += fmt::format(" {}/{}", s.reached, s.runs);
    return text;
}

double Balance(const TimelineRow& r) {
    return r.balance;
}
double Income(const TimelineRow& r) {
    return r.incomePerMinute;
}

}  // namespace

// Columns are found by header name, so their order is free and extra ones are ignored. The first
// bad row rejects the whole timeline, with its line number in the error.
std::optional<Timeline> ReadTimeline(std::istream& in, std::string* error) {
    std::string header;
    if (!std::getline(in, header)) {
        *error = "an empty timeline";
        return std::nullopt;
    }
    const std::vector<std::string> names = SplitCsv(header);
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < names.size(); ++i) column[names[i]] = i;
    for (const char* needed :
         {"time_s", "session", "balance", "income_per_min", "earned", "stations", "roads",
          "adverts", "affordable", "event", "item", "price", "paid"})
        if (!column.contains(needed)) {
            *error = std::string("the timeline has no column ") + needed;
            return std::nullopt;
        }
    // Counts up from cars_1 and stops at the first gap, so row.cars[0] is level 1 whatever the
    // number of levels.
    std::vector<size_t> carColumns;
    for (int k = 1; column.contains("cars_" + std::to_string(k)); ++k)
        carColumns.push_back(column["cars_" + std::to_string(k)]);

    Timeline t;
    int lineNumber = 1;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (line.empty()) continue;
        const std::vector<std::string> cells = SplitCsv(line);
        // Also keeps every column index below within the row's cells.
        if (cells.size() != names.size()) {
            *error = fmt::format("line {}: {} cells, the header has {}", lineNumber, cells.size(),
                                 names.size());
            return std::nullopt;
        }
        // Use only names from the required list above: the map's [] would add an unknown name with
        // index 0 and quietly read the first cell.
        auto number = [&](const char* name, double* out) {
            if (ToNumber(cells[column[name]], out)) return true;
            *error = fmt::format("line {}: {} is not a number", lineNumber, name);
            return false;
        };
        TimelineRow row;
        double session = 0, stations = 0, roads = 0, adverts = 0, affordable = 0;
        if (!number("time_s", &row.time) || !number("session", &session) ||
            !number("balance", &row.balance) || !number("income_per_min", &row.incomePerMinute) ||
            !number("earned", &row.earned) || !number("stations", &stations) ||
            !number("roads", &roads) || !number("adverts", &adverts) ||
            !number("affordable", &affordable) || !number("price", &row.price))
            return std::nullopt;
        row.session = static_cast<int>(session);
        row.stations = static_cast<int>(stations);
        row.roads = static_cast<int>(roads);
        row.adverts = static_cast<int>(adverts);
        row.affordable = static_cast<int>(affordable);
        for (size_t c : carColumns) {
            double cars = 0;
            if (!ToNumber(cells[c], &cars)) {
                *error = fmt::format("line {}: a car count is not a number", lineNumber);
                return std::nullopt;
            }
            row.cars.push_back(static_cast<int>(cars));
        }
        row.event = cells[column["event"]];
        row.item = cells[column["item"]];
        row.paid = cells[column["paid"]];
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Rows are searched in order, so an item bought many times, such as "car", gives its first
// purchase, in seconds.
std::optional<double> Timeline::TimeOf(const std::string& item) const {
    for (const TimelineRow& r : rows)
        if (r.event == "buy" && r.item == item) return r.time;
    return std::nullopt;
}

// A stretch runs from the first row with nothing affordable to the next row with something. With
// zeros from 10 to 40 and from 50 on, End() at 120 and until = 100, the stretches are 30 and 50,
// so the result is 50.
double Timeline::LongestIdle(double until) const {
    double longest = 0;
    std::optional<double> idleSince;
    for (const TimelineRow& r : rows) {
        const double t = std::min(r.time, until);
        if (r.affordable == 0) {
            if (!idleSince) idleSince = t;
        } else if (idleSince) {
            longest = std::max(longest, t - *idleSince);
            idleSince.reset();
        }
        if (r.time >= until) break;
    }
    // A stretch still open when the rows or the window run out has no closing row, so it is
    // measured here.
    if (idleSince) longest = std::max(longest, std::min(End(), until) - *idleSince);
    return longest;
}

// Relies on rows in time order. Among rows with the same time the last wins, a time before the
// first row gives the first row, and only an empty timeline gives null. The pointer looks into
// rows.
const TimelineRow* Timeline::At(double time) const {
    const TimelineRow* found = rows.empty() ? nullptr : &rows.front();
    for (const TimelineRow& r : rows) {
        if (r.time > time) break;
        found = &r;
    }
    return found;
}

// Stations first, from the third on, then roads numbered from 1. WriteSummaryMarkdown turns an
// index in this list back into a station or road, so the order and the skipped two must change in
// both places.
std::vector<std::string> UnlockItems(const LevelData& level) {
    std::vector<std::string> items;
    for (size_t s = 2; s < level.stations.size(); ++s)
        items.push_back("station " + IDName(level.stations[s].id));
    for (size_t r = 0; r < level.roads.size(); ++r)
        items.push_back("road " + std::to_string(r + 1));
    return items;
}

// Takes a copy because it sorts. An even count averages the middle pair: 3, 9, 5, 7 gives 6, with
// low 3 and high 9.
Spread SpreadOf(std::vector<double> values, int runs) {
    Spread s;
    s.runs = runs;
    s.reached = static_cast<int>(values.size());
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.low = values.front();
    s.high = values.back();
    return s;
}

// A run that never bought the item adds no value but still counts in runs, which is how "2/3"
// comes about.
Spread MinutesTo(const std::vector<Timeline>& runs, const std::string& item) {
    std::vector<double> minutes;
    for (const Timeline& t : runs)
        if (auto at = t.TimeOf(item)) minutes.push_back(*at / 60.0);
    return SpreadOf(minutes, static_cast<int>(runs.size()));
}

// Runs that ended before this time are left out, so their last value doesn't stand in for later
// play. The small slack absorbs rounding in the times.
double MedianAt(const std::vector<Timeline>& runs, double time,
                double (*value)(const TimelineRow&)) {
    std::vector<double> values;
    for (const Timeline& t : runs)
        if (t.End() + 1e-6 >= time)
            if (const TimelineRow* r = t.At(time)) values.push_back(value(*r));
    return SpreadOf(values, static_cast<int>(values.size())).median;
}

void WriteSummaryMarkdown(std::ostream& out, const std::vector<PolicyRuns>& policies,
                          const LevelData& level) {
    out << "Minutes of play to each unlock: median over seeds (fastest–slowest); "
           "k/n when only k of n runs got there, — when none did.\n\n";
    out << "| unlock | price |";
    for (const PolicyRuns& p : policies) out << " " << p.policy << " |";
    out << "\n|---|---:|";
    for (size_t i = 0; i < policies.size(); ++i) out << "---|";
    out << "\n";
    const std::vector<std::string> items = UnlockItems(level);
    for (size_t i = 0; i < items.size(); ++i) {
        // With five stations this is 3: item 2 is stations[4] and item 3 is roads[0].
        const size_t stationCount = level.stations.size() - 2;
        const float price = static_cast<float>(
            i < stationCount ? level.stations[i + 2].price : level.roads[i - stationCount].price);
        out << "| " << items[i] << " | " << fmt::format("{:.0f}", price) << " |";
        for (const PolicyRuns& p : policies)
            out << " " << Cell(MinutesTo(p.runs, items[i])) << " |";
        out << "\n";
    }

    out << "\n| policy | runs | minutes played | balance at the end | income per minute at 5, "
           "20, 60 min | longest stretch with nothing affordable (first hour) | adverts |\n";
    out << "|---|---:|---:|---:|---|---:|---:|\n";
    for (const PolicyRuns& p : policies) {
        std::vector<double> ends, idle, adverts;
        for (const Timeline& t : p.runs) {
            ends.push_back(t.End());
            idle.push_back(t.LongestIdle(3600) / 60.0);
            // The advert count is a running total, so the last row holds the whole run's.
            if (!t.rows.empty()) adverts.push_back(t.rows.back().adverts);
        }
        // For runs of 10, 20 and 60 minutes this is 20 minutes: income shows at 5 and 20 with a
        // dash for 60, and the balance is the median of the two longer runs at minute 20.
        const double end = SpreadOf(ends, 0).median;
        std::string income;
        for (double m : {5.0, 20.0, 60.0}) {
            if (!income.empty()) income += ", ";
            income += end + 1e-6 >= m * 60 ? fmt::format("{:.0f}", MedianAt(p.runs, m * 60, Income))
                                           : std::string("—");
        }
        out << "| " << p.policy << " | " << p.runs.size() << " | " << Minutes(end / 60.0) << " | "
            << fmt::format("{:.0f}", MedianAt(p.runs, end, Balance)) << " | " << income << " | "
            << fmt::format("{:.1f} min", SpreadOf(idle, 0).median) << " | "
            << fmt::format("{:.0f}", SpreadOf(adverts, 0).median) << " |\n";
    }
}

void WriteUnlockCsv(std::ostream& out, const std::vector<PolicyRuns>& policies,
                    const LevelData& level) {
    out << "index,item";
    for (const PolicyRuns& p : policies)
        out << "," << p.policy << "_median," << p.policy << "_low," << p.policy << "_high";
    out << "\n";
    // In the order the first policy's player meets them (never reached: last, in level order).
    std::vector<std::string> items = UnlockItems(level);
    if (!policies.empty()) {
        auto when = [&](const std::string& item) {
            const Spread s = MinutesTo(policies.front().runs, item);
            return s.reached ? s.median : 1e300;
        };
        // Unreached items all tie at 1e300, and the stable sort leaves ties in level order.
        std::stable_sort(
            items.begin(), items.end(),
            [&](const std::string& a, const std::string& b) { return when(a) < when(b); });
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // The cuts at 8 and 5 are the lengths of "station " and "road ", the prefixes UnlockItems
        // gives.
        std::string label = items[i];
        // Short labels for a chart's axis: "C", "R3".
        label = label.rfind("station ", 0) == 0 ? label.substr(8) : "R" + label.substr(5);
        out << i << "," << label;
        for (const PolicyRuns& p : policies) {
            const Spread s = MinutesTo(p.runs, items[i]);
            if (s.reached == 0)
                out << ",NaN,NaN,NaN";
            else
                out << fmt::format(",{:.3f},{:.3f},{:.3f}", s.median, s.low, s.high);
        }
        out << "\n";
    }
}

// The step is in seconds and must be positive, or the loop would not advance. Points go on to the
// end of the longest run, so late ones may rest on fewer runs. Step 30 with an end at 100 gives
// rows at 0.5, 1 and 1.5 minutes.
void WriteMedianCsv(std::ostream& out, const std::vector<Timeline>& runs, double step) {
    out << "minutes,balance,income_per_min\n";
    double end = 0;
    for (const Timeline& t : runs) end = std::max(end, t.End());
    for (double time = step; time <= end + 1e-6; time += step)
        out << fmt::format("{:.3f},{:.2f},{:.2f}\n", time / 60.0, MedianAt(runs, time, Balance),
                           MedianAt(runs, time, Income));
}
