/*
 * Runs a whole game scene and checks the pools from the outside: what a caller gets back, how many
 * objects stay available, and where a returned object hangs. Each test builds its own scene and
 * works through the shared PoolManager instance. The timed tests measure availability against the
 * count taken just before playing, then step the game clock to either side of the expected return.
 * The last test needs no scene, since it only formats numbers.
 */
#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "game/progression/RoadsManager.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/PopUpText.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/store/KeyValueStore.h"

TEST(PoolManager, AnEmptyCarPoolLogsQueueIsEmptyAndChangesNothingElse) {
    GameSceneFixture game;
    OpenRoadsForTesting(game.engine, 1);
    auto* pools = PoolManager::Instance;
    Pool* cars = pools->FindPool("car4x");
    ASSERT_TRUE(cars);
    PathCreator* path = RoadsManager::Instance->GetRandomPath();
    // Drains the pool: with PoolSize cars out, the next request has nothing left to take.
    for (int i = 0; i < cars->PoolSize; ++i) ASSERT_TRUE(pools->AddCar("car4x", path).first);
    const float money = UIManager::Instance->money;
    engine::LogCapture log;
    auto [placed, placeholder] = pools->AddCar("car4x", path);
    EXPECT_FALSE(placed);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->_level, 1);
    EXPECT_EQ(pools->MergeCar("car4x"), nullptr);
    // One line comes from AddCar and one from MergeCar; the capture starts after the draining, so
    // earlier output cannot count.
    EXPECT_EQ(log.Count("Queue is empty"), 2);
    EXPECT_EQ(UIManager::Instance->money, money);
    EXPECT_EQ(game.engine.store().GetInt("car4x", 0), 0);
}

TEST(PoolManager, AMoneyTextRisesAndReturnsToItsPoolAfterOneSecond) {
    GameSceneFixture game;
    auto* pools = PoolManager::Instance;
    const int before = pools->Available("popupscore");
    pools->PlayPopUpScore("popupscore", {0, 0, 0}, 1500);
    EXPECT_EQ(pools->Available("popupscore"), before - 1);
    game.Run(0.9f);
    EXPECT_EQ(pools->Available("popupscore"), before - 1);
    game.Run(0.2f);
    EXPECT_EQ(pools->Available("popupscore"), before);
}

TEST(PoolManager, AnEffectParentedToACarReturnsUnderItsHolderAfterItsDuration) {
    GameSceneFixture game;
    OpenRoadsForTesting(game.engine, 1);
    auto* pools = PoolManager::Instance;
    auto [placed, car] = pools->AddCar("car1x", RoadsManager::Instance->GetRandomPath());
    ASSERT_TRUE(placed);
    Pool* fx = pools->FindPool("newcar");
    const int before = pools->Available("newcar");
    pools->PlayParticle("newcar", car->transform());
    // The effect was parented last, so it is the car's last child.
    engine::GameObject* effect =
        car->transform().GetChild(car->transform().childCount() - 1)
            ? &car->transform().GetChild(car->transform().childCount() - 1)->gameObject()
            : nullptr;
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetComponent<engine::ParticleSystem>(), nullptr);
    EXPECT_TRUE(effect->GetComponent<engine::ParticleSystem>()->isPlaying());
    game.Run(1.1f);
    EXPECT_EQ(pools->Available("newcar"), before);
    EXPECT_EQ(effect->transform().parent(), &fx->PoolParent->transform());
}

TEST(PopUpText, ShowsPlainNumbersWithAKTierAndNoMTier) {
    // 1500 / 1000 gives 1.5K, while 2000000 / 1000 stays 2000K because thousands are the highest
    // tier.
    const std::pair<float, const char*> cases[] = {{15, "$15"},         {999, "$999"},
                                                   {1000, "$1K"},       {1500, "$1.5K"},
                                                   {2000000, "$2000K"}, {7.5f, "$7.5"}};
    for (const auto& [money, text] : cases) EXPECT_EQ(PopUpText::Format(money), text) << money;
}
