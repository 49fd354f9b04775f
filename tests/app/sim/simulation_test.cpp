#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/GameSession.h"
#include "app/LevelData.h"
#include "app/PlayerView.h"
#include "app/sim/Simulation.h"
#include "app/sim/Summary.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(LOOPWAY_SOURCE_DIR) / "assets";

LevelData Level() {
    engine::Resources resources(kAssets);
    std::string error;
    auto level = LoadLevel(resources, "levels/level1", &error);
    EXPECT_TRUE(level) << error;
    return level ? *level : LevelData{};
}

struct SimRun {
    std::string csv;
    SimTotals totals;
};

SimRun Simulate(const std::string& policy, double minutes, unsigned seed, const fs::path& data,
                bool writeThrough = false, const std::string& ads = "") {
    engine::Log::SetEchoToStderr(false);
    SimOptions options;
    std::string error;
    auto def = PolicyDef::Parse(policy, &error);
    EXPECT_TRUE(def) << error;
    options.policy = *def;
    options.seed = seed;
    options.minutes = minutes;
    options.assetsDir = kAssets;
    options.dataDir = data;
    options.writeThrough = writeThrough;
    options.ads = ads;
    std::ostringstream csv;
    SimRun run;
    EXPECT_TRUE(RunSimulation(options, csv, &run.totals, &error)) << error;
    run.csv = csv.str();
    return run;
}

Timeline Read(const std::string& csv) {
    std::istringstream in(csv);
    std::string error;
    auto t = ReadTimeline(in, &error);
    EXPECT_TRUE(t) << error;
    return t ? *t : Timeline{};
}

std::vector<TimelineRow> Buys(const Timeline& t) {
    std::vector<TimelineRow> buys;
    for (const TimelineRow& r : t.rows)
        if (r.event == "buy") buys.push_back(r);
    return buys;
}

}  // namespace

// A fresh game as its first player sees it, through the same eyes the
// simulated players and the scenario runner use.
TEST(PlayerView, SeesTheFirstRunsHudAsDrawn) {
    engine::Log::SetEchoToStderr(false);
    GameOptions options;
    options.assetsDir = kAssets;
    std::string error;
    auto session = GameSession::Start(options, &error);
    ASSERT_TRUE(session) << error;
    engine::HeadlessBackend backend;
    engine::RunSeconds(session->engine(), backend, 2.0);
    const PlayerView view(session->engine());
    const LevelData& level = session->level();

    EXPECT_EQ(ReadMoneyText(view.BalanceText()), level.tuning.money);
    const PlayerView::ButtonLook road = view.Look("AddRoad");
    EXPECT_TRUE(road.pressable);
    EXPECT_FALSE(road.badge);
    EXPECT_EQ(ReadMoneyText(road.label), level.roads[0].price);
    // The third station is dearer than the first balance: during the
    // tutorial its button is dimmed and offers no advert.
    ASSERT_GT(level.stations[2].price, level.tuning.money);
    const PlayerView::ButtonLook station = view.Look("AddStation");
    EXPECT_TRUE(station.shown);
    EXPECT_FALSE(station.pressable);
    EXPECT_FALSE(station.badge);
    EXPECT_TRUE(view.Shown("AddRoadThumb"));
    EXPECT_FALSE(view.Shown("AddCarThumb"));
    EXPECT_FALSE(view.Look("Merge").shown);
    EXPECT_FALSE(view.Pressable("NoSuchButton"));
}

// The tutorial, then buying as the prices allow: every purchase row carries
// the price the level file gives it.
TEST(Simulation, ThePatientPlayersFirstMinutesBuyAtTheLevelsPrices) {
    engine::testing_support::TempDir data("loopway-sim");
    const SimRun run = Simulate("patient", 4, 1, data.path());
    const Timeline t = Read(run.csv);
    const LevelData level = Level();
    const auto buys = Buys(t);
    ASSERT_GE(buys.size(), 6u);
    // The tutorial: road 1, three cars, a merge, in that order.
    EXPECT_EQ(buys[0].item, "road 1");
    EXPECT_DOUBLE_EQ(buys[0].price, level.roads[0].price);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buys[1 + i].item, "car");
        EXPECT_DOUBLE_EQ(buys[1 + i].price,
                         level.tuning.carPrice + i * level.tuning.carPriceIncrement);
    }
    EXPECT_EQ(buys[4].item, "merge to 2");
    EXPECT_DOUBLE_EQ(buys[4].price, level.tuning.mergePrice);
    for (const TimelineRow& b : buys) {
        EXPECT_EQ(b.paid, "coins") << b.item << " at " << b.time;
        if (b.item.rfind("station ", 0) == 0) {
            bool known = false;
            for (const StationDef& s : level.stations)
                if (b.item == "station " + IDName(s.id)) {
                    EXPECT_DOUBLE_EQ(b.price, s.price);
                    known = true;
                }
            EXPECT_TRUE(known) << b.item;
        }
        if (b.item.rfind("road ", 0) == 0) {
            EXPECT_DOUBLE_EQ(b.price, level.roads[std::stoul(b.item.substr(5)) - 1].price);
        }
    }
    EXPECT_GT(run.totals.earned, 0);
    EXPECT_EQ(run.totals.adverts, 0);
    EXPECT_GE(run.totals.stations, 3);
    // A patient player waits 30 s between cars: no two cars within 20 s after the tutorial's.
    double lastCar = -100;
    for (size_t i = 4; i < buys.size(); ++i)
        if (buys[i].item == "car") {
            EXPECT_GE(buys[i].time - lastCar, 20) << "at " << buys[i].time;
            lastCar = buys[i].time;
        }
}

// An advert that runs through the tutorial's tap step (a long video started
// from a car button that looked affordable) must not leave the player
// waiting under the tutorial's dimmed screen: it taps once the video is over.
TEST(Simulation, ALongAdvertDuringTheTutorialDoesNotStallThePlayer) {
    engine::testing_support::TempDir data("loopway-sim");
    const SimRun run = Simulate("eager,advert-watcher", 2, 1, data.path(), false, "countdown=30");
    EXPECT_GE(run.totals.adverts, 1);
    EXPECT_GE(run.totals.stations, 3);
    EXPECT_GE(run.totals.roads, 2);
}

TEST(Simulation, TheSameSeedGivesTheSameTimeline) {
    engine::testing_support::TempDir a("loopway-sim"), b("loopway-sim");
    const SimRun first = Simulate("eager,advert-watcher,taps-per-minute=30", 3, 5, a.path());
    const SimRun second = Simulate("eager,advert-watcher,taps-per-minute=30", 3, 5, b.path());
    EXPECT_EQ(first.csv, second.csv);
    EXPECT_GT(first.totals.adverts, 0);
}

// Writing the store only at a session's close plays exactly as writing every value through.
TEST(Simulation, AStoreWrittenAtCloseMatchesOneWrittenThrough) {
    engine::testing_support::TempDir a("loopway-sim"), b("loopway-sim");
    const SimRun buffered = Simulate("eager,session=1", 2.5, 3, a.path());
    const SimRun through = Simulate("eager,session=1", 2.5, 3, b.path(), true);
    EXPECT_EQ(buffered.csv, through.csv);
    EXPECT_TRUE(fs::exists(a.path() / "progress.db"));
}

// Closing and reopening the game keeps what was bought; the restarts cost
// only their own seconds (the splash, the cars driving back on).
TEST(Simulation, ARestartKeepsTheProgressAndCostsLittle) {
    engine::testing_support::TempDir a("loopway-sim"), b("loopway-sim");
    const SimRun straight = Simulate("patient", 8, 2, a.path());
    const SimRun restarted = Simulate("patient,session=4", 8, 2, b.path());
    EXPECT_EQ(straight.totals.sessions, 1);
    EXPECT_EQ(restarted.totals.sessions, 2);

    const Timeline t = Read(restarted.csv);
    const TimelineRow* closing = nullptr;
    for (const TimelineRow& r : t.rows) {
        if (r.event == "close") closing = &r;
        if (r.event == "open" && closing) {
            // The reopened game starts from everything the first session had.
            EXPECT_EQ(r.session, 1);
            EXPECT_EQ(r.stations, closing->stations);
            EXPECT_EQ(r.roads, closing->roads);
            EXPECT_EQ(r.cars, closing->cars);
            EXPECT_NEAR(r.balance, closing->balance, 1e-3);
            break;
        }
    }
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->session, 0);

    const int unlocksStraight = straight.totals.stations + straight.totals.roads;
    const int unlocksRestarted = restarted.totals.stations + restarted.totals.roads;
    EXPECT_LE(std::abs(unlocksStraight - unlocksRestarted), 1);
    EXPECT_NEAR(restarted.totals.earned, straight.totals.earned, 0.1 * straight.totals.earned);
    EXPECT_LE(restarted.totals.earned, straight.totals.earned * 1.02);
}
