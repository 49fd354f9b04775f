#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/LayerMask.h"

namespace engine {
class Transform;
}

// Keeps its object at a fixed offset from a target, with an optional check
// of what stands between the two.
class CameraFollow : public engine::Component {
public:
    engine::Transform* target = nullptr;
    glm::vec3 offset{0.f};
    glm::vec2 cameraDistanceMinMax{0.5f, 3.f};
    bool shouldCheckOcclusion = false;
    engine::LayerMask playerLayer;

    // The layer whose hit counts as seeing the target.
    static constexpr int kSightLayer = 6;

    void Update() override;

private:
    void CheckOcclusion();
};
