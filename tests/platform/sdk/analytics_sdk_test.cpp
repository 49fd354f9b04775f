/*
 * Checks the analytics, attribution and mediation SDK objects: what they record, what they must
 * keep out of their records, and how dependency checks are answered. Each SDK keeps its events in
 * memory, and those given a shared AnalyticsJournal also append them to one file as JSON lines. A
 * dependency check is answered by a worker thread or, with workers off, by Poll() or the hub's
 * Update(). The tests therefore wait or poll before they read what a callback wrote.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/sdk/SdkHub.h"

using namespace engine::sdk;
namespace fs = std::filesystem;

namespace {

// A fresh data folder per test, removed afterwards.
class AnalyticsFixture : public ::testing::Test {
protected:
    // Process id plus test name keeps test processes that run side by side apart. The folder is
    // cleared of leftovers but not created; that is left to the code under test.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("loopway_sdk_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // getline drops the line break, so one element is one journal record. A file that cannot be
    // opened gives an empty list.
    static std::vector<std::string> FileLines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string FileText() const {
        std::ifstream in(folder / AnalyticsJournal::kFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
};

}  // namespace

TEST_F(AnalyticsFixture, EveryEventIsOneParseableLineMatchingTheOneInMemory) {
    // Neither folder level exists yet, so the journal has to create both.
    auto journal = std::make_shared<AnalyticsJournal>(folder / "nested");
    ASSERT_TRUE(journal->writesFile());
    GameAnalyticsSdk game(journal);
    AppAnalyticsSdk app(journal);
    AttributionSdk attribution(journal);

    game.AddProgressionEvent(GaProgressionStatus::Start, "UnlockStation", "3", 3);
    app.LogEvent(AppAnalyticsSdk::kEventLevelStart, "UnlockStation", 3);
    game.AddAdEvent(GaAdAction::FailedShow, GaAdType::Interstitial, "noNetwork", "null");
    attribution.StartTracking();
    // The quotes and the line break must be escaped in the file; a raw line break would split this
    // event in two and make six lines of five events.
    game.AddProgressionEvent(GaProgressionStatus::Complete, "Level \"Complete\"\n", "-4", -4);

    EXPECT_EQ(journal->path(), folder / "nested" / AnalyticsJournal::kFileName);
    const auto lines = FileLines(journal->path());
    ASSERT_EQ(lines.size(), 5u);
    std::vector<nlohmann::json> parsed;
    for (const auto& line : lines) parsed.push_back(nlohmann::json::parse(line));
    // The file holds all SDKs' events in call order while each SDK counts its own, so the third
    // line is the second game event.
    EXPECT_EQ(parsed[0], game.events()[0]);
    EXPECT_EQ(parsed[1], app.events()[0]);
    EXPECT_EQ(parsed[2], game.events()[1]);
    EXPECT_EQ(parsed[3], attribution.events()[0]);
    EXPECT_EQ(parsed[4]["progression01"], "Level \"Complete\"\n");

    EXPECT_EQ(parsed[0]["sdk"], "game_analytics");
    EXPECT_EQ(parsed[0]["event"], "progression");
    EXPECT_EQ(parsed[0]["status"], "start");
    EXPECT_EQ(parsed[0]["progression02"], "3");
    EXPECT_EQ(parsed[0]["score"], 3);
    EXPECT_EQ(parsed[1]["event"], "level_start");
    EXPECT_EQ(parsed[1]["parameters"]["UnlockStation"], 3);
    EXPECT_EQ(parsed[2]["action"], "failed_show");
    EXPECT_EQ(parsed[2]["adType"], "interstitial");
}

TEST_F(AnalyticsFixture, NoKeyOrTokenEverReachesTheFileTheEventsOrTheLog) {
    const std::string gameKey = "GAMEKEY0123456789abcdef";
    const std::string secretKey = "SECRET0123456789abcdefgh";
    const std::string token = "ATTRIBUTIONTOKEN98765";
    // Parentheses matter: this makes 86 letters K, while braces would make a string of two
    // characters.
    const std::string sdkKey(86, 'K');
    // Declared outside the hub's block so that it captures from before the hub is built until
    // after it is gone.
    engine::LogCapture log;
    {
        SdkHubOptions options;
        options.dataFolder = folder;
        SdkHub hub(options);
        // Turned on before the key is set, so the most talkative logging is searched as well.
        hub.mediation().SetVerboseLogging(true);
        hub.mediation().SetSdkKey(sdkKey);
        hub.mediation().Initialize(nullptr);
        hub.Update(1.f);
        auto& settings = hub.gameAnalytics().settings();
        settings.platforms.push_back({GaPlatform::Android, gameKey, secretKey});
        hub.gameAnalytics().Initialize();
        hub.gameAnalytics().SubscribeToMediationImpressions(hub.mediation());
        hub.attribution().Configure("loopway", token);
        hub.attribution().StartTracking();
        // Simulated time passes between loading, showing and finishing the ad. The run must reach
        // an impression, checked below, or the search would miss the events that ads cause.
        hub.mediation().LoadRewardedAd("unit");
        hub.Update(5.f);
        hub.mediation().ShowRewardedAd("unit", "UnlockRoad");
        hub.Update(10.f);

        const auto init = hub.gameAnalytics().events("initialize");
        ASSERT_EQ(init.size(), 1u);
        // The record says whether a key was set, which helps diagnosis without holding the key.
        EXPECT_EQ(init[0]["gameKeySet"], true);
        EXPECT_EQ(init[0]["secretKeySet"], true);
        EXPECT_EQ(hub.attribution().events()[0]["appTokenSet"], true);
        EXPECT_TRUE(hub.mediation().hasSdkKey());
        EXPECT_FALSE(hub.gameAnalytics().events("ad_impression").empty());

        // Gathers the journal file, the events in memory and the captured log into one text, so a
        // single search per secret covers them all.
        std::string everything = FileText();
        for (const auto& e : hub.gameAnalytics().events()) everything += e.dump();
        for (const auto& e : hub.attribution().events()) everything += e.dump();
        for (const auto& line : log.Texts()) everything += line;
        EXPECT_FALSE(everything.empty());
        for (const std::string& secret : {gameKey, secretKey, token, sdkKey})
            EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
    }
}

TEST(AppAnalyticsSdk, DependencyCheckAnswersOnAWorkerThreadWithTheStatusName) {
    AppAnalyticsSdk app;
    app.SetDependencyResult(DependencyStatus::UnavailableMissing);
    const auto mainThread = std::this_thread::get_id();
    std::thread::id answeredOn;
    std::string status;
    app.CheckAndFixDependencies([&](DependencyStatus s) {
        answeredOn = std::this_thread::get_id();
        status = AppAnalyticsSdk::StatusName(s);
    });
    // The worker writes answeredOn and status without a lock; this wait is what makes it valid to
    // read them below.
    app.WaitForDependencyChecks();
    // A default id belongs to no thread, so this fails if the callback never ran.
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_NE(answeredOn, mainThread);
    EXPECT_EQ(status, "UnavailableMissing");
    // An answer alone does not make the app ready; the callback has to call ObtainDefaultApp(),
    // and this one does not.
    EXPECT_FALSE(app.isAppReady());
}

TEST(AppAnalyticsSdk, AnAvailableCheckCanCompleteTheStartFromTheWorker) {
    AppAnalyticsSdk app;
    app.CheckAndFixDependencies([&](DependencyStatus s) {
        if (s == DependencyStatus::Available) app.ObtainDefaultApp();
    });
    // A null callback is allowed, and the check is still recorded: one event when asked and one
    // when answered, hence two of each below.
    app.CheckAndFixDependencies(nullptr);  // a second start asks again
    app.WaitForDependencyChecks();
    EXPECT_TRUE(app.isAppReady());
    EXPECT_EQ(app.events("dependency_check").size(), 2u);
    EXPECT_EQ(app.events("dependency_status").size(), 2u);
}

TEST(AppAnalyticsSdk, DestructionAbandonsACheckStillWaiting) {
    bool answered = false;
    {
        AppAnalyticsSdk app;
        // With an hour to wait, the test can finish only if the destructor cuts the delay short
        // instead of sitting it out.
        app.SetDependencyCheckDelay(std::chrono::hours(1));
        app.CheckAndFixDependencies([&](DependencyStatus) { answered = true; });
    }
    EXPECT_FALSE(answered);
}

TEST(AppAnalyticsSdk, WithoutWorkersTheCheckIsAnsweredByPollOnTheCallingThreadAfterItsDelay) {
    using namespace std::chrono_literals;
    AppAnalyticsSdk app(nullptr, /*workerThreads=*/false);
    app.SetDependencyCheckDelay(20ms);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> answers;
    // Taken before the check is asked for, so the check falls due at start + 20 ms or slightly
    // later, and a poll at 19 ms is certainly too early.
    const auto start = AppAnalyticsSdk::Clock::now();
    app.CheckAndFixDependencies([&](DependencyStatus s) {
        answers.push_back(std::this_thread::get_id());
        if (s == DependencyStatus::Available) app.ObtainDefaultApp();
        app.CheckAndFixDependencies(nullptr);  // asking again from the answer waits its turn
    });
    app.Poll(start + 19ms);
    EXPECT_TRUE(answers.empty()) << "answered before its delay";
    // The callback asks for a second check during this poll. That one is due about 20 ms after the
    // real current time, well before start + 1 s, yet it must not be answered in the same pass:
    // one status event is expected.
    app.Poll(start + 1s);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], mainThread);
    EXPECT_TRUE(app.isAppReady());
    EXPECT_EQ(app.events("dependency_status").size(), 1u);
    app.WaitForDependencyChecks();  // the second check, answered at once
    EXPECT_EQ(app.events("dependency_status").size(), 2u);
    // Far past both due times, so a check left in the queue by mistake would answer again here.
    app.Poll(start + 1h);
    EXPECT_EQ(answers.size(), 1u) << "a check answers once";
}

TEST(AppAnalyticsSdk, WithoutWorkersDestructionAbandonsAWaitingCheck) {
    bool answered = false;
    {
        AppAnalyticsSdk app(nullptr, /*workerThreads=*/false);
        // No poll follows, so the check is still waiting when the app goes; the destructor must
        // drop it without calling back.
        app.CheckAndFixDependencies([&](DependencyStatus) { answered = true; });
    }
    EXPECT_FALSE(answered);
}

TEST(SdkHub, WithoutWorkersItsUpdateAnswersTheDependencyCheck) {
    SdkHubOptions options;
    options.workerThreads = false;
    SdkHub hub(options);
    // Even with no delay the answer does not come from inside the call; it waits for the next
    // Update().
    hub.appAnalytics().SetDependencyCheckDelay(std::chrono::milliseconds(0));
    bool answered = false;
    hub.appAnalytics().CheckAndFixDependencies([&](DependencyStatus) { answered = true; });
    EXPECT_FALSE(answered);
    hub.Update(1.f / 60);
    EXPECT_TRUE(answered);
}

TEST(AppAnalyticsSdk, CollectionSwitchedOffRecordsNoEvents) {
    AppAnalyticsSdk app;
    app.SetAnalyticsCollectionEnabled(false);
    // Dropped, not held back: after collection is switched on again, the list has just the later
    // event.
    app.LogEvent(AppAnalyticsSdk::kEventLevelUp, "Level_Complete", 2);
    EXPECT_TRUE(app.events().empty());
    app.SetAnalyticsCollectionEnabled(true);
    // 2^40 does not fit in 32 bits, so the value has to stay 64 bits wide all the way into the
    // event.
    app.LogEvent(AppAnalyticsSdk::kEventLevelUp, "Level_Complete", 1LL << 40);
    ASSERT_EQ(app.events().size(), 1u);
    EXPECT_EQ(app.events()[0]["parameters"]["Level_Complete"], 1LL << 40);
}

TEST_F(AnalyticsFixture, AnUnwritableFolderIsLoggedAndEventsStayInMemory) {
    std::ofstream(folder.string() + ".file") << "not a folder";
    // The parent is a regular file, so the folder cannot be created, whatever rights the test runs
    // with.
    const fs::path blocked = fs::path(folder.string() + ".file") / "data";
    // Must exist before the journal, whose constructor is what logs the error.
    engine::LogCapture log;
    auto journal = std::make_shared<AnalyticsJournal>(blocked);
    EXPECT_FALSE(journal->writesFile());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(blocked.string()), std::string::npos);
    GameAnalyticsSdk game(journal);
    game.AddProgressionEvent(GaProgressionStatus::Fail, "Level_Fail", "1", 1);
    EXPECT_EQ(game.events().size(), 1u);
    // This file lies beside the fixture's folder, not in it, so TearDown would leave it behind.
    fs::remove(folder.string() + ".file");
}

// Missing keys do not stop the start: the SDK counts as initialized, with one log line and a false
// flag in the event to show for it.
TEST(GameAnalyticsSdk, InitialisingWithoutKeysWarnsAndRecordsThatNoneWasSet) {
    engine::LogCapture log;
    GameAnalyticsSdk game;
    game.Initialize();
    EXPECT_TRUE(game.isInitialized());
    ASSERT_EQ(game.events("initialize").size(), 1u);
    EXPECT_EQ(game.events("initialize")[0]["gameKeySet"], false);
    EXPECT_EQ(log.Lines().size(), 1u);
}
