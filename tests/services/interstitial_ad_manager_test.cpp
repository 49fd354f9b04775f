/*
 * Pins down how interstitial requests behave when no interstitial can be shown: each one reports a
 * failed show to analytics and then runs the caller's continuation at once, so the game never
 * waits for an advert. The tests call the manager through Agent and read the events back from the
 * hub.
 */
#include "services/InterstitialAdManager.h"

#include <gtest/gtest.h>

#include "tests/services/ServicesFixture.h"

namespace {

using Placement = ZorbelSdkManager::InterstitialPlacementName;

class InterstitialTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The engine is built but no scene is loaded, so these requests work without a facade.
        MakeEngine();
    }
};

TEST_F(InterstitialTest, EveryRequestSendsOneFailedShowAndRunsItsCallbackOnceBeforeReturning) {
    for (const Placement name : {Placement::LevelComplete, Placement::PauseButton}) {
        SCOPED_TRACE(ZorbelSdkManager::PlacementText(name));
        const size_t before = AdEvents().size();
        int calls = 0;
        size_t eventsSeenByCallback = 0;
        InterstitialAdManager::Agent()->ShowInterstitial(name, [&] {
            ++calls;
            // Counting events inside the callback proves the order: the event must already be
            // there when the continuation runs.
            eventsSeenByCallback = AdEvents().size();
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(eventsSeenByCallback, before + 1) << "the event goes first";
        const auto events = AdEvents();
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back()["action"], "failed_show");
        EXPECT_EQ(events.back()["adType"], "interstitial");
        EXPECT_EQ(events.back()["adSdkName"], "noNetwork");
        // The placement is the text "null" for both names, so the requested placement does not
        // show up in the event.
        EXPECT_EQ(events.back()["placement"], "null");
        // Ten more ticks would expose a callback that was also queued for later.
        Run(0.5f);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(InterstitialTest, ANullCallbackOnlySendsTheEvent) {
    InterstitialAdManager::Agent()->ShowInterstitial(Placement::LevelComplete, nullptr);
    EXPECT_EQ(AdEvents().size(), 1u);
    EXPECT_EQ(InterstitialAdManager::Agent()->interstitialCallBack, nullptr);
}

TEST_F(InterstitialTest, AContinuationMayAskForTheNextInterstitial) {
    auto* manager = InterstitialAdManager::Agent();
    int inner = 0;
    manager->ShowInterstitial(Placement::LevelComplete, [&] {
        // This request starts inside the first one's callback, before the outer call has returned.
        // The manager must cope with being re-entered: exactly two events, and the inner callback
        // run once.
        manager->ShowInterstitial(Placement::LevelComplete, [&] { ++inner; });
    });
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(AdEvents().size(), 2u);
    EXPECT_FALSE(manager->IsInterstitialAvailable());
}

TEST_F(InterstitialTest, TheAgentFindsOrMakesOneManagerThatSurvivesSceneLoads) {
    auto* manager = InterstitialAdManager::Agent();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().name, "InterstitialAdManager");
    // Agent created the manager before any scene was loaded. Getting the same pointer afterwards
    // shows that the load neither destroyed nor duplicated it.
    engine->LoadSceneNow(1);
    EXPECT_EQ(InterstitialAdManager::Agent(), manager);
    EXPECT_NE(engine->Find("InterstitialAdManager"), nullptr);
}

}  // namespace
