#pragma once
#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A chain of cubic bezier segments in world space. Points are stored as
// anchor, control, control, anchor, control, control, anchor, ...: segment i
// runs from point 3i to point 3i + 3, pulled towards points 3i + 1 and 3i + 2.
class BezierPath {
public:
    BezierPath() = default;
    // A trailing incomplete segment and any non-finite point are reported and
    // dropped (a non-finite point leaves the path empty).
    explicit BezierPath(std::vector<glm::vec3> points);

    // A smooth curve through the anchors. The curve passes each anchor along the
    // bisector of the chords that meet there; a segment's controls sit at
    // `smoothness` times its chord length from its anchors. 0 gives straight lines.
    static BezierPath Through(std::vector<glm::vec3> anchors, float smoothness = 0.35f);

    int NumSegments() const;
    int NumAnchors() const { return points_.empty() ? 0 : NumSegments() + 1; }
    const std::vector<glm::vec3>& Points() const { return points_; }
    bool IsEmpty() const { return points_.empty(); }

    // Segment i's four points; i is clamped to the existing segments.
    std::array<glm::vec3, 4> Segment(int i) const;
    // Position and first derivative on segment i at t in [0, 1].
    glm::vec3 Evaluate(int segment, float t) const;
    glm::vec3 Derivative(int segment, float t) const;

private:
    std::vector<glm::vec3> points_;
};

}  // namespace engine
