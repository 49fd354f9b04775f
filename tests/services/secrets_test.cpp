/*
 * Drives one scripted session through the services and then searches the text it left behind.
 * SetUp prepares a data folder and the switches, PlayAWhile boots and exercises adverts and
 * analytics, and the tests read the captured log, the console lines and AnalyticsFile(). The key
 * and the log capture must be in place before PlayAWhile, because it boots the services and
 * start-up lines count too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/LogsSetting.h"
#include "services/ZB_AnalyticsManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

// A whole run with every diagnostic on: the log, the console and the analytics file must
// never carry a secret of the identifier file, nor the SDK key.
class SecretsTest : public ServicesFixture {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        ServicesFixture::SetUp();
        // The process id keeps test processes that run side by side apart; the removal below
        // clears leftovers of an earlier process with the same id.
        folder = std::filesystem::temp_directory_path() /
                 ("loopway-secrets-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        hubOptions.dataFolder = folder;
        enableLogs = true;
    }
    void TearDown() override {
        ServicesFixture::TearDown();
        std::filesystem::remove_all(folder);
    }

    void PlayAWhile() {
        Boot();
        LogsSetting::OnAfterSceneLoadRuntimeMethod();
        ASSERT_TRUE(RunUntil([&] { return engine->activeSceneIndex() == 1; }, 3.f));
        ASSERT_TRUE(
            RunUntil([&] { return hub->mediation().IsRewardedAdReady("android-rv"); }, 2.f));
        // Set before the show call, so that the video is watched and the Rewarded Ad Hidden line
        // looked for below can appear.
        hub->mediation().SetNextAnswer(engine::sdk::MediationSdk::Answer::Watch);
        facade->ShowRewardedVideo(
            ZorbelSdkManager::RewardedPlacementName::CashBoost, [] {}, nullptr);
        facade->ShowInterstitial(ZorbelSdkManager::InterstitialPlacementName::LevelComplete, [] {});
        ZB_AnalyticsManager::Agent()->GameStartAnalytics(
            ZB_AnalyticsManager::AnalyticsTypes::UnlockRoad, 2);
        ZB_AnalyticsManager::Agent()->InIt();
        Run(2.f);
        hub->appAnalytics().WaitForDependencyChecks();
    }

    // A file that cannot be opened gives an empty string, which the search for UnlockRoad turns
    // into a failure.
    std::string AnalyticsFile() const {
        std::ifstream in(folder / engine::sdk::AnalyticsJournal::kFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SecretsTest, NoSecretReachesTheLogTheConsoleOrTheAnalyticsFile) {
    sdkKey = "k3y-" + std::string(82, 'Z');  // the key's form: 86 characters
    engine::LogCapture log;
    PlayAWhile();

    std::string logText;
    for (const auto& line : log.Texts()) logText += line + "\n";
    std::string consoleText;
    for (const auto& line : hub->console().Lines()) consoleText += line.text + "\n";
    const std::string analytics = AnalyticsFile();
    // Proves that each of the three texts was written to; an empty one would pass every search
    // below.
    ASSERT_NE(logText.find(":* Rewarded Ad Hidden"), std::string::npos) << "the run happened";
    ASSERT_NE(consoleText.find(":* Rewarded Ad Hidden"), std::string::npos);
    ASSERT_NE(analytics.find("UnlockRoad"), std::string::npos);

    const IDs& ids = ZorbelSdkManager::myGameIds;
    for (const std::string& secret :
         {ids.gameKey_GameAnaytics, ids.secretKey_GameAnaytics, ids.appToken_Airbridge, sdkKey}) {
        // An empty string is found at position 0 of any text, so a blank identifier would look
        // like a leak.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(logText.find(secret), std::string::npos) << secret;
        EXPECT_EQ(consoleText.find(secret), std::string::npos) << secret;
        EXPECT_EQ(analytics.find(secret), std::string::npos) << secret;
    }
    // Test keys such as ios-game-key-SECRET end in this mark, so a shortened key or one from
    // another record is caught as well.
    EXPECT_EQ(logText.find("SECRET"), std::string::npos);
    EXPECT_EQ(analytics.find("SECRET"), std::string::npos);
    EXPECT_FALSE(hub->mediation().isTestMode());
}

TEST_F(SecretsTest, WithoutAKeyTheSdkRunsTestAdvertsAndSaysSoOnce) {
    engine::LogCapture log;
    PlayAWhile();
    int notices = 0;
    for (const auto& line : log.Texts()) notices += line.find("test mode") != std::string::npos;
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(hub->mediation().isTestMode());
}

}  // namespace
