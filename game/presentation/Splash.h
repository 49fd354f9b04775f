#pragma once
#include "platform/core/Component.h"

namespace engine {
class Image;
}

// The loading bar of the first scene: fills in `delay` seconds, then loads
// the scene after its own.
class Splash : public engine::Component {
public:
    float delay = 1.0f;
    engine::Image* fillBar = nullptr;

    void Awake() override;
    void Start() override;
};
