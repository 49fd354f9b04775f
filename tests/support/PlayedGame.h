#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameSession.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace engine::testing_support {

// A whole game session played through the headless backend, as a player's
// touches reach it: frames of 1/60 s, taps at screen points, buttons found by name.
struct PlayedGame {
    static constexpr float kFrame = 1.f / 60.f;

    HeadlessBackend backend{kFrame};
    std::unique_ptr<GameSession> session;

    Engine& e() { return session->engine(); }
    void Frames(int n) { RunFrames(e(), backend, n); }
    void Seconds(float s) { RunSeconds(e(), backend, s); }
    void TapAt(glm::vec2 p, int times = 1) {
        for (int i = 0; i < times; ++i) {
            backend.QueueTap(p);
            Frames(2);
        }
    }
    glm::vec2 CentreOf(const std::string& button) {
        Button* b = e().ui().FindButton(button);
        EXPECT_TRUE(b) << button;
        if (!b) return {};
        const Rect r = ScreenRectOf(b->gameObject());
        return {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    }
};

}  // namespace engine::testing_support
