#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A sphere around `center`; its radius grows with the largest axis of the
// object's lossy scale, so a stretched object keeps a round collider.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape worldShape() const override;

protected:
    glm::vec4 shapeSettings() const override;
};

}  // namespace engine
