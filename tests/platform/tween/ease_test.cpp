/*
 * Checks the easing functions as pure mappings from a fraction of the tween to a fraction of the
 * way. Fixed samples pin each curve's shape, while sweeps and boundary probes cover what samples
 * miss: overshoot, joins between hops and symmetry. Evaluate is expected to extrapolate outside 0
 * to 1, whereas SmoothStep01 clamps.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Kept by hand: an ease added to the enum is tested at its ends only once it is listed here.
constexpr Ease kAllEases[] = {Ease::Linear,    Ease::OutQuad,  Ease::OutBack,
                              Ease::OutBounce, Ease::Flash,    Ease::InOutSine,
                              Ease::InQuad,    Ease::OutCubic, Ease::InOutQuad};

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
    }
}

TEST(Ease, DefaultIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

struct Sample {
    Ease ease;
    float u;
    float expected;
};

// Values follow from the formulas. Out-quad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and the first
// bounce hop at 0.2 is 7.5625 * 0.04 = 0.3025.
TEST(Ease, CurveValues) {
    const Sample samples[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::Flash, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        // Out-bounce, one sample on each hop.
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.98453125f},
    };
    for (const Sample& s : samples) {
        EXPECT_NEAR(Evaluate(s.ease, s.u), s.expected, 1e-5f)
            << "ease " << static_cast<int>(s.ease) << " at " << s.u;
    }
}

TEST(Ease, OutBackOvershootsByTenPercentNearTheLastThird) {
    float peak = 0.0f;
    float peakAt = 0.0f;
    // Steps of 0.001 are much finer than the 0.01 allowed for the peak's position.
    for (int i = 0; i <= 1000; ++i) {
        const float u = static_cast<float>(i) / 1000.0f;
        const float e = Evaluate(Ease::OutBack, u);
        if (e > peak) {
            peak = e;
            peakAt = u;
        }
    }
    EXPECT_NEAR(peak, 1.10f, 0.002f);
    EXPECT_NEAR(peakAt, 0.58f, 0.01f);
}

TEST(Ease, OutBounceHopsMeetWithoutJumps) {
    // Each hop starts where the previous one lands: 1 at every boundary.
    for (float boundary : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f}) {
        // nextafter gives the largest float below the boundary, so the two calls fall on different
        // hops.
        const float before = Evaluate(Ease::OutBounce, std::nextafter(boundary, 0.0f));
        const float after = Evaluate(Ease::OutBounce, boundary);
        EXPECT_NEAR(before, 1.0f, 1e-5f) << boundary;
        EXPECT_NEAR(after, 1.0f, 1e-5f) << boundary;
    }
}

TEST(Ease, NotClampedOutsideTheTween) {
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 1.5f), 1.5f);
    // Past the end the parabola comes down again: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 1.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, -0.5f), 0.25f);
}

TEST(Ease, InOutCurvesArePointSymmetric) {
    for (int i = 0; i <= 20; ++i) {
        const float u = static_cast<float>(i) / 20.0f;
        EXPECT_NEAR(Evaluate(Ease::InOutSine, 1.0f - u), 1.0f - Evaluate(Ease::InOutSine, u),
                    1e-6f);
        EXPECT_NEAR(Evaluate(Ease::InOutQuad, 1.0f - u), 1.0f - Evaluate(Ease::InOutQuad, u),
                    1e-6f);
        EXPECT_NEAR(SmoothStep01(1.0f - u), 1.0f - SmoothStep01(u), 1e-6f);
    }
}

TEST(SmoothStep01, ClampsToTheBlendAndIgnoresNaN) {
    EXPECT_EQ(SmoothStep01(0.0f), 0.0f);
    EXPECT_EQ(SmoothStep01(1.0f), 1.0f);
    // u * u * (3 - 2u) at 0.25 is 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(SmoothStep01(0.25f), 0.15625f);
    EXPECT_EQ(SmoothStep01(-1.0f), 0.0f);
    EXPECT_EQ(SmoothStep01(3.0f), 1.0f);
    EXPECT_EQ(SmoothStep01(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace
}  // namespace engine
