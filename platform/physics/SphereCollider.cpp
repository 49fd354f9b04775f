/*
 * Supplies the sphere's world shape, computed from the current transform at each call, and its
 * settings vector.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace engine {

ColliderShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    // Mirrored axes count by magnitude: scale (1, -3, 2) turns radius 0.5 into 1.5.
    const glm::vec3 s = glm::abs(t.lossyScale());
    const float scale = std::max({s.x, s.y, s.z});
    return ColliderShape::Sphere(t.TransformPoint(center), radius * scale);
}

glm::vec4 SphereCollider::shapeSettings() const {
    return glm::vec4(radius, 0.f, 0.f, 0.f);
}

}  // namespace engine
