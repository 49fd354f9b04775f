#include <gtest/gtest.h>

#include "../traffic/GameSceneFixture.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/RoadsManager.h"

TEST(SavedGame, ADamagedRoadCountNeverRaisesTheCarCapPastTheRealRoads) {
    GameSceneFixture game([](engine::KeyValueStore& store) {
        store.SetInt("NumOfRoadsUnlocked", 99);
        store.SetInt("NumOfStatesUnlocked", 8);
    });
    ASSERT_TRUE(RoadsManager::Instance && CarSpawnerManager::Instance);
    const int roads = static_cast<int>(game.level.roads.size());
    EXPECT_EQ(RoadsManager::Instance->noOfUnlockedRoads, roads);
    EXPECT_EQ(CarSpawnerManager::Instance->maxCarsCount, game.level.tuning.maxCarsInGame * roads);
    EXPECT_EQ(game.engine.store().GetInt("NumOfRoadsUnlocked", 0), 99);  // left for the game to rewrite
}
