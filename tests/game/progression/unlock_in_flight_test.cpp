// While a station or road unlock runs the HUD is away and nothing can be
// bought: the roads restored at start must not bring the HUD back in the
// middle of it, no press may buy against coins the unlock has spent, and a
// purchase paid by a video that ends meanwhile is made once it is over.
#include <gtest/gtest.h>

#include "tests/game/progression/UnlockFixture.h"

namespace {

using loopway::testing::UnlockFixture;
using BuyingMethod = Enums::BuyingMethod;

class UnlockInFlightTest : public UnlockFixture {
protected:
    // A station unlock from its tap until the player's camera is live again,
    // and until the HUD is back.
    static constexpr float kStationView = kDelayForUnlock + 0.6f + kSwitching;
    static constexpr float kStationUnlock = kStationView + kSwitching + 0.5f;
    bool ViewAwayAtTheStation(float t) const {
        if (t < kStationView - 0.05f &&
            (stateCamera->Priority() != 1 || movementCamera->Priority() != 0))
            return false;
        return !canvas->enabled();
    }
};

TEST_F(UnlockInFlightTest, ARestoredRoadsBuildUpNeverHandsTheViewOrTheHudBackDuringAnUnlock) {
    store().SetInt("NumOfRoadsUnlocked", 1);  // its build-up (4 pieces) ends 0.8 s in
    Build(1000.f, {2, 2});
    const glm::vec3 parked = roadCamera->transform().position();

    BuyStation();
    for (float t = 0.f; t < kStationUnlock - 0.2f; t += 0.1f) {
        Run(0.1f);
        ASSERT_TRUE(ViewAwayAtTheStation(t + 0.1f)) << "at " << t + 0.1f << " s";
        ASSERT_TRUE(UIManager::UnlockRunning());
    }
    Run(0.4f);
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(movementCamera->Priority(), 1);
    EXPECT_FALSE(UIManager::UnlockRunning());
    EXPECT_EQ(roadCamera->transform().position(), parked);
}

TEST_F(UnlockInFlightTest, NoPressBuysAnythingWhileAnUnlockRuns) {
    store().SetInt("NumOfStatesUnlocked", 3);
    Build(1100.f);  // station D is 800, road A-B 100: the coins pay for one of them only
    ui->UnlockNewStation();
    ASSERT_FLOAT_EQ(save->GetMoney(), 300.f);
    log_.Clear();

    Run(0.5f);
    ui->UnlockNewStation();
    ui->AddNewRoad();
    BuyStation();
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    Run(kStationUnlock);

    EXPECT_EQ(LogCount("An unlock is still running"), 3);
    EXPECT_EQ(LogCount("All States are Unlocked"), 1);  // D, the last, is counted from the tap
    EXPECT_FLOAT_EQ(save->GetMoney(), 300.f);
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 0), 4);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 0);
    EXPECT_EQ(Sounds("CameraShift"), 1);
    // Afterwards the road can be bought as usual.
    ui->AddNewRoad();
    EXPECT_FLOAT_EQ(save->GetMoney(), 200.f);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 1);
}

TEST_F(UnlockInFlightTest, AVideoPurchaseThatEndsDuringAnUnlockIsMadeOnceTheUnlockIsOver) {
    Build(1000.f);
    BuyStation();
    Run(0.5f);

    ui->AddRoadOnWatchVideo();
    EXPECT_EQ(ui->deferredPurchases(), 1);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 0);
    Run(kStationUnlock - 0.5f + 0.1f);  // the HUD is back: the road unlock starts

    EXPECT_EQ(ui->deferredPurchases(), 0);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 1);
    EXPECT_TRUE(roads->isUnlocking());
    EXPECT_FLOAT_EQ(save->GetMoney(), 700.f);  // the station only; the road was the video's
    EXPECT_EQ(Sounds("CameraShift"), 2);
}

TEST_F(UnlockInFlightTest, ACoinPurchaseTheBalanceCannotPayIsRefusedWhateverTheButtonSaid) {
    store().SetInt("NumOfStatesUnlocked", 3);
    Build(500.f);  // station D costs 800
    stations->state = Enums::ButtonValidationState::ImplementationPossible;
    roads->state = Enums::ButtonValidationState::ImplementationPossible;
    save->SetMoney(50.f);  // road A-B costs 100
    ui->money = 50.f;

    BuyStation();
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    Run(0.1f);

    EXPECT_EQ(LogCount("NoCurrency"), 2);
    EXPECT_FLOAT_EQ(save->GetMoney(), 50.f);
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 0), 3);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 0);
    EXPECT_FALSE(UIManager::UnlockRunning());
    EXPECT_EQ(Sounds("CameraShift"), 0);
}

}  // namespace
