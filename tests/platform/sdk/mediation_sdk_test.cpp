/*
 * Drives a simulated rewarded-advert SDK through initialising, loading, showing and closing, with
 * no real clock: time passes only as the seconds handed to Update. Requests are made first and
 * their events are read after an Update, often one of zero seconds that just lets waiting events
 * through. The fixture turns events into short strings in one list, so a test can compare both
 * their content and their order. The last tests connect the analytics SDK, which listens for paid
 * revenue on the same mediation object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/GameAnalyticsSdk.h"
#include "platform/sdk/MediationSdk.h"

using namespace engine::sdk;

namespace {

constexpr const char* kUnit = "rewarded-unit";

// An initialised SDK whose every rewarded event is written down in order.
class MediationFixture : public ::testing::Test {
protected:
    // The hook and the handlers go in before Initialize, so nothing it sets off is missed. One
    // Update of exactly initDelay is enough to finish initialising. A failed ASSERT here leaves
    // only this helper, and the calling test runs on.
    void Start(AdsOptions options) {
        sdk = std::make_unique<MediationSdk>(options);
        sdk->SetMessageHook([this](const std::string& text) { notices.push_back(text); });
        sdk->SetRewardedAdEvents(Recording());
        sdk->Initialize([](const SdkConfiguration&) {});
        sdk->Update(options.initDelay);
        ASSERT_TRUE(sdk->isInitialized());
    }

    // Dropping the "loaded" record at the end lets each test list only the events that follow its
    // own show. The ready check comes first, since a show without a loaded advert would give
    // "display failed" instead.
    void LoadReady() {
        sdk->LoadRewardedAd(kUnit);
        sdk->Update(sdk->options().latency);
        ASSERT_TRUE(sdk->IsRewardedAdReady(kUnit));
        seen.clear();
    }

    // Returns a fresh set of handlers, so a test can replace one of them and keep the rest
    // recording. The lambdas write to this fixture's list through the captured pointer.
    RewardedAdEvents Recording() {
        RewardedAdEvents e;
        e.onLoaded = [this](const std::string&, const AdInfo&) { seen.push_back("loaded"); };
        e.onLoadFailed = [this](const std::string&, int code, const std::string& message) {
            seen.push_back("load failed " + std::to_string(code) + " " + message);
        };
        e.onDisplayed = [this](const std::string&, const AdInfo& ad) {
            seen.push_back("displayed " + ad.placement);
        };
        e.onDisplayFailed = [this](const std::string&, int, const std::string&, const AdInfo&) {
            seen.push_back("display failed");
        };
        e.onClicked = [this](const std::string&, const AdInfo&) { seen.push_back("clicked"); };
        e.onHidden = [this](const std::string&, const AdInfo&) { seen.push_back("hidden"); };
        e.onRewardReceived = [this](const std::string&, const std::string& label, int amount,
                                    const AdInfo&) {
            seen.push_back("reward " + label + " " + std::to_string(amount));
        };
        e.onRevenuePaid = [this](const std::string&, const AdInfo&) { seen.push_back("revenue"); };
        return e;
    }

    // The latency of 1.5 lets a test stop short of it with 1.0 and pass it with 0.6 more. Waiting
    // for an answer means an advert ends only when the test ends it. The fill is left at its
    // default, and LoadReady counts on that giving an advert.
    static AdsOptions Options() {
        AdsOptions o;
        o.latency = 1.5f;
        o.countdown = 5.f;
        o.autoAnswer = AdAutoAnswer::Wait;
        return o;
    }

    std::unique_ptr<MediationSdk> sdk;
    std::vector<std::string> seen;
    std::vector<std::string> notices;
};

}  // namespace

TEST(MediationSdkInit, ReportsOnlyOnceTheDelayHasPassedOnUpdate) {
    AdsOptions options;
    options.initDelay = 0.5f;
    MediationSdk sdk(options);
    sdk.SetSdkKey("some-key");
    int reports = 0;
    sdk.Initialize([&](const SdkConfiguration& config) {
        ++reports;
        EXPECT_FALSE(config.isTestMode);
    });
    // The delay adds up over updates: 0.3 is short of 0.5, and the second 0.3 brings it to 0.6.
    // The later Update of a whole second must not report again.
    sdk.Update(0.3f);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(sdk.isInitialized());
    sdk.Update(0.3f);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(sdk.isInitialized());
    sdk.Update(1.f);
    EXPECT_EQ(reports, 1);
}

TEST(MediationSdkInit, EmptyKeyAnnouncesTestModeOnceAndLabelsAdvertsAsTest) {
    MediationSdk sdk;
    std::vector<std::string> notices;
    sdk.SetMessageHook([&](const std::string& text) { notices.push_back(text); });
    sdk.SetSdkKey("");
    sdk.Initialize(nullptr);
    // Neither a repeated Initialize nor a repeated Update may announce again, hence two of each
    // and one notice expected. The null callback is accepted.
    sdk.Initialize(nullptr);
    sdk.Update(1.f);
    sdk.Update(1.f);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("test mode"), std::string::npos);

    sdk.LoadRewardedAd(kUnit);
    sdk.Update(sdk.options().latency);
    sdk.ShowRewardedAd(kUnit, "CashReward");
    // The advert is on screen as soon as ShowRewardedAd returns, with no Update in between.
    ASSERT_TRUE(sdk.activeAdvert());
    EXPECT_TRUE(sdk.activeAdvert()->isTest);
}

TEST(MediationSdkInit, WithAKeyThereIsNoTestNoticeAndAdvertsAreReal) {
    MediationSdk sdk;
    std::vector<std::string> notices;
    sdk.SetMessageHook([&](const std::string& text) { notices.push_back(text); });
    sdk.SetSdkKey("a-real-looking-key");
    sdk.Initialize(nullptr);
    sdk.Update(1.f);
    sdk.LoadRewardedAd(kUnit);
    sdk.Update(sdk.options().latency);
    sdk.ShowRewardedAd(kUnit, "CashReward");
    EXPECT_TRUE(notices.empty());
    ASSERT_TRUE(sdk.activeAdvert());
    EXPECT_FALSE(sdk.activeAdvert()->isTest);
}

TEST(MediationSdkInit, LoadBeforeInitialisationFails) {
    MediationSdk sdk;
    std::vector<int> codes;
    RewardedAdEvents events;
    events.onLoadFailed = [&](const std::string&, int code, const std::string&) {
        codes.push_back(code);
    };
    sdk.SetRewardedAdEvents(events);
    sdk.LoadRewardedAd(kUnit);
    // An Update of zero seconds is enough to deliver this failure; it does not wait out the load
    // latency as a failed fill does.
    sdk.Update(0.f);
    EXPECT_EQ(codes, std::vector<int>{MediationSdk::kErrorNotInitialized});
    EXPECT_FALSE(sdk.IsRewardedAdReady(kUnit));
}

// Pairs a configured failure with the exact string the fixture's onLoadFailed handler builds from
// the code and message.
struct FailureCase {
    AdLoadFailure failure;
    std::string expected;
};

class MediationSdkLoadFailure : public MediationFixture,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MediationSdkLoadFailure, FillZeroFailsWithTheConfiguredMessageAfterTheLatency) {
    AdsOptions options = Options();
    // A fill of 0 makes every load fail, so the outcome does not depend on the random draw and
    // `fail` decides the code and message.
    options.fill = 0.f;
    options.fail = GetParam().failure;
    Start(options);
    sdk->LoadRewardedAd(kUnit);
    // 1.0 is short of the 1.5 latency, so not even a failure may be reported yet; the next 0.6
    // takes the total to 1.6.
    sdk->Update(1.f);
    EXPECT_TRUE(seen.empty());
    sdk->Update(0.6f);
    EXPECT_EQ(seen, std::vector<std::string>{GetParam().expected});
    EXPECT_FALSE(sdk->IsRewardedAdReady(kUnit));
    // A failed load leaves the unit free to try again.
    sdk->LoadRewardedAd(kUnit);
    // The second load starts its own latency: exactly 1.5 after it, one more failure has arrived
    // and the list holds two.
    sdk->Update(1.5f);
    EXPECT_EQ(seen.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    AdLoadFailures, MediationSdkLoadFailure,
    ::testing::Values(FailureCase{AdLoadFailure::NoFill, "load failed 204 No Fill"},
                      FailureCase{AdLoadFailure::Timeout, "load failed -1001 Timeout"},
                      FailureCase{AdLoadFailure::NetworkError, "load failed -1009 Network Error"}));

TEST_F(MediationFixture, FillOneLoadsOnlyAfterTheLatencyAndIgnoresASecondLoad) {
    AdsOptions options = Options();
    // A fill of 1 makes the load certain, so the test is about timing and repeated calls alone.
    options.fill = 1.f;
    Start(options);
    sdk->LoadRewardedAd(kUnit);
    sdk->Update(1.f);
    EXPECT_FALSE(sdk->IsRewardedAdReady(kUnit));
    sdk->LoadRewardedAd(kUnit);  // already loading
    sdk->Update(0.6f);
    EXPECT_TRUE(sdk->IsRewardedAdReady(kUnit));
    sdk->LoadRewardedAd(kUnit);  // already loaded
    // Runs past a full latency again, so that a load wrongly queued by either repeated call would
    // have added a second "loaded".
    sdk->Update(2.f);
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
}

TEST_F(MediationFixture, ShowWhenNotReadyFailsToDisplayAndShowsNothing) {
    Start(Options());
    sdk->ShowRewardedAd(kUnit, "UnlockCar");
    // The refusal reaches the handler on this Update, while activeAdvert stays empty.
    sdk->Update(0.f);
    EXPECT_EQ(seen, std::vector<std::string>{"display failed"});
    EXPECT_FALSE(sdk->activeAdvert());
}

TEST_F(MediationFixture, WatchToEndRewardsThenHidesOnceEachAndUsesUpTheAdvert) {
    Start(Options());
    LoadReady();
    sdk->ShowRewardedAd(kUnit, "DroneCash");
    // Showing uses up the loaded advert at once, not when it closes, so another show needs another
    // load.
    EXPECT_FALSE(sdk->IsRewardedAdReady(kUnit));
    ASSERT_TRUE(sdk->activeAdvert());
    EXPECT_EQ(sdk->activeAdvert()->placement, "DroneCash");
    EXPECT_FALSE(sdk->activeAdvert()->canClose);
    // Lets "displayed" and "revenue" out before the advert is answered. Revenue is paid for the
    // display and does not depend on the reward.
    sdk->Update(0.f);
    sdk->WatchToEnd();
    sdk->Update(0.f);
    sdk->WatchToEnd();  // nothing on screen any more
    // Longer than the 5 second countdown: an advert that has already ended must not run out a
    // second time and reward again.
    sdk->Update(10.f);
    EXPECT_EQ(seen, (std::vector<std::string>{"displayed DroneCash", "revenue", "reward Reward 1",
                                              "hidden"}));
    EXPECT_FALSE(sdk->activeAdvert());
}

TEST_F(MediationFixture, CloseEarlyHidesWithoutReward) {
    Start(Options());
    LoadReady();
    sdk->ShowRewardedAd(kUnit, "MergeCar");
    // One second into a countdown of five, so the player leaves before earning anything. The click
    // is reported in its place between "revenue" and "hidden" and does not close the advert.
    sdk->Update(1.f);
    sdk->ClickAdvert();
    sdk->CloseEarly();
    sdk->Update(0.f);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"displayed MergeCar", "revenue", "clicked", "hidden"}));
}

TEST_F(MediationFixture, CloseButtonRewardsOnlyOnceTheCountdownHasRunOut) {
    Start(Options());  // waits for the player
    LoadReady();
    sdk->ShowRewardedAd(kUnit, "CashBoost");
    // 5 less 4 leaves 1 second, and the advert cannot be closed yet. The next Update takes it to
    // exactly zero, which already counts as run out.
    sdk->Update(4.f);
    ASSERT_TRUE(sdk->activeAdvert());
    EXPECT_FLOAT_EQ(sdk->activeAdvert()->secondsLeft, 1.f);
    EXPECT_FALSE(sdk->activeAdvert()->canClose);
    sdk->Update(1.f);
    ASSERT_TRUE(sdk->activeAdvert());
    EXPECT_TRUE(sdk->activeAdvert()->canClose);
    sdk->Update(100.f);
    ASSERT_TRUE(sdk->activeAdvert()) << "with answer=wait the advert stays until closed";
    sdk->PressClose();
    sdk->Update(0.f);
    EXPECT_EQ(seen.back(), "hidden");
    // The reward comes directly before "hidden", so a game may treat hidden as the end of the
    // whole exchange.
    EXPECT_EQ(seen[seen.size() - 2], "reward Reward 1");
}

TEST_F(MediationFixture, AutoAnswerEndsTheAdvertWhenTheCountdownRunsOut) {
    AdsOptions options = Options();
    options.autoAnswer = AdAutoAnswer::Watch;
    Start(options);
    LoadReady();
    sdk->ShowRewardedAd(kUnit, "SpeedBoost");
    sdk->Update(4.9f);
    EXPECT_TRUE(sdk->activeAdvert());
    // 4.9 and 0.2 make 5.1, past the countdown of 5. The same Update that ends the advert also
    // delivers its reward and hidden events, as no further Update follows.
    sdk->Update(0.2f);
    EXPECT_FALSE(sdk->activeAdvert());
    EXPECT_EQ(seen, (std::vector<std::string>{"displayed SpeedBoost", "revenue", "reward Reward 1",
                                              "hidden"}));

    // The automatic answer can be changed on a running SDK. With Close, the countdown again runs
    // its full 5 seconds but ends without a reward.
    sdk->SetAutoAnswer(AdAutoAnswer::Close);
    LoadReady();
    sdk->ShowRewardedAd(kUnit, "SpeedBoost");
    sdk->Update(5.f);
    EXPECT_EQ(seen, (std::vector<std::string>{"displayed SpeedBoost", "revenue", "hidden"}));
}

TEST_F(MediationFixture, ScriptedAnswersApplyToTheNextShowOnly) {
    Start(Options());
    LoadReady();
    // The advert is ready, so the display failure comes from the scripted answer alone and not
    // from a missing load.
    sdk->SetNextAnswer(MediationSdk::Answer::Fail);
    sdk->ShowRewardedAd(kUnit, "Claim");
    sdk->Update(0.f);
    EXPECT_EQ(seen, std::vector<std::string>{"display failed"});
    EXPECT_FALSE(sdk->activeAdvert());

    LoadReady();
    sdk->SetNextAnswer(MediationSdk::Answer::Close);
    sdk->ShowRewardedAd(kUnit, "Claim");
    // A scripted Close takes effect with no time passing, without waiting for the countdown. There
    // is no reward, but the display is still paid.
    sdk->Update(0.f);
    EXPECT_EQ(seen, (std::vector<std::string>{"displayed Claim", "revenue", "hidden"}));

    LoadReady();
    sdk->ShowRewardedAd(kUnit, "Claim");
    sdk->Update(1.f);
    EXPECT_TRUE(sdk->activeAdvert()) << "no scripted answer left: the advert runs its countdown";
}

TEST_F(MediationFixture, AHandlerMayStartTheNextLoadFromHidden) {
    Start(Options());
    RewardedAdEvents events = Recording();
    // Only onHidden is replaced. It calls back into the SDK while an event is being delivered, so
    // delivery has to cope with new work being added from inside a handler.
    events.onHidden = [this](const std::string& unit, const AdInfo&) {
        seen.push_back("hidden");
        sdk->LoadRewardedAd(unit);
    };
    sdk->SetRewardedAdEvents(events);
    LoadReady();
    sdk->ShowRewardedAd(kUnit, "Retry");
    sdk->WatchToEnd();
    // This Update delivers "hidden" and so starts the new load; the following one gives that load
    // its full latency.
    sdk->Update(0.f);
    sdk->Update(sdk->options().latency);
    EXPECT_TRUE(sdk->IsRewardedAdReady(kUnit));
    EXPECT_EQ(seen.back(), "loaded");
}

TEST(MediationSdkSeed, TheSameSeedGivesTheSameFillsAndNetworks) {
    // Each run builds its own SDK, so the seed is the only thing that could make two runs differ.
    // The result is one piece of text per load: the network name, or a dash for a failure.
    auto run = [](std::uint32_t seed) {
        AdsOptions options;
        options.fill = 0.5f;
        options.seed = seed;
        MediationSdk sdk(options);
        sdk.SetSdkKey("key");
        std::string outcomes;
        RewardedAdEvents events;
        events.onLoaded = [&](const std::string&, const AdInfo& ad) {
            outcomes += ad.networkName + ";";
        };
        events.onLoadFailed = [&](const std::string&, int, const std::string&) {
            outcomes += "-;";
        };
        sdk.SetRewardedAdEvents(events);
        sdk.Initialize(nullptr);
        sdk.Update(1.f);
        for (int i = 0; i < 40; ++i) {
            sdk.LoadRewardedAd(kUnit);
            sdk.Update(options.latency);
            // After a failed load this show has nothing to display and the close nothing to end.
            // After a successful one they use up the advert, so the next pass really loads again.
            sdk.ShowRewardedAd(kUnit, "Claim");
            sdk.CloseEarly();
            sdk.Update(0.f);
        }
        return outcomes;
    };
    const std::string first = run(11);
    EXPECT_EQ(run(11), first);
    // Requires at least one failure and one advert from a named network among the 40 loads, since
    // a run with a single outcome would prove little about the seed.
    EXPECT_NE(first.find("-;"), std::string::npos);
    EXPECT_NE(first.find("Harbor Ads"), std::string::npos);
}

TEST(MediationSdkRevenue, RevenuePaidReachesTheGameAnalyticsHook) {
    AdsOptions options;
    options.revenue = 0.02;
    MediationSdk mediation(options);
    mediation.SetSdkKey("key");
    int revenueEvents = 0;
    RewardedAdEvents events;
    events.onRevenuePaid = [&](const std::string&, const AdInfo&) { ++revenueEvents; };
    mediation.SetRewardedAdEvents(events);
    GameAnalyticsSdk analytics;
    analytics.SubscribeToMediationImpressions(mediation);
    analytics.SubscribeToMediationImpressions(mediation);  // a second start must not double-count
    mediation.Initialize(nullptr);
    mediation.Update(1.f);
    mediation.LoadRewardedAd(kUnit);
    mediation.Update(options.latency);
    mediation.ShowRewardedAd(kUnit, "CashReward");
    mediation.Update(0.f);

    // The analytics listens beside the game's own handler and does not replace it: one display
    // reaches both, once each.
    EXPECT_EQ(revenueEvents, 1);
    const auto impressions = analytics.events("ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0]["placement"], "CashReward");
    EXPECT_DOUBLE_EQ(impressions[0]["revenue"].get<double>(), 0.02);
    EXPECT_FALSE(impressions[0]["network"].get<std::string>().empty());
    EXPECT_EQ(impressions[0]["adUnitId"], kUnit);
}

TEST(MediationSdkRevenue, AnalyticsGoneBeforeTheMediationStopsListening) {
    MediationSdk mediation;
    {
        GameAnalyticsSdk analytics;
        // The subscription is made inside this inner block, so the analytics object is gone before
        // the mediation even initialises.
        analytics.SubscribeToMediationImpressions(mediation);
    }
    mediation.Initialize(nullptr);
    mediation.Update(1.f);
    mediation.LoadRewardedAd(kUnit);
    mediation.Update(mediation.options().latency);
    mediation.ShowRewardedAd(kUnit, "CashReward");
    mediation.Update(0.f);  // would call into the destroyed analytics if it still listened
    EXPECT_TRUE(mediation.activeAdvert());
}
