#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "platform/physics/Bounds.h"

namespace engine {

enum class ShapeKind : uint8_t { Box, Sphere };

// A collider's volume in world space: an oriented box or a sphere.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.f};
    glm::mat3 axes{1.f};         // box: unit world directions of its local x, y, z
    glm::vec3 halfExtents{0.f};  // box
    float radius = 0.f;          // sphere

    static ColliderShape Box(const glm::vec3& center, const glm::mat3& axes,
                             const glm::vec3& halfExtents);
    static ColliderShape Sphere(const glm::vec3& center, float radius);

    bool IsFinite() const;
    Bounds bounds() const;
};

struct ShapeRayHit {
    float distance = 0.f;
    glm::vec3 normal{0.f};
};

// Where a ray along the unit `direction` first meets the shape within
// [0, maxDistance]. A ray that starts inside the shape does not hit it, as in
// common engines; starting on its surface hits at distance 0.
std::optional<ShapeRayHit> RaycastShape(const ColliderShape& shape, const glm::vec3& origin,
                                        const glm::vec3& direction, float maxDistance);

// True when the volumes overlap or touch. Boxes use the separating axis test.
bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b);

}  // namespace engine
