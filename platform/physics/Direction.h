#pragma once

#include <cmath>
#include <glm/glm.hpp>

namespace engine {

inline bool AllFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A ray's unit direction, or nothing for a zero or non-finite one. The traffic's own
// look-ahead casts with this too, so it and the physics world agree on every ray.
inline bool UnitDirection(const glm::vec3& v, glm::vec3& out) {
    if (!AllFinite(v)) return false;
    const float len = glm::length(v);
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    out = v / len;
    return true;
}

}  // namespace engine
