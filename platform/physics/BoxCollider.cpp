/*
 * Turns the box's local size and centre into a world-space shape, using the object's transform.
 */
#include "platform/physics/BoxCollider.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Transform.h"

namespace engine {

ColliderShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    // The matrix conversion expects a unit quaternion; without normalizing, the axes could be
    // scaled.
    const glm::mat3 axes = glm::mat3_cast(glm::normalize(t.rotation()));
    const glm::vec3 half = size * t.lossyScale() * 0.5f;
    return ColliderShape::Box(t.TransformPoint(center), axes, half);
}

glm::vec4 BoxCollider::shapeSettings() const {
    return glm::vec4(size, 0.f);
}

}  // namespace engine
