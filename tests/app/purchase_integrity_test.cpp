// Played on the real level from a saved game: no purchase without its price,
// no price without its purchase, no car lost, whatever the moment of the
// press or of a kill.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace {

using engine::testing_support::TempDir;

using Saved = std::vector<std::pair<std::string, float>>;

// Writes a saved game; every value an integer except the balance.
void WriteSave(const std::filesystem::path& dir, const Saved& values) {
    std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(dir / "progress.db");
    ASSERT_TRUE(store);
    store->SetInt("AdsConsent", 1);
    store->SetInt("isOnBoardingPlayed", 1);
    for (const auto& [key, value] : values) {
        if (key == "Money" || key == "camerapos")
            store->SetFloat(key, value);
        else
            store->SetInt(key, static_cast<int>(value));
    }
}

std::vector<engine::Json> Play(const std::filesystem::path& dir, const std::string& script) {
    engine::Log::SetEchoToStderr(false);
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    options.dataDir = dir;
    options.seed = 7;
    std::ostringstream out, err;
    EXPECT_EQ(ScenarioRunner(options, out, err).Run(script, "integrity.txt"), 0) << err.str();
    std::vector<engine::Json> dumps;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') dumps.push_back(engine::Json::parse(line));
    return dumps;
}

bool Logged(const engine::Json& dump, const std::string& line) {
    for (const auto& l : dump["log"])
        if (l.get<std::string>() == line) return true;
    return false;
}

float StoredMoney(const engine::Json& dump) {
    return dump["store"]["Money"].get<float>();
}

// Three stations, two roads, no car: the balance moves only when something
// is bought (the fourth station or the third road, at the level's prices).
const Saved kNetwork = {{"Money", 900}, {"NumOfStatesUnlocked", 3}, {"NumOfRoadsUnlocked", 2}};

const LevelData& Level() {
    static const LevelData level = [] {
        engine::Resources assets(std::filesystem::path(LOOPWAY_SOURCE_DIR) / "assets");
        std::string error;
        auto loaded = LoadLevel(assets, "levels/level1", &error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? *loaded : LevelData{};
    }();
    return level;
}
float AfterFourthStation() {
    return static_cast<float>(900 - Level().stations.at(3).price);
}
float AfterThirdRoad() {
    return static_cast<float>(900 - Level().roads.at(2).price);
}

}  // namespace

// The saved cars come back one by one and each placement checks the merge:
// the last one used to leave the button saying "pay with coins" at $1.
TEST(PurchaseIntegrity, AMergeTheBalanceCannotPayGoesToTheAdvertNotBelowZero) {
    TempDir dir;
    WriteSave(dir.path(),
              {{"Money", 1}, {"NumOfRoadsUnlocked", 1}, {"NumOfCars", 1}, {"car1x", 3}});
    const auto d = Play(dir.path(), "wait 3\npress Merge\nwait 0.1\ndump\nwait 8\ndump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(Logged(d[0], "NoCurrency"));
    EXPECT_FLOAT_EQ(StoredMoney(d[0]), 1.f);
    EXPECT_EQ(d[0]["store"]["car1x"], 3);
    // The advert plays to its end and the merge is free.
    EXPECT_GE(StoredMoney(d[1]), 1.f);
    EXPECT_EQ(d[1]["store"]["car1x"], 0);
    EXPECT_EQ(d[1]["store"]["car2x"], 1);
}

// The restored roads' build-up used to hand the HUD back about 3.6 s after
// the scene opened, in the middle of this unlock: the second press then
// bought a station with the coins the first had not yet been charged.
TEST(PurchaseIntegrity, NothingCanBeBoughtWhileAStationUnlockRuns) {
    TempDir dir;
    WriteSave(dir.path(), kNetwork);
    const auto d =
        Play(dir.path(), "wait 2\npress AddStation\nwait 2.2\npress AddStation\nwait 8\ndump\n");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["store"]["NumOfStatesUnlocked"], 4);
    EXPECT_FLOAT_EQ(StoredMoney(d[0]), AfterFourthStation());
}

// A kill at any moment of an unlock keeps the whole purchase or none of it:
// the count, the charge and the camera rig's height.
TEST(PurchaseIntegrity, AKillDuringAStationUnlockKeepsTheWholePurchaseOrNone) {
    for (const double killAt : {0.0, 1.0, 2.5, 2.7, 6.0}) {
        SCOPED_TRACE("killed " + std::to_string(killAt) + " s after the press");
        TempDir dir;
        WriteSave(dir.path(), kNetwork);
        const auto d = Play(dir.path(), "wait 2\npress AddStation\nwait " + std::to_string(killAt) +
                                            "\nrestart\nwait 1.5\ndump\n");
        ASSERT_EQ(d.size(), 1u);
        const int stations = d[0]["store"]["NumOfStatesUnlocked"].get<int>();
        ASSERT_TRUE(stations == 3 || stations == 4) << stations;
        const bool bought = stations == 4;
        EXPECT_TRUE(bought || killAt == 0.0);
        EXPECT_FLOAT_EQ(StoredMoney(d[0]), bought ? AfterFourthStation() : 900.f);
        EXPECT_FLOAT_EQ(d[0]["state"]["CameraManager"]["rigHeight"].get<float>(),
                        bought ? 66.f : 63.f);
        EXPECT_EQ(d[0]["state"]["StationManager"]["noOfUnlockedStations"], stations);
    }
}

TEST(PurchaseIntegrity, AKillDuringARoadUnlockKeepsTheWholePurchaseOrNone) {
    for (const double killAt : {1.0, 3.0, 4.1, 6.0}) {
        SCOPED_TRACE("killed " + std::to_string(killAt) + " s after the press");
        TempDir dir;
        WriteSave(dir.path(), kNetwork);
        const auto d = Play(dir.path(), "wait 2\npress AddRoad\nwait " + std::to_string(killAt) +
                                            "\nrestart\nwait 1.5\ndump\n");
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]["store"]["NumOfRoadsUnlocked"], 3);
        EXPECT_FLOAT_EQ(StoredMoney(d[0]), AfterThirdRoad());
        EXPECT_EQ(d[0]["state"]["RoadsManager"]["noOfUnlockedRoads"], 3);
    }
}

// Level-2 cars still waiting to respawn used to be left out when a merge
// asked for room in their pool of 30: a stored car never came back.
TEST(PurchaseIntegrity, AMergeNeverTakesThePlaceOfACarStillWaitingToRespawn) {
    TempDir dir;
    WriteSave(dir.path(), {{"Money", 100000},
                           {"NumOfStatesUnlocked", 8},
                           {"NumOfRoadsUnlocked", 13},
                           {"NumOfCars", 2},
                           {"car1x", 9},
                           {"car2x", 29}});
    const auto d =
        Play(dir.path(), "wait 8.4\npress Merge\nwait 2.6\npress Merge\ndump\nwait 40\ndump\n");
    ASSERT_EQ(d.size(), 2u);
    for (const auto& dump : d) EXPECT_FALSE(Logged(dump, "Queue is empty"));
    // Every stored car drives on the map and is counted once.
    const engine::Json& end = d[1];
    int stored = 0;
    for (const char* level : {"car1x", "car2x", "car3x"}) stored += end["store"].value(level, 0);
    EXPECT_EQ(end["state"]["Traffic"]["carsOnMap"], stored);
    EXPECT_EQ(end["state"]["CarSpawnerManager"]["currentNoOfCars"], stored);
}
