/*
 * Exercises rewarded video from the facade's request through the manager to the simulated
 * mediation SDK and back. Start boots the facade and waits for the SDK, after which the manager
 * loads a video by itself; a test then chooses the fill and the ending, calls Show, and ticks
 * until the callbacks and analytics events have arrived. Success and no-video callbacks are
 * counted in the fixture. Tests that loop over cases reset engine and SDKs after each round, so
 * that Start builds a new hub from the changed options.
 */
#include "services/RewardedAdManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/services/ServicesFixture.h"

namespace {

using Placement = ZorbelSdkManager::RewardedPlacementName;

// The facade has started and the SDK is ready; rewarded video is prepared.
class RewardedTest : public ServicesFixture {
protected:
    RewardedAdManager* manager = nullptr;
    int successes = 0;
    int noVideos = 0;

    // Returns nothing because gtest's ASSERT macros can only be used in functions returning void.
    void Start() {
        Boot();
        // The SDK becomes ready only after its simulated start delay of 0.2 s, so the manager
        // cannot be expected to be initialized straight after Boot.
        ASSERT_TRUE(RunUntil([&] { return facade->sdkReady(); }, 3.f));
        manager = RewardedAdManager::Agent();
        ASSERT_TRUE(manager->initialized());
    }

    void SetFill(float fill) {
        // Changes the running hub, where editing hubOptions would come too late. Starting from the
        // current options keeps latency and the rest as they are.
        auto options = hub->mediation().options();
        options.fill = fill;
        hub->mediation().SetOptions(options);
    }

    void Show(Placement name, bool withNoVideoCallback = false) {
        // Left empty unless asked for, so the facade also gets requests without a no-video
        // callback.
        ZorbelSdkManager::CallBack noVideo;
        if (withNoVideoCallback) noVideo = [this] { ++noVideos; };
        facade->ShowRewardedVideo(
            name, [this] { ++successes; }, noVideo);
    }

    std::vector<nlohmann::json> AdEventsWith(const std::string& action) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : AdEvents())
            if (e["action"] == action) out.push_back(e);
        return out;
    }

    // The id is the Android entry of kTestGameIds, the platform that TearDown restores.
    bool VideoReady() const { return hub->mediation().IsRewardedAdReady("android-rv"); }
};

TEST_F(RewardedTest, LoadFailuresRetryAfterDoublingDelaysCappedAtOneMinuteAndSuccessResets) {
    // Set before Start, so that the very first load already fails.
    hubOptions.ads.fill = 0.f;
    Start();
    const float step = 0.05f;
    const float latency = hubOptions.ads.latency;
    std::vector<double> failedAt;
    auto recordFailures = [&](int wanted) {
        // Starts from the present count, so the helper can be used again after a success has set
        // the counter back to 0.
        int seen = manager->retryAttempt;
        while (static_cast<int>(failedAt.size()) < wanted) {
            engine->Tick(step);
            // A changed counter is the only sign of a failure, so it is compared after every tick;
            // the recorded time is exact to one step.
            if (manager->retryAttempt != seen) {
                seen = manager->retryAttempt;
                failedAt.push_back(engine->time().time());
            }
            // The expected waits add up to 190 s, so this limit ends the loop only if retries have
            // stopped.
            ASSERT_LT(engine->time().time(), 400.0) << "retries stopped";
        }
    };
    recordFailures(8);
    // Two to the power of the attempt, with the exponent held at 6: 2, 4, 8 and so on up to 64,
    // then 64 again.
    const float expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < 7; ++i) {
        const double gap = failedAt[i + 1] - failedAt[i];
        EXPECT_GE(gap, expected[i]) << "after failure " << i + 1;
        // A gap is the wait plus the time the next load takes to fail, with a step of rounding at
        // each end. After the first failure that is 2 to 2 + 0.1 + 0.1 = 2.2 s.
        EXPECT_LE(gap, expected[i] + latency + 2 * step) << "after failure " << i + 1;
    }
    // Eight recorded times and a counter of 8 show that no failure slipped by before recording
    // began.
    EXPECT_EQ(manager->retryAttempt, 8);
    EXPECT_EQ(manager->adFailedMessage, engine::sdk::AdLoadFailureMessage(hubOptions.ads.fail));

    // A success, then a failure after showing: the next retry waits 2 s again.
    SetFill(1.f);
    // A retry may have a full 64 s to wait, so 70 s covers it and the load.
    ASSERT_TRUE(RunUntil([&] { return VideoReady(); }, 70.f));
    EXPECT_EQ(manager->retryAttempt, 0);
    // The video already loaded can still be shown; it is the load following it that now fails and
    // starts the count anew.
    SetFill(0.f);
    hub->mediation().SetNextAnswer(engine::sdk::MediationSdk::Answer::Watch);
    Show(Placement::UnlockCar);
    failedAt.clear();
    recordFailures(2);
    EXPECT_GE(failedAt[1] - failedAt[0], 2.0);
    EXPECT_LE(failedAt[1] - failedAt[0], 2.0 + latency + 2 * step);
}

TEST_F(RewardedTest, AShowWithNoVideoReadyReportsNoNetworkStartsALoadAndKeepsTheReward) {
    struct Case {
        const char* name;
        // With 30 s the first load is still pending at the time of the request, so there is no
        // failure message and the event carries "null". With 0.1 s the load has failed, and its
        // message is sent as the placement.
        float latency;  // a load still under way has not failed yet
        bool withNoVideoCallback;
        std::string placement;
    };
    const Case cases[] = {
        {"before any failure", 30.f, false, "null"},
        {"after a failure", 0.1f, true,
         engine::sdk::AdLoadFailureMessage(engine::sdk::AdLoadFailure::NoFill)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hubOptions.ads.fill = 0.f;
        hubOptions.ads.latency = c.latency;
        successes = noVideos = 0;
        Start();
        if (c.latency < 1.f) {
            ASSERT_TRUE(RunUntil([&] { return manager->retryAttempt == 1; }, 1.f));
        }
        hub->mediation().SetVerboseLogging(true);
        // Created after the first load has failed, so the count below covers only the load that
        // the request itself starts. Verbose logging is needed for that line to be written.
        engine::LogCapture log;

        Show(Placement::UnlockCar, c.withNoVideoCallback);
        const auto failed = AdEventsWith("failed_show");
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0]["adType"], "rewarded_video");
        EXPECT_EQ(failed[0]["adSdkName"], "noNetwork");
        EXPECT_EQ(failed[0]["placement"], c.placement);
        EXPECT_EQ(noVideos, c.withNoVideoCallback ? 1 : 0);
        if (c.latency < 1.f) {
            EXPECT_EQ(log.Count("MediationSdk: loading rewarded ad android-rv"), 1);
        }
        // The reward is not run but kept in the manager, and the ticks that follow confirm that it
        // waits.
        EXPECT_TRUE(manager->rewardedSuccessCallBack != nullptr);
        Run(0.5f);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(noVideos, c.withNoVideoCallback ? 1 : 0);
        engine.reset();
        ServiceSdks::Reset();
    }
}

TEST_F(RewardedTest, TheRewardRunsOnceWhenTheVideoIsClosedWhateverTheEnding) {
    using Answer = engine::sdk::MediationSdk::Answer;
    struct Case {
        const char* name;
        Answer answer;
        // Only a video watched to the end sends the analytics event, whereas the success callback
        // is expected once in all three cases.
        int rewardEvents;
    };
    const Case cases[] = {
        {"watched to the end", Answer::Watch, 1},
        {"closed early", Answer::Close, 0},
        {"failed to display", Answer::Fail, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        successes = 0;
        Start();
        ASSERT_TRUE(RunUntil([&] { return VideoReady(); }, 2.f));
        // Must come before Show, because the fixture's default leaves the advert open without an
        // answer.
        hub->mediation().SetNextAnswer(c.answer);
        Show(Placement::CashReward);
        Run(0.5f);
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(AdEventsWith("reward_received").size(), static_cast<size_t>(c.rewardEvents));
        EXPECT_EQ(manager->rewardedSuccessCallBack, nullptr);
        // The next video is already on its way.
        EXPECT_TRUE(RunUntil([&] { return VideoReady(); }, 1.f));
        // A new video is ready by now; another second shows that its arrival does not run the old
        // reward again.
        Run(1.f);
        EXPECT_EQ(successes, 1);
        engine.reset();
        ServiceSdks::Reset();
    }
}

TEST_F(RewardedTest, TheShownPlacementIsTheMembersName) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return VideoReady(); }, 2.f));
    Show(Placement::DroneCash);
    // The advert can be inspected here because nothing has answered it yet.
    ASSERT_TRUE(hub->mediation().activeAdvert().has_value());
    EXPECT_EQ(hub->mediation().activeAdvert()->placement, "DroneCash");
    Run(0.1f);
    const auto shows = AdEventsWith("show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["placement"], "DroneCash");
    EXPECT_NE(shows[0]["adSdkName"], "noNetwork");
}

TEST_F(RewardedTest, ANewRequestReplacesTheOpenOne) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return VideoReady(); }, 2.f));
    int first = 0;
    // Nothing answers this video, so it is still open when the second request arrives.
    facade->ShowRewardedVideo(
        Placement::MergeCar, [&] { ++first; }, nullptr);
    // Another request while the first video is on screen: it cannot show, and it takes over.
    Show(Placement::UnlockRoad);
    // Ends the first video, yet the reward goes to the second request: the manager holds one
    // success callback, and the newer one has replaced it.
    hub->mediation().WatchToEnd();
    Run(0.5f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(successes, 1);
}

TEST_F(RewardedTest, EveryEventIsLoggedOnlyWhileTheSwitchIsOn) {
    for (const bool logs : {false, true}) {
        SCOPED_TRACE(logs);
        enableLogs = logs;
        // Capturing starts before the boot because the line about the loaded video is written
        // before the show. A new capture for each round keeps the lines of the two settings apart.
        engine::LogCapture log;
        Start();
        ASSERT_TRUE(RunUntil([&] { return VideoReady(); }, 2.f));
        hub->mediation().SetNextAnswer(engine::sdk::MediationSdk::Answer::Watch);
        Show(Placement::SpeedBoost);
        Run(0.5f);
        const std::string prefixes[] = {":* Rewarded Ad Loaded: NetworkName->",
                                        ":* Rewarded Ad Displayed : ", ":* Rewarded Ad Hidden : ",
                                        ":* Rewarded Ad Revenue Paid : "};
        for (const auto& prefix : prefixes) {
            const auto lines = ServiceLines(log);
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.rfind(prefix, 0) == 0;
            });
            // Checked both ways: with the switch off none of the four lines may appear, although
            // the same video is loaded, shown and closed.
            EXPECT_EQ(found, logs) << prefix;
        }
        engine.reset();
        ServiceSdks::Reset();
    }
}

}  // namespace
