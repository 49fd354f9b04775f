/*
 * Checks the rule that decides when committed writes are copied out, and the statistics of how
 * long commits waited for it. The pacer has no clock of its own: the tests pass in times in
 * milliseconds and walk through Committed, ShouldStart, Started and Finished by hand. A flush
 * covers only the commits made before it started, which is why the order of these calls matters as
 * much as the times.
 */
#include "platform/store/FlushPacer.h"

#include <gtest/gtest.h>

#include <random>

namespace engine {
namespace {

TEST(FlushPacer, AFlushFollowsACommitAndMeasuresTheWaitOfTheOldestItHeld) {
    FlushPacer pacer(50);
    EXPECT_TRUE(pacer.idle());
    EXPECT_FALSE(pacer.ShouldStart(0)) << "nothing to flush";

    pacer.Committed(10);
    EXPECT_FALSE(pacer.idle());
    EXPECT_DOUBLE_EQ(pacer.ExposureMs(12), 2);
    ASSERT_TRUE(pacer.ShouldStart(12)) << "the first flush waits for no gap";
    pacer.Started(12);
    pacer.Committed(15);  // after the copy began: not in it
    EXPECT_FALSE(pacer.ShouldStart(100)) << "one flush at a time";
    pacer.Finished(30, true);
    // The oldest commit in this flush was made at 10 and is covered at 30, a wait of 20.
    EXPECT_DOUBLE_EQ(pacer.stats().lastWaitMs, 20);
    EXPECT_DOUBLE_EQ(pacer.ExposureMs(31), 16) << "the commit at 15 is still only in memory";

    // The gap counts from the start at 12, not from the finish at 30, so the next flush may begin
    // at 62.
    EXPECT_FALSE(pacer.ShouldStart(61)) << "within the gap since the last start";
    ASSERT_TRUE(pacer.ShouldStart(62));
    pacer.Started(62);
    pacer.Finished(70, true);
    // The commit at 15 missed the first flush and waits until 70, which is 55. The longest flush
    // is still the first, 30 less 12 being 18 against 8 for the second.
    EXPECT_DOUBLE_EQ(pacer.stats().lastWaitMs, 55);
    EXPECT_DOUBLE_EQ(pacer.stats().worstWaitMs, 55);
    EXPECT_DOUBLE_EQ(pacer.stats().worstFlushMs, 18);
    EXPECT_TRUE(pacer.idle());
    EXPECT_EQ(pacer.stats().commits, 2);
    EXPECT_EQ(pacer.stats().flushes, 2);
}

TEST(FlushPacer, AFailedFlushLeavesItsCommitsForTheNextAndTheirWaitRunsOn) {
    FlushPacer pacer(50);
    pacer.Committed(0);
    pacer.Started(1);
    pacer.Committed(20);
    pacer.Finished(25, false);
    EXPECT_EQ(pacer.stats().failures, 1);
    EXPECT_FALSE(pacer.idle());
    EXPECT_DOUBLE_EQ(pacer.ExposureMs(40), 40) << "the commit at 0 is still exposed";
    // A failed flush still counts for the gap: started at 1, it allows the retry at 51.
    ASSERT_TRUE(pacer.ShouldStart(51));
    pacer.Started(51);
    pacer.Finished(60, true);
    // The commit at 0 waited through both attempts, until 60; the one at 20 waited only 40.
    EXPECT_DOUBLE_EQ(pacer.stats().worstWaitMs, 60);
    EXPECT_TRUE(pacer.idle());
}

TEST(FlushPacer, AnUrgentFlushDoesNotWaitOutTheGap) {
    FlushPacer pacer(50);
    pacer.Committed(0);
    pacer.Started(0);
    pacer.Finished(5, true);
    pacer.Committed(6);
    EXPECT_FALSE(pacer.ShouldStart(7));
    pacer.Urgent();
    EXPECT_TRUE(pacer.ShouldStart(7));
    pacer.Started(7);
    // Leaves something to flush, so the refusal at 10 is due to the gap, which runs from 7 to 57,
    // and not to an idle pacer.
    pacer.Committed(8);
    pacer.Finished(9, true);
    EXPECT_FALSE(pacer.ShouldStart(10)) << "urgency is spent by the flush it started";
}

TEST(FlushPacer, WaitsDuringStartUpAreKeptApartFromThoseInPlay) {
    FlushPacer pacer(50);
    pacer.Committed(0);
    pacer.Started(0);
    pacer.Finished(400, true);  // the page was busy starting
    // From here the 400 stands as the start-up worst and the ordinary worst figures begin afresh,
    // while the flush count goes on to 2.
    pacer.EndStartUp();
    pacer.Committed(500);
    pacer.Started(500);
    pacer.Finished(530, true);
    EXPECT_DOUBLE_EQ(pacer.stats().startUpWorstWaitMs, 400);
    EXPECT_DOUBLE_EQ(pacer.stats().worstWaitMs, 30);
    EXPECT_DOUBLE_EQ(pacer.stats().worstFlushMs, 30);
    EXPECT_EQ(pacer.stats().flushes, 2);
}

// A game that writes on most frames, with copies of varying length: no commit waits longer
// than the gap, the longest copy and a frame on each side (a flush starts and is seen to end
// on a frame).
TEST(FlushPacer, UnderSteadyWritesNoCommitWaitsLongerThanTheGapAndOneCopy) {
    constexpr double kFrame = 1000.0 / 60;
    constexpr double kGap = 50, kLongestCopy = 30;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> copy(2, kLongestCopy);
    std::bernoulli_distribution writes(0.7);
    FlushPacer pacer(kGap);
    double copyEndsAt = -1;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        const double now = frame * kFrame;
        // Within a frame the order is finish, commit, start. A copy that ended between frames is
        // noticed only here, and the commit at mid-frame comes before a start at the frame's end,
        // so that copy includes it.
        if (pacer.running() && now >= copyEndsAt) pacer.Finished(now, true);
        if (writes(random)) pacer.Committed(now + kFrame / 2);
        if (pacer.ShouldStart(now + kFrame)) {
            pacer.Started(now + kFrame);
            copyEndsAt = now + kFrame + copy(random);
        }
    }
    EXPECT_GT(pacer.stats().flushes, 500);
    EXPECT_LT(pacer.stats().flushes, 60 * 60 / 3) << "copies are paced, not one a frame";
    // The bound is 50 + 30 + two frames of about 16.7, roughly 113 ms. The 3600 frames above must
    // give more than 500 flushes and fewer than 1200.
    EXPECT_LE(pacer.stats().worstWaitMs, kGap + kLongestCopy + 2 * kFrame);
}

}  // namespace
}  // namespace engine
