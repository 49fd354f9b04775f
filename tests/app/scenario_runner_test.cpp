#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

GameOptions Options(const std::filesystem::path& dataDir = {}) {
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    options.dataDir = dataDir;
    options.seed = 7;
    return options;
}

std::vector<engine::Json> Dumps(const std::string& out) {
    std::vector<engine::Json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') dumps.push_back(engine::Json::parse(line));
    return dumps;
}

struct TempDir {
    engine::testing_support::TempDir folder{"loopway-scenario"};
    const std::filesystem::path path = folder.path();
};

const char* kThreeCars = R"(# road 1 and three cars, then half a minute of traffic
wait 1.5          # the splash fills and the game scene opens
open-roads 1
place-car car1x
wait 0.8
place-car car1x
wait 0.8
place-car car1x
wait 30
dump
)";

}  // namespace

TEST(ScenarioRunner, MoneyAfterThreeCarsIsTheFirstBalancePlusTheLoggedEarnings) {
    engine::Log::SetEchoToStderr(false);
    std::ostringstream out, err;
    ScenarioRunner runner(Options(), out, err);
    ASSERT_EQ(runner.Run(kThreeCars, "three_cars.txt"), 0) << err.str();
    auto dumps = Dumps(out.str());
    ASSERT_EQ(dumps.size(), 1u);
    const engine::Json& dump = dumps[0];
    float earned = 0;
    int entries = 0;
    for (const auto& line : dump["log"]) {
        const std::string text = line.get<std::string>();
        if (text.rfind("earned ", 0) == 0) {
            earned += std::stof(text.substr(7));
            ++entries;
        }
    }
    EXPECT_GT(entries, 10);
    EXPECT_FLOAT_EQ(dump["store"]["Money"].get<float>(), 100.f + earned);
    EXPECT_FLOAT_EQ(dump["state"]["UIManager"]["money"].get<float>(), 100.f + earned);
    EXPECT_EQ(dump["state"]["Traffic"]["carsOnMap"].get<int>(), 3);
    EXPECT_NEAR(dump["time"].get<double>(), 1.5 + 1.6 + 30, 0.05);
}

TEST(ScenarioRunner, TheSameSeedGivesTheSameRun) {
    engine::Log::SetEchoToStderr(false);
    std::ostringstream a, b, err;
    ScenarioRunner(Options(), a, err).Run(kThreeCars, "a");
    ScenarioRunner(Options(), b, err).Run(kThreeCars, "b");
    EXPECT_EQ(a.str(), b.str());
}

TEST(ScenarioRunner, ALineItDoesNotUnderstandStopsTheRunWithItsNumberAndTheReason) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\nfly 3\n", "s.txt:2: unknown command \"fly\""},
        {"# fine\n\nwait soon\n", "s.txt:3: \"soon\" is not a number (wait SECONDS)"},
        {"tap 10\n", "s.txt:1: expected: tap X Y"},
        {"network sideways\n", "s.txt:1: expected: network up|down"},
        {"wait -2\n", "s.txt:1: a negative value"},
        {"tap 1 2 0\n", "s.txt:1: TIMES must be a whole number of at least 1"},
        {"tap 1 2 2.5\n", "s.txt:1: TIMES must be a whole number of at least 1"},
        {"tap 1 2 3 4\n", "s.txt:1: expected: tap X Y [TIMES]"},
        {"claim now\n", "s.txt:1: expected: claim"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        ScenarioRunner runner(Options(), out, err);
        EXPECT_EQ(runner.Run(c.script, "s.txt"), 2) << c.script;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty());  // nothing ran
    }
}

TEST(ScenarioRunner, RestartKeepsWhatWasStoredAndNothingElse) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    std::ostringstream out, err;
    ScenarioRunner runner(Options(dir.path), out, err);
    ASSERT_EQ(runner.Run(std::string(kThreeCars) + "restart\nwait 1.5\ndump\n", "r.txt"), 0)
        << err.str();
    auto dumps = Dumps(out.str());
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[1]["store"]["Money"], dumps[0]["store"]["Money"]);
    EXPECT_FLOAT_EQ(dumps[1]["state"]["UIManager"]["money"].get<float>(),
                    dumps[0]["store"]["Money"].get<float>());
    EXPECT_NEAR(dumps[1]["time"].get<double>(), 1.5, 0.05);  // a fresh process clock
    EXPECT_TRUE(std::filesystem::exists(dir.path / "progress.db"));
}

namespace {

std::string ReadScript(const std::string& name) {
    std::ifstream in(std::string(LOOPWAY_SOURCE_DIR) + "/scripts/scenarios/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ScenarioRunner, AGrownNetworkIsRestoredWholeByTheNextRun) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    std::ostringstream first, second, err;
    ASSERT_EQ(ScenarioRunner(Options(dir.path), first, err)
                  .Run(ReadScript("grow_network.txt"), "grow_network.txt"),
              0)
        << err.str();
    auto before = Dumps(first.str());
    ASSERT_EQ(before.size(), 1u);
    const engine::Json& store = before[0]["store"];
    EXPECT_EQ(store["NumOfRoadsUnlocked"], 2);
    EXPECT_EQ(store["NumOfStatesUnlocked"], 3);
    EXPECT_EQ(store["car1x"], 0);  // three bought, three merged
    EXPECT_EQ(store["car2x"], 1);
    EXPECT_EQ(store["NumOfCars"], 2);
    EXPECT_FLOAT_EQ(store["camerapos"].get<float>(), 66.f);
    EXPECT_FLOAT_EQ(store["CurrentCarPrice"].get<float>(), 25.f);
    EXPECT_FLOAT_EQ(store["CurrentMergePrice"].get<float>(), 100.f);

    // A second process on the same folder: the saved car comes back 0.8 s in.
    ASSERT_EQ(
        ScenarioRunner(Options(dir.path), second, err).Run("wait 1.5\nwait 1\ndump\n", "again"), 0);
    auto after = Dumps(second.str());
    ASSERT_EQ(after.size(), 1u);
    for (const char* key : {"NumOfRoadsUnlocked", "NumOfStatesUnlocked", "car1x", "car2x",
                            "NumOfCars", "CurrentCarPrice", "CurrentMergePrice", "camerapos"})
        EXPECT_EQ(after[0]["store"][key], store[key]) << key;
    const engine::Json& state = after[0]["state"];
    EXPECT_EQ(state["RoadsManager"]["noOfUnlockedRoads"], 2);
    EXPECT_EQ(state["StationManager"]["noOfUnlockedStations"], 3);
    EXPECT_EQ(state["CarSpawnerManager"]["currentNoOfCars"], 1);
    EXPECT_EQ(state["Traffic"]["carsOnMap"], 1);
    EXPECT_FLOAT_EQ(state["CameraManager"]["rigHeight"].get<float>(), 66.f);
}

TEST(ScenarioRunner, NoSecretOfTheIdentifierFileReachesTheLogTheDumpOrTheAnalyticsFile) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    GameOptions options = Options(dir.path);
    options.logs = true;  // every diagnostic on: the most that could leak
    std::ostringstream out, err;
    ASSERT_EQ(ScenarioRunner(options, out, err)
                  .Run("wait 1.5\npress ConsentYes\nwait 2\nshow-ad DroneCash\nwait 8\n"
                       "press AddRoad\nwait 6\npress AddStation\nwait 2\ndump\n",
                       "secrets.txt"),
              0)
        << err.str();
    std::ifstream analyticsFile(dir.path / "analytics.jsonl");
    std::stringstream analytics;
    analytics << analyticsFile.rdbuf();
    ASSERT_FALSE(analytics.str().empty());  // the run did report to analytics
    const std::string everything = out.str() + err.str() + analytics.str();
    EXPECT_NE(everything.find(":* "), std::string::npos);  // the service lines were logged

    std::ifstream ids(std::string(LOOPWAY_SOURCE_DIR) + "/assets/GameIdsFile.json");
    const engine::Json file = engine::Json::parse(ids);
    int secrets = 0;
    for (const auto& record : file["id"])
        for (const char* key :
             {"gameKey_GameAnaytics", "secretKey_GameAnaytics", "appToken_Airbridge"}) {
            const std::string secret = record[key].get<std::string>();
            ++secrets;
            EXPECT_EQ(everything.find(secret), std::string::npos) << key << " leaked";
        }
    EXPECT_EQ(secrets, 6);
}

namespace {

bool Logged(const engine::Json& dump, const std::string& line) {
    for (const auto& l : dump["log"])
        if (l.get<std::string>() == line) return true;
    return false;
}

}  // namespace

// The whole first game of a new player, through the tutorial and every boost.
TEST(ScenarioRunner, ANewPlayerGoesThroughTheTutorialAndEveryBoost) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    std::ostringstream out, err;
    ASSERT_EQ(ScenarioRunner(Options(dir.path), out, err)
                  .Run(ReadScript("new_player.txt"), "new_player.txt"),
              0)
        << err.str();
    const auto d = Dumps(out.str());
    ASSERT_EQ(d.size(), 11u);
    auto ui = [&](size_t i) { return d[i]["state"]["UIManager"]; };
    auto store = [&](size_t i) { return d[i]["store"]; };

    EXPECT_EQ(d[0]["state"]["OnBoarding"]["currentState"], 0) << "the road hint first";

    EXPECT_TRUE(Logged(d[1], "three cars added"));
    EXPECT_EQ(store(1)["onBoardingStep"], 2);
    EXPECT_EQ(d[1]["state"]["CarSpawnerManager"]["currentNoOfCars"], 3);

    EXPECT_TRUE(Logged(d[2], "calling merge"));
    EXPECT_EQ(store(2)["onBoardingStep"], 3);
    EXPECT_EQ(d[2]["state"]["CarSpawnerManager"]["currentNoOfCars"], 1) << "three merged into one";
    EXPECT_NEAR(ui(2)["backdropAlpha"].get<float>(), 154.f / 255.f, 1e-6);
    EXPECT_TRUE(ui(2)["tapBarShown"].get<bool>());

    EXPECT_TRUE(Logged(d[3], "came here"));
    EXPECT_EQ(store(3)["isOnBoardingPlayed"], 1);
    EXPECT_EQ(store(3)["onBoardingStep"], 4);
    EXPECT_EQ(store(3)["isCashMultiplierAvailable"], "true");
    EXPECT_FALSE(d[3]["state"]["OnBoarding"]["active"].get<bool>());
    EXPECT_EQ(ui(3)["backdropAlpha"], 0.0) << "cleared when the bar arrived";

    EXPECT_TRUE(d[4]["state"]["Configurations"]["feverMode"].get<bool>()) << "50 taps fill the bar";
    EXPECT_TRUE(ui(4)["isSpeedBoostActive"].get<bool>());
    EXPECT_TRUE(ui(5)["cashMultiplierPopup"].get<bool>());

    EXPECT_TRUE(ui(6)["isCashMultiplierActive"].get<bool>()) << "claimed with a video";
    EXPECT_TRUE(ui(6)["canMultiply"].get<bool>());
    EXPECT_TRUE(ui(6)["cashMultiplierButton"].get<bool>());
    EXPECT_EQ(store(6)["canBuyFeverMode"], "true");
    EXPECT_TRUE(ui(7)["feverModePopUp"].get<bool>());

    EXPECT_TRUE(Logged(d[8], "Cash Reward activate panel"));
    EXPECT_TRUE(Logged(d[8], "enable reward pop up"));
    EXPECT_TRUE(ui(8)["feverModeButton"].get<bool>()) << "No thanks flies the button in";
    EXPECT_TRUE(ui(8)["cashRewardPopup"].get<bool>());

    EXPECT_TRUE(Logged(d[9], "claim button clicked"));
    EXPECT_TRUE(Logged(d[9], "250rewadfunction      "));
    EXPECT_EQ(store(9)["isRewardActive"], "true");
    EXPECT_TRUE(ui(9)["cashRewardButton"].get<bool>());

    EXPECT_TRUE(d[10]["state"]["DroneButton"]["shown"].get<bool>());
    EXPECT_TRUE(Logged(d[10], "rewarding...")) << "the drone pays after its video";
    EXPECT_EQ(store(10)["EnteryGiftWait"], 1);
}
