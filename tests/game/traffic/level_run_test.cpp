#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GameSceneFixture.h"
#include "game/progression/RoadsManager.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/PoolManager.h"
#include "platform/store/KeyValueStore.h"

TEST(LevelRun, ThreeCarsOnRoadOneEarnAtEveryStationEntryForAMinute) {
    GameSceneFixture game;
    OpenRoadsForTesting(game.engine, 1);
    auto* pools = PoolManager::Instance;
    auto* ui = UIManager::Instance;
    ASSERT_TRUE(pools && ui && RoadsManager::Instance);
    const float start = ui->money;
    EXPECT_FLOAT_EQ(start, game.level.tuning.money);

    engine::LogCapture log;
    std::vector<CarMechanics*> cars;
    for (int i = 0; i < 3; ++i) {
        auto [placed, car] = pools->AddCar("car1x", RoadsManager::Instance->GetRandomPath());
        ASSERT_TRUE(placed);
        cars.push_back(car);
        game.Run(0.8f);
    }

    float earned = 0;
    int entries = 0;
    const int frames = static_cast<int>(60.f / GameSceneFixture::kFrame);
    for (int f = 0; f < frames; ++f) {
        game.engine.Tick(GameSceneFixture::kFrame);
        for (const auto& line : log.TakeNew()) {
            if (line.text.rfind("earned ", 0) != 0) continue;
            ++entries;
            earned += std::stof(line.text.substr(7));
        }
        // The wallet is written through after every entry.
        ASSERT_FLOAT_EQ(game.engine.store().GetFloat("Money", -1.f), ui->money) << "frame " << f;
    }
    // Road 1 is about 16 units: a car at 6 u/s pays a few times every ten seconds.
    EXPECT_GT(entries, 20);
    EXPECT_FLOAT_EQ(ui->money, start + earned);
    EXPECT_FLOAT_EQ(earned, 5.f * static_cast<float>(entries));

    // Park the cars and let the last money texts finish their rise.
    for (CarMechanics* car : cars) car->canFollow = false;
    game.Run(1.5f);
    const Pool* texts = pools->FindPool("popupscore");
    ASSERT_TRUE(texts);
    EXPECT_EQ(static_cast<int>(texts->PoolQueue.size()), texts->PoolSize);

    // Nothing lost or duplicated: each pool's copies are its queue plus what is out.
    for (const Pool& pool : pools->Pools) {
        std::set<engine::GameObject*> queued(pool.PoolQueue.begin(), pool.PoolQueue.end());
        EXPECT_EQ(queued.size(), pool.PoolQueue.size()) << pool.PoolName << " holds a copy twice";
        for (auto* obj : queued) EXPECT_FALSE(obj->activeSelf()) << pool.PoolName;
        const int out = pool.PoolName == "car1x" ? 3 : 0;
        EXPECT_EQ(static_cast<int>(pool.PoolQueue.size()) + out, pool.PoolSize) << pool.PoolName;
        EXPECT_EQ(pool.PoolParent->transform().childCount() + 0, pool.PoolSize) << pool.PoolName;
    }
}
