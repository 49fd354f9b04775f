#include <gtest/gtest.h>

#include "../traffic/GameSceneFixture.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/RoadsManager.h"
#include "platform/ui/Label.h"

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

TEST(SavedGame, AFreshGameShowsEveryPurchaseButtonsPriceFromTheStart) {
    GameSceneFixture game;
    auto label = [&](const char* button) {
        engine::GameObject* obj = game.engine.Find(button);
        EXPECT_NE(obj, nullptr) << button;
        auto* price = obj ? obj->transform().Find("Price") : nullptr;
        return price ? price->gameObject().GetComponent<engine::Label>()->text : std::string("?");
    };
    EXPECT_EQ(label("AddRoad"), "$20");
    EXPECT_EQ(label("AddStation"), "$150");
    EXPECT_EQ(label("AddCar"), "MAX");  // no road yet: no room for a car
}
