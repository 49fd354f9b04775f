#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A box of `size` around `center`, turned with the object's world rotation and
// stretched by its lossy scale.
class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};

    ColliderShape worldShape() const override;

protected:
    glm::vec4 shapeSettings() const override;
};

}  // namespace engine
