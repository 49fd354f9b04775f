/*
 * Drives the roads manager from stored counts or from taps, then moves simulated time on and
 * checks what has changed at each stage. A purchase is paid and stored at the tap, the road
 * appears and is counted one delay later, and the paths at both its ends open after a second
 * delay. Tests about restored games write the store before Build, which is when the counts are
 * taken up. The rest cover the refusals: nothing left to buy, a locked end station, or an unlock
 * still under way.
 */
#include <gtest/gtest.h>

#include "tests/game/progression/UnlockFixture.h"

namespace {

using loopway::testing::UnlockFixture;
using ButtonValidationState = Enums::ButtonValidationState;
using BuyingMethod = Enums::BuyingMethod;
using ID = Enums::ID;
using Report = ProgressionAnalytics::Entry;

class RoadsManagerTest : public UnlockFixture {
protected:
    // The road and both its directions must be active. Hidden wants all three inactive, so it is
    // not the negation of this: a half-shown road fails both.
    bool Shown(int r) const {
        const RoadsData& road = roads->roads[static_cast<size_t>(r)];
        return road.Road->activeSelf() && road.GoingRoad->gameObject().activeSelf() &&
               road.CommingRoad->gameObject().activeSelf();
    }
    bool Hidden(int r) const {
        const RoadsData& road = roads->roads[static_cast<size_t>(r)];
        return !road.Road->activeSelf() && !road.GoingRoad->gameObject().activeSelf() &&
               !road.CommingRoad->gameObject().activeSelf();
    }
    void ExpectRoadCameraOver(int r) const {
        const glm::vec3 at = roads->roads[static_cast<size_t>(r)].Road->transform().position();
        const glm::vec3 camera = roadCamera->transform().position();
        // Only x and z are compared, so the camera's height is free. A road at x 10 with an offset
        // of 3 puts the camera at 7.
        EXPECT_FLOAT_EQ(camera.x, at.x - cameras->offset.x);
        EXPECT_FLOAT_EQ(camera.z, at.z - cameras->offset.z);
    }
    // The unlock and the road's build-up with the camera's way back.
    void FinishUnlock() { Run(2 * kDelayForUnlock + 0.2f * 4 + kSwitching + 0.5f + 0.2f); }
};

// ---------------------------------------------------------------- scene start

TEST_F(RoadsManagerTest, AFreshGameHasNoRoadAndOffersTheFirst) {
    Build(1000.f);
    ui->CheckAllButtonValidations();

    EXPECT_EQ(roads->noOfUnlockedRoads, 0);
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(Hidden(r)) << r;
    for (ID id : {ID::A, ID::B, ID::C, ID::D}) EXPECT_EQ(OpenPaths(id), 0);
    ExpectRoadCameraOver(0);
    EXPECT_FALSE(roads->isRoadsMax);
    EXPECT_EQ(roads->state, ButtonValidationState::ImplementationPossible);
    EXPECT_EQ(roadButton.price->text, "$100");
}

TEST_F(RoadsManagerTest, StoredRoadsReopenEachEndStationsPathsInRoadOrder) {
    store().SetInt("NumOfStatesUnlocked", 3);
    store().SetInt("NumOfRoadsUnlocked", 3);  // A-B, B-C, A-C
    Build();

    EXPECT_EQ(roads->noOfUnlockedRoads, 3);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(Shown(r)) << r;
    EXPECT_TRUE(Hidden(3));
    // The camera is parked over the next road to buy, whose index equals the number already owned.
    ExpectRoadCameraOver(3);
    // Each road opens one path at either end: A has A-B and A-C, B has A-B and B-C, C has B-C and
    // A-C, and D is on none of them.
    EXPECT_EQ(OpenPaths(ID::A), 2);
    EXPECT_EQ(OpenPaths(ID::B), 2);
    EXPECT_EQ(OpenPaths(ID::C), 2);
    EXPECT_EQ(OpenPaths(ID::D), 0);
    // C's first two entries, the paths leaving it along B-C and A-C, are the open ones.
    const StationData& c = station(ID::C);
    EXPECT_EQ(c._connectedPaths[0].PathState, Enums::State::unlocked);
    EXPECT_EQ(c._connectedPaths[1].PathState, Enums::State::unlocked);
    EXPECT_EQ(c._connectedPaths[2].PathState, Enums::State::locked);
    // New cars start on bought roads only.
    for (int i = 0; i < 20; ++i) {
        // The pick is random, so one draw could miss the locked road by luck; twenty make a wrong
        // pool likely to show.
        PathCreator* path = roads->GetRandomPath();
        ASSERT_NE(path, nullptr);
        EXPECT_NE(path, roads->roads[3].GoingRoad);
    }
}

TEST_F(RoadsManagerTest, AStoredCountBeyondTheListOpensOnlyTheRoadsThatExist) {
    store().SetInt("NumOfStatesUnlocked", 4);
    store().SetInt("NumOfRoadsUnlocked", 99);
    Build(1000.f);

    EXPECT_EQ(roads->noOfUnlockedRoads, 4);
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(Shown(r)) << r;
    // The fourth road raises C from two open paths to three and gives D its first.
    EXPECT_EQ(OpenPaths(ID::C), 3);
    EXPECT_EQ(OpenPaths(ID::D), 1);
    EXPECT_EQ(LinesContaining("\"NumOfRoadsUnlocked\""), 1);
    // The surplus in the stored count must not lead to attempts at opening paths that do not
    // exist.
    EXPECT_EQ(LinesContaining("has no outgoing path"), 0);

    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    Run(3.f);
    EXPECT_EQ(LogCount("All Roads are Unlocked"), 1);
    EXPECT_FLOAT_EQ(save->GetMoney(), 1000.f);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 99) << "left alone until the game writes it";
}

// ---------------------------------------------------------------- unlocking

TEST_F(RoadsManagerTest, TheFirstRoadIsPaidAtTheTapThenAppearsThenOpensItsStationsPaths) {
    Build(1000.f);

    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    // The tap itself moves the camera and hides the HUD, while the road stays hidden until the
    // first delay has passed.
    EXPECT_EQ(roadCamera->Priority(), 1);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_EQ(Sounds("CameraShift"), 1);
    EXPECT_TRUE(Hidden(0));
    // Count and price are stored together at once, so a kill keeps the whole purchase.
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 1);
    EXPECT_FLOAT_EQ(save->GetMoney(), 900.f);
    // The count in memory trails the stored one, 0 against 1, until the road is shown.
    EXPECT_EQ(roads->noOfUnlockedRoads, 0);

    // The extra 0.05 s steps just past the first delay and stays well short of the second, so the
    // stage between them can be seen.
    Run(kDelayForUnlock + 0.05f);  // the road is shown and counted
    EXPECT_TRUE(Shown(0));
    EXPECT_EQ(roads->noOfUnlockedRoads, 1);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 1);
    EXPECT_EQ(cars->maxCarsCount, kCarsPerRoad);
    // Comparing the whole list also rules out a second report for the same road.
    EXPECT_EQ(ProgressionAnalytics::reports,
              (std::vector<Report>{{Enums::AnalyticsTypes::UnlockRoad, 1}}));
    EXPECT_EQ(OpenPaths(ID::A), 0);
    EXPECT_EQ(OpenPaths(ID::B), 0);

    Run(kDelayForUnlock);  // the stations take the new road
    EXPECT_EQ(OpenPaths(ID::A), 1);
    EXPECT_EQ(OpenPaths(ID::B), 1);
    // Still 900: the later stages must not charge again.
    EXPECT_FLOAT_EQ(save->GetMoney(), 900.f);

    FinishUnlock();
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(movementCamera->Priority(), 1);
    // With road 0 owned, the camera now waits over road 1.
    ExpectRoadCameraOver(1);
}

TEST_F(RoadsManagerTest, TheCarLimitGrowsWithEveryRoad) {
    // Without all the stations the loop would stop at B-C, which is refused while C is locked.
    store().SetInt("NumOfStatesUnlocked", 4);
    Build(5000.f);
    for (int k = 1; k <= 4; ++k) {
        roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
        // Each unlock has to end before the next tap, because a request during one is refused.
        FinishUnlock();
        EXPECT_EQ(cars->maxCarsCount, k * kCarsPerRoad) << k;
        EXPECT_EQ(roads->noOfUnlockedRoads, k);
    }
    // The four prices add up to 1650, which leaves 3350.
    EXPECT_FLOAT_EQ(save->GetMoney(), 5000.f - 100.f - 250.f - 400.f - 900.f);
}

TEST_F(RoadsManagerTest, ARoadForAnAdvertIsFreeButCountsLikeABoughtOne) {
    Build(1000.f);

    roads->OnClickAddNewRoad(BuyingMethod::BoughtByWatchingAds);
    FinishUnlock();

    // Only the payment is skipped; the count, paths and report match those of a bought road.
    EXPECT_FLOAT_EQ(save->GetMoney(), 1000.f);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked", 0), 1);
    EXPECT_EQ(OpenPaths(ID::A), 1);
    EXPECT_EQ(ProgressionAnalytics::reports,
              (std::vector<Report>{{Enums::AnalyticsTypes::UnlockRoad, 1}}));
}

TEST_F(RoadsManagerTest, ARoadToALockedStationIsRefused) {
    store().SetInt("NumOfRoadsUnlocked", 1);  // next: B-C, and C is still locked
    Build(1000.f);
    // State and badge are set by hand so the check starts from known values: it has to hand back
    // this state and switch the badge off.
    roads->state = ButtonValidationState::ImplementationPossible;
    roadButton.badge->SetActive(true);

    EXPECT_EQ(roads->CheckButtonValidation(), ButtonValidationState::ImplementationPossible);
    // The flag means that no road can be bought now, not that all are owned: three of the four are
    // still missing here.
    EXPECT_TRUE(roads->isRoadsMax);
    EXPECT_EQ(roadButton.price->text, "MAX");
    // The button is disabled although the returned state says possible, so the state alone does
    // not tell whether a tap is allowed.
    EXPECT_FALSE(roadButton.button->interactable);
    EXPECT_FALSE(roadButton.badge->activeSelf());
    EXPECT_EQ(roadButton.face->sprite, "road-off");

    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    // Long enough for a wrongly started unlock to show its road and count it.
    Run(3.f);
    EXPECT_EQ(LogCount("Buy A New Station"), 1);
    EXPECT_EQ(Sounds("CameraShift"), 0);
    EXPECT_EQ(roads->noOfUnlockedRoads, 1);
    EXPECT_TRUE(Hidden(1));
    EXPECT_FLOAT_EQ(save->GetMoney(), 1000.f);
}

TEST_F(RoadsManagerTest, WithEveryRoadBoughtARequestOnlyLogs) {
    store().SetInt("NumOfStatesUnlocked", 4);
    store().SetInt("NumOfRoadsUnlocked", 4);
    Build(1000.f);

    // No time is run afterwards, since the refusal is logged within the call.
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);

    EXPECT_EQ(LogCount("All Roads are Unlocked"), 1);
    EXPECT_EQ(Sounds("CameraShift"), 0);
    // With nothing left to buy the road camera's target is the first road.
    EXPECT_EQ(roads->GetRoadPosition(), roads->roads[0].Road->transform().position());
}

// The first unlock opens its stations' paths only at its end; a request
// meanwhile must not steal or double that road.
TEST_F(RoadsManagerTest, ASecondRequestDuringAnUnlockIsRefused) {
    store().SetInt("NumOfStatesUnlocked", 3);
    Build(1000.f);

    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);  // A-B
    Run(kDelayForUnlock * 1.5f);                               // counted, paths not yet open
    ASSERT_EQ(roads->noOfUnlockedRoads, 1);
    // The second request only tests something while the first unlock is pending, so the test stops
    // here if it is not.
    ASSERT_TRUE(roads->isUnlocking());
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);  // would be B-C

    EXPECT_EQ(LogCount("A road is still being unlocked"), 1);
    // Both must still name the ends of A-B; an accepted second request would have put B and C
    // here.
    EXPECT_EQ(roads->station1, &station(ID::A));
    EXPECT_EQ(roads->station2, &station(ID::B));
    FinishUnlock();
    EXPECT_EQ(roads->noOfUnlockedRoads, 1);
    EXPECT_EQ(OpenPaths(ID::A), 1);
    EXPECT_EQ(OpenPaths(ID::B), 1);
    EXPECT_EQ(OpenPaths(ID::C), 0);
    // One charge of 100, with nothing taken for the refused request.
    EXPECT_FLOAT_EQ(save->GetMoney(), 900.f);

    // Once the first is over the next road can be bought.
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    FinishUnlock();
    EXPECT_EQ(roads->noOfUnlockedRoads, 2);
    EXPECT_EQ(OpenPaths(ID::B), 2);
    EXPECT_EQ(OpenPaths(ID::C), 1);
    // The second road costs 250, so 900 becomes 650.
    EXPECT_FLOAT_EQ(save->GetMoney(), 650.f);
}

}  // namespace
