#include <gtest/gtest.h>

#include "TrafficScene.h"
#include "game/state/UIManager.h"
#include "platform/core/Log.h"

TEST(CarMovement, FollowersDriveAtQueueSpeedWhileTheLeaderIsWithinLookAheadEvenWhenBoosted) {
    TrafficScene scene;
    CarMechanics& leader = scene.AddCar(20.f);
    CarMechanics& follower = scene.AddCar(16.f);        // nose 1.6 short of the leader's tail
    scene.Run(TrafficScene::kFrame);                    // starts the components
    scene.config->moveSpeed = scene.config->fastSpeed;  // the tap boost
    const float l0 = leader.distanceTravelled, f0 = follower.distanceTravelled;
    scene.Run(TrafficScene::kFrame);
    EXPECT_NEAR(leader.distanceTravelled - l0, 12.f * TrafficScene::kFrame, 1e-4);
    EXPECT_NEAR(follower.distanceTravelled - f0, 3.f * TrafficScene::kFrame, 1e-4);
    // Once the gap has opened past the look-ahead, the follower is free again.
    scene.Run(1.f);
    const float f1 = follower.distanceTravelled;
    scene.Run(TrafficScene::kFrame);
    EXPECT_NEAR(follower.distanceTravelled - f1, 12.f * TrafficScene::kFrame, 1e-4);
}

TEST(CarMovement, QueueOfThreeHoldsQueueSpeedWhileBunched) {
    TrafficScene scene;
    scene.AddCar(30.f);
    CarMechanics& middle = scene.AddCar(27.f);
    CarMechanics& last = scene.AddCar(24.f);
    scene.Run(TrafficScene::kFrame);
    scene.config->moveSpeed = 0;  // the leader waits, as at a busy station
    const float m0 = middle.distanceTravelled, l0 = last.distanceTravelled;
    scene.Run(TrafficScene::kFrame);
    EXPECT_NEAR(middle.distanceTravelled - m0, 3.f * TrafficScene::kFrame, 1e-4);
    EXPECT_NEAR(last.distanceTravelled - l0, 3.f * TrafficScene::kFrame, 1e-4);
}

TEST(CarMovement, ACarWhoseRayHitsSomethingThatIsNotACarStandsStill) {
    TrafficScene scene;
    CarMechanics& car = scene.AddCar(10.f);
    scene.Run(TrafficScene::kFrame);
    // A barrier on the car layer, two units ahead of the car's nose.
    engine::GameObject& barrier = scene.engine.CreateObject("Barrier");
    barrier.layer = kCarLayer;
    barrier.transform().SetPosition({0, 0.6f, 13.f});
    barrier.AddComponent<engine::BoxCollider>().size = {3, 3, 0.5f};
    scene.engine.physics().Step();
    const float before = car.distanceTravelled;
    scene.Run(1.f);
    EXPECT_FLOAT_EQ(car.distanceTravelled, before);
    barrier.SetActive(false);
    scene.Run(0.5f);
    EXPECT_GT(car.distanceTravelled, before + 2.f);
}

TEST(CarMovement, BeforeTheSpeedHolderStartsAFreeCarDoesNotMove) {
    TrafficScene scene;
    CarMechanics& car = scene.AddCar(5.f);
    scene.config->SetEnabled(false);  // its start-up has not run
    scene.Run(0.5f);
    EXPECT_FLOAT_EQ(car.distanceTravelled, 5.f);
}

TEST(StationEntry, ALockedTriggerEarnsNothingAndTheCarDrivesOnWrappingPastTheEnd) {
    TrafficScene scene(20.f);
    scene.AddStation("Station A", {0, 0, 19});
    engine::LogCapture log;
    CarMechanics& car = scene.AddCar(16.f);  // reaches the station within its 1 s lock
    scene.Run(1.f);
    EXPECT_FALSE(log.Contains("earned 5 at A"));
    EXPECT_TRUE(car.canFollow);
    // 16 + 6 = 22 along a 20-long path: wrapped to the start.
    EXPECT_NEAR(car.distanceTravelled, 22.f, 0.2f);
    EXPECT_LT(car.transform().position().z, 3.f);
}

TEST(StationEntry, AnUnlockedCarPaysShrinksAndLeavesAfterTheDepartureStep) {
    TrafficScene scene(40.f);
    StationData& station = scene.AddStation("Station A", {0, 0, 30});
    PathCreator& out = *scene.path;  // the station sends cars back along the same path
    station._connectedPaths.push_back({&out, Enums::State::locked});
    station.UnlockPath();
    engine::LogCapture log;
    CarMechanics& car = scene.AddCar(15.f);
    scene.Run(1.5f);  // unlocked, still short of the station
    ASSERT_FALSE(log.Contains("earned 5 at A"));
    // Drive until it enters.
    int frames = 0;
    while (car.canFollow && frames++ < 600) scene.Run(TrafficScene::kFrame);
    EXPECT_EQ(log.Count("earned 5 at A"), 1);
    // Shrunk after 0.5 s, then the first car of an idle station waits 0.25 s more.
    scene.Run(0.5f);
    EXPECT_EQ(station.carCount, 1);
    EXPECT_FLOAT_EQ(car.distanceTravelled, 0.f);
    EXPECT_FALSE(car.canFollow);
    scene.Run(0.27f);
    EXPECT_TRUE(car.canFollow);
    scene.Run(1.5f);  // grown back: the count never drops below 1
    EXPECT_EQ(station.carCount, 1);
    EXPECT_NEAR(car.transform().localScale().x, 1.f, 1e-4);
}

TEST(StationEntry, CarsAtABusyStationLeaveAQuarterSecondApart) {
    TrafficScene scene(40.f);
    StationData& station = scene.AddStation("Station A", {0, 0, 30});
    station._connectedPaths.push_back({scene.path, Enums::State::locked});
    station.UnlockPath();
    station.carCount = 1;  // a car has passed before: the next waits 0.5 s
    CarMechanics& first = scene.AddCar(0.f);
    CarMechanics& second = scene.AddCar(0.f);
    scene.Run(TrafficScene::kFrame);
    first.GiveNewPathToCar(station);
    second.GiveNewPathToCar(station);
    scene.Run(0.5f + TrafficScene::kFrame);  // both shrunk: counts 2 and 3
    EXPECT_EQ(station.carCount, 3);
    scene.Run(0.5f);
    EXPECT_TRUE(first.canFollow);
    EXPECT_FALSE(second.canFollow);
    scene.Run(0.25f);
    EXPECT_TRUE(second.canFollow);
}

// Taken while it waits, the car leaves the station's count as a departing car
// would: otherwise every such merge makes the station's next cars wait longer.
TEST(StationEntry, ACarTakenForAMergeWhileWaitingNeverStartsMovingAndLeavesTheCount) {
    struct Case {
        int countBefore;
        int countAfter;  // a count of one stays, as after any departure
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.countBefore);
        TrafficScene scene(40.f);
        StationData& station = scene.AddStation("Station A", {0, 0, 30});
        station._connectedPaths.push_back({scene.path, Enums::State::locked});
        station.UnlockPath();
        station.carCount = c.countBefore;
        CarMechanics& car = scene.AddCar(0.f);
        scene.Run(TrafficScene::kFrame);
        car.GiveNewPathToCar(station);
        scene.Run(0.55f);  // shrunk, waiting to leave
        ASSERT_EQ(station.carCount, c.countBefore + 1);
        car.OnMerge();
        scene.Run(2.f);
        EXPECT_FALSE(car.canFollow);
        EXPECT_TRUE(car.selectedForMerge);
        EXPECT_EQ(station.carCount, c.countAfter);
        EXPECT_NEAR(car.transform().localScale().x, 1.f, 1e-6);
        car.OnMerge();  // a second call lowers nothing more
        EXPECT_EQ(station.carCount, c.countAfter);
    }
}

TEST(StationEntry, ACarTakenForAMergeEarnsNothingEvenOnceItsTriggerLockEnds) {
    TrafficScene scene(40.f);
    scene.AddStation("Station A", {0, 0, 20});
    engine::LogCapture log;
    CarMechanics& car = scene.AddCar(5.f);
    scene.Run(TrafficScene::kFrame);
    car.OnMerge();                // within its first second: the lock routine still runs
    scene.Run(5.f);               // it keeps moving (canFollow) through the station
    EXPECT_TRUE(car.cantrigger);  // the lock ended...
    EXPECT_EQ(log.Count("earned 5 at A"), 0);  // ...but a merging car never pays
}
