/*
 * Checks what the analytics manager sends to the app analytics, game analytics and attribution
 * SDKs. Calls go in through Agent(), and the tests read back the events that each SDK of the hub
 * recorded. SetUp builds an engine without booting it, so a test that needs the facade, and with
 * it the log switch, calls Boot itself. Game analytics takes its keys from the selected identifier
 * record, which GetAdmobAppID has to choose first.
 */
#include "services/ZB_AnalyticsManager.h"

#include <gtest/gtest.h>

#include "tests/services/ServicesFixture.h"

namespace {

using Types = ZB_AnalyticsManager::AnalyticsTypes;
using engine::sdk::DependencyStatus;

class AnalyticsTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        MakeEngine();
    }
    ZB_AnalyticsManager& Analytics() { return *ZB_AnalyticsManager::Agent(); }
};

TEST_F(AnalyticsTest, AnUnlockSendsOneLevelStartAndOneProgressionStart) {
    struct Case {
        Types type;
        const char* name;
        int number;
    };
    for (const Case& c :
         {Case{Types::UnlockStation, "UnlockStation", 3}, Case{Types::UnlockRoad, "UnlockRoad", 12},
          Case{Types::UnlockRoad, "UnlockRoad", -4}}) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the recorded events apart, so that the sizes below stay
        // at 1.
        MakeEngine();
        Analytics().GameStartAnalytics(c.type, c.number);
        const auto app = hub->appAnalytics().events();
        ASSERT_EQ(app.size(), 1u);
        EXPECT_EQ(app[0]["event"], engine::sdk::AppAnalyticsSdk::kEventLevelStart);
        EXPECT_EQ(app[0]["parameters"][c.name], c.number);
        const auto ga = hub->gameAnalytics().events("progression");
        ASSERT_EQ(ga.size(), 1u);
        EXPECT_EQ(ga[0]["status"], "start");
        EXPECT_EQ(ga[0]["progression01"], c.name);
        // The number travels twice: as text in progression02 and as a number in score, so -4
        // arrives as "-4" and as -4.
        EXPECT_EQ(ga[0]["progression02"], std::to_string(c.number));
        EXPECT_EQ(ga[0]["score"], c.number);
    }
}

// One call makes one event in each SDK, in call order, so index 0 is the failure with 5 and index
// 1 the completion with 6.
TEST_F(AnalyticsTest, FailAndCompleteUseTheirOwnEventsAndTexts) {
    Analytics().GameFailAnalytics(5);
    Analytics().GameCompleteAnalytics(6);
    const auto app = hub->appAnalytics().events();
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(app[0]["event"], engine::sdk::AppAnalyticsSdk::kEventLevelEnd);
    EXPECT_EQ(app[0]["parameters"]["Level_Fail"], 5);
    EXPECT_EQ(app[1]["event"], engine::sdk::AppAnalyticsSdk::kEventLevelUp);
    EXPECT_EQ(app[1]["parameters"]["Level_Complete"], 6);
    const auto ga = hub->gameAnalytics().events("progression");
    ASSERT_EQ(ga.size(), 2u);
    EXPECT_EQ(ga[0]["status"], "fail");
    EXPECT_EQ(ga[1]["status"], "complete");
    EXPECT_EQ(ga[1]["progression01"], "Level_Complete");
}

TEST_F(AnalyticsTest, WithTheSwitchOffInItWritesNothingEvenWhenTheDependencyCheckFails) {
    for (const bool logs : {false, true}) {
        SCOPED_TRACE(logs);
        enableLogs = logs;
        Boot();  // the facade carries the switch; its own start is not needed here
        // The result has to be set before InIt, which starts the check that reports it.
        hub->appAnalytics().SetDependencyResult(DependencyStatus::UnavailableMissing);
        // Capturing begins after Boot, so the exact list below holds just the lines of InIt and of
        // the dependency answer.
        engine::LogCapture log;
        Analytics().InIt();
        hub->appAnalytics().WaitForDependencyChecks();
        const auto lines = ServiceLines(log);
        if (!logs) {
            // The message is built only when the check fails, and then there is a first line to
            // show.
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            // The order matters too: the failed dependency check is answered last, and its line is
            // the one at error level.
            EXPECT_EQ(lines, (std::vector<std::string>{":* Airbridge Initialized!",
                                                       ":* Firebase InIt Called.",
                                                       ":* GameAnalytics Initialized!",
                                                       ":* Could not resolve all Firebase "
                                                       "dependencies: UnavailableMissing"}));
            EXPECT_EQ(log.Lines().back().level, engine::LogLevel::Error);
        }
        EXPECT_FALSE(hub->appAnalytics().isAppReady());
        // Progression events still go to both SDKs.
        Analytics().GameStartAnalytics(Types::UnlockStation, 1);
        EXPECT_EQ(hub->appAnalytics().events("level_start").size(), 1u);
        EXPECT_EQ(hub->gameAnalytics().events("progression").size(), 1u);
        // The engine goes before the SDKs are reset; the next round then counts its events from
        // zero again.
        engine.reset();
        ServiceSdks::Reset();
        MakeEngine();
    }
}

TEST_F(AnalyticsTest, WithoutWorkerThreadsTheFrameLoopAnswersTheDependencyCheck) {
    hubOptions.workerThreads = false;
    enableLogs = true;
    // SetUp has already built an engine with the old options, so it is built again for
    // workerThreads to take effect.
    MakeEngine();
    Boot();
    hub->appAnalytics().SetDependencyCheckDelay(std::chrono::milliseconds(0));
    engine::LogCapture log;
    Analytics().InIt();
    // Even with a delay of 0 the answer needs a frame: InIt itself never delivers it when there
    // are no worker threads.
    EXPECT_FALSE(hub->appAnalytics().isAppReady()) << "answered before any frame";
    ASSERT_TRUE(RunUntil([&] { return hub->appAnalytics().isAppReady(); }, 1.f));
    const auto lines = ServiceLines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), ":* Firebase is ready!"), lines.end());
}

// InIt keeps no guard against repetition: two calls give two initializations, two dependency
// checks and two attribution events.
TEST_F(AnalyticsTest, EverySecondInItAsksTheSdksAgain) {
    Analytics().InIt();
    Analytics().InIt();
    hub->appAnalytics().WaitForDependencyChecks();
    EXPECT_EQ(hub->gameAnalytics().initializeCount(), 2);
    EXPECT_EQ(hub->appAnalytics().events("dependency_check").size(), 2u);
    EXPECT_EQ(hub->attribution().events().size(), 2u);
    EXPECT_TRUE(hub->appAnalytics().isAppReady());
    EXPECT_TRUE(hub->gameAnalytics().isSubscribedToMediation());
}

TEST_F(AnalyticsTest, SetGAIdsLeavesExactlyThePlatformOfTheRecordWithItsKeys) {
    ZorbelSdkManager::platformName = "IOS";
    ZorbelSdkManager::GetAdmobAppID();  // selects the IOS record
    auto& settings = hub->gameAnalytics().settings();
    // Two stale entries of the other platform show that the list is replaced, not extended: two
    // Android entries go in, one IPhone entry with the keys of the IOS record comes out.
    settings.platforms = {{engine::sdk::GaPlatform::Android, "old", "old"},
                          {engine::sdk::GaPlatform::Android, "older", "older"}};
    ZB_AnalyticsManager::SetGAIds();
    ASSERT_EQ(settings.platforms.size(), 1u);
    EXPECT_EQ(settings.platforms[0].platform, engine::sdk::GaPlatform::IPhone);
    EXPECT_EQ(settings.platforms[0].gameKey, "ios-game-key-SECRET");
    EXPECT_EQ(settings.platforms[0].secretKey, "ios-secret-SECRET");
    EXPECT_TRUE(settings.submitAverageFps && settings.submitCriticalFps &&
                settings.nativeErrorReporting && settings.submitErrors && settings.infoLogInBuild &&
                settings.infoLogInEditor && settings.useAppBuildNumber);
    EXPECT_EQ(settings.criticalFpsThreshold, 30);
}

TEST_F(AnalyticsTest, TheKeysAreInPlaceWhenTheGameAnalyticsSdkStarts) {
    ZorbelSdkManager::GetAdmobAppID();
    Analytics().InIt();
    // The event records what the SDK held as it started, so keys filled in afterwards would show
    // as false here. It tells only whether they are set, not their values.
    const auto init = hub->gameAnalytics().events("initialize");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0]["platforms"], nlohmann::json::array({"android"}));
    EXPECT_TRUE(init[0]["gameKeySet"].get<bool>());
    EXPECT_TRUE(init[0]["secretKeySet"].get<bool>());
}

}  // namespace
