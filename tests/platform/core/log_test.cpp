/*
 * Logs through the static Log calls and checks what two listeners receive: LogTail, a bounded
 * buffer emptied by Take, and the stderr sink, which filters by level. A LogTail collects from its
 * construction on, so each test creates it before logging. When it is full the oldest lines give
 * way and are counted as dropped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

using namespace engine;

TEST(LogTail, KeepsTheLatestLinesSinceTheLastTakeAndCountsTheRest) {
    LogTail tail(3);
    for (int i = 1; i <= 5; ++i) Log::Info("line " + std::to_string(i));
    LogTail::Taken taken = tail.Take();
    ASSERT_EQ(taken.lines.size(), 3u);
    EXPECT_EQ(taken.lines.front().text, "line 3");
    EXPECT_EQ(taken.lines.back().text, "line 5");
    EXPECT_EQ(taken.dropped, 2u);

    // A take starts afresh: nothing old comes back and the count restarts.
    Log::Warning("line 6");
    taken = tail.Take();
    ASSERT_EQ(taken.lines.size(), 1u);
    EXPECT_EQ(taken.lines[0].text, "line 6");
    EXPECT_EQ(taken.lines[0].level, LogLevel::Warning);
    EXPECT_EQ(taken.dropped, 0u);
    EXPECT_TRUE(tail.Take().lines.empty());
}

TEST(LogTail, ASmallerCapacityDropsTheOldestAtOnce) {
    LogTail tail(10);
    for (int i = 1; i <= 6; ++i) Log::Info("line " + std::to_string(i));
    // Six lines shrink to the newest two, and the four removed here count as dropped just like
    // lines pushed out by logging.
    tail.SetCapacity(2);
    const LogTail::Taken taken = tail.Take();
    ASSERT_EQ(taken.lines.size(), 2u);
    EXPECT_EQ(taken.lines[0].text, "line 5");
    EXPECT_EQ(taken.dropped, 4u);
}

TEST(LogStderrSink, WritesOnlyLinesOfItsLevelAndAbove) {
    const int token = Log::AddStderrSink(LogLevel::Warning);
    ::testing::internal::CaptureStderr();
    Log::Info("earned 5 at B");
    Log::Warning("the disk is full");
    Log::Error("cannot write key \"Money\"");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    // Log is shared by the whole process, so a sink left registered would keep printing during
    // later tests.
    Log::RemoveSink(token);
    EXPECT_EQ(shown, "[warning] the disk is full\n[error] cannot write key \"Money\"\n");
}
