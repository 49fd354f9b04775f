#pragma once
#include "platform/core/Component.h"

// The little pop under the finger at every tap. It lives on the HUD, so its
// world position is the pointer's screen position.
class TapTapEffect : public engine::Component {
public:
    static constexpr float kPopScale = 1.5f;
    static constexpr float kPopSeconds = 0.15f;  // each way: up, then back to nothing

    void Update() override;
};
