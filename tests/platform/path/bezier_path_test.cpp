/*
 * Checks how a BezierPath stores and evaluates cubic segments, and how Through makes one from
 * anchors alone. Points lie in one flat list of anchor, two controls, anchor, and so on, so anchor
 * i is at index 3 * i and neighbouring segments share one. Malformed point lists are checked
 * through both the resulting path and the number of lines a LogCapture collects.
 */
#include "platform/path/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Log.h"

namespace engine {
namespace {

// A NaN coordinate makes the comparison false, so such a point never passes as near.
bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-5f) {
    return glm::distance(a, b) <= tolerance;
}

TEST(BezierPath, SegmentsShareTheirAnchors) {
    const BezierPath path(
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 0}});
    // Seven points are one anchor plus three for each segment: (7 - 1) / 3 = 2 segments, with 3
    // anchors.
    ASSERT_EQ(path.NumSegments(), 2);
    EXPECT_EQ(path.NumAnchors(), 3);
    EXPECT_EQ(path.Evaluate(0, 0.0f), glm::vec3(0, 0, 0));
    EXPECT_EQ(path.Evaluate(0, 1.0f), glm::vec3(3, 0, 1));
    EXPECT_EQ(path.Evaluate(1, 0.0f), glm::vec3(3, 0, 1));
    EXPECT_EQ(path.Evaluate(1, 1.0f), glm::vec3(6, 0, 0));
    // The curve leaves an anchor towards its control, three times the leg.
    EXPECT_TRUE(Near(path.Derivative(0, 0.0f), glm::vec3(3, 0, 0)));
    EXPECT_TRUE(Near(path.Derivative(1, 1.0f), glm::vec3(3, 0, -3)));
    // The middle of a symmetric segment: (p0 + 3 p1 + 3 p2 + p3) / 8.
    EXPECT_TRUE(Near(path.Evaluate(0, 0.5f), glm::vec3(1.5f, 0, 0.5f)));
}

TEST(BezierPath, IncompleteTrailingSegmentIsReportedAndDropped) {
    LogCapture log;
    const BezierPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    // The first four points form a segment; the remaining two lack a third, so they go and four
    // points stay.
    EXPECT_EQ(path.NumSegments(), 1);
    EXPECT_EQ(path.Points().size(), 4u);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(BezierPath, NonFinitePointLeavesThePathEmpty) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BezierPath path({{0, 0, 0}, {1, nan, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(path.NumSegments(), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(BezierPath, ThroughPassesEveryAnchorWithoutAKink) {
    const std::vector<glm::vec3> anchors = {
        {0, 0, 0}, {10, 0, 0}, {12, 0, 8}, {4, 0, 9}, {0, 2, 20}};
    const BezierPath path = BezierPath::Through(anchors);
    ASSERT_EQ(path.NumSegments(), 4);
    const auto& p = path.Points();
    for (size_t i = 0; i < anchors.size(); ++i) EXPECT_EQ(p[3 * i], anchors[i]);
    for (size_t i = 1; i + 1 < anchors.size(); ++i) {
        // The controls either side of an inner anchor are on one line through it.
        const glm::vec3 in = glm::normalize(p[3 * i] - p[3 * i - 1]);
        const glm::vec3 out = glm::normalize(p[3 * i + 1] - p[3 * i]);
        EXPECT_NEAR(glm::dot(in, out), 1.0f, 1e-5f) << "anchor " << i;
    }
    // Controls reach 0.35 of their segment's chord.
    EXPECT_NEAR(glm::distance(p[0], p[1]), 3.5f, 1e-5f);
    EXPECT_NEAR(glm::distance(p[3], p[4]), 0.35f * glm::distance(anchors[1], anchors[2]), 1e-5f);
}

TEST(BezierPath, ThroughWithZeroSmoothnessIsStraight) {
    const BezierPath path = BezierPath::Through({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, 0.0f);
    // With the controls on the anchors the curve stays on the chord but eases in and out: the
    // fraction covered is t * t * (3 - 2t), so t = 0.3 gives 0.216 and x = 0.864.
    EXPECT_TRUE(Near(path.Evaluate(0, 0.3f), glm::vec3(4 * (0.3f * 0.3f * (3 - 2 * 0.3f)), 0, 0)));
    EXPECT_FLOAT_EQ(path.Evaluate(1, 0.5f).x, 4.0f);
}

TEST(BezierPath, ThroughSurvivesRepeatedAndReversingAnchors) {
    // The repeated anchor gives a chord of zero length, and the anchors either side of (5, 0, 1)
    // coincide, so the direction between them is zero too. Normalising either would spread NaN
    // into the controls.
    const BezierPath path = BezierPath::Through({{1, 0, 1}, {1, 0, 1}, {5, 0, 1}, {1, 0, 1}});
    ASSERT_EQ(path.NumSegments(), 3);
    for (const glm::vec3& point : path.Points()) {
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
    }
    EXPECT_TRUE(BezierPath::Through({}).IsEmpty());
    EXPECT_EQ(BezierPath::Through({{2, 0, 2}}).NumAnchors(), 1);
}

}  // namespace
}  // namespace engine
