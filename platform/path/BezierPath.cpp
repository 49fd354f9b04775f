/*
 * Builds and evaluates chains of cubic curves that share their end points. Through turns anchors
 * into a full point list and hands it to the constructor, which rejects or trims it, so the stored
 * count is either zero or 3n + 1. NumSegments and Segment rely on that count, and Evaluate and
 * Derivative take their four points from Segment.
 */
#include "platform/path/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr size_t kPointsPerSegment = 3;

bool IsFinite(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Unit vector along v, or zero when v has no length.
glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 0.0f ? v / len : glm::vec3(0.0f);
}

// The direction a smooth curve takes through anchor i: along the bisector of
// the chords that meet there, so unequal chord lengths do not skew it.
glm::vec3 AnchorDirection(const std::vector<glm::vec3>& anchors, size_t i) {
    // Needs at least one anchor, since size() - 1 would wrap on an empty list. At either end one
    // chord is zero, so the other alone sets the direction.
    const size_t last = anchors.size() - 1;
    const glm::vec3 in = i > 0 ? SafeNormalize(anchors[i] - anchors[i - 1]) : glm::vec3(0.0f);
    const glm::vec3 out = i < last ? SafeNormalize(anchors[i + 1] - anchors[i]) : glm::vec3(0.0f);
    const glm::vec3 dir = SafeNormalize(in + out);
    // A path that doubles back on itself turns on the spot.
    return dir == glm::vec3(0.0f) ? out : dir;
}

}  // namespace

BezierPath::BezierPath(std::vector<glm::vec3> points) : points_(std::move(points)) {
    if (!std::all_of(points_.begin(), points_.end(), IsFinite)) {
        Log::Warning("BezierPath: a point is not a finite number; the path is left empty");
        points_.clear();
        return;
    }
    if (points_.empty()) return;
    // One anchor starts the chain and each segment adds three points: 8 points give 7 % 3 = 1
    // extra, leaving 7 points and two segments.
    const size_t extra = (points_.size() - 1) % kPointsPerSegment;
    if (extra != 0) {
        Log::Warning("BezierPath: " + std::to_string(points_.size()) +
                     " points do not make whole segments; the last " + std::to_string(extra) +
                     " are dropped");
        points_.resize(points_.size() - extra);
    }
}

BezierPath BezierPath::Through(std::vector<glm::vec3> anchors, float smoothness) {
    if (anchors.empty()) return BezierPath();
    // An infinite or NaN smoothness would spread into the controls, and the constructor would then
    // empty the whole path.
    if (!std::isfinite(smoothness)) {
        Log::Warning("BezierPath::Through: smoothness is not a finite number; using 0");
        smoothness = 0.0f;
    }
    std::vector<glm::vec3> points;
    points.reserve(anchors.size() * kPointsPerSegment);
    points.push_back(anchors[0]);
    for (size_t i = 0; i + 1 < anchors.size(); ++i) {
        // Both controls use this segment's own chord, so a short segment beside a long one is not
        // overshot by the long one's reach.
        const float reach = smoothness * glm::distance(anchors[i], anchors[i + 1]);
        points.push_back(anchors[i] + AnchorDirection(anchors, i) * reach);
        points.push_back(anchors[i + 1] - AnchorDirection(anchors, i + 1) * reach);
        points.push_back(anchors[i + 1]);
    }
    // Non-finite anchors are not tested above; the constructor catches them here and returns an
    // empty path.
    return BezierPath(std::move(points));
}

int BezierPath::NumSegments() const {
    return points_.empty() ? 0 : static_cast<int>((points_.size() - 1) / kPointsPerSegment);
}

std::array<glm::vec3, 4> BezierPath::Segment(int i) const {
    // A lone anchor is a path without segments. Repeating it four times makes Evaluate hold that
    // point and Derivative return zero.
    if (NumSegments() == 0) {
        const glm::vec3 p = points_.empty() ? glm::vec3(0.0f) : points_[0];
        return {p, p, p, p};
    }
    const size_t first =
        static_cast<size_t>(std::clamp(i, 0, NumSegments() - 1)) * kPointsPerSegment;
    return {points_[first], points_[first + 1], points_[first + 2], points_[first + 3]};
}

glm::vec3 BezierPath::Evaluate(int segment, float t) const {
    const auto [p0, p1, p2, p3] = Segment(segment);
    const float s = 1.0f - t;
    return s * s * s * p0 + 3.0f * s * s * t * p1 + 3.0f * s * t * t * p2 + t * t * t * p3;
}

glm::vec3 BezierPath::Derivative(int segment, float t) const {
    const auto [p0, p1, p2, p3] = Segment(segment);
    const float s = 1.0f - t;
    return 3.0f * s * s * (p1 - p0) + 6.0f * s * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

}  // namespace engine
