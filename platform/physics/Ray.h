#pragma once
#include <cmath>
#include <glm/glm.hpp>

#include "platform/physics/LayerMask.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

// A half-line from `origin` along a unit `direction` (normalised on
// construction; a zero or non-finite direction stays as given and casts hit nothing).
struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};

    Ray() = default;
    Ray(const glm::vec3& from, const glm::vec3& dir) : origin(from), direction(dir) {
        const float len = glm::length(dir);
        if (len > 0.f && std::isfinite(len)) direction = dir / len;
    }
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// What a ray cast met. `collider` stays valid until that collider is destroyed.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // outward, at `point`
    float distance = 0.f;   // from the ray origin

    // Defined with Collider.
    GameObject& gameObject() const;
    Transform& transform() const;
};

}  // namespace engine
