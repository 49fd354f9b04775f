/*
 * Checks how timelines are read, summed up and judged against balance targets, without running a
 * simulation. Header and Row write CSV text, Parse reads it into a Timeline, and Unlocking builds
 * a one-hour run from a list of unlock times. SmallLevel supplies the prices and car levels that
 * go with those runs. The car columns and the item names are repeated in several helpers, so a
 * change to one has to be carried to the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/sim/BalanceCheck.h"
#include "app/sim/Simulation.h"
#include "app/sim/Summary.h"

namespace {

// A level of three stations (C buyable) and four roads, two car levels.
LevelData SmallLevel(float level2Money = 20) {
    LevelData level;
    for (int i = 0; i < 3; ++i) {
        StationDef s;
        s.id = static_cast<Enums::ID>(i);
        // The two free stations are no unlocks, which leaves C and the four roads: five in all,
        // the number that shares of the map are counted against.
        s.price = i < 2 ? 0.f : 100.f;
        level.stations.push_back(s);
    }
    for (float price : {10.f, 200.f, 300.f, 400.f}) {
        RoadDef r;
        r.price = price;
        level.roads.push_back(r);
    }
    // level2Money steers the merge-gain target. Three level 1 cars earn 3 * 5 = 15, so a merged
    // car at 20 gains 20 / 15 = 1.33, and one at 15 gains nothing.
    level.carLevels = {CarLevelDef{1, 5, {}}, CarLevelDef{2, level2Money, {}}};
    return level;
}

std::string Header() {
    std::string h;
    // The 2 is the number of car levels; it must agree with SmallLevel and with the two car counts
    // in Row.
    for (const std::string& c : TimelineColumns(2)) h += (h.empty() ? "" : ",") + c;
    return h + "\n";
}

// One row: time (s), balance, income, stations, roads, adverts, affordable, event, item.
std::string Row(double t, double balance, double income, int stations, int roads, int adverts,
                int affordable, const std::string& event, const std::string& item = "") {
    std::ostringstream out;
    // The fields must keep the order of TimelineColumns(2), fifteen in all. The fixed 1,0 after 10
    // * t are the cars of each level. Price and paid are filled only when there is an item, and
    // the price is 10 whatever the level asks.
    out << t << ",0," << balance << "," << income << "," << 10 * t << ",1,0," << stations << ","
        << roads << "," << adverts << "," << affordable << "," << event << "," << item << ","
        << (item.empty() ? "" : "10") << "," << (item.empty() ? "" : "coins") << "\n";
    return out.str();
}

Timeline Parse(const std::string& csv) {
    std::istringstream in(csv);
    std::string error;
    auto t = ReadTimeline(in, &error);
    EXPECT_TRUE(t) << error;
    return t ? *t : Timeline{};
}

// Unlocks at the given minutes: C, then roads 1 to 4 (as many as given); the
// income per minute at 5 and 60 minutes; nothing affordable from idleFrom to idleTo minutes.
Timeline Unlocking(std::vector<double> minutes, double income5 = 100, double income60 = 1000,
                   double idleFrom = 0, double idleTo = 0) {
    std::vector<std::pair<double, std::string>> rows;
    // One name per unlock, so minutes may hold at most five times. For {1, 3, 7} the rows are C at
    // 60 s, road 1 at 180 s and road 2 at 420 s.
    const char* items[] = {"station C", "road 1", "road 2", "road 3", "road 4"};
    int stations = 2, roads = 0;
    for (size_t i = 0; i < minutes.size(); ++i) {
        (i == 0 ? stations : roads)++;
        rows.push_back({minutes[i] * 60,
                        Row(minutes[i] * 60, 50, 10, stations, roads, 0, 1, "buy", items[i])});
    }
    // Both samples say 2 stations and 0 roads whatever was bought, so unlocks have to be read from
    // the buy rows. The second one makes the run last an hour.
    rows.push_back({300, Row(300, 100, income5, 2, 0, 0, 1, "sample")});
    rows.push_back({3600, Row(3600, 100, income60, 2, 0, 0, 1, "sample")});
    // A 0 in the affordable column opens the idle stretch and a 1 ends it. Buys and samples carry
    // a 1 too, so one that falls inside the stretch would cut it short.
    if (idleTo > idleFrom) {
        rows.push_back({idleFrom * 60, Row(idleFrom * 60, 0, 0, 2, 0, 0, 0, "affordable")});
        rows.push_back({idleTo * 60, Row(idleTo * 60, 0, 0, 2, 0, 0, 1, "affordable")});
    }
    // Rows were gathered by kind and have to be in time order. The stable sort keeps a buy at
    // minute 5 ahead of the sample at 300 s.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string csv = Header() + Row(0, 100, 0, 2, 0, 0, 1, "open");
    for (const auto& r : rows) csv += r.second;
    return Parse(csv);
}

}  // namespace

TEST(Timeline, ReadsBackWhatTheSimulatorWrites) {
    const Timeline t = Parse(Header() + Row(0, 100, 0, 2, 0, 0, 1, "open") +
                             Row(12.5, 90, 30, 2, 1, 0, 1, "buy", "road 1") +
                             Row(20, 95, 35, 2, 1, 1, 0, "sample"));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[1].item, "road 1");
    EXPECT_DOUBLE_EQ(t.rows[1].price, 10);
    EXPECT_EQ(t.rows[1].paid, "coins");
    EXPECT_EQ(t.rows[2].cars, (std::vector<int>{1, 0}));
    EXPECT_EQ(t.TimeOf("road 1"), 12.5);
    EXPECT_FALSE(t.TimeOf("road 2"));
    // At gives the latest row not after the asked time: at 15 s that is the buy at 12.5 s, not the
    // sample at 20 s.
    EXPECT_EQ(t.At(15)->item, "road 1");
}

TEST(Timeline, RejectsADamagedFile) {
    // In turn: no header, wrong columns, a balance that is no number, and a row cut short. The
    // third has all fifteen fields, so only abc can be the reason.
    const std::string cases[] = {
        "",
        "time_s,balance\n1,2\n",
        Header() + "1,0,abc,0,0,1,0,2,0,0,1,sample,,,\n",
        Header() + "1,0,5\n",
    };
    for (const std::string& csv : cases) {
        std::istringstream in(csv);
        std::string error;
        EXPECT_FALSE(ReadTimeline(in, &error)) << csv;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Timeline, TheLongestIdleStretchCountsOnlyTimeWithNothingToBuy) {
    const Timeline t = Parse(Header() + Row(0, 0, 0, 2, 0, 0, 1, "open") +
                             Row(60, 0, 0, 2, 0, 0, 0, "affordable") +   // idle from 1 min
                             Row(150, 0, 0, 2, 0, 0, 2, "affordable") +  // to 2.5 min
                             Row(200, 0, 0, 2, 0, 0, 0, "affordable") +  // idle again
                             Row(3700, 0, 0, 2, 0, 0, 0, "sample"));     // to past the hour
    // A stretch still open is cut at the limit. Up to 300 s there are 150 - 60 = 90 and 300 - 200
    // = 100; up to 3600 s the second grows to 3400.
    EXPECT_DOUBLE_EQ(t.LongestIdle(300), 100);
    EXPECT_DOUBLE_EQ(t.LongestIdle(3600), 3400);
}

TEST(Summary, SpreadsAreMediansAndRangesOverTheRunsThatGotThere) {
    // The list holds the runs that got there and the 4 is how many were tried. An even count takes
    // the mean of the middle two, (2 + 3) / 2 = 2.5.
    const Spread odd = SpreadOf({5, 1, 3}, 4);
    EXPECT_EQ(odd.reached, 3);
    EXPECT_EQ(odd.runs, 4);
    EXPECT_DOUBLE_EQ(odd.median, 3);
    EXPECT_DOUBLE_EQ(odd.low, 1);
    EXPECT_DOUBLE_EQ(odd.high, 5);
    EXPECT_DOUBLE_EQ(SpreadOf({4, 1, 3, 2}, 4).median, 2.5);
    EXPECT_EQ(SpreadOf({}, 3).reached, 0);

    // Road 1 is the second unlock, so these runs reach it at 2 minutes, never, and 4 minutes:
    // median 3, two of three. The table line below shows the same figures.
    const std::vector<Timeline> runs = {Unlocking({1, 2}), Unlocking({3}), Unlocking({2, 4, 6})};
    const Spread road1 = MinutesTo(runs, "road 1");
    EXPECT_EQ(road1.reached, 2);
    EXPECT_DOUBLE_EQ(road1.median, 3);
    EXPECT_EQ(UnlockItems(SmallLevel()),
              (std::vector<std::string>{"station C", "road 1", "road 2", "road 3", "road 4"}));

    std::ostringstream table;
    WriteSummaryMarkdown(table, {{"p", runs}}, SmallLevel());
    EXPECT_NE(table.str().find("| road 1 | 10 | 3.0 (2.0–4.0) 2/3 |"), std::string::npos)
        << table.str();
}

// A step is a wait divided by the one before it. The time up to the first unlock is no wait, so
// four unlocks give three.
TEST(Pacing, FitsTheGrowthOfTheWaitsAndFindsTheLargestStep) {
    // Unlocks at 1, 3, 7, 15 minutes: waits of 2, 4, 8, growth 2, each step 2.
    const Pacing doubling = PacingOf({1, 3, 7, 15});
    EXPECT_EQ(doubling.waits, 3);
    EXPECT_NEAR(doubling.growth, 2, 1e-9);
    EXPECT_NEAR(doubling.cliff, 2, 1e-9);
    // A road bought seconds after its station is one step with it.
    const Pacing together = PacingOf({1, 1.01, 3, 7, 15});
    EXPECT_EQ(together.waits, 3);
    EXPECT_NEAR(together.growth, 2, 0.01);
    // A wall: steady waits of one minute, then one of ten.
    const Pacing wall = PacingOf({1, 2, 3, 4, 14});
    EXPECT_NEAR(wall.cliff, 10, 1e-9);
    // Too few waits to speak of a trend.
    EXPECT_EQ(PacingOf({1, 2, 3}).waits, 2);
    // With fewer than three waits the growth stays 0, which means not fitted.
    EXPECT_EQ(PacingOf({1, 2, 3}).growth, 0);
}

TEST(BalanceTargets, AreReadFromTheTargetsBlock) {
    const std::string doc = R"(# Balance
Some prose with ``` in it is fine outside a block.

```targets
policy fast eager
policy slow patient,advert-watcher   # a comment
ads countdown=30
merge-gain 1.2
ahead fast slow 7
income-growth fast 5 60 8
```
)";
    std::string error;
    auto t = ParseBalanceTargets(doc, "doc.md", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->policies.size(), 2u);
    EXPECT_EQ(t->policies[1].def, "patient,advert-watcher");
    ASSERT_EQ(t->targets.size(), 3u);
    EXPECT_EQ(t->targets[1].names, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_EQ(t->targets[2].numbers, (std::vector<double>{5, 60, 8}));
    EXPECT_EQ(t->targets[2].line, 10);
    EXPECT_EQ(t->ads, "countdown=30");
    EXPECT_DOUBLE_EQ(t->minutes, 60);

    const std::pair<std::string, std::string> bad[] = {
        {"no block here", "no ```targets block"},
        {"```targets\nmerge-gain 1.2\n", "not closed"},
        {"```targets\nwobble 3\n```\n", "doc.md:2: unknown target"},
        {"```targets\nidle nobody 3\n```\n", "not defined"},
        {"```targets\npolicy a eager\nidle a\n```\n", "takes 1 policy names and 1 numbers"},
        {"```targets\nmerge-gain lots\n```\n", "not a number"},
    };
    for (const auto& [text, reason] : bad) {
        EXPECT_FALSE(ParseBalanceTargets(text, "doc.md", &error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(BalanceCheck, EachTargetPassesAndFailsOnWhatTheRunsShow) {
    const std::string doc = R"(```targets
policy fast eager
policy slow patient
merge-gain 1.2
pacing slow 1.5 4 8
idle slow 2
share-by slow 7 0.3 0.7
ahead fast slow 7
not-done fast 7
income-growth slow 5 60 8
```
)";
    std::string error;
    auto targets = ParseBalanceTargets(doc, "doc.md", &error);
    ASSERT_TRUE(targets) << error;
    // Gives one result per target in the order of the doc. Policy lines take no place, so there
    // are seven, and index 5 is not-done.
    auto verdicts = [&](const LevelData& level, const std::vector<PolicyRuns>& runs) {
        std::vector<bool> passed;
        for (const CheckResult& r : CheckBalance(*targets, runs, level)) passed.push_back(r.passed);
        return passed;
    };
    // fast: four unlocks of five by two minutes; slow: unlocks at 1, 3, 7 and 15
    // minutes (waits doubling), income x10 from 5 to 60 minutes, always something to buy.
    const std::vector<PolicyRuns> good = {{"fast", {Unlocking({0.5, 1, 1.5, 2})}},
                                          {"slow", {Unlocking({1, 3, 7, 15}, 100, 1000)}}};
    // By minute 7 slow has three of five unlocks, a share of 0.6 within 0.3 to 0.7, and fast is
    // ahead with four. Road 4 is still open for fast, so not-done holds.
    EXPECT_EQ(verdicts(SmallLevel(20), good), std::vector<bool>(7, true));

    // A merge that only keeps the income, a wall at the third unlock, five
    // idle minutes, a fast player behind the slow one, flat income.
    const std::vector<PolicyRuns> bad = {{"fast", {Unlocking({2})}},
                                         {"slow", {Unlocking({1, 2, 20}, 100, 300, 10, 15)}}};
    // Only share-by and not-done hold: slow has two of five, 0.4, by minute 7, and fast has one.
    // Income grows by 300 / 100 = 3, short of 8.
    EXPECT_EQ(verdicts(SmallLevel(15), bad),
              (std::vector<bool>{false, false, false, true, false, true, false}));
    // Done early: no longer "not done".
    EXPECT_FALSE(verdicts(SmallLevel(20), {{"fast", {Unlocking({0.5, 1, 2, 3, 4})}},
                                           {"slow", {Unlocking({1, 3, 7, 15})}}})[5]);

    // Here slow has no entry at all. Its pacing target, at index 1, must fail with a reason and
    // not be passed over.
    const auto missing = CheckBalance(*targets, {{"fast", {}}}, SmallLevel());
    ASSERT_FALSE(missing.empty());
    EXPECT_FALSE(missing[1].passed);
    EXPECT_NE(missing[1].text.find("no runs of slow"), std::string::npos);
}

TEST(BalanceCheck, AFullMapTargetChecksWhatTheRunsAreLongEnoughFor) {
    std::string error;
    auto check = [&](const std::string& target, const std::vector<double>& unlocks) {
        auto t = ParseBalanceTargets("```targets\npolicy p patient\n" + target + "\n```\n", "t.md",
                                     &error);
        EXPECT_TRUE(t) << error;
        // The policy line makes no target, so the result at 0 is the one asked for. It is returned
        // by value, since the vector holding it ends with this statement.
        return CheckBalance(*t, {{"p", {Unlocking(unlocks)}}}, SmallLevel()).at(0);
    };
    // The runs last an hour; the map is done at 20 minutes.
    EXPECT_TRUE(check("full-map p 10 30", {1, 8, 12, 16, 20}).passed);
    EXPECT_FALSE(check("full-map p 10 30", {1, 8, 12, 16, 20}).partly);
    EXPECT_FALSE(check("full-map p 25 50", {1, 8, 12, 16, 20}).passed);
    EXPECT_FALSE(check("full-map p 10 30", {1, 8}).passed);  // never done
    // Runs shorter than the upper bound: only "not before LOW" is checked.
    const CheckResult partly = check("full-map p 30 120", {1, 8});
    // An hour with two unlocks cannot show whether the map is done by 120 minutes, so the target
    // passes but is marked partly. Against an upper bound of 30 the same run fails.
    EXPECT_TRUE(partly.passed);
    EXPECT_TRUE(partly.partly);
    EXPECT_FALSE(check("full-map p 30 120", {1, 8, 12, 16, 20}).passed);
}

TEST(Summary, TheUnlockChartsDataFollowsTheFirstPlayersOrder) {
    // The first player buys road 1 before C; road 2 never.
    const std::vector<PolicyRuns> runs = {{"a",
                                           {Parse(Header() + Row(0, 0, 0, 2, 0, 0, 1, "open") +
                                                  Row(30, 0, 0, 2, 1, 0, 1, "buy", "road 1") +
                                                  Row(90, 0, 0, 3, 1, 0, 1, "buy", "station C"))}},
                                          {"b", {Unlocking({1})}}};
    std::ostringstream csv;
    WriteUnlockCsv(csv, runs, SmallLevel());
    std::istringstream lines(csv.str());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "index,item,a_median,a_low,a_high,b_median,b_low,b_high");
    // Seconds become minutes, 30 / 60 = 0.500, and a single run makes median, low and high equal.
    // Player b never buys road 1, hence NaN.
    EXPECT_EQ(rows[1], "0,R1,0.500,0.500,0.500,NaN,NaN,NaN");
    EXPECT_EQ(rows[2], "1,C,1.500,1.500,1.500,1.000,1.000,1.000");
    // Road 2, bought by nobody, still gets a row, after the items the first player did buy.
    EXPECT_EQ(rows[3].substr(0, 5), "2,R2,");
}
