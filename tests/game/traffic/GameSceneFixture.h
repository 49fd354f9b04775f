#pragma once
// The real game scene, built from the shipped level in assets/.
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "app/LevelData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

#include <functional>

struct GameSceneFixture {
    using Seed = std::function<void(engine::KeyValueStore&)>;
    static constexpr float kFrame = 1.f / 60.f;
    engine::Engine engine;
    LevelData level;

    // `seed` writes to the store before the scene starts, as a saved game would.
    explicit GameSceneFixture(std::function<void(engine::KeyValueStore&)> seed = nullptr) {
        engine::Log::SetEchoToStderr(false);
        engine::Resources resources(std::string(LOOPWAY_SOURCE_DIR) + "/assets");
        std::string error;
        auto loaded = LoadLevel(resources, "levels/level1", &error);
        EXPECT_TRUE(loaded) << error;
        if (loaded) level = *loaded;
        if (seed) seed(engine.store());
        engine.RegisterScene(1, "Game", [this](engine::Engine& e) { BuildGameScene(e, level); });
        engine.LoadScene(1);
        engine.Tick(kFrame);  // the scene starts: pools filled, money loaded
    }

    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    }
};
