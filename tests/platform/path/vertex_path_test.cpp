/*
 * Checks a VertexPath, which turns a BezierPath into evenly spaced vertices and answers questions
 * by distance along them. One group of tests looks at construction: spacing, total length, and the
 * fallbacks for empty, zero-length or badly spaced input. The rest look at queries: a distance is
 * first brought onto the path according to EndOfPath, then placed between two vertices, and the
 * point and rotation are read from there. Straight paths give answers that can be worked out by
 * hand, while the curved loop is checked against a finer walk, a plain search or a second way of
 * asking.
 */
#include "platform/path/VertexPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    return glm::distance(a, b) <= tolerance;
}

// Ten units along +X with evenly placed controls, so distance and x agree.
BezierPath StraightTen() {
    return BezierPath({{0, 0, 0}, {10.f / 3, 0, 0}, {20.f / 3, 0, 0}, {10, 0, 0}});
}

// A loop-shaped road on the ground plane, like a car's route between stations.
BezierPath GroundLoop() {
    // The last anchor, (-1, 0, 1), is not the first, so the path is open and wrapping round jumps
    // from one point to another. Every y is zero, which is why the rotation test can demand an up
    // of exactly +Y.
    return BezierPath::Through(
        {{0, 0, 0}, {8, 0, 0}, {12, 0, 6}, {6, 0, 11}, {-2, 0, 7}, {-1, 0, 1}});
}

TEST(VertexPath, StraightPathIsSampledEvenlyEndToEnd) {
    const VertexPath path(StraightTen(), 0.5f);
    // Ten units at 0.5 make 20 gaps, hence 21 vertices.
    ASSERT_EQ(path.NumPoints(), 21);
    EXPECT_NEAR(path.length(), 10.0f, 1e-4f);
    EXPECT_EQ(path.FirstPoint(), glm::vec3(0, 0, 0));
    EXPECT_EQ(path.LastPoint(), glm::vec3(10, 0, 0));
    for (int i = 0; i < path.NumPoints(); ++i) {
        EXPECT_TRUE(Near(path.GetPoint(i), glm::vec3(0.5f * static_cast<float>(i), 0, 0))) << i;
    }
}

TEST(VertexPath, CurvedPathHasEvenGapsAndItsCurveLength) {
    const BezierPath bezier = GroundLoop();
    const VertexPath path(bezier);
    // Reference length from a much finer walk along the curve.
    float reference = 0.0f;
    // Five segments of 4000 chords each; the sum may differ from the sampled length by one part in
    // a thousand.
    for (int s = 0; s < bezier.NumSegments(); ++s) {
        for (int k = 0; k < 4000; ++k) {
            reference += glm::distance(bezier.Evaluate(s, static_cast<float>(k) / 4000.f),
                                       bezier.Evaluate(s, static_cast<float>(k + 1) / 4000.f));
        }
    }
    EXPECT_NEAR(path.length(), reference, reference * 1e-3f);
    // The last gap is left out because it takes whatever remains once the even steps are laid; it
    // is checked separately below.
    for (int i = 1; i + 1 < path.NumPoints(); ++i) {
        EXPECT_NEAR(path.GetDistance(i) - path.GetDistance(i - 1), 0.1f, 1e-3f) << i;
    }
    const float lastGap = path.length() - path.GetDistance(path.NumPoints() - 2);
    EXPECT_GT(lastGap, 0.0f);
    EXPECT_LT(lastGap, 0.1f + 1e-3f);
    EXPECT_EQ(path.LastPoint(), bezier.Points().back());
}

TEST(VertexPath, PointsBetweenVerticesAreInterpolated) {
    const VertexPath path(GroundLoop());
    for (int i = 0; i + 1 < path.NumPoints(); i += 7) {
        EXPECT_TRUE(Near(path.GetPointAtDistance(path.GetDistance(i)), path.GetPoint(i))) << i;
        const float middle = 0.5f * (path.GetDistance(i) + path.GetDistance(i + 1));
        EXPECT_TRUE(
            Near(path.GetPointAtDistance(middle), 0.5f * (path.GetPoint(i) + path.GetPoint(i + 1))))
            << i;
    }
}

struct EndCase {
    EndOfPath end;
    float distance;
    float expectedX;
};

TEST(VertexPath, DistancesBeyondTheEnds) {
    const VertexPath path(StraightTen());
    const float length = path.length();
    // The path is 10 long and x equals distance, so the folding can be read off. Loop takes 32.5
    // to 2.5 and -1 to 9; Reverse runs back from the end, taking 11 to 9 and 21 to 1. The delicate
    // row is Loop at -1e-7: adding 10 rounds to exactly 10 in a float, which must count as the
    // start and not as the end.
    const EndCase cases[] = {
        {EndOfPath::Loop, 2.5f, 2.5f},
        {EndOfPath::Loop, length, 0.0f},
        {EndOfPath::Loop, 3.0f * length + 2.5f, 2.5f},
        {EndOfPath::Loop, -1.0f, length - 1.0f},
        {EndOfPath::Loop, -length, 0.0f},
        {EndOfPath::Loop, -1e-7f, 0.0f},
        {EndOfPath::Reverse, length + 1.0f, length - 1.0f},
        {EndOfPath::Reverse, 2.0f * length + 1.0f, 1.0f},
        {EndOfPath::Reverse, -1.0f, 1.0f},
        {EndOfPath::Stop, length + 5.0f, length},
        {EndOfPath::Stop, -3.0f, 0.0f},
        {EndOfPath::Stop, kInf, length},
    };
    for (const EndCase& c : cases) {
        const glm::vec3 p = path.GetPointAtDistance(c.distance, c.end);
        EXPECT_NEAR(p.x, c.expectedX, 1e-3f) << static_cast<int>(c.end) << " at " << c.distance;
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(VertexPath, UnusableDistancesGiveTheStartAndHugeOnesStayOnThePath) {
    const VertexPath path(GroundLoop());
    for (EndOfPath end : {EndOfPath::Loop, EndOfPath::Reverse, EndOfPath::Stop}) {
        EXPECT_EQ(path.GetPointAtDistance(kNaN, end), path.FirstPoint());
        EXPECT_EQ(path.GetDirectionAtDistance(kNaN, end), path.GetTangent(0));
    }
    // With the default end mode an infinite distance has no place on the path and gives the start,
    // whereas Stop at plus infinity gives the far end, as the table in the test above has it.
    EXPECT_EQ(path.GetPointAtDistance(kInf), path.FirstPoint());
    EXPECT_EQ(path.GetPointAtDistance(-kInf), path.FirstPoint());
    // The last value is just below the largest float, so doubling it in float on the way would
    // overflow to infinity.
    for (float huge : {1e9f, -3e12f, 3.4e38f}) {
        const glm::vec3 p = path.GetPointAtDistance(huge);
        // The anchors span x from -2 to 12 and z from 0 to 11; the extra half unit allows for the
        // curve bulging past them.
        EXPECT_TRUE(p.x >= -2.5f && p.x <= 12.5f && p.z >= -0.5f && p.z <= 11.5f) << huge;
        const glm::quat q = path.GetRotationAtDistance(huge);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << huge;
    }
}

TEST(VertexPath, RotationFacesAlongTheRoadAndStaysUpright) {
    const VertexPath path(GroundLoop());
    // The step is not a multiple of the 0.1 spacing, so most samples fall inside a gap and test
    // blended rotations, not just those at vertices.
    for (float d = 0.0f; d < path.length(); d += 0.37f) {
        const glm::quat q = path.GetRotationAtDistance(d);
        const glm::vec3 forward = q * glm::vec3(0, 0, 1);
        const glm::vec3 up = q * glm::vec3(0, 1, 0);
        EXPECT_TRUE(Near(forward, path.GetDirectionAtDistance(d))) << d;
        EXPECT_TRUE(Near(up, glm::vec3(0, 1, 0))) << d;
        // Forward really is where the road goes next.
        const glm::vec3 ahead = path.GetPointAtDistance(d + 0.01f) - path.GetPointAtDistance(d);
        // A dot product above 0.99 allows about 8 degrees between the facing and the next
        // hundredth of a unit of road.
        EXPECT_GT(glm::dot(glm::normalize(ahead), forward), 0.99f) << d;
    }
}

TEST(VertexPath, RotationOnAStraightRoadIsAPureTurn) {
    const VertexPath alongX(StraightTen());
    const glm::quat q = alongX.GetRotationAtDistance(4.0f);
    EXPECT_TRUE(Near(q * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)));
    // A quarter turn about Y takes +Z to +X and therefore +X to -Z; checking both axes rules out a
    // rotation that faces the right way but is rolled.
    EXPECT_TRUE(Near(q * glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)));

    const VertexPath alongZ(BezierPath::Through({{0, 0, 0}, {0, 0, 5}}));
    const glm::quat identity = alongZ.GetRotationAtDistance(2.0f);
    // A quaternion and its negative are the same rotation, so the identity may come back with w =
    // -1.
    EXPECT_NEAR(std::abs(identity.w), 1.0f, 1e-5f);

    // Uphill the car pitches up but keeps its roof up.
    const VertexPath uphill(BezierPath::Through({{0, 0, 0}, {0, 3, 4}}));
    const glm::quat climb = uphill.GetRotationAtDistance(2.0f);
    // The slope (0, 3, 4) has length 5, which gives the direction (0, 0.6, 0.8).
    EXPECT_TRUE(Near(climb * glm::vec3(0, 0, 1), glm::vec3(0, 0.6f, 0.8f)));
    EXPECT_GT((climb * glm::vec3(0, 1, 0)).y, 0.0f);

    // Straight up has no upright pose; it must still be a real rotation.
    const VertexPath vertical(BezierPath::Through({{0, 0, 0}, {0, 5, 0}}));
    const glm::quat up = vertical.GetRotationAtDistance(1.0f);
    EXPECT_TRUE(Near(up * glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)));
}

// Every vertex distance, a hair either side and the middle of each gap: the
// point is the blend of the two vertices around it, as a search of the
// vertex distances finds them, also where the last gap is short.
TEST(VertexPath, PointsComeFromTheVerticesAroundTheDistance) {
    for (const float spacing : {0.1f, 0.7f, 3.f}) {
        const VertexPath path(GroundLoop(), spacing);
        const int n = path.NumPoints();
        // A plain linear search that stops at i = n - 2, so vertex i + 1 exists even for distances
        // in the last gap. Because of the <=, a distance exactly on a vertex belongs to the gap
        // that starts there.
        auto expected = [&](float r) {
            int i = 0;
            while (i + 2 < n && path.GetDistance(i + 1) <= r) ++i;
            const float gap = path.GetDistance(i + 1) - path.GetDistance(i);
            const float t = std::clamp((r - path.GetDistance(i)) / gap, 0.0f, 1.0f);
            return glm::mix(path.GetPoint(i), path.GetPoint(i + 1), t);
        };
        for (int i = 0; i < n; ++i) {
            const float d = path.GetDistance(i);
            // The last vertex has no successor, so its middle sample is simply its own distance
            // again.
            const float next = i + 1 < n ? path.GetDistance(i + 1) : d;
            for (const float r :
                 {d, std::nextafter(d, -kInf), std::nextafter(d, kInf), 0.5f * (d + next)}) {
                // Drops the hair below zero at the first vertex, and anything from the full length
                // on, where Stop clamps and there is no blend to compare.
                if (!(r >= 0.0f && r < path.length())) continue;
                // The comparison is exact, so a change to how the lookup computes or blends its
                // fraction can fail here even if the result is only a rounding step away.
                ASSERT_EQ(path.GetPointAtDistance(r, EndOfPath::Stop), expected(r))
                    << "spacing " << spacing << " vertex " << i << " at " << r;
            }
        }
    }
}

TEST(VertexPath, PointAndRotationTogetherEqualTheSeparateCalls) {
    const VertexPath path(GroundLoop(), 0.3f);
    const float length = path.length();
    for (const EndOfPath end : {EndOfPath::Loop, EndOfPath::Reverse, EndOfPath::Stop}) {
        for (const float d : {0.0f, 0.05f, 1.234f, length * 0.5f, length, length + 2.5f, -3.7f,
                              3.f * length - 0.01f, 1e9f, kNaN, kInf}) {
            glm::vec3 point;
            glm::quat rotation;
            // Both results are compared bit for bit with the separate calls, for distances inside,
            // at and beyond the ends, so all three must fold and blend alike. NaN and infinity can
            // be in the list because the answers to them are still finite.
            path.GetPointAndRotationAtDistance(d, point, rotation, end);
            EXPECT_EQ(point, path.GetPointAtDistance(d, end)) << d;
            EXPECT_EQ(rotation, path.GetRotationAtDistance(d, end)) << d;
        }
    }
}

TEST(VertexPath, StalledEndsStillHaveADirection) {
    // Controls on their anchors: the curve's derivative is zero at both ends.
    const VertexPath path(BezierPath({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}));
    // Normalising the zero derivative would give NaN, so the end tangents have to come from the
    // neighbouring shape of the curve, here straight along +X.
    EXPECT_TRUE(Near(path.GetTangent(0), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(Near(path.GetTangent(path.NumPoints() - 1), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(Near(path.GetDirectionAtDistance(0.0f), glm::vec3(1, 0, 0)));
}

TEST(VertexPath, ZeroLengthPathsAnswerWithTheirOnePoint) {
    const glm::vec3 spot(3, 0, -2);
    const VertexPath still(BezierPath({spot, spot, spot, spot}));
    const VertexPath single(BezierPath({spot}));
    // One path has a segment whose points coincide, the other has no segment at all. Both end up
    // with a single vertex, so there is no gap to blend across and no length to wrap by.
    for (const VertexPath* path : {&still, &single}) {
        EXPECT_EQ(path->NumPoints(), 1);
        EXPECT_EQ(path->length(), 0.0f);
        for (float d : {0.0f, 5.0f, -5.0f, kNaN, kInf}) {
            EXPECT_EQ(path->GetPointAtDistance(d), spot);
            const glm::quat q = path->GetRotationAtDistance(d);
            EXPECT_FALSE(std::isnan(q.w));
        }
    }
}

TEST(VertexPath, BadInputIsReportedAndStillGivesAUsablePath) {
    LogCapture log;
    // The braces matter: with parentheses this would declare a function instead of a path.
    const VertexPath empty{BezierPath()};
    EXPECT_EQ(empty.NumPoints(), 1);
    EXPECT_EQ(empty.GetPointAtDistance(3.0f), glm::vec3(0.0f));

    for (float spacing : {0.0f, -1.0f, kNaN}) {
        const VertexPath path(StraightTen(), spacing);
        // An unusable spacing falls back to 0.1, which cuts ten units into 100 gaps. Together with
        // the empty path above, the three spacings account for the four logged lines.
        EXPECT_EQ(path.NumPoints(), 101) << spacing;
    }
    EXPECT_EQ(log.Lines().size(), 4u);

    log.Clear();
    // Index 5 is out of range on a path with one vertex; the call logs a line and still returns a
    // point.
    EXPECT_EQ(empty.GetPoint(5), glm::vec3(0.0f));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(VertexPath, TooFineASpacingIsWidened) {
    LogCapture log;
    const VertexPath fine(StraightTen(), 1e-9f);
    // At the requested spacing ten units would need ten billion vertices. The limits check that
    // the count is held near 100000 without dropping far below it.
    EXPECT_LE(fine.NumPoints(), 100002);
    EXPECT_GT(fine.NumPoints(), 50000);
    EXPECT_NEAR(fine.length(), 10.0f, 1e-3f);
    EXPECT_EQ(log.Lines().size(), 1u);

    // Far from the origin a float cannot tell 0.1 apart reliably: the gaps grow
    // but stay even.
    log.Clear();
    // Near one million, neighbouring floats are 0.0625 apart, so a step of 0.1 would come out as
    // one or two of them and the gaps would be uneven.
    const glm::vec3 far(1e6f, 0, 0);
    const VertexPath distant(BezierPath::Through({far, far + glm::vec3(100, 0, 0)}));
    EXPECT_EQ(log.Lines().size(), 1u);
    ASSERT_GT(distant.NumPoints(), 5);
    const float gap = distant.GetDistance(1);
    for (int i = 2; i + 1 < distant.NumPoints(); ++i) {
        EXPECT_NEAR(distant.GetDistance(i) - distant.GetDistance(i - 1), gap, gap * 0.01f) << i;
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A mover that keeps its place reads the same point and rotation as the
// distance calls give, and the per-vertex rotations bound how far it turns.
TEST(VertexPath, APlaceGivesWhatTheDistanceCallsGiveAndVertexRotationsBoundItsTurn) {
    const VertexPath path(GroundLoop(), 0.1f);
    float worst = 0;
    for (float d = -1.f; d < path.length() + 1.f; d += 0.0371f) {
        const VertexPath::Place place = path.Locate(d);
        EXPECT_EQ(path.PointAt(place), path.GetPointAtDistance(d)) << d;
        EXPECT_EQ(path.RotationAt(place), path.GetRotationAtDistance(d)) << d;
        EXPECT_EQ(place.along, path.OnPath(d)) << d;
        // The index names the vertex at the start of the place's gap, and RotationSpread bounds
        // the turn away from that vertex's rotation. The angle is 2 * acos(|dot|): abs because q
        // and -q are one rotation, min because rounding above 1 would make acos return NaN.
        const glm::quat& at = path.VertexRotation(place.index);
        const float turn =
            2.f * std::acos(std::min(1.f, std::abs(glm::dot(at, path.RotationAt(place)))));
        EXPECT_LE(turn, path.RotationSpread(place.index)) << d;
        EXPECT_LE(path.RotationSpread(place.index), path.LargestSpread());
        // Looking along the chord turns no farther from the place's rotation either.
        const glm::vec3 chord = glm::normalize(path.ChordAt(place));
        const glm::vec3 forward = path.RotationAt(place) * glm::vec3(0, 0, 1);
        EXPECT_LE(std::acos(std::min(1.f, glm::dot(chord, forward))), path.LargestSpread()) << d;
        worst = std::max(worst, turn);
    }
    // Guards against an empty success: were no turn ever measured, the bounds above would hold
    // whatever the spreads were.
    EXPECT_GT(worst, 0.f);                  // the loop does turn
    EXPECT_LT(path.LargestSpread(), 0.2f);  // and the bound stays useful
    EXPECT_GT(path.LongestGap(), 0.09f);
    EXPECT_LE(path.LongestGap(), 0.1001f);
}

// Looked for from a guessed vertex, a place is the same whatever the guess:
// the right one, its neighbours, the ends, one past the end, or nonsense.
TEST(VertexPath, APlaceLookedForFromAnyVertexIsThePlaceLookedForFromNone) {
    const VertexPath path(GroundLoop(), 0.1f);
    const size_t n = static_cast<size_t>(path.NumPoints());
    for (EndOfPath end : {EndOfPath::Loop, EndOfPath::Stop, EndOfPath::Reverse}) {
        // Starting below zero and running past twice the length takes Loop through several wraps
        // and Reverse through a full trip there and back.
        for (float d = -1.f; d < 2.f * path.length() + 1.f; d += 0.0533f) {
            const VertexPath::Place want = path.Locate(d, end);
            // The guess is a hint and may be out of range. The largest size_t is included because
            // adding one to it wraps to zero, which could slip past a careless bounds check.
            for (size_t near : {want.index, want.index + 1, want.index + 2,
                                want.index == 0 ? n - 1 : want.index - 1, size_t{0}, n - 2, n - 1,
                                n, n + 7, ~size_t{0}}) {
                const VertexPath::Place got = path.Locate(d, end, near);
                EXPECT_EQ(got.index, want.index) << d << " from " << near;
                EXPECT_EQ(got.t, want.t) << d << " from " << near;
                EXPECT_EQ(got.along, want.along) << d << " from " << near;
            }
        }
    }
}

}  // namespace
}  // namespace engine
