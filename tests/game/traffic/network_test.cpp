/*
 * Checks which path a car is given, first by a station and then by the roads manager. Both choose
 * at random among the opened entries, so the tests draw repeatedly and check what comes back. The
 * objects are wired by hand and no frame is run.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/progression/RoadsManager.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/StationData.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace {

struct Network {
    engine::Engine engine;
    StationData* station = nullptr;
    // Same order as the station's _connectedPaths, so paths[i] is the path of entry i.
    std::vector<PathCreator*> paths;

    explicit Network(int count) {
        station = &engine.CreateObject("Station A").AddComponent<StationData>();
        for (int i = 0; i < count; ++i) {
            auto& p = engine.CreateObject("Path " + std::to_string(i)).AddComponent<PathCreator>();
            p.SetPath(engine::BezierPath({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
            paths.push_back(&p);
            station->_connectedPaths.push_back({&p, Enums::State::locked});
        }
    }
};

}  // namespace

TEST(StationPaths, UnlockPathOpensEntriesInOrderAndRefusesToRunPastTheList) {
    Network net(2);
    net.station->UnlockPath();
    EXPECT_EQ(net.station->_connectedPaths[0].PathState, Enums::State::unlocked);
    EXPECT_EQ(net.station->_connectedPaths[1].PathState, Enums::State::locked);
    net.station->UnlockPath();
    net.station->UnlockPath();  // a level-data fault: logged, nothing written
    // The third call leaves the count at the list's size, so it still works as a bound for
    // indexing.
    EXPECT_EQ(net.station->noOfUnlockedPaths, 2);
}

TEST(StationPaths, RandomPathChoices) {
    // A fixed seed makes the draws below the same on each run.
    engine::Random::InitState(3);
    {
        Network net(3);  // no opened entry: entry 0
        EXPECT_EQ(net.station->GetRandomPath(0), net.paths[0]);
    }
    {
        Network net(3);  // one usable entry: always that one
        net.station->UnlockPath();
        // The argument changes from call to call, but with one opened entry the result must not.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(net.station->GetRandomPath(i), net.paths[0]);
    }
    {
        Network net(3);  // one opened entry whose path is hidden: still returned
        net.station->UnlockPath();
        net.paths[0]->gameObject().SetActive(false);
        // Unlike the roads manager below, which returns null when the path it picks is hidden.
        EXPECT_EQ(net.station->GetRandomPath(0), net.paths[0]);
    }
    {
        Network net(3);  // only opened entries are drawn, and both of them are
        net.station->UnlockPath();
        net.station->UnlockPath();
        std::set<PathCreator*> seen;
        // If both entries are equally likely, 200 draws miss one of them with a chance of only
        // 2^-199.
        for (int i = 0; i < 200; ++i) seen.insert(net.station->GetRandomPath(i));
        EXPECT_EQ(seen, (std::set<PathCreator*>{net.paths[0], net.paths[1]}));
    }
}

TEST(RoadStartPaths, NewCarsStartOnABoughtRoadsGoingPathOrNowhere) {
    engine::Engine engine;
    auto& roads = engine.CreateObject("Roads").AddComponent<RoadsManager>();
    std::vector<PathCreator*> going;
    for (int i = 0; i < 2; ++i) {
        RoadsData road;
        road.GoingRoad = &engine.CreateObject("g").AddComponent<PathCreator>();
        // Exists so that handing out the wrong direction would differ from going[0].
        road.CommingRoad = &engine.CreateObject("c").AddComponent<PathCreator>();
        going.push_back(road.GoingRoad);
        roads.roads.push_back(road);
    }
    EXPECT_EQ(roads.GetRandomPath(), nullptr);  // nothing bought
    // The count covers the front of the list, so 1 opens roads[0] and leaves the second road out
    // of the draw.
    roads.noOfUnlockedRoads = 1;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(roads.GetRandomPath(), going[0]);
    going[0]->gameObject().SetActive(false);
    // The second road's path is visible but not bought, so it must not stand in for the hidden
    // one.
    EXPECT_EQ(roads.GetRandomPath(), nullptr);  // no second attempt
    roads.noOfUnlockedRoads = 99;               // a corrupted count never reads past the list
    // Shown again before drawing, because a hidden pick would return null whatever the count. With
    // both paths visible, 99 has to act as 2.
    going[0]->gameObject().SetActive(true);
    for (int i = 0; i < 50; ++i) EXPECT_NE(roads.GetRandomPath(), nullptr);
}
