/*
 * Plays short text scripts through ScenarioRunner on the real assets and checks the exit code, the
 * error text and the JSON dumps that come out. Most tests run with a fixed seed, split the output
 * into dumps and compare the live state, the store and the log in each. Tests about saving share
 * one temporary folder between a store filled by hand, a first run and a later run, and each must
 * close progress.db before the next opens it. Expected numbers are tied to the scripts and the
 * level's tuning, so a change to either can move them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/LevelData.h"
#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/store/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace {

// Tests that do not look at the save folder leave dataDir empty. The fixed seed makes traffic, and
// so the earnings, repeatable.
GameOptions Options(const std::filesystem::path& dataDir = {}) {
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    options.dataDir = dataDir;
    options.seed = 7;
    return options;
}

// Relies on each dump being a single line that starts with a brace; other output is passed over. A
// line that starts so but is not valid JSON throws and fails the test.
std::vector<engine::Json> Dumps(const std::string& out) {
    std::vector<engine::Json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') dumps.push_back(engine::Json::parse(line));
    return dumps;
}

// The folder lasts as long as this object, so tests declare it before the runner that uses it. The
// path is read from the folder and must stay declared after it.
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
    // The balance is rebuilt from the log: a line must begin with "earned ", and the number is
    // read from the seventh character on. The sum is kept in float, and the comparisons below
    // allow for rounding.
    float earned = 0;
    int entries = 0;
    for (const auto& line : dump["log"]) {
        const std::string text = line.get<std::string>();
        if (text.rfind("earned ", 0) == 0) {
            earned += std::stof(text.substr(7));
            ++entries;
        }
    }
    // Without this a run that earned nothing would still satisfy the sum, as 100 plus 0.
    EXPECT_GT(entries, 10);
    EXPECT_FLOAT_EQ(dump["store"]["Money"].get<float>(), 100.f + earned);
    EXPECT_FLOAT_EQ(dump["state"]["UIManager"]["money"].get<float>(), 100.f + earned);
    EXPECT_EQ(dump["state"]["Traffic"]["carsOnMap"].get<int>(), 3);
    // The tolerance is three frames at 60 a second, room for waits rounded to whole frames.
    EXPECT_NEAR(dump["time"].get<double>(), 1.5 + 1.6 + 30, 0.05);
}

// The whole output is compared as text, so log lines, clock and store must all repeat. The script
// names differ, which shows that a name does not reach the output.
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
        // Numbers past an int of frames, off the screen or beyond any balance.
        {"wait 40000000\n", "s.txt:1: SECONDS 40000000 is out of range, 0 to 3600000"},
        {"wait 1e12\n", "s.txt:1: SECONDS 1000000000000 is out of range"},
        {"frames 1e12\n", "s.txt:1: N 1000000000000 is out of range, 0 to 216000000"},
        {"frames 2.5\n", "s.txt:1: N must be a whole number (frames N)"},
        {"tap 100 100 1e10\n", "s.txt:1: TIMES 10000000000 is out of range, 1 to 100000"},
        {"tap 721 100\n", "s.txt:1: X 721 is out of range, 0 to 720"},
        {"tap 100 -1e30\n", "s.txt:1: a negative value (tap X Y [TIMES])"},
        {"drag 0 0 10 1e20 1\n", "s.txt:1: Y2 1e+20 is out of range, 0 to 1280"},
        {"drag 0 0 10 10 1e9\n", "s.txt:1: SECONDS 1000000000 is out of range, 0 to 3600"},
        {"open-roads 1e10\n", "s.txt:1: N 10000000000 is out of range, 0 to 10000"},
        {"add-money 1e300\n", "s.txt:1: COINS 1e+300 is out of range"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        ScenarioRunner runner(Options(), out, err);
        // 2 is the exit code for a script that is refused, where a completed run gives 0.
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
    // One runner plays both halves, so the restart happens inside the script and both dumps land
    // in the same output.
    ASSERT_EQ(runner.Run(std::string(kThreeCars) + "restart\nwait 1.5\ndump\n", "r.txt"), 0)
        << err.str();
    auto dumps = Dumps(out.str());
    ASSERT_EQ(dumps.size(), 2u);
    // The second dump comes only 1.5 seconds after the restart, before anything new is earned. A
    // longer wait could let returning cars change the balance.
    EXPECT_EQ(dumps[1]["store"]["Money"], dumps[0]["store"]["Money"]);
    EXPECT_FLOAT_EQ(dumps[1]["state"]["UIManager"]["money"].get<float>(),
                    dumps[0]["store"]["Money"].get<float>());
    EXPECT_NEAR(dumps[1]["time"].get<double>(), 1.5, 0.05);  // a fresh process clock
    EXPECT_TRUE(std::filesystem::exists(dir.path / "progress.db"));
}

TEST(ScenarioRunner, ADebitBelowZeroIsRefusedAndStopsTheRunWithItsLine) {
    engine::Log::SetEchoToStderr(false);
    std::ostringstream out, err;
    ScenarioRunner runner(Options(), out, err);
    EXPECT_EQ(runner.Run("wait 1.5\nadd-money -40\ndump\nadd-money -1e9\ndump\n", "m.txt"), 2);
    EXPECT_NE(err.str().find("m.txt:4: add-money -1000000000 would take the balance of 60 below "
                             "zero; refused"),
              std::string::npos)
        << err.str();
    const auto dumps = Dumps(out.str());
    ASSERT_EQ(dumps.size(), 1u) << "the run stops at the refused line";
    EXPECT_EQ(dumps[0]["store"]["Money"].get<double>(), 60.0);
}

TEST(ScenarioRunner, ADumpKeepsOnlyTheLatestLogLinesAndSaysHowManyWentMissing) {
    engine::Log::SetEchoToStderr(false);
    std::ostringstream whole, capped, err;
    // The uncapped run is the reference. The same seed and opening script give the second run the
    // same log up to its first dump.
    ASSERT_EQ(ScenarioRunner(Options(), whole, err).Run(kThreeCars, "a"), 0) << err.str();
    ScenarioRunner runner(Options(), capped, err);
    runner.SetLogLinesKept(20);
    ASSERT_EQ(runner.Run(std::string(kThreeCars) + "wait 1\ndump\n", "b"), 0) << err.str();

    const engine::Json all = Dumps(whole.str())[0]["log"];
    const auto dumps = Dumps(capped.str());
    ASSERT_EQ(dumps.size(), 2u);
    const engine::Json& log = dumps[0]["log"];
    // The reference must be longer than the cap, or no line would be dropped and the subtractions
    // below would wrap around.
    ASSERT_GT(all.size(), 30u);
    // One note and the 20 lines kept.
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log[0], "(" + std::to_string(all.size() - 20) +
                          " earlier log lines dropped: a dump keeps the last 20)");
    // With 50 lines in the reference, the note counts 30 dropped, log[1] is all[30] and log[20] is
    // all[49], the last one.
    for (size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], all[all.size() - 21 + i]) << i;
    // The next dump starts afresh, with no note.
    const engine::Json& next = dumps[1]["log"];
    // Reading the first element of an empty log would be undefined, so the test must stop here if
    // there is none.
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].get<std::string>().find("dropped"), std::string::npos);
}

TEST(ScenarioRunner, KeysAndTextsThatAreNotUtf8AreDumpedWithReplacementCharacters) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    {
        // The inner block closes this store before the runner opens the same file.
        auto store = engine::SqliteStore::Open(dir.path / "progress.db");
        ASSERT_TRUE(store);
        // The byte FE never occurs in UTF-8. C3 opens a two-byte character, but the bracket after
        // it cannot continue one, so only C3 is replaced and the bracket stays.
        store->SetString("name\xFE", "caf\xC3(");
        store->SetInt("car1x\xC0", 2);
    }
    std::ostringstream out, err;
    ASSERT_EQ(ScenarioRunner(Options(dir.path), out, err).Run("wait 1.5\ndump\ndump\n", "u.txt"), 0)
        << err.str();
    const auto dumps = Dumps(out.str());
    ASSERT_EQ(dumps.size(), 2u);
    const engine::Json& store = dumps[0]["store"];
    // EF BF BD is the replacement character U+FFFD in UTF-8. Keys are converted as well as values,
    // so a damaged key is looked up by its converted form.
    EXPECT_EQ(store["name\xEF\xBF\xBD"], "caf\xEF\xBF\xBD(");
    EXPECT_EQ(store["car1x\xEF\xBF\xBD"], 2);
    EXPECT_EQ(dumps[1]["store"], store) << "the same text every time";
}

namespace {

// Counts lines, not mentions: a line that names the key twice adds one. The quotes around the key
// keep "Money" from matching inside a longer name.
int LinesNaming(const engine::Json& log, const std::string& key) {
    int n = 0;
    for (const auto& line : log)
        n += line.get<std::string>().find("\"" + key + "\"") != std::string::npos;
    return n;
}

}  // namespace

// A damaged save: every implausible value is read clamped with one line each,
// the store keeps them until the game writes them, and the game plays on.
TEST(ScenarioRunner, ADamagedSaveIsReadClampedAndPlaysOn) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    {
        auto store = engine::SqliteStore::Open(dir.path / "progress.db");
        ASSERT_TRUE(store);
        // The first four values are out of bounds and must each be reported. The tutorial step and
        // the road count are ordinary values, there to show that a step of 3 does not bring the
        // tutorial back.
        store->SetFloat("Money", -1e30);
        store->SetFloat("CurrentCarPrice", -50);
        store->SetFloat("camerapos", -1000);
        store->SetInt("isOnBoardingPlayed", 5);
        store->SetInt("onBoardingStep", 3);
        store->SetInt("NumOfRoadsUnlocked", 1);
    }
    std::ostringstream out, err;
    ASSERT_EQ(ScenarioRunner(Options(dir.path), out, err)
                  .Run("wait 0.5\npress ConsentYes\nwait 1\nwait 1\ndump\nadd-money 100\npress "
                       "AddCar\nwait 1\ndump\n",
                       "damaged.txt"),
              0)
        << err.str();
    const auto d = Dumps(out.str());
    ASSERT_EQ(d.size(), 2u);
    const engine::Json& state = d[0]["state"];
    // -1e30 is read as 0. The checks from here on look at the live game, while those on the store
    // further down look at what is still in the save.
    EXPECT_EQ(state["UIManager"]["moneyText"], "$0");
    EXPECT_EQ(state["CarSpawnerManager"]["currentCarPrice"], 10.0);  // the first run's price
    EXPECT_EQ(state["CameraManager"]["rigHeight"], 63.0);
    EXPECT_FALSE(state["OnBoarding"]["active"].get<bool>()) << "no tutorial stuck at its tap step";
    EXPECT_TRUE(state["UIManager"]["tapBarShown"].get<bool>());
    // Exactly one line for each: zero would mean a silent correction, more would mean a report at
    // every read.
    for (const char* key : {"Money", "CurrentCarPrice", "camerapos", "isOnBoardingPlayed"})
        EXPECT_EQ(LinesNaming(d[0]["log"], key), 1) << key;
    // Clamping happens on reading only, so the damaged numbers are still there until the game has
    // its own value to write.
    EXPECT_EQ(d[0]["store"]["Money"], -1e30);
    EXPECT_EQ(d[0]["store"]["camerapos"], -1000.0);
    EXPECT_EQ(d[0]["store"]["isOnBoardingPlayed"], 5);

    // Buying a car costs its price; the damaged price never pays the player.
    EXPECT_EQ(d[1]["store"]["Money"], 90.0);
    // The clamped balance of 0 plus 100, less the price of 10, leaves the 90 above; the purchase
    // then raises the price by 5.
    EXPECT_EQ(d[1]["store"]["CurrentCarPrice"], 15.0);
    EXPECT_EQ(d[1]["store"]["car1x"], 1);
    // A dump's log holds only what was logged since the dump before, so a second report would show
    // up here.
    EXPECT_EQ(LinesNaming(d[1]["log"], "Money"), 0) << "one line per start, not per read";
}

TEST(ScenarioRunner, AHugeStoredCarCountStartsWithWhatTheMapHolds) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    {
        auto store = engine::SqliteStore::Open(dir.path / "progress.db");
        ASSERT_TRUE(store);
        // All 13 roads and 8 states are open and the tutorial is done, so only the map's room and
        // the car pools limit the count. 2147483647 is the largest 32-bit int, where adding even
        // one more car would overflow.
        store->SetInt("NumOfRoadsUnlocked", 13);
        store->SetInt("NumOfStatesUnlocked", 8);
        store->SetInt("isOnBoardingPlayed", 1);
        store->SetInt("NumOfCars", 2);
        store->SetInt("car1x", 2147483647);
        store->SetInt("car2x", 2147483647);
    }
    std::ostringstream out, err;
    ASSERT_EQ(
        ScenarioRunner(Options(dir.path), out, err).Run("wait 1.5\nwait 3\ndump\n", "huge.txt"), 0)
        << err.str();
    const auto d = Dumps(out.str());
    ASSERT_EQ(d.size(), 1u);
    // The level-2 pool holds 30 and the map 5 x 13 = 65 cars.
    EXPECT_EQ(d[0]["state"]["CarSpawnerManager"]["currentNoOfCars"], 65);
    EXPECT_EQ(d[0]["state"]["CarSpawnerManager"]["maxCarsCount"], 65);
    EXPECT_EQ(LinesNaming(d[0]["log"], "car1x"), 1);
    EXPECT_EQ(LinesNaming(d[0]["log"], "car2x"), 1);
    // The save keeps the huge number although only 65 cars were placed.
    EXPECT_EQ(d[0]["store"]["car1x"], 2147483647);
}

namespace {

// A file that cannot be opened reads as empty text. The callers then fail on the number of dumps
// they expect.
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
    // The runner is a temporary and is gone at the end of this statement, so the second run starts
    // from the folder alone.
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
    // Not the number of cars on the road: it is 2 here, while the next run finds one car on the
    // map.
    EXPECT_EQ(store["NumOfCars"], 2);
    EXPECT_FLOAT_EQ(store["camerapos"].get<float>(), 66.f);
    // Three cars and one merge bought: each price has risen by its step.
    engine::Resources resources(std::string(LOOPWAY_SOURCE_DIR) + "/assets");
    std::string error;
    // The prices are taken from the level's own tuning, so a change of balance in the assets does
    // not break the test. With a price of 10 and a step of 5, three purchases would give 25.
    const auto level = LoadLevel(resources, "levels/level1", &error);
    ASSERT_TRUE(level) << error;
    const TuningDef& t = level->tuning;
    EXPECT_DOUBLE_EQ(store["CurrentCarPrice"].get<double>(), t.carPrice + 3 * t.carPriceIncrement);
    EXPECT_DOUBLE_EQ(store["CurrentMergePrice"].get<double>(),
                     t.mergePrice + t.mergePriceIncrement);

    // A second process on the same folder: the saved car comes back 0.8 s in.
    ASSERT_EQ(
        ScenarioRunner(Options(dir.path), second, err).Run("wait 1.5\nwait 1\ndump\n", "again"), 0);
    auto after = Dumps(second.str());
    ASSERT_EQ(after.size(), 1u);
    // Loading must not alter what it loads. Money is left out of the list, since the restored car
    // can earn during this run.
    for (const char* key : {"NumOfRoadsUnlocked", "NumOfStatesUnlocked", "car1x", "car2x",
                            "NumOfCars", "CurrentCarPrice", "CurrentMergePrice", "camerapos"})
        EXPECT_EQ(after[0]["store"][key], store[key]) << key;
    // The store alone could match while the game ignored it, so the live managers are checked too.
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
    // The script gives consent, shows an advert and buys a road and a station, so that the
    // services have something to report.
    ASSERT_EQ(ScenarioRunner(options, out, err)
                  .Run("wait 1.5\npress ConsentYes\nwait 2\nshow-ad DroneCash\nwait 8\n"
                       "press AddRoad\nwait 6\npress AddStation\nwait 2\ndump\n",
                       "secrets.txt"),
              0)
        << err.str();
    std::ifstream analyticsFile(dir.path / "analytics.jsonl");
    std::stringstream analytics;
    analytics << analyticsFile.rdbuf();
    // This check and the one for service lines keep the search below from passing on empty text.
    ASSERT_FALSE(analytics.str().empty());  // the run did report to analytics
    const std::string everything = out.str() + err.str() + analytics.str();
    EXPECT_NE(everything.find(":* "), std::string::npos);  // the service lines were logged

    std::ifstream ids(std::string(LOOPWAY_SOURCE_DIR) + "/assets/GameIdsFile.json");
    const engine::Json file = engine::Json::parse(ids);
    int secrets = 0;
    // The values are read from the file itself, so none has to be written into the test and a
    // changed key is still looked for.
    for (const auto& record : file["id"])
        for (const char* key :
             {"gameKey_GameAnaytics", "secretKey_GameAnaytics", "appToken_Airbridge"}) {
            const std::string secret = record[key].get<std::string>();
            ++secrets;
            EXPECT_EQ(everything.find(secret), std::string::npos) << key << " leaked";
        }
    // Two records with three keys each. The count shows that the loop really ran, and it must be
    // raised when a record is added.
    EXPECT_EQ(secrets, 6);
}

namespace {

// Compares the whole line, unlike LinesNaming, so trailing spaces in an expected text count.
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
    // The indices below follow the order of the dump commands in new_player.txt. A dump added in
    // the middle of that script shifts every later one.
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
    // The alpha is stored as a fraction: 154 of 255 is about 0.604.
    EXPECT_NEAR(ui(2)["backdropAlpha"].get<float>(), 154.f / 255.f, 1e-6);
    EXPECT_TRUE(ui(2)["tapBarShown"].get<bool>());

    EXPECT_TRUE(Logged(d[3], "came here"));
    EXPECT_EQ(store(3)["isOnBoardingPlayed"], 1);
    EXPECT_EQ(store(3)["onBoardingStep"], 4);
    // This flag is kept in the store as the text "true", not as a JSON boolean, and so are the
    // others compared this way below. The integer flags, such as isOnBoardingPlayed, are compared
    // as numbers.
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
    // Each dump has its own stretch of the log, so this line must have been written after the
    // tenth dump.
    EXPECT_TRUE(Logged(d[10], "rewarding...")) << "the drone pays after its video";
    EXPECT_EQ(store(10)["EnteryGiftWait"], 1);
}

// A script plays on whatever the window it is drawn in says about its focus:
// a scenario never pauses.
TEST(ScenarioRunner, AScenarioRunsOnWithoutTheWindowsFocus) {
    engine::Log::SetEchoToStderr(false);
    std::ostringstream out, err;
    ScenarioRunner runner(Options(), out, err);
    ASSERT_EQ(runner.Run("wait 0.5\n", "focus.txt"), 0) << err.str();
    // The session can still be reached after Run has returned, which lets the test take the focus
    // away from a game that has already started.
    engine::Engine& e = runner.session()->engine();
    EXPECT_TRUE(e.runInBackground());
    e.SetFocused(false);
    EXPECT_FALSE(e.suspended());
}

// The busiest-map scenario feeds the full-level timings and its golden run: it
// must really end with every station, every road and the car cap, and no press
// of it may be lost under a popup.
TEST(ScenarioRunner, TheFullMapScenarioReachesEveryStationEveryRoadAndTheCarCap) {
    engine::Log::SetEchoToStderr(false);
    TempDir dir;
    GameOptions options = Options(dir.path);
    options.seed = 1;  // the golden run's seed
    std::ostringstream out, err;
    ASSERT_EQ(ScenarioRunner(options, out, err).Run(ReadScript("full_map.txt"), "full_map.txt"), 0)
        << err.str();
    const auto dumps = Dumps(out.str());
    ASSERT_FALSE(dumps.empty());
    // Every dump is searched, because each log covers only the time since the previous dump and a
    // press lost early would not show in the last one.
    for (const auto& dump : dumps)
        for (const auto& line : dump["log"])
            EXPECT_EQ(line.get<std::string>().find("covered by"), std::string::npos) << line;
    const engine::Json& state = dumps.back()["state"];
    EXPECT_EQ(state["StationManager"]["noOfUnlockedStations"], 8);
    EXPECT_EQ(state["Stations"]["_stations"].size(), 8u);
    const engine::Json& roads = state["RoadsManager"]["roads"];
    // The size is asserted first: over an empty list the loop below would check nothing and pass.
    ASSERT_EQ(roads.size(), 13u);
    EXPECT_EQ(state["RoadsManager"]["noOfUnlockedRoads"], 13);
    for (const auto& road : roads) EXPECT_TRUE(road["Road"]["active"].get<bool>()) << road;
    const engine::Json& cars = state["CarSpawnerManager"];
    EXPECT_EQ(cars["maxCarsCount"], 65);  // 5 a road
    // The count must equal the cap, not just come near it: 13 roads at 5 cars each make 65. The
    // traffic's own count is compared as well, so that cars counted but not driving would be
    // noticed.
    EXPECT_EQ(cars["currentNoOfCars"], cars["maxCarsCount"]);
    EXPECT_EQ(cars["isCarsMax"], true);
    EXPECT_EQ(state["Traffic"]["carsOnMap"], cars["maxCarsCount"]);
    // Merges happened on the way: level-2 cars drive too.
    EXPECT_GT(dumps.back()["store"]["car2x"].get<int>(), 1);
}
