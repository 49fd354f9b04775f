/*
 * Checks that pausing a Clock stops scaled time from the next Advance on, while unscaled time runs
 * on and the time scale survives.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"

namespace engine {
namespace {

TEST(ClockPause, ScaledTimeStandsFromTheNextFrameWhileRealTimeGoesOn) {
    Clock clock;
    clock.SetTimeScale(0.5f);
    clock.Advance(0.1f);
    clock.SetPaused(true);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.05f) << "the frame under way keeps its time";
    for (int i = 0; i < 10; ++i) clock.Advance(0.1f);
    EXPECT_EQ(clock.deltaTime(), 0.f);
    EXPECT_NEAR(clock.time(), 0.05, 1e-6);
    // Eleven steps of 0.1 counted, ten of them paused; scaled time kept only the first, 0.1 * 0.5.
    EXPECT_NEAR(clock.unscaledTime(), 1.1, 1e-5);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(clock.timeScale(), 0.5f) << "pausing leaves the time scale alone";

    clock.SetPaused(false);
    clock.Advance(0.1f);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.05f);
    EXPECT_NEAR(clock.time(), 0.1, 1e-6);
}

}  // namespace
}  // namespace engine
