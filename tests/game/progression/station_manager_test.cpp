/*
 * Checks how stations are restored from the store, bought, and shown on their button. Each test
 * fills the store first and then calls Build, because the stored count is applied while the level
 * is built. A purchase goes through BuyStation, and Run then moves time forward through the camera
 * flight, the fading lock and the growing station. Money, count and report change at the tap,
 * while the station's own state changes only near the end of that sequence.
 */
#include <gtest/gtest.h>

#include "tests/game/progression/UnlockFixture.h"

namespace {

using loopway::testing::UnlockFixture;
using ButtonValidationState = Enums::ButtonValidationState;
using BuyingMethod = Enums::BuyingMethod;
using Report = ProgressionAnalytics::Entry;

class StationManagerTest : public UnlockFixture {
protected:
    const Station& record(size_t i) const { return stations->_stations[i]; }
    // All four signs must agree: active object, full scale, unlocked state and hidden lock.
    bool StandsUnlocked(size_t i) const {
        const Station& s = record(i);
        return s.station->gameObject().activeSelf() &&
               s.station->transform().localScale() == glm::vec3(1.f) &&
               s.station->stationState == Enums::State::unlocked &&
               !s.lockImage->gameObject().activeSelf();
    }
    // This is not the opposite of StandsUnlocked. A station that is still growing is active at a
    // scale between 0 and 1 with its state still locked, so both helpers return false for it.
    bool StandsLocked(size_t i) const {
        const Station& s = record(i);
        return !s.station->gameObject().activeSelf() &&
               s.station->transform().localScale() == glm::vec3(0.f) &&
               s.station->stationState == Enums::State::locked &&
               s.lockImage->gameObject().activeSelf();
    }
    // The station unlock camera waits over a station, shifted by the offset.
    void ExpectStateCameraOver(size_t i) const {
        const glm::vec3 at = record(i).station->transform().position();
        const glm::vec3 camera = stateCamera->transform().position();
        // Only x and z are compared; the camera's height is not checked here.
        EXPECT_FLOAT_EQ(camera.x, at.x - cameras->offset.x);
        EXPECT_FLOAT_EQ(camera.z, at.z - cameras->offset.z);
    }
    // The unlock with the camera's way back, until the HUD returns.
    void FinishUnlock() { Run(kDelayForUnlock + 0.6f + 2 * kSwitching + 0.5f + 0.1f); }
};

// ---------------------------------------------------------------- scene start

TEST_F(StationManagerTest, AFreshGameOpensTwoStationsAndWaitsAtTheThird) {
    Build();

    EXPECT_EQ(stations->noOfUnlockedStations, 2);
    EXPECT_TRUE(StandsUnlocked(0));
    EXPECT_TRUE(StandsUnlocked(1));
    EXPECT_TRUE(StandsLocked(2));
    EXPECT_TRUE(StandsLocked(3));
    // The camera waits at the index equal to the open count: with 2 open that is index 2, the
    // third station.
    ExpectStateCameraOver(2);
}

TEST_F(StationManagerTest, StoredStationsAreRestoredAndTheCameraWaitsAtTheNext) {
    // This key holds the number of stations, and it must be set before Build to be restored.
    store().SetInt("NumOfStatesUnlocked", 3);
    Build();

    EXPECT_EQ(stations->noOfUnlockedStations, 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(StandsUnlocked(i)) << i;
    EXPECT_TRUE(StandsLocked(3));
    ExpectStateCameraOver(3);
}

// ---------------------------------------------------------------- unlocking

TEST_F(StationManagerTest, TheFirstStationBoughtIsPaidAtTheTapThenFliesThereAndGrows) {
    Build(1000.f);
    const glm::vec3 place = record(2).station->transform().position();
    const float rig = cameras->transform().position().y;

    BuyStation();
    // At the tap: the camera leaves, the report is sent, and the count, the
    // price and the rig's new height are stored together.
    EXPECT_EQ(stateCamera->Priority(), 1);
    EXPECT_EQ(movementCamera->Priority(), 0);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_EQ(Sounds("CameraShift"), 1);
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 0), 3);
    // The third station costs 300, so 1000 becomes 700 at the tap, before anything is seen to
    // open.
    EXPECT_FLOAT_EQ(save->GetMoney(), 700.f);
    EXPECT_FLOAT_EQ(store().GetFloat("camerapos", 0.f), rig + 3.f);
    EXPECT_FLOAT_EQ(cameras->transform().position().y, rig);  // it rises on the way back
    // The report carries the number of the purchase, not the station count: the first one bought
    // sends 1 although 3 stations are now open.
    EXPECT_EQ(ProgressionAnalytics::reports,
              (std::vector<Report>{{Enums::AnalyticsTypes::UnlockStation, 1}}));
    EXPECT_TRUE(StandsLocked(2));

    // Times are measured from the end of the delay: 0.15 s falls in the fade, 0.45 s in the
    // growth, and 0.65 s just after the unlock.
    Run(kDelayForUnlock + 0.15f);  // the lock is fading
    EXPECT_GT(record(2).lockImage->color[3], 0.f);
    EXPECT_LT(record(2).lockImage->color[3], 1.f);
    EXPECT_FALSE(record(2).station->gameObject().activeSelf());

    Run(0.3f);  // the station grows out of the ground
    EXPECT_FALSE(record(2).lockImage->gameObject().activeSelf());
    EXPECT_TRUE(record(2).station->gameObject().activeSelf());
    EXPECT_GT(record(2).station->transform().localScale().x, 0.f);
    EXPECT_LT(record(2).station->transform().localScale().x, 1.f);
    // The state stays locked until the station has grown to its full size, even though its object
    // is already active.
    EXPECT_EQ(record(2).station->stationState, Enums::State::locked);
    EXPECT_EQ(Sounds("StationUnlock"), 1);
    ASSERT_EQ(Bursts("unlockstation"), 1);
    for (engine::GameObject* fx : PooledObjects("unlockstation")) {
        // The pool also hands back idle objects, whose positions mean nothing here, so only the
        // active burst is compared.
        if (fx->activeSelf()) {
            EXPECT_EQ(fx->transform().position(), place + glm::vec3(0, 4, 0));
        }
    }

    Run(0.2f);  // unlocked, and the camera on its way back up
    EXPECT_EQ(record(2).station->stationState, Enums::State::unlocked);
    // Still 700: finishing the unlock must not charge a second time.
    EXPECT_FLOAT_EQ(save->GetMoney(), 700.f);
    EXPECT_FLOAT_EQ(cameras->transform().position().y, rig + 3.f);

    FinishUnlock();
    EXPECT_TRUE(StandsUnlocked(2));
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(movementCamera->Priority(), 1);
    ExpectStateCameraOver(3);
}

TEST_F(StationManagerTest, AStationForAnAdvertIsFreeButCountsLikeABoughtOne) {
    Build(1000.f);

    BuyStation(BuyingMethod::BoughtByWatchingAds);
    FinishUnlock();
    EXPECT_FLOAT_EQ(save->GetMoney(), 1000.f);
    BuyStation(BuyingMethod::BoughtByCurrency);
    FinishUnlock();

    // Only the fourth station is paid for: 1000 - 800 = 200. The third would have cost 300 but
    // came from the advert.
    EXPECT_FLOAT_EQ(save->GetMoney(), 200.f);
    EXPECT_TRUE(StandsUnlocked(2));
    EXPECT_TRUE(StandsUnlocked(3));
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 0), 4);
    EXPECT_EQ(ProgressionAnalytics::reports,
              (std::vector<Report>{{Enums::AnalyticsTypes::UnlockStation, 1},
                                   {Enums::AnalyticsTypes::UnlockStation, 2}}));
    // With nothing left, the camera waits over the last station.
    ExpectStateCameraOver(3);
}

TEST_F(StationManagerTest, TheReportGoesThroughTheInstalledSink) {
    std::vector<Report> sent;
    ProgressionAnalytics::sink = [&](Enums::AnalyticsTypes type, int n) {
        sent.push_back({type, n});
    };
    Build();

    BuyStation();

    EXPECT_EQ(sent, (std::vector<Report>{{Enums::AnalyticsTypes::UnlockStation, 1}}));
}

TEST_F(StationManagerTest, WithEveryStationOpenARequestChangesNothing) {
    store().SetInt("NumOfStatesUnlocked", 4);
    Build(1000.f);
    // Taken after Build, so the later comparison shows that the refused request did not move the
    // camera.
    const glm::vec3 parked = stateCamera->transform().position();

    BuyStation();
    Run(3.f);

    EXPECT_EQ(LogCount("All States are Unlocked"), 1);
    EXPECT_EQ(Sounds("CameraShift"), 0);
    EXPECT_EQ(movementCamera->Priority(), 1);
    EXPECT_EQ(stateCamera->transform().position(), parked);
    EXPECT_FLOAT_EQ(save->GetMoney(), 1000.f);
    EXPECT_TRUE(ProgressionAnalytics::reports.empty());
}

// ---------------------------------------------------------------- a damaged store

struct StoredCount {
    int stored;
    int open;
};

class StationStoreDamageTest : public StationManagerTest,
                               public ::testing::WithParamInterface<StoredCount> {};

// A count that play cannot produce neither crashes nor opens stations the level lacks.
TEST_P(StationStoreDamageTest, IsReadClampedReportedOnceAndLeftInTheStore) {
    store().SetInt("NumOfStatesUnlocked", GetParam().stored);
    Build();
    // Runs the validators once more after the build, so a second log line for the same damaged
    // count would be noticed below.
    ui->CheckAllButtonValidations();

    const int open = GetParam().open;
    EXPECT_EQ(stations->noOfUnlockedStations, open);
    // 9 opens all four stations and no more. -3 opens none, not even the two that a fresh game
    // starts with.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(StandsUnlocked(static_cast<size_t>(i)), i < open) << i;
    EXPECT_EQ(LinesContaining("\"NumOfStatesUnlocked\""), 1);
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 0), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Counts, StationStoreDamageTest,
                         ::testing::Values(StoredCount{9, 4}, StoredCount{-3, 0}));

TEST_F(StationManagerTest, AfterAnOversizedCountNoStationBeyondTheListIsBought) {
    store().SetInt("NumOfStatesUnlocked", 9);
    Build(1000.f);

    BuyStation();
    Run(3.f);

    EXPECT_EQ(LogCount("All States are Unlocked"), 1);
    EXPECT_FLOAT_EQ(save->GetMoney(), 1000.f);
    EXPECT_TRUE(ProgressionAnalytics::reports.empty());
    // The button must follow the bounded count too: 9 is treated like 4, so it shows MAX rather
    // than looking for the price of a station past the list.
    stations->CheckButtonValidation();
    EXPECT_EQ(stationButton.price->text, "MAX");
    EXPECT_FALSE(stationButton.button->interactable);
}

// ---------------------------------------------------------------- the button

TEST_F(StationManagerTest, WithEveryStationOpenTheButtonReadsMaxAndKeepsItsState) {
    store().SetInt("NumOfStatesUnlocked", 4);
    Build(1000.f);
    // Both values are set by hand so that the check has something to prove: the state must come
    // back as it was, while the badge must be switched off.
    stations->state = ButtonValidationState::NoCurrency;
    stationButton.badge->SetActive(true);

    EXPECT_EQ(stations->CheckButtonValidation(), ButtonValidationState::NoCurrency);
    EXPECT_EQ(stations->state, ButtonValidationState::NoCurrency);
    EXPECT_EQ(stationButton.price->text, "MAX");
    EXPECT_FALSE(stationButton.button->interactable);
    EXPECT_FALSE(stationButton.badge->activeSelf());
    EXPECT_EQ(stationButton.face->sprite, "station-off");
}

TEST_F(StationManagerTest, AWalletChangeRevalidatesTheStationButton) {
    Build(100.f);
    // Subtracting nothing still triggers the validators, which gives a known start: 100 coins are
    // less than the price of 300. Adding 500 makes 600, which is enough.
    ui->SubtractMoney(0);
    EXPECT_EQ(stations->state, ButtonValidationState::NoCurrency);

    ui->AddMoney(500.f);

    EXPECT_EQ(stations->state, ButtonValidationState::ImplementationPossible);
    EXPECT_TRUE(stationButton.button->interactable);
}

}  // namespace
