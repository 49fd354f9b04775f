#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/routines/RoutineScheduler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Host : Component {};

Routine CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame();
    }
}

Routine SetAfter(float seconds, double* when, const Engine* engine) {
    co_await WaitForSeconds(seconds);
    *when = engine->time().time();
}

Routine Child(std::vector<int>* order) {
    order->push_back(1);
    co_await WaitForSeconds(0.5f);
    order->push_back(2);
}

Routine Parent(std::vector<int>* order) {
    co_await Child(order);
    order->push_back(3);
}

// Records the test's frame number after each of three different waits.
Routine ThreeWaits(std::vector<int>* resumed, const int* frame) {
    co_await WaitForSeconds(0.5f);
    resumed->push_back(*frame);
    co_await NextFrame();
    resumed->push_back(*frame);
    co_await WaitForSecondsRealtime(0.25f);
    resumed->push_back(*frame);
}

}  // namespace

TEST(Routines, AWaitSeenOnceStillFollowsTheClockAndEachNextWaitIsItsOwn) {
    // The scheduler keeps a copy of a waiting routine's wait: a pause after
    // it was first seen must still hold it, and every later wait counts anew.
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<Host>();
    std::vector<int> resumed;
    int frame = 0;
    host.StartCoroutine(ThreeWaits(&resumed, &frame));
    for (frame = 1; frame <= 100; ++frame) {
        engine.time().SetTimeScale(frame > 10 && frame <= 40 ? 0.f : 1.f);
        engine.Tick(kFrame);
    }
    // 0.5 s of scaled time: 10 frames, 30 paused, 20 more; then the next
    // frame; then 15 frames of real time.
    EXPECT_EQ(resumed, (std::vector<int>{60, 61, 76}));
}

TEST(Routines, RunAtOnceToTheirFirstWaitThenOncePerFrame) {
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<Host>();
    int frames = 0;
    host.StartCoroutine(CountFrames(&frames));
    EXPECT_EQ(frames, 1);
    for (int i = 0; i < 3; ++i) engine.Tick(kFrame);
    EXPECT_EQ(frames, 4);
}

TEST(Routines, StopForGoodWhenTheirObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
    Engine engine;
    auto& obj = engine.CreateObject("host");
    auto& host = obj.AddComponent<Host>();
    int frames = 0;
    host.StartCoroutine(CountFrames(&frames));
    host.SetEnabled(false);
    engine.Tick(kFrame);
    EXPECT_EQ(frames, 2);  // disabling the component alone does not stop it
    obj.SetActive(false);
    engine.Tick(kFrame);
    obj.SetActive(true);
    engine.Tick(kFrame);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

// Deactivating an object stops its routines and only its: whatever ran and
// ended on it before, and whether they were started or awaited as children.
TEST(Routines, DeactivatingStopsExactlyTheObjectsOwnRoutinesHoweverTheyCame) {
    Engine engine;
    auto& a = engine.CreateObject("a");
    auto& b = engine.CreateObject("b");
    auto& onA = a.AddComponent<Host>();
    auto& onB = b.AddComponent<Host>();
    std::vector<int> order;
    double when = -1;
    onA.StartCoroutine(SetAfter(0.1f, &when, &engine));  // ends on its own first
    for (int i = 0; i < 10; ++i) engine.Tick(kFrame);
    ASSERT_GE(when, 0.0);
    int framesA = 0;
    int framesB = 0;
    onA.StartCoroutine(CountFrames(&framesA));
    onA.StartCoroutine(Parent(&order));  // its child is the object's too
    onB.StartCoroutine(CountFrames(&framesB));
    b.SetActive(false);  // b's stop leaves a's alone
    b.SetActive(true);
    engine.Tick(kFrame);
    EXPECT_EQ(framesA, 2);
    EXPECT_EQ(framesB, 1);
    a.SetActive(false);
    for (int i = 0; i < 40; ++i) engine.Tick(kFrame);
    EXPECT_EQ(framesA, 2);
    EXPECT_EQ(order, (std::vector<int>{1})) << "the child and its parent stopped";
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
    // Started again after all of them stopped, they stop again.
    a.SetActive(true);
    onA.StartCoroutine(CountFrames(&framesA));
    engine.Tick(kFrame);
    a.SetActive(false);
    engine.Tick(kFrame);
    EXPECT_EQ(framesA, 4);
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST(Routines, CannotStartOnAnInactiveObject) {
    Engine engine;
    auto& obj = engine.CreateObject("host");
    auto& host = obj.AddComponent<Host>();
    obj.SetActive(false);
    int frames = 0;
    EXPECT_FALSE(host.StartCoroutine(CountFrames(&frames)));
    EXPECT_EQ(frames, 0);
}

TEST(Routines, WaitsCountScaledTimeAndResumeOnTheFirstFrameAfter) {
    struct Case {
        float scale;
        float wait;
        int frames;  // frame on which it resumes, counting from the first Tick
    };
    for (const Case& c :
         {Case{1.f, 1.f, 60}, Case{0.5f, 1.f, 120}, Case{2.f, 1.f, 30}, Case{1.f, 0.f, 1}}) {
        Engine engine;
        engine.time().SetTimeScale(c.scale);
        auto& host = engine.CreateObject("host").AddComponent<Host>();
        double when = -1;
        host.StartCoroutine(SetAfter(c.wait, &when, &engine));
        int frame = 0;
        while (when < 0 && frame < 1000) {
            engine.Tick(kFrame);
            ++frame;
        }
        EXPECT_EQ(frame, c.frames) << "scale " << c.scale << " wait " << c.wait;
    }
}

TEST(Routines, AwaitingAChildRoutineResumesTheParentWhenTheChildEnds) {
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<Host>();
    std::vector<int> order;
    host.StartCoroutine(Parent(&order));
    EXPECT_EQ(order, (std::vector<int>{1}));
    for (int i = 0; i < 40; ++i) engine.Tick(kFrame);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Routines, DestroyingTheOwnerMidWaitFreesTheRoutineSafely) {
    Engine engine;
    auto& obj = engine.CreateObject("host");
    auto& host = obj.AddComponent<Host>();
    std::vector<int> order;
    host.StartCoroutine(Parent(&order));
    engine.Destroy(obj);
    for (int i = 0; i < 60; ++i) engine.Tick(kFrame);  // ASan would catch a resumed frame
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST(DelayedCalls, RunOnceAfterTheirDelayAndSurviveDeactivationButNotDestruction) {
    Engine engine;
    auto& obj = engine.CreateObject("host");
    auto& host = obj.AddComponent<Host>();
    int calls = 0;
    host.Invoke("Ping", 0.5f, [&] { ++calls; });
    EXPECT_TRUE(host.IsInvoking("Ping"));
    obj.SetActive(false);
    for (int i = 0; i < 120; ++i) engine.Tick(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host.IsInvoking("Ping"));

    host.Invoke("Ping", 0.5f, [&] { ++calls; });
    host.CancelInvoke("Ping");
    for (int i = 0; i < 60; ++i) engine.Tick(kFrame);
    EXPECT_EQ(calls, 1);

    host.Invoke("Ping", 0.5f, [&] { ++calls; });
    engine.Destroy(obj);
    for (int i = 0; i < 60; ++i) engine.Tick(kFrame);
    EXPECT_EQ(calls, 1);
}

namespace {
Routine HideOwnObjectThenContinue(GameObject* obj, int* steps) {
    ++*steps;
    obj->SetActive(false);  // stops this routine, but only at its next wait
    ++*steps;
    co_await NextFrame();
    ++*steps;
}
}  // namespace

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectRunsOnToItsNextWaitAndEndsThere) {
    Engine engine;
    auto& obj = engine.CreateObject("host");
    auto& host = obj.AddComponent<Host>();
    int steps = 0;
    host.StartCoroutine(HideOwnObjectThenContinue(&obj, &steps));
    for (int i = 0; i < 3; ++i) engine.Tick(kFrame);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

// Thousands of cars start their one-second locks together, so they all end in
// one frame; each ending must find its entry without a pass over the others.
TEST(Routines, ManyEndingInOneFrameEachFindTheirEntryCheaply) {
    constexpr int kCount = 4000;
    Engine engine;
    auto& host = engine.CreateObject("host").AddComponent<Host>();
    std::vector<double> when(kCount, -1);
    for (int i = 0; i < kCount; ++i) host.StartCoroutine(SetAfter(1.f, &when[i], &engine));
    int frames = 0;
    while (when[0] < 0 && frames++ < 120) {
        const uint64_t before = engine.routines().lookupVisits();
        engine.Tick(kFrame);
        // A scan per ending would be kCount * kCount / 2 visits in the last frame.
        EXPECT_LT(engine.routines().lookupVisits() - before, 64u * kCount);
    }
    EXPECT_EQ(frames, 60);
    for (double w : when) EXPECT_GE(w, 0.0);
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
    // Stopping one of many outside the frame leaves the others running.
    int a = 0, b = 0;
    RoutineHandle first = host.StartCoroutine(CountFrames(&a));
    host.StartCoroutine(CountFrames(&b));
    host.StopCoroutine(first);
    engine.Tick(kFrame);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}
