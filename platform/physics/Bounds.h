/*
 * Point tests, overlap tests and merging work axis by axis on the two corners and rely on min not
 * exceeding max, which nothing here enforces.
 */
#pragma once
#include <algorithm>
#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box in world space, kept as its two corners.
struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};

    // Extents are half sizes: center 5 with extent 2 spans 3 to 7. A negative extent swaps the
    // corners, and Contains then rejects every point.
    static Bounds FromCenterExtents(const glm::vec3& center, const glm::vec3& extents) {
        return {center - extents, center + extents};
    }

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }

    bool Contains(const glm::vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    // Touching counts as intersecting.
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    // A default box is a point at the origin, so a union started from one also covers the origin.
    void Encapsulate(const Bounds& o) {
        min = glm::min(min, o.min);
        max = glm::max(max, o.max);
    }
};

}  // namespace engine
