/*
 * Covers the watcher that counts time without network and puts up a panel with a retry button.
 * Each test overrides the engine's reachability, ticks in half-second steps, and then looks at the
 * watcher's fields and at the number of Reconnect objects, which stands for the number of panels.
 */
#include "services/InternetManager.h"

#include <gtest/gtest.h>

#include "platform/network/Network.h"
#include "platform/ui/Button.h"
#include "services/NoInternetPanel.h"
#include "services/Reconnect.h"
#include "tests/services/ServicesFixture.h"

namespace {

using engine::NetworkReachability;

class InternetTest : public ServicesFixture {
protected:
    // Set again at every load of scene 1, so it points to the newest watcher.
    InternetManager* watcher = nullptr;
    static constexpr float kStep = 0.5f;  // exact in binary, so 6 steps are exactly 3 s

    void SetUp() override {
        ServicesFixture::SetUp();
        MakeEngine();
        // Registered after MakeEngine, which has already given scene 1 an empty version, and
        // before the load that needs the watcher.
        engine->RegisterScene(1, "Game", [this](engine::Engine& e) {
            watcher = &e.CreateObject("Internet").AddComponent<InternetManager>();
        });
        engine->LoadSceneNow(1);
    }

    void SetNetwork(NetworkReachability state) { engine->network().SetOverride(state); }
    void For(float seconds) { Run(seconds, kStep); }
    std::vector<Reconnect*> Panels() const { return engine->FindObjectsOfType<Reconnect>(); }
};

TEST_F(InternetTest, ThePanelGoesUpAfterMoreThanThreeSecondsWithoutNetworkAndOnlyOnce) {
    SetNetwork(NetworkReachability::NotReachable);
    // Six steps bring the timer to exactly 3.0, which does not exceed the limit; the seventh makes
    // 3.5 and raises the panel.
    For(3.f);
    EXPECT_TRUE(Panels().empty()) << "exactly 3 s is not enough";
    EXPECT_TRUE(watcher->isAvailable);
    For(kStep);
    ASSERT_EQ(Panels().size(), 1u);
    EXPECT_EQ(watcher->m_ReachabilityText, ":* Not Reachable");
    EXPECT_FALSE(watcher->isAvailable);
    EXPECT_EQ(watcher->timer, 0.f);
    For(10.f);
    EXPECT_EQ(Panels().size(), 1u);
    // It stays across scene loads until the network is back.
    engine->LoadSceneNow(1);
    EXPECT_EQ(Panels().size(), 1u);
}

TEST_F(InternetTest, OutageTimeAddsUpOverSeparateOutages) {
    SetNetwork(NetworkReachability::NotReachable);
    For(2.f);
    SetNetwork(NetworkReachability::ReachableViaCarrierDataNetwork);
    For(5.f);
    EXPECT_EQ(watcher->m_ReachabilityText, ":* Connected");
    // Time online neither adds to the timer nor clears it. The 2 s kept here plus 1 s offline make
    // 3.0, still not over the limit, and the next half second is.
    EXPECT_EQ(watcher->timer, 2.f);
    SetNetwork(NetworkReachability::NotReachable);
    For(1.f);
    EXPECT_TRUE(Panels().empty());
    For(kStep);
    EXPECT_EQ(Panels().size(), 1u);
}

TEST_F(InternetTest, RetryClosesThePanelOnlyOnceTheNetworkIsBack) {
    SetNetwork(NetworkReachability::NotReachable);
    // The panel appears at 3.5 s, so after 4 s its button can be found.
    For(4.f);
    engine::GameObject* retry = engine->Find(NoInternetPanel::kRetryButtonName);
    ASSERT_NE(retry, nullptr);
    auto* button = retry->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);

    // Press succeeds while offline too; it is the network state that decides whether the panel
    // closes.
    EXPECT_TRUE(button->Press());
    For(kStep);
    EXPECT_EQ(Panels().size(), 1u) << "still offline";
    EXPECT_FALSE(watcher->isAvailable);

    SetNetwork(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(button->Press());
    For(kStep);
    EXPECT_TRUE(Panels().empty());
    EXPECT_TRUE(watcher->isAvailable);

    // Watching again: a new outage puts a new panel up.
    SetNetwork(NetworkReachability::NotReachable);
    // Seven steps are the shortest outage that raises a panel from a timer at zero.
    For(3.5f);
    EXPECT_EQ(Panels().size(), 1u);
}

}  // namespace
