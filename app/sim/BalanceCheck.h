#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/LevelData.h"
#include "app/sim/Summary.h"

// The balance targets, read from a fenced ```targets block of a Markdown file
// (docs/level-balance.md), one a line, `#` starting a comment:
//
//   policy NAME SETTINGS                  a player the targets below refer to
//   ads OPTIONS                       the simulated advert network the runs use (as --ads)
//   merge-gain FACTOR                 each car level pays at least FACTOR x three of the level
//   below pacing NAME LOW HIGH CLIFF        the unlocks' waits grow by a factor from LOW to HIGH
//   each
//                                     (fitted), and no wait is CLIFF times its predecessor's or
//                                     more
//   idle NAME MINUTES                 nothing affordable for at most MINUTES at a stretch (first
//   hour) share-by NAME MINUTES LOW HIGH    the share of all unlocks bought by then lies in [LOW,
//   HIGH] ahead NAME OTHER MINUTES          NAME has more unlocks than OTHER by then (medians)
//   not-done NAME MINUTES             NAME has not unlocked everything by then (no run has)
//   income-growth NAME FROM TO FACTOR income per minute at TO minutes >= FACTOR x at FROM
//   full-map NAME LOW HIGH            the last unlock comes between LOW and HIGH minutes (median);
//                                     runs shorter than HIGH check only that it is not before LOW
struct BalanceTargets {
    struct Policy {
        std::string name;
        std::string def;
    };
    struct Target {
        int line = 0;
        std::string kind;
        std::vector<std::string> names;  // the policies it reads
        std::vector<double> numbers;
        std::string text;  // the line as written
    };
    std::vector<Policy> policies;
    std::string ads;
    std::vector<Target> targets;
    double minutes = 0;  // the longest time any target reads: what the runs must cover
};

std::optional<BalanceTargets> ParseBalanceTargets(const std::string& markdown,
                                                  const std::string& fileName, std::string* error);
std::optional<BalanceTargets> ReadBalanceTargets(const std::string& path, std::string* error);

struct CheckResult {
    bool passed = false;
    bool partly = false;  // the runs were too short to check all of it
    std::string text;     // the target and what the runs showed
};

std::vector<CheckResult> CheckBalance(const BalanceTargets& targets,
                                      const std::vector<PolicyRuns>& runs, const LevelData& level);

// The unlocks bought by `minutes` in one run.
int UnlocksBy(const Timeline& run, const LevelData& level, double minutes);
// Pacing of a policy: the median minutes of each unlock that most runs reached, in time order.
std::vector<double> MedianUnlockTimes(const std::vector<Timeline>& runs, const LevelData& level);
// The fitted growth factor of the waits between unlocks, and the largest
// ratio of a wait to the one before it.
struct Pacing {
    double growth = 0;
    double cliff = 0;
    int waits = 0;
};
Pacing PacingOf(const std::vector<double>& unlockMinutes);
