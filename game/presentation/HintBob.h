#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

// Makes a pointing hint bob towards what it points at while it is shown.
class HintBob : public engine::Component {
public:
    float distance = 18.f;  // screen units, downwards
    float period = 0.45f;   // seconds for one way

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 rest_{0.f};
};
