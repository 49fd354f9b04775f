#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/state/SaveSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

namespace loopway::testing {

inline constexpr float kFrame = 1.f / 60.f;

// An engine with its in-memory store and a log the test can read. Objects are
// built inside a build scope, so their fields are set before they wake.
class StateFixture : public ::testing::Test {
protected:
    static constexpr float kFirstMoney = 100.f;
    static constexpr float kFirstCarPrice = 50.f;
    static constexpr float kFirstMergePrice = 200.f;

    engine::KeyValueStore& store() { return engine_.store(); }

    SaveSystem& AddSaveSystem(bool music = true, bool sfx = true) {
        engine::Engine::BuildScope scope(engine_);
        auto& save = engine_.CreateObject("SaveSystem").AddComponent<SaveSystem>();
        save.Money = kFirstMoney;
        save.CurrentCarPrice = kFirstCarPrice;
        save.CurrentMergePrice = kFirstMergePrice;
        save.Music = music;
        save.SFX = sfx;
        return save;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine_.Tick(kFrame);
    }

    // Log lines that quote the store key.
    int LinesNaming(const std::string& key) const {
        int n = 0;
        for (const auto& text : log_.Texts())
            n += text.find("\"" + key + "\"") != std::string::npos ? 1 : 0;
        return n;
    }

    engine::Engine engine_;
    engine::LogCapture log_;
};

}  // namespace loopway::testing
