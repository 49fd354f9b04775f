/*
 * Builds outlines as point lists and cuts them down to the part a fill amount shows. The builders
 * do not repeat the first point at the end, since ClipHalfPlane and Area join the last point to
 * the first themselves. Fill turns an amount into one half-plane for the straight fills, or hands
 * over to RadialFill, which cuts a wedge for each quarter turn. The functions work on their
 * arguments alone and keep no state.
 */
#include "platform/sdl/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::shapes {

namespace {

constexpr float kPi = 3.14159265358979f;

// A distance scaled by the length of (plane.x, plane.y). Callers use just its sign and the ratio
// of two results, so planes need not be normalized.
float Side(glm::vec3 plane, glm::vec2 p) {
    return plane.x * p.x + plane.y * p.y + plane.z;
}

// Points p with cross(d, p - c) >= 0, screen axes: the clockwise side of the
// ray from c along d.
glm::vec3 ClockwiseOf(glm::vec2 c, glm::vec2 d) {
    // Twelve o'clock is d = (0, -1), which around c = (0, 0) gives the plane (1, 0, 0): the right
    // half, x >= 0.
    return {-d.y, d.x, d.y * c.x - d.x * c.y};
}

// Direction at an angle measured clockwise from twelve o'clock, y down.
glm::vec2 ClockDirection(float angle) {
    return {std::sin(angle), -std::cos(angle)};
}

std::vector<Polygon> RadialFill(const Polygon& shape, glm::vec2 min, glm::vec2 max, float amount) {
    const glm::vec2 c = (min + max) * 0.5f;
    const float end = amount * 2.f * kPi;
    std::vector<Polygon> pieces;
    // Quarter turns keep every wedge convex.
    for (float a0 = 0.f; a0 < end - 1e-6f; a0 += 0.5f * kPi) {
        // An amount of 0.6 ends at 216 degrees and gives the wedges 0-90, 90-180 and 180-216. A
        // single wedge past 180 degrees would not be convex, and two half-planes could not cut it.
        const float a1 = std::min(end, a0 + 0.5f * kPi);
        Polygon piece = ClipHalfPlane(shape, ClockwiseOf(c, ClockDirection(a0)));
        piece = ClipHalfPlane(piece, -ClockwiseOf(c, ClockDirection(a1)));
        if (piece.size() >= 3) pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

Polygon Rectangle(glm::vec2 min, glm::vec2 max) {
    return {min, {max.x, min.y}, max, {min.x, max.y}};
}

Polygon RoundedRectangle(glm::vec2 min, glm::vec2 max, float radius, int cornerSegments) {
    const glm::vec2 size = glm::abs(max - min);
    // A 100 x 40 box asked for radius 30 gets 20, so the corner circles cannot overlap.
    radius = std::clamp(radius, 0.f, 0.5f * std::min(size.x, size.y));
    if (radius <= 0.f || cornerSegments < 1) return Rectangle(min, max);
    const glm::vec2 centers[4] = {{max.x - radius, max.y - radius},
                                  {min.x + radius, max.y - radius},
                                  {min.x + radius, min.y + radius},
                                  {max.x - radius, min.y + radius}};
    Polygon out;
    out.reserve(static_cast<size_t>(4 * (cornerSegments + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= cornerSegments; ++i) {
            const float a = (static_cast<float>(corner) +
                             static_cast<float>(i) / static_cast<float>(cornerSegments)) *
                            0.5f * kPi;
            out.push_back(centers[corner] + radius * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
    return out;
}

Polygon Ellipse(glm::vec2 center, glm::vec2 radii, int segments) {
    segments = std::max(segments, 3);
    Polygon out;
    out.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back(center + radii * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

std::vector<Polygon> Arc(glm::vec2 center, float innerRadius, float outerRadius, float a0, float a1,
                         int segments) {
    segments = std::max(segments, 1);
    std::vector<Polygon> out;
    out.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float s = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
        // The next segment computes its start with the same formula, so neighbouring quads share
        // their edge exactly and no gap shows.
        const float e = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(segments);
        const glm::vec2 ds(std::cos(s), std::sin(s));
        const glm::vec2 de(std::cos(e), std::sin(e));
        out.push_back({center + ds * innerRadius, center + ds * outerRadius,
                       center + de * outerRadius, center + de * innerRadius});
    }
    return out;
}

Polygon ClipHalfPlane(const Polygon& polygon, glm::vec3 plane) {
    Polygon out;
    const size_t n = polygon.size();
    out.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % n];
        const float sa = Side(plane, a);
        const float sb = Side(plane, b);
        if (sa >= 0.f) out.push_back(a);
        // The edge crosses the line: with sides 3 and -1 the cut lies 3/4 of the way from a to b.
        // One side is negative and the other is not, so sa - sb cannot be zero.
        if ((sa >= 0.f) != (sb >= 0.f)) out.push_back(a + (b - a) * (sa / (sa - sb)));
    }
    if (out.size() < 3) out.clear();
    return out;
}

std::vector<Polygon> Fill(const Polygon& shape, glm::vec2 min, glm::vec2 max, FillMethod method,
                          float amount) {
    // Written this way round so that a NaN amount also fills nothing.
    if (!(amount > 0.f)) return {};
    if (amount >= 1.f) return {shape};
    Polygon piece;
    switch (method) {
        case FillMethod::Horizontal:
            piece = ClipHalfPlane(shape, {-1.f, 0.f, min.x + (max.x - min.x) * amount});
            break;
        case FillMethod::Vertical:
            // With y from 100 to 300 and an amount of 0.25 this keeps y >= 250, the bottom
            // quarter.
            piece = ClipHalfPlane(shape, {0.f, 1.f, -(max.y - (max.y - min.y) * amount)});
            break;
        case FillMethod::Radial360:
            return RadialFill(shape, min, max, amount);
    }
    if (piece.empty()) return {};
    return {std::move(piece)};
}

float Area(const Polygon& polygon) {
    float twice = 0.f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5f * std::abs(twice);
}

int SegmentsFor(float radiusPixels, int least, int most) {
    // About one segment per 4 pixels of arc length on a quarter turn.
    const int wanted = static_cast<int>(radiusPixels * 0.4f);
    // A radius of 20 wants 8 segments. `least` must not exceed `most`, or std::clamp is undefined.
    return std::clamp(wanted, least, most);
}

}  // namespace engine::shapes
