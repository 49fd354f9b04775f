/*
 * Answers ray and overlap queries for spheres and oriented boxes. RaycastShape and ShapesOverlap
 * pick a routine by the shapes' kinds, and box routines first move points into the box's own
 * frame, where its faces line up with the axes. Rays that start inside a shape miss it, while
 * shapes that merely touch overlap. The routines expect the non-negative sizes that the Box and
 * Sphere factories produce.
 */
#include "platform/physics/ColliderShape.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sphere centre in the box's frame, relative to the box centre.
glm::vec3 ToBoxFrame(const ColliderShape& box, const glm::vec3& p) {
    // Dot products give the coordinates only because the axes are perpendicular and of unit
    // length.
    const glm::vec3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

std::optional<ShapeRayHit> RaySphere(const ColliderShape& s, const glm::vec3& origin,
                                     const glm::vec3& dir, float maxDistance) {
    const glm::vec3 m = origin - s.center;
    // Solves t² + 2bt + c = 0, which has no factor on t² because dir is taken to be of unit
    // length. From 5 units away with radius 1, heading at the centre, b = -5, c = 24 and disc = 1,
    // so t = 4.
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - s.radius * s.radius;
    if (c < 0.f) return std::nullopt;  // starts inside
    if (b > 0.f) return std::nullopt;  // outside and heading away
    const float disc = b * b - c;
    if (disc < 0.f) return std::nullopt;
    // The smaller root is the entry point. For a start on the surface rounding can push it just
    // below zero, hence the floor.
    const float t = std::max(0.f, -b - std::sqrt(disc));
    if (t > maxDistance) return std::nullopt;
    const glm::vec3 out = origin + dir * t - s.center;
    const float len = glm::length(out);
    // A sphere of zero radius has no outward direction at the hit, so the normal faces back along
    // the ray.
    return ShapeRayHit{t, len > 0.f ? out / len : -dir};
}

std::optional<ShapeRayHit> RayBox(const ColliderShape& box, const glm::vec3& origin,
                                  const glm::vec3& dir, float maxDistance) {
    const glm::vec3 local = ToBoxFrame(box, origin);
    // Each axis narrows the interval of t in which the ray lies between that pair of faces; the
    // ray hits if something is left after all three. With half extents of 1, a start at x = -3 and
    // direction +X, the X faces give 2 to 4, so the hit is at 2 with normal -X.
    float tEnter = 0.f;
    float tExit = maxDistance;
    int enterAxis = -1;
    float enterSign = 0.f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float e = box.halfExtents[i];
        const float o = local[i];
        const float d = glm::dot(dir, box.axes[i]);
        // Strict, so a start exactly on a face is not inside and can still hit.
        if (!(std::abs(o) < e)) inside = false;
        // A ray parallel to these faces never crosses them: it either misses outright or this axis
        // sets no limit. Skipping it also avoids dividing by almost zero.
        if (std::abs(d) < 1e-20f) {
            if (std::abs(o) > e) return std::nullopt;
            continue;
        }
        float t1 = (-e - o) / d;
        float t2 = (e - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        // An entry at or before the start leaves enterAxis at -1, which sends a ray starting on
        // the surface to the search below.
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = d > 0.f ? -1.f : 1.f;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return std::nullopt;
    }
    if (inside) return std::nullopt;
    if (tExit <= 0.f) return std::nullopt;  // touches only where it starts, heading away
    if (enterAxis < 0) {
        // Starts on the surface: the face it lies on.
        float best = -1.f;
        for (int i = 0; i < 3; ++i) {
            // Zero on the face's plane and negative within it, so the largest value marks the face
            // nearest the start.
            const float closeness = std::abs(local[i]) - box.halfExtents[i];
            if (enterAxis < 0 || closeness > best) {
                best = closeness;
                enterAxis = i;
                enterSign = local[i] < 0.f ? -1.f : 1.f;
            }
        }
    }
    return ShapeRayHit{tEnter, box.axes[enterAxis] * enterSign};
}

bool SphereSphere(const ColliderShape& a, const ColliderShape& b) {
    const glm::vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool BoxSphere(const ColliderShape& box, const ColliderShape& sphere) {
    const glm::vec3 p = ToBoxFrame(box, sphere.center);
    // Clamping gives the box point nearest the sphere's centre, or the centre itself when it lies
    // within the box, where the distance is zero.
    const glm::vec3 q = glm::clamp(p, -box.halfExtents, box.halfExtents);
    const glm::vec3 d = p - q;
    return glm::dot(d, d) <= sphere.radius * sphere.radius;
}

// Separating axis test of two oriented boxes: the 3 + 3 face normals and the
// 9 edge cross products. The epsilon keeps near-parallel edges from producing
// a bogus separating axis.
bool BoxBox(const ColliderShape& a, const ColliderShape& b) {
    constexpr float kEpsilon = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Row i, column j holds b's axis j along a's axis i, so everything below works in a's
            // frame without building world-space axes.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kEpsilon;
        }
    const glm::vec3 t = ToBoxFrame(a, b.center);
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        // The half width of b's shadow on a's axis i. The boxes are apart if the centre distance
        // along that axis exceeds both half widths together.
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        // The centre offset is stored in a's frame, so it is turned onto b's axis j first.
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The axis is a's axis i crossed with b's axis j. It is perpendicular to both, so
            // those two extents drop out and only the other two of each box count.
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(tl) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

ColliderShape ColliderShape::Box(const glm::vec3& center, const glm::mat3& axes,
                                 const glm::vec3& halfExtents) {
    ColliderShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.axes = axes;
    // A mirrored object can give negative extents, which would turn the face and clamp tests
    // inside out.
    s.halfExtents = glm::abs(halfExtents);
    return s;
}

ColliderShape ColliderShape::Sphere(const glm::vec3& center, float radius) {
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = std::abs(radius);
    s.halfExtents = glm::vec3(s.radius);
    return s;
}

bool ColliderShape::IsFinite() const {
    if (!Finite(center)) return false;
    if (kind == ShapeKind::Sphere) return std::isfinite(radius);
    return Finite(axes[0]) && Finite(axes[1]) && Finite(axes[2]) && Finite(halfExtents);
}

Bounds ColliderShape::bounds() const {
    if (kind == ShapeKind::Sphere) return Bounds::FromCenterExtents(center, glm::vec3(radius));
    glm::vec3 extents{0.f};
    // Each axis adds its reach along the world axes. A box with half extents of 1 turned 45
    // degrees about Y reaches 0.707 + 0.707 = 1.414 along X and Z, and still 1 along Y.
    for (int i = 0; i < 3; ++i) extents += glm::abs(axes[i]) * halfExtents[i];
    return Bounds::FromCenterExtents(center, extents);
}

std::optional<ShapeRayHit> RaycastShape(const ColliderShape& shape, const glm::vec3& origin,
                                        const glm::vec3& direction, float maxDistance) {
    return shape.kind == ShapeKind::Sphere ? RaySphere(shape, origin, direction, maxDistance)
                                           : RayBox(shape, origin, direction, maxDistance);
}

bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b) {
    const bool aSphere = a.kind == ShapeKind::Sphere;
    const bool bSphere = b.kind == ShapeKind::Sphere;
    if (aSphere && bSphere) return SphereSphere(a, b);
    // BoxSphere takes the box first, so the arguments swap here; overlap is symmetric, so the
    // answer is the same.
    if (aSphere) return BoxSphere(b, a);
    if (bSphere) return BoxSphere(a, b);
    return BoxBox(a, b);
}

}  // namespace engine
