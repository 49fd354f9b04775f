/*
 * Exercises the facade from reading the identifier file to entering the game scene. The usual path
 * is Boot in scene 0, selection of the platform's record, SDK start, then rewarded video,
 * analytics and the load of scene 1; the tests bend one step of it at a time. Selection results
 * are static members of ZorbelSdkManager, while SDK state is read through the hub. Tests set
 * texts, switches and hooks before Boot, and loops that boot repeatedly drop the engine and reset
 * the SDKs between rounds.
 */
#include "services/ZorbelSdkManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/KeyValueStore.h"
#include "services/RewardedAdManager.h"
#include "services/SdkHubTicker.h"
#include "services/ZB_AnalyticsManager.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Adds no set-up of its own, so that a test can arrange the identifier text, the platform or the
// hooks before it creates an engine.
class FacadeTest : public ServicesFixture {};

struct SelectionCase {
    const char* platform;
    const char* file;
    const char* admob;
};

// The first match wins even when it is not the first record: in the first case the IOS entry is
// passed over, a1 is taken and a2 is never reached. Unknown fields such as "extra" do no harm.
TEST_F(FacadeTest, SelectsTheFirstRecordOfTheRunningPlatform) {
    const SelectionCase cases[] = {
        {"Android",
         R"({"id":[{"platform":"IOS","admobAppId":"i"},{"platform":"Android","admobAppId":"a1"},
                   {"platform":"Android","admobAppId":"a2"}]})",
         "a1"},
        {"IOS", kTestGameIds, "ios-admob"},
        // Matching is exact: "android" is not "Android".
        {"Android",
         R"({"id":[{"platform":"android","admobAppId":"x"},{"platform":"Android","admobAppId":"y",
                   "extra":"ignored"}]})",
         "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Text and platform have to be set before MakeEngine and the selection call, which work
        // from them.
        gameIdsText = c.file;
        ZorbelSdkManager::platformName = c.platform;
        MakeEngine();
        EXPECT_EQ(ZorbelSdkManager::GetAdmobAppID(), c.admob);
        EXPECT_TRUE(ZorbelSdkManager::hasGameIds);
        EXPECT_EQ(ZorbelSdkManager::myGameIds.platform, c.platform);
        engine.reset();
    }
}

TEST_F(FacadeTest, GetAdmobAppIdReadsTheFileAgain) {
    Boot();
    engine->resources().AddText(ZorbelSdkManager::kGameIdsResource,
                                R"({"id":[{"platform":"Android","admobAppId":"fresh"}]})");
    EXPECT_EQ(ZorbelSdkManager::GetAdmobAppID(), "fresh");
    // The new text replaces the old records instead of joining them, and a field it leaves out
    // reads as empty, not as the value from the earlier file.
    EXPECT_EQ(ZorbelSdkManager::gameids.id.size(), 1u);
    EXPECT_EQ(ZorbelSdkManager::myGameIds.rewardedVideoAdId, "");
}

TEST_F(FacadeTest, WhenTheSdkIsReadyItPreparesVideoStartsAnalyticsAndEntersTheGame) {
    Boot();
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    ASSERT_TRUE(RunUntil([&] { return engine->activeSceneIndex() == 1; }, 3.f));
    EXPECT_TRUE(hub->mediation().isInitialized());
    EXPECT_FALSE(hub->mediation().isAgeRestrictedUser());
    EXPECT_TRUE(RewardedAdManager::Agent()->initialized());
    EXPECT_EQ(hub->gameAnalytics().initializeCount(), 1);
    EXPECT_TRUE(hub->gameAnalytics().isSubscribedToMediation());
    EXPECT_TRUE(hub->attribution().isTracking());
    // The facade and its managers outlive the scene change.
    EXPECT_EQ(ZorbelSdkManager::Agent(), facade);
    EXPECT_NE(facade->GetComponent<SdkHubTicker>(), nullptr);
    // Scene 1 is entered without waiting for an advert; the first video gets this extra half
    // second to load.
    Run(0.5f);
    EXPECT_TRUE(hub->mediation().IsRewardedAdReady("android-rv"));
}

// An empty unit id switches off rewarded video alone: the SDK still starts and the scene still
// loads, but no "ad" event is ever recorded.
TEST_F(FacadeTest, AnEmptyRewardedUnitPreparesNoVideoYetTheGameSceneLoads) {
    gameIdsText = R"({"id":[{"platform":"Android","rewardedVideoAdId":""}]})";
    Boot();
    ASSERT_TRUE(RunUntil([&] { return engine->activeSceneIndex() == 1; }, 3.f));
    EXPECT_TRUE(hub->mediation().isInitialized());
    EXPECT_FALSE(RewardedAdManager::Agent()->initialized());
    Run(1.f);
    EXPECT_TRUE(hub->gameAnalytics().events("ad").empty());
}

// One way to spoil the identifier file. arrange runs on the new engine before Boot, and fault is
// the part of the error text that tells this cause from the others.
struct BrokenFileCase {
    const char* name;
    std::function<void(engine::Engine&)> arrange;
    const char* fault;
};

TEST_F(FacadeTest, AnUnusableIdentifierFileIsReportedAdvertsStayOffAndTheGameStillOpens) {
    // Declared ahead of the cases because the first lambda keeps a reference to its path, and the
    // folder has to exist while the loop runs.
    const engine::testing_support::TempDir emptyFolder("loopway-no-assets");
    const auto& emptyAssets = emptyFolder.path();
    const BrokenFileCase cases[] = {
        {"missing",
         [&](engine::Engine& e) {
             e.SetResources(std::make_unique<engine::Resources>(emptyAssets));
         },
         "cannot be read"},
        {"not json",
         [](engine::Engine& e) { e.resources().AddText("GameIdsFile", "{\"id\": [ {"); },
         "not valid JSON"},
        {"wrong shape",
         [](engine::Engine& e) { e.resources().AddText("GameIdsFile", R"({"ids": []})"); },
         "no \"id\" array"},
        {"no record for the platform",
         [](engine::Engine& e) {
             e.resources().AddText("GameIdsFile", R"({"id":[{"platform":"IOS"}]})");
         },
         "no record for platform \"Android\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        MakeEngine();
        // Between MakeEngine and Boot: the resources exist by then, and the facade has not yet
        // read the file.
        c.arrange(*engine);
        Boot();
        Run(1.f);
        std::string error;
        // Keeps the last error line. If none was logged the text stays empty and the three
        // searches below fail.
        for (const auto& line : log.Lines())
            if (line.level == engine::LogLevel::Error) error = line.text;
        EXPECT_NE(error.find("GameIdsFile"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        EXPECT_NE(error.find("adverts are off"), std::string::npos) << error;
        EXPECT_FALSE(ZorbelSdkManager::hasGameIds);
        EXPECT_TRUE(facade->adsOff());
        EXPECT_FALSE(hub->mediation().isInitialized());
        // The scene is entered although the SDK never starts, so opening the game does not depend
        // on the SDK's ready callback.
        EXPECT_EQ(engine->activeSceneIndex(), 1);

        // The game may still ask for a video: it simply is not there.
        bool rewarded = false;
        facade->ShowRewardedVideo(
            ZorbelSdkManager::RewardedPlacementName::UnlockCar, [&] { rewarded = true; }, nullptr);
        Run(1.f);
        EXPECT_FALSE(rewarded);
        engine.reset();
        ServiceSdks::Reset();
    }
}

// With the switch off not one service line may appear; with it on, each start-up line appears
// exactly once. The mediation debugger and verbose logging follow the same switch.
TEST_F(FacadeTest, TheLogSwitchDecidesTheStartUpLinesAndTheDebugger) {
    for (const bool logs : {false, true}) {
        SCOPED_TRACE(logs);
        enableLogs = logs;
        // Created before Boot, since the start-up lines are the ones being counted.
        engine::LogCapture log;
        Boot();
        RunUntil([&] { return engine->activeSceneIndex() == 1; }, 3.f);
        Run(2.f);
        hub->appAnalytics().WaitForDependencyChecks();
        const auto lines = ServiceLines(log);
        if (!logs) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_EQ(log.Count(":* MAX SDK Initialized"), 1);
            EXPECT_EQ(log.Count(":* RequestAds Called"), 1);
            EXPECT_EQ(log.Count(":* Firebase is ready!"), 1);
        }
        EXPECT_EQ(hub->mediation().isMediationDebuggerVisible(), logs);
        EXPECT_EQ(hub->mediation().verboseLogging(), logs);
        engine.reset();
        ServiceSdks::Reset();
    }
}

// Until an answer is given the SDK flag stays false. An answer sets the flag and the stored key
// together, and a later one overwrites both: true gives 1, then false gives 0.
TEST_F(FacadeTest, ConsentIsAskedOnceAndTheSdkFlagCarriesTheAnswer) {
    Boot();
    RunUntil([&] { return facade->sdkReady(); }, 3.f);
    EXPECT_TRUE(facade->NeedsConsentAnswer());
    EXPECT_FALSE(hub->mediation().hasUserConsent()) << "not set to true unasked";

    facade->AnswerConsent(true);
    EXPECT_FALSE(facade->NeedsConsentAnswer());
    EXPECT_TRUE(hub->mediation().hasUserConsent());
    EXPECT_EQ(engine->store().GetInt(ZorbelSdkManager::kConsentKey), 1);

    facade->AnswerConsent(false);
    EXPECT_FALSE(hub->mediation().hasUserConsent());
    EXPECT_EQ(engine->store().GetInt(ZorbelSdkManager::kConsentKey), 0);
}

TEST_F(FacadeTest, AKeptAnswerIsAppliedWhenTheSdkBecomesReady) {
    MakeEngine();
    // Written before Boot to stand for an answer from an earlier run. The flag is checked only
    // after sdkReady, when the facade passes the stored answer on.
    engine->store().SetInt(ZorbelSdkManager::kConsentKey, 1);
    Boot();
    EXPECT_FALSE(facade->NeedsConsentAnswer());
    RunUntil([&] { return facade->sdkReady(); }, 3.f);
    EXPECT_TRUE(hub->mediation().hasUserConsent());
}

TEST_F(FacadeTest, TheGameSceneIsEnteredOnceWhenTheSplashGetsThereFirst) {
    // A splash that leaves the boot scene before the SDK is ready.
    extraBootObjects = [](engine::Engine& e) {
        struct Splash : engine::Component {
            void Start() override { engine().LoadScene(1); }
        };
        e.CreateObject("Splash").AddComponent<Splash>();
    };
    Boot();
    Run(0.1f);
    ASSERT_EQ(engine->activeSceneIndex(), 1);
    // Taken after the splash's own load, so any load the facade adds when the SDK becomes ready
    // would raise the count.
    const int loads = engine->sceneLoadCount();
    RunUntil([&] { return facade->sdkReady(); }, 3.f);
    Run(0.5f);
    EXPECT_EQ(engine->sceneLoadCount(), loads);
    EXPECT_EQ(engine->activeSceneIndex(), 1);
}

// A set onReadyLoadScene replaces the built-in load: it is called once and the engine stays in
// scene 0.
TEST_F(FacadeTest, TheAppCanTakeOverTheSceneLoad) {
    int calls = 0;
    configureFacade = [&](ZorbelSdkManager& f) { f.onReadyLoadScene = [&] { ++calls; }; };
    Boot();
    RunUntil([&] { return facade->sdkReady(); }, 3.f);
    Run(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine->activeSceneIndex(), 0);
}

TEST_F(FacadeTest, ALaterFacadeRemovesItselfAndRunsNoStartStep) {
    Boot();
    RunUntil([&] { return engine->activeSceneIndex() == 1; }, 3.f);
    ZorbelSdkManager* first = ZorbelSdkManager::Agent();
    const int inits = hub->gameAnalytics().initializeCount();
    // The newcomer removes itself during the frames below, so this reference must not be used
    // after Run.
    auto& second = engine->CreateObject("Second").AddComponent<ZorbelSdkManager>();
    (void)second;
    Run(1.f);
    EXPECT_EQ(ZorbelSdkManager::Agent(), first);
    EXPECT_EQ(engine->Find("Second"), nullptr);
    // An unchanged count shows that the newcomer did not start analytics a second time before it
    // went.
    EXPECT_EQ(hub->gameAnalytics().initializeCount(), inits);
}

// The answer is false before the SDK is ready, and still false after it is ready and an
// interstitial has been requested.
TEST_F(FacadeTest, InterstitialsAreNeverAvailable) {
    Boot();
    EXPECT_FALSE(facade->IsInterstitialAvailable());
    RunUntil([&] { return facade->sdkReady(); }, 3.f);
    facade->ShowInterstitial(ZorbelSdkManager::InterstitialPlacementName::LevelComplete, [] {});
    EXPECT_FALSE(facade->IsInterstitialAvailable());
}

// Each text equals its enumerator's name, so renaming a placement also changes what is sent. The
// two enums have separate overloads.
TEST_F(FacadeTest, PlacementsAreSentByName) {
    using R = ZorbelSdkManager::RewardedPlacementName;
    using I = ZorbelSdkManager::InterstitialPlacementName;
    EXPECT_STREQ(ZorbelSdkManager::PlacementText(R::DoubleCoin), "DoubleCoin");
    EXPECT_STREQ(ZorbelSdkManager::PlacementText(R::UnlockCar), "UnlockCar");
    EXPECT_STREQ(ZorbelSdkManager::PlacementText(R::MergeCar), "MergeCar");
    EXPECT_STREQ(ZorbelSdkManager::PlacementText(R::DroneCash), "DroneCash");
    EXPECT_STREQ(ZorbelSdkManager::PlacementText(I::LevelComplete), "LevelComplete");
    EXPECT_STREQ(ZorbelSdkManager::PlacementText(I::PauseButton), "PauseButton");
}

}  // namespace
