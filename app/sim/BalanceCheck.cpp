/*
 * Reads balance targets from a fenced block in a markdown text and judges simulated play runs
 * against them. Parsing checks every line's word counts, policy names and numbers, and works out
 * how many minutes the targets look at; the checking code then indexes names and numbers without
 * testing them again. Each target ends as one result, whose text repeats the target and adds what
 * was measured. Policies are matched to their runs by name, and most verdicts rest on a median
 * over those runs, so a single odd run seldom decides. Timelines count in seconds while targets
 * count in minutes, hence the factors of 60.
 */
#include "app/sim/BalanceCheck.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <fmt/format.h>

namespace {

// How many policy names, then how many numbers, must follow the kind's own word on a line.
struct Shape {
    const char* kind;
    int names;
    int numbers;
};

// CheckBalance picks numbers by position, so these counts and its branches have to change
// together; a new kind needs both a row here and a branch there.
const Shape kShapes[] = {
    {"merge-gain", 0, 1}, {"pacing", 1, 3},   {"idle", 1, 1},          {"share-by", 1, 3},
    {"ahead", 2, 1},      {"not-done", 1, 1}, {"income-growth", 1, 3}, {"full-map", 1, 2},
};

// The result points into runs, so it holds only while that vector is unchanged; null means no
// policy has that name.
const PolicyRuns* Find(const std::vector<PolicyRuns>& runs, const std::string& name) {
    for (const PolicyRuns& p : runs)
        if (p.policy == name) return &p;
    return nullptr;
}

double Median(std::vector<double> v) {
    return SpreadOf(std::move(v), 0).median;
}

// A timeline with no row for that moment counts as earning nothing.
double IncomeAt(const Timeline& t, double minutes) {
    const TimelineRow* r = t.At(minutes * 60);
    return r ? r->incomePerMinute : 0;
}

}  // namespace

// Goes line by line and gives up at the first bad one, with the file name and line number in
// *error. error is written without a null check, so it must point to a string.
std::optional<BalanceTargets> ParseBalanceTargets(const std::string& markdown,
                                                  const std::string& fileName, std::string* error) {
    BalanceTargets out;
    std::istringstream lines(markdown);
    bool inBlock = false, found = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!inBlock) {
            // Only the start of the line is compared, with no indent allowed. A later block is
            // read too and adds to the same result.
            if (line.rfind("```targets", 0) == 0) inBlock = found = true;
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            inBlock = false;
            continue;
        }
        // With no '#', find gives npos and substr keeps the whole line. A blank or comment-only
        // line leaves no words and is skipped.
        const std::string body = line.substr(0, line.find('#'));
        std::istringstream words(body);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            *error = fmt::format("{}:{}: {}", fileName, number, why);
            return std::nullopt;
        };
        if (w[0] == "ads") {
            if (w.size() != 2) return fail("expected: ads OPTIONS");
            out.ads = w[1];
            continue;
        }
        if (w[0] == "policy") {
            if (w.size() != 3) return fail("expected: policy NAME SETTINGS");
            out.policies.push_back({w[1], w[2]});
            continue;
        }
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (w[0] == s.kind) shape = &s;
        if (!shape) return fail("unknown target \"" + w[0] + "\"");
        // For example, share-by needs 1 + 1 + 3 = 5 words. Passing this is what keeps the indexing
        // of w below, and of names and numbers in CheckBalance, in range.
        if (static_cast<int>(w.size()) != 1 + shape->names + shape->numbers)
            return fail(fmt::format("{} takes {} policy names and {} numbers", shape->kind,
                                    shape->names, shape->numbers));
        BalanceTargets::Target t;
        t.line = number;
        t.kind = w[0];
        t.text = body.substr(0, body.find_last_not_of(" \t") + 1);
        for (int i = 0; i < shape->names; ++i) {
            const std::string& name = w[static_cast<size_t>(1 + i)];
            // Only policies already read are searched, so a policy line must come before the
            // targets that name it.
            const bool known = std::any_of(out.policies.begin(), out.policies.end(),
                                           [&](const auto& p) { return p.name == name; });
            if (!known) return fail("policy \"" + name + "\" is not defined above");
            t.names.push_back(name);
        }
        for (size_t i = 1 + static_cast<size_t>(shape->names); i < w.size(); ++i) {
            char* end = nullptr;
            const double v = std::strtod(w[i].c_str(), &end);
            // The whole word must be a number: "5x" stops at the x and fails. strtod also accepts
            // "inf" and "nan", which isfinite turns away.
            if (end == w[i].c_str() || *end != '\0' || !std::isfinite(v))
                return fail("\"" + w[i] + "\" is not a number");
            t.numbers.push_back(v);
        }
        // minutes grows to the latest moment these targets look at, and the position of that
        // moment depends on the kind. An income-growth from 10 to 90 raises it to at least 90,
        // while idle needs a fixed 60 because its check covers the first 3600 seconds. The other
        // kinds leave it alone.
        if (t.kind == "share-by" || t.kind == "ahead" || t.kind == "not-done")
            out.minutes = std::max(out.minutes, t.numbers[0]);
        if (t.kind == "income-growth") out.minutes = std::max(out.minutes, t.numbers[1]);
        if (t.kind == "idle") out.minutes = std::max(out.minutes, 60.0);
        out.targets.push_back(std::move(t));
    }
    if (!found) {
        *error = fileName + ": no ```targets block";
        return std::nullopt;
    }
    // Reaching the end of the text inside the block is an error, even if every line in it was
    // valid.
    if (inBlock) {
        *error = fileName + ": the ```targets block is not closed";
        return std::nullopt;
    }
    return out;
}

std::optional<BalanceTargets> ReadBalanceTargets(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseBalanceTargets(text.str(), path, error);
}

// An item the run never reached has no time and isn't counted; one reached exactly at the limit
// is.
int UnlocksBy(const Timeline& run, const LevelData& level, double minutes) {
    int n = 0;
    for (const std::string& item : UnlockItems(level))
        if (auto at = run.TimeOf(item); at && *at <= minutes * 60) ++n;
    return n;
}

std::vector<double> MedianUnlockTimes(const std::vector<Timeline>& runs, const LevelData& level) {
    std::vector<double> times;
    for (const std::string& item : UnlockItems(level)) {
        const Spread s = MinutesTo(runs, item);
        // Only items reached by more than half of the runs count: 3 of 4 is enough (6 > 4), 2 of 4
        // is not.
        if (2 * s.reached > s.runs) times.push_back(s.median);
    }
    // PacingOf subtracts neighbours, so the times must ascend whatever order the level lists its
    // items in.
    std::sort(times.begin(), times.end());
    return times;
}

// Expects ascending times. With fewer than three waits it returns early, leaving growth and cliff
// at their defaults, which is why the pacing check tests waits as well.
Pacing PacingOf(const std::vector<double>& unlockMinutes) {
    Pacing p;
    // The waits between one unlock and the next, from the first unlock on
    // (the tutorial's road comes seconds into the game, whatever the prices).
    std::vector<double> waits;
    for (size_t i = 1; i < unlockMinutes.size(); ++i) {
        const double wait = unlockMinutes[i] - unlockMinutes[i - 1];
        // Unlocks a few seconds apart (a road right after its station) are one step.
        if (wait < 0.05) continue;
        waits.push_back(wait);
    }
    p.waits = static_cast<int>(waits.size());
    if (waits.size() < 3) return p;
    // Least squares of log(wait) over its index.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(waits.size());
    for (size_t i = 0; i < waits.size(); ++i) {
        const double x = static_cast<double>(i), y = std::log(waits[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // The slope is the average step in log(wait), and exp turns it into a factor per wait. Waits
    // of 2, 4 and 8 give (24 - 18) * ln 2 / (15 - 9) = ln 2, so growth is 2. Three or more
    // distinct indexes keep the divisor above zero.
    p.growth = std::exp((n * sxy - sx * sy) / (n * sxx - sx * sx));
    // The steepest single step, which the fitted growth can smooth over: waits of 2, 3 and 9 give
    // 3.
    for (size_t i = 1; i < waits.size(); ++i) p.cliff = std::max(p.cliff, waits[i] / waits[i - 1]);
    return p;
}

std::vector<CheckResult> CheckBalance(const BalanceTargets& targets,
                                      const std::vector<PolicyRuns>& runs, const LevelData& level) {
    std::vector<CheckResult> results;
    const int total = static_cast<int>(UnlockItems(level).size());
    for (const BalanceTargets::Target& t : targets.targets) {
        CheckResult r;
        std::vector<const PolicyRuns*> policies;
        for (const std::string& name : t.names) {
            const PolicyRuns* p = Find(runs, name);
            if (!p || p->runs.empty()) {
                results.push_back({false, false, t.text + ": no runs of " + name});
                break;
            }
            policies.push_back(p);
        }
        // The break above leaves only the inner loop. A short list means the failure is already
        // recorded, so the target is passed over here.
        if (policies.size() != t.names.size()) continue;
        const std::vector<double>& n = t.numbers;
        if (t.kind == "merge-gain") {
            r.passed = true;
            std::string worst;
            for (size_t k = 1; k < level.carLevels.size(); ++k) {
                // Compares one car with three of the level below: pay of 36 over 10 gives 36 / 30
                // = 1.20. Every level must reach the target, and worst collects all the gains, not
                // just the lowest.
                const double gain = level.carLevels[k].money / (3.0 * level.carLevels[k - 1].money);
                worst += fmt::format("{}{}: {:.2f}", worst.empty() ? "" : ", ", k + 1, gain);
                r.passed = r.passed && gain + 1e-9 >= n[0];
            }
            r.text = t.text + " -- level pays x three below: " + worst;
        } else if (t.kind == "pacing") {
            const Pacing p = PacingOf(MedianUnlockTimes(policies[0]->runs, level));
            r.passed = p.waits >= 3 && p.growth >= n[0] && p.growth <= n[1] && p.cliff < n[2];
            r.text = t.text + fmt::format(" -- {} waits, growth {:.2f}, largest step {:.2f}",
                                          p.waits, p.growth, p.cliff);
        } else if (t.kind == "idle") {
            std::vector<double> idle;
            for (const Timeline& run : policies[0]->runs)
                idle.push_back(run.LongestIdle(3600) / 60);
            // The worst run decides and the median is only reported. Policies with no runs were
            // turned away above, so there is a maximum to read.
            const double worst = *std::max_element(idle.begin(), idle.end());
            r.passed = worst <= n[0];
            r.text =
                t.text + fmt::format(" -- longest {:.1f} min (median {:.1f})", worst, Median(idle));
        } else if (t.kind == "share-by") {
            std::vector<double> shares;
            for (const Timeline& run : policies[0]->runs)
                shares.push_back(static_cast<double>(UnlocksBy(run, level, n[0])) / total);
            const double m = Median(shares);
            r.passed = m >= n[1] && m <= n[2];
            r.text = t.text + fmt::format(" -- median share {:.2f}", m);
        } else if (t.kind == "ahead") {
            std::vector<double> a, b;
            for (const Timeline& run : policies[0]->runs) a.push_back(UnlocksBy(run, level, n[0]));
            for (const Timeline& run : policies[1]->runs) b.push_back(UnlocksBy(run, level, n[0]));
            // Each side is reduced to its own median, so the two policies may have different
            // numbers of runs. A tie fails.
            r.passed = Median(a) > Median(b);
            r.text =
                t.text + fmt::format(" -- {:.1f} against {:.1f} unlocks", Median(a), Median(b));
        } else if (t.kind == "not-done") {
            int most = 0;
            for (const Timeline& run : policies[0]->runs)
                most = std::max(most, UnlocksBy(run, level, n[0]));
            // One run that unlocks everything in time is enough to fail this.
            r.passed = most < total;
            r.text = t.text + fmt::format(" -- at most {} of {} unlocks", most, total);
        } else if (t.kind == "full-map") {
            std::vector<double> done;
            double shortest = 1e300;
            for (const Timeline& run : policies[0]->runs) {
                shortest = std::min(shortest, run.End() / 60);
                // The extra minute past the run's end keeps rounding from losing an unlock made at
                // the very end. A run counts as done only when every item was reached, so the
                // TimeOf below has a value.
                if (UnlocksBy(run, level, run.End() / 60 + 1) == total)
                    done.push_back(*run.TimeOf(UnlockItems(level).back()) / 60);
            }
            const int runCount = static_cast<int>(policies[0]->runs.size());
            const int early = static_cast<int>(
                std::count_if(done.begin(), done.end(), [&](double m) { return m < n[0]; }));
            // The upper bound can be judged only if even the shortest run lasted that long;
            // otherwise just the lower bound is tested.
            if (shortest + 1e-6 >= n[1]) {
                // Unfinished runs count as later than HIGH.
                std::vector<double> all = done;
                // Fills the list up to one entry per run. With 5 runs and finishes at 100, 110 and
                // 120, the median is 120; with only two finishes it falls on the filler and is
                // reported as never finishing.
                all.resize(static_cast<size_t>(runCount), 1e300);
                const double m = Median(all);
                r.passed = m >= n[0] && m <= n[1];
                r.text = t.text + (m > 1e299 ? std::string(" -- most runs never finish")
                                             : fmt::format(" -- median {:.0f} min", m));
            } else {
                // Passes while no more than half of the runs finished too early: 2 of 5 passes (4
                // <= 5), 3 of 5 fails. partly marks that only one bound was tested.
                r.passed = 2 * early <= runCount;
                r.partly = true;
                r.text = t.text + fmt::format(
                                      " -- {} of {} runs done before {:.0f} min (runs of "
                                      "{:.0f} min: the upper bound is not checked)",
                                      early, runCount, n[0], shortest);
            }
        } else if (t.kind == "income-growth") {
            std::vector<double> growth;
            // The floor avoids dividing by zero; a run with no income at the earlier moment but
            // some at the later one gets a huge ratio.
            for (const Timeline& run : policies[0]->runs)
                growth.push_back(IncomeAt(run, n[1]) / std::max(IncomeAt(run, n[0]), 1e-9));
            const double m = Median(growth);
            r.passed = m >= n[2];
            r.text = t.text + fmt::format(" -- median x{:.1f}", m);
        }
        results.push_back(r);
    }
    return results;
}
