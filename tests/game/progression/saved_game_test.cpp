/*
 * Starts the whole game scene through GameSceneFixture and checks that a stored road count is
 * bounded by the level, that the buttons carry their prices at once, and that validators run by
 * rank. The first test passes a callback that fills the store, the others pass none. Managers are
 * reached through static Instance pointers, so those are checked before use.
 */
#include <gtest/gtest.h>

#include "../traffic/GameSceneFixture.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/RoadsManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/UIManager.h"
#include "platform/ui/Label.h"

TEST(SavedGame, ADamagedRoadCountNeverRaisesTheCarCapPastTheRealRoads) {
    GameSceneFixture game([](engine::KeyValueStore& store) {
        store.SetInt("NumOfRoadsUnlocked", 99);
        store.SetInt("NumOfStatesUnlocked", 8);
    });
    ASSERT_TRUE(RoadsManager::Instance && CarSpawnerManager::Instance);
    const int roads = static_cast<int>(game.level.roads.size());
    EXPECT_EQ(RoadsManager::Instance->noOfUnlockedRoads, roads);
    // The cap grows with each open road, so an unbounded count would multiply it by 99 instead of
    // the level's number of roads.
    EXPECT_EQ(CarSpawnerManager::Instance->maxCarsCount, game.level.tuning.maxCarsInGame * roads);
    EXPECT_EQ(game.engine.store().GetInt("NumOfRoadsUnlocked", 0),
              99);  // left for the game to rewrite
}

TEST(SavedGame, AFreshGameShowsEveryPurchaseButtonsPriceFromTheStart) {
    GameSceneFixture game;
    auto label = [&](const char* button) {
        engine::GameObject* obj = game.engine.Find(button);
        // ASSERT_NE cannot be used in a lambda that returns a value, so a missing button falls
        // through to "?", which matches no price.
        EXPECT_NE(obj, nullptr) << button;
        auto* price = obj ? obj->transform().Find("Price") : nullptr;
        return price ? price->gameObject().GetComponent<engine::Label>()->text : std::string("?");
    };
    EXPECT_EQ(label("AddRoad"), MoneyConverter::ToText(game.level.roads[0].price));
    // Two stations are open from the start, so the first one for sale has index 2.
    EXPECT_EQ(label("AddStation"), MoneyConverter::ToText(game.level.stations[2].price));
    EXPECT_EQ(label("AddCar"), "MAX");  // no road yet: no room for a car
}

TEST(SavedGame, TheFourButtonsReValidateMergeRoadStationCarWhateverTheyRegisteredIn) {
    GameSceneFixture game;
    std::vector<std::string> order;
    auto* ui = UIManager::Instance;
    ASSERT_NE(ui, nullptr);
    // Registered in the wrong order on purpose; the ranks put them right.
    int car = 0, station = 0, road = 0, merge = 0;
    ui->RegisterButtonValidator(
        &car, [&] { order.push_back("car"); }, UIManager::kCarRank);
    ui->RegisterButtonValidator(
        &station, [&] { order.push_back("station"); }, UIManager::kStationRank);
    ui->RegisterButtonValidator(
        &road, [&] { order.push_back("road"); }, UIManager::kRoadRank);
    ui->RegisterButtonValidator(
        &merge, [&] { order.push_back("merge"); }, UIManager::kMergeRank);
    ui->CheckAllButtonValidations();
    EXPECT_EQ(order, (std::vector<std::string>{"merge", "road", "station", "car"}));
}
