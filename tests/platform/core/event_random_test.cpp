/*
 * Covers three small core helpers: events whose listeners are keyed by an owner pointer, the
 * seeded random generator and the log capture. Random keeps its state in static functions, so the
 * tests that use it set the seed first.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

using namespace engine;

TEST(EngineEvent, ListenersAddAndRemoveByOwnerEvenDuringInvoke) {
    Event<int> event;
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    // Runs first because it was added first, so it can remove the other listener before its turn
    // comes.
    event.Add(&ownerA, [&](int v) {
        a += v;
        event.Remove(&ownerB);  // b must not be called after this
    });
    event.Add(&ownerB, [&](int v) { b += v; });
    event.Invoke(5);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(event.Count(), 1u);
    event.Remove(&ownerA);
    event.Invoke(5);
    EXPECT_EQ(a, 5);
}

TEST(EngineRandom, IntegerRangeExcludesMaxAndFloatRangeIncludesBothEnds) {
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(0, 4));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(Random::Range(7, 7), 7);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(7, 3), 7);
    for (int i = 0; i < 1000; ++i) {
        const float f = Random::Range(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        EXPECT_LE(f, 2.f);
    }
}

TEST(EngineRandom, SameSeedReplaysTheSameDraws) {
    Random::InitState(7);
    const int first = Random::Range(0, 96453);
    const float second = Random::Range(0.f, 1.f);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 96453), first);
    EXPECT_EQ(Random::Range(0.f, 1.f), second);
}

TEST(EngineLog, CaptureSeesLinesFromEveryThreadWithTheirLevels) {
    LogCapture capture;
    std::thread worker([] { Log::Warning("from worker"); });
    Log::Info("Queue is empty");
    // The worker must have finished before the lines are read, or its warning might be missing.
    worker.join();
    EXPECT_EQ(capture.Count("Queue is empty"), 1);
    EXPECT_TRUE(capture.Contains("from worker"));
    for (const auto& line : capture.Lines()) {
        if (line.text == "from worker") {
            EXPECT_EQ(line.level, LogLevel::Warning);
        }
    }
    // Count and Lines consume nothing, so both lines are still new here; the next TakeNew returns
    // only what was logged since.
    EXPECT_EQ(capture.TakeNew().size(), 2u);
    Log::Error("later");
    const auto fresh = capture.TakeNew();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].text, "later");
}
