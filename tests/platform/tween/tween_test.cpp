/*
 * Runs tweens through a real engine, one fixed frame at a time, and checks values, callbacks and
 * lifetimes after exact frame counts. A tween is made on the engine's manager for a target, and
 * engine.Tick then moves it through its delay and loops to its completion. Targets matter beyond
 * the value being changed: killing, querying and destroying all work by target. The fixture's
 * float is tweened on behalf of the transform, so it shares the transform's fate. Several tests
 * change tweens from inside callbacks, where the manager is in the middle of its update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace engine {
namespace {

// Stands in for a UI image whose fill is tweened on the same scene object.
class FillImage : public Component {
public:
    float fillAmount = 0;
};

// A component that starts a tween from its own Update.
class Starter : public Component {
public:
    // Runs on one Update only. It is cleared after the call, so a new function assigned from
    // inside the callback would be cleared too.
    std::function<void(Starter&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
        onUpdate = nullptr;
    }
};

// Frame steps that are exact in binary, so frame counts are not at the mercy
// of rounding.
constexpr float kFrame = 0.125f;

// Each test gets a fresh engine with one object. The tweens and object members refer into that
// engine, so engine must stay declared before them: members are initialised in declaration order.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() : tweens(engine.tweens()), object(engine.CreateObject("car")) {
        // Ties the tweens to the engine's clock, so that a time scale set on engine.time() reaches
        // them.
        tweens.SetClock(&engine.time());
    }

    Transform& transform() { return object.transform(); }

    void Run(float seconds, float frame = kFrame) {
        // Rounds to the nearest whole frame: 1 s at 0.125 is 8 ticks. A time that is not a
        // multiple of the frame runs slightly more or less than asked.
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) engine.Tick(frame);
    }

    // A plain float tweened through get and set, aimed at the transform.
    Tween& TweenValue(float end, float duration) {
        // The transform is only the owner here; the getter and setter work on value. That is why
        // Kill(transform()) and IsTweening(transform()) cover this tween too.
        return tweens.To(
            transform(), [this] { return value; }, [this](float v) { value = v; }, end, duration);
    }

    Engine engine;
    TweenManager& tweens;
    GameObject& object;
    float value = 0;
};

// ---------------------------------------------------------------- values

struct EaseCase {
    const char* name;
    // When false, SetEase is not called and the ease field is ignored, which leaves the default in
    // place.
    bool setEase;
    Ease ease;
    float elapsed;  // of a 1 s tween from 2 to 10
    float expected;
};

// Each case goes from 2 to 10, so the expected value is 2 plus 8 times the eased fraction. Half
// way on the default out-quad gives 2 + 8 * 0.75 = 8. Times past the duration must give the end
// itself, even for a curve that overshoots.
TEST_F(TweenTest, ValueIsStartPlusEasedFractionOfTheWay) {
    const EaseCase cases[] = {
        {"default is out-quad, half way", false, Ease::Linear, 0.5f, 2 + 8 * 0.75f},
        {"default is out-quad, a quarter", false, Ease::Linear, 0.25f, 2 + 8 * 0.4375f},
        {"linear, a quarter", true, Ease::Linear, 0.25f, 2 + 8 * 0.25f},
        {"out-back past the end", true, Ease::OutBack, 0.625f,
         2 + 8 * Evaluate(Ease::OutBack, 0.625f)},
        {"finished", false, Ease::Linear, 1.0f, 10},
        {"long after", true, Ease::OutBack, 3.0f, 10},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        value = 2;
        Tween& tween = TweenValue(10, 1);
        if (c.setEase) tween.SetEase(c.ease);
        Run(c.elapsed);
        EXPECT_FLOAT_EQ(value, c.expected);
        // Cases that stop midway leave a tween alive, which would go on writing value during the
        // next case.
        tweens.KillAll();
    }
}

TEST_F(TweenTest, OutBackOvershootsThenLandsExactlyOnTheEnd) {
    // Ends chosen so that start + (end - start) is not exactly end in floats.
    value = 3.3f;
    float lowest = value;
    TweenValue(0.1f, 1).SetEase(Ease::OutBack).OnUpdate([&] { lowest = std::min(lowest, value); });

    // Small frames, so that one falls close to the lowest point of the overshoot.
    Run(1, 1.0f / 64);

    // The way is 3.2 long and out-back overshoots by about a tenth, so the lowest value is near
    // 0.1 - 0.32 = -0.22, below the limit of -0.1.
    EXPECT_LT(lowest, 0.1f - 0.2f);
    EXPECT_EQ(value, 0.1f);
}

TEST_F(TweenTest, UpdateActionSeesTheNewValueAndCompletionComesAfterTheFinalOne) {
    std::vector<std::string> events;
    TweenValue(1, 0.25f)
        .OnUpdate([&] { events.push_back("update " + std::to_string(value)); })
        .OnComplete([&] { events.push_back("complete " + std::to_string(value)); });

    // The tween needs two frames and this runs four: the extra two must add no events.
    Run(0.5f);

    // Half way through, the default out-quad has reached 0.75. The last frame gives an update with
    // the end value first, and only then the completion.
    const std::vector<std::string> expected = {"update " + std::to_string(0.75f),
                                               "update " + std::to_string(1.0f),
                                               "complete " + std::to_string(1.0f)};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
    int completed = 0;
    TweenValue(5, 0).OnComplete([&] { ++completed; });

    // Even a frame of no length has to finish a tween of no length.
    engine.Tick(0);

    EXPECT_EQ(value, 5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// The parent is moved and scaled so that world and local results differ. The world point (1, 2, 3)
// is (-2, 0.5, 2.5) in the parent's space, so a tween that mixed the two would end in the wrong
// place.
TEST_F(TweenTest, EachTransformTweenEndsOnItsEnd) {
    GameObject& parent = engine.CreateObject("parent");
    parent.transform().SetLocalPosition({5, 1, -2});
    parent.transform().SetLocalScale({2, 2, 2});
    transform().SetParent(&parent.transform(), false);
    transform().SetLocalScale({1, 2, 3});

    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<void()> check;
    };
    Transform& t = transform();
    // Rotations are compared by the absolute dot product, because a quaternion and its negative
    // are the same rotation.
    const glm::quat turned = EulerToQuat({0, 90, 30});
    // The order of the cases matters: they share one transform, and the one-axis scale expects the
    // x and y of 1 and 2 that the vector scale left.
    const Case cases[] = {
        {"world move",
         [&] {
             tweens.Move(t, {1, 2, 3}, 1);
         },
         [&] { EXPECT_LT(glm::distance(t.position(), glm::vec3(1, 2, 3)), 1e-5f); }},
        {"local move",
         [&] {
             tweens.LocalMove(t, {4, 5, 6}, 1);
         },
         [&] { EXPECT_EQ(t.localPosition(), glm::vec3(4, 5, 6)); }},
        {"uniform scale sets all axes", [&] { tweens.Scale(t, 0.5f, 1); },
         [&] { EXPECT_EQ(t.localScale(), glm::vec3(0.5f)); }},
        {"vector scale", [&] { tweens.Scale(t, glm::vec3(1, 2, 3), 1); },
         [&] { EXPECT_EQ(t.localScale(), glm::vec3(1, 2, 3)); }},
        {"one-axis scale", [&] { tweens.ScaleZ(t, 7, 1); },
         [&] { EXPECT_EQ(t.localScale(), glm::vec3(1, 2, 7)); }},
        {"world rotation",
         [&] {
             tweens.Rotate(t, {0, 90, 30}, 1);
         },
         [&] { EXPECT_GT(std::abs(glm::dot(t.rotation(), turned)), 1 - 1e-5f); }},
        {"local rotation",
         [&] {
             tweens.LocalRotate(t, {0, 90, 30}, 1);
         },
         [&] { EXPECT_GT(std::abs(glm::dot(t.localRotation(), turned)), 1 - 1e-5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        Run(1);
        c.check();
        EXPECT_FALSE(tweens.IsTweening(t));
    }
}

// ---------------------------------------------------------------- jump

struct JumpCase {
    int numJumps;
    glm::vec3 start;
    glm::vec3 end;
};

class TweenJumpTest : public TweenTest, public ::testing::WithParamInterface<JumpCase> {};

// Subtracting the straight line leaves just the hop, whatever the slope. From (-1, 2, 0) to (3,
// -1, 5), x = 1 is half way and the line is at 0.5 there, so a peak of power 3 has y = 3.5 and a
// height of 3.
TEST_P(TweenJumpTest, HopsOfThePowerAboveTheStraightLineAndLandsExactly) {
    const JumpCase c = GetParam();
    const float power = 3;
    transform().SetPosition(c.start);
    // Height above the straight line, at each frame.
    std::vector<float> heights;
    tweens.Jump(transform(), c.end, power, c.numJumps, 1).OnUpdate([&] {
        const glm::vec3 p = transform().position();
        // x serves as the measure of progress, so a case needs different start and end x for a
        // sloping line to be followed; the check avoids dividing by zero.
        const float along = c.end.x == c.start.x ? 0 : (p.x - c.start.x) / (c.end.x - c.start.x);
        heights.push_back(p.y - (c.start.y + (c.end.y - c.start.y) * along));
    });

    // With 512 frames, one falls close enough to each peak for the 0.02 tolerance.
    Run(1, 1.0f / 512);

    EXPECT_EQ(transform().position(), c.end);
    int peaks = 0;
    for (size_t i = 1; i + 1 < heights.size(); ++i) {
        // At least as high as the frame before but strictly higher than the one after, so a flat
        // top of two equal samples counts as one peak.
        if (heights[i] >= heights[i - 1] && heights[i] > heights[i + 1]) {
            ++peaks;
            EXPECT_NEAR(heights[i], power, 0.02f) << "peak " << peaks;
        }
    }
    EXPECT_EQ(peaks, c.numJumps);
    // The path must never dip below the line; the small margin is for float rounding.
    EXPECT_GE(*std::min_element(heights.begin(), heights.end()), -1e-4f);
}

// The last case has ends that floats cannot hold exactly, which puts the exact landing check to
// the test over three hops.
INSTANTIATE_TEST_SUITE_P(Jumps, TweenJumpTest,
                         ::testing::Values(JumpCase{1, {0, 0, 0}, {4, 0, 2}},
                                           JumpCase{1, {-1, 2, 0}, {3, -1, 5}},
                                           JumpCase{3, {3.3f, 100.1f, 0.7f}, {0.1f, 0.3f, 0.01f}}));

TEST_F(TweenTest, LocalJumpLandsOnTheLocalPoint) {
    GameObject& parent = engine.CreateObject("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    transform().SetParent(&parent.transform(), false);

    // The parent sits at x = 10, so a jump that took the point as a world position would end at a
    // local x of -9.
    tweens.LocalJump(transform(), {1, 2, 3}, 2, 2, 0.5f);
    Run(0.5f);

    EXPECT_EQ(transform().localPosition(), glm::vec3(1, 2, 3));
}

// ---------------------------------------------------------------- kill

TEST_F(TweenTest, KillLeavesTheValueOrCompletesAsAsked) {
    struct Case {
        bool complete;
        float expected;
        // Completions for each of the two tweens, hence the doubling in the check below.
        int completions;
    };
    for (const Case c : {Case{false, 0.75f, 0}, Case{true, 1.0f, 1}}) {
        SCOPED_TRACE(c.complete);
        value = 0;
        int completions = 0;
        TweenValue(1, 1).OnComplete([&] { ++completions; });
        tweens.Move(transform(), {5, 5, 5}, 1).OnComplete([&] { ++completions; });
        Run(0.5f);
        // Read before the kill: without completion, the transform must stay exactly here.
        const glm::vec3 midway = transform().position();

        EXPECT_EQ(tweens.Kill(transform(), c.complete), 2);
        // Long enough for both tweens to have ended, had they survived the kill.
        Run(1);

        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(transform().position(), c.complete ? glm::vec3(5) : midway);
        EXPECT_EQ(completions, 2 * c.completions);
        EXPECT_FALSE(tweens.IsTweening(transform()));
        // Puts the transform back for the next pass; value is reset at the top of the loop.
        transform().SetPosition({0, 0, 0});
    }
}

TEST_F(TweenTest, KillingATransformsTweensLeavesOtherTargetsOnTheSameObjectRunning) {
    FillImage& image = object.AddComponent<FillImage>();
    int imageDone = 0;
    // The target is the image component and not the transform, although both belong to one object.
    // Killing by transform therefore counts only the scale tween.
    tweens
        .To(
            image, [&] { return image.fillAmount; }, [&](float v) { image.fillAmount = v; }, 1, 1)
        .OnComplete([&] { ++imageDone; });
    tweens.Scale(transform(), 2, 1);
    Run(0.25f);

    EXPECT_EQ(tweens.Kill(transform()), 1);
    EXPECT_TRUE(tweens.IsTweening(image));
    Run(1);

    EXPECT_EQ(image.fillAmount, 1);
    EXPECT_EQ(imageDone, 1);
}

TEST_F(TweenTest, KillDuringTheDelayCompletesFromTheValueThenNeverRuns) {
    value = 3;
    int completions = 0;
    Tween& tween = TweenValue(8, 1).SetDelay(1).OnComplete([&] { ++completions; });
    TweenHandle handle = tween.handle();
    Run(0.5f);
    EXPECT_TRUE(handle.IsActive());

    handle.Kill(true);
    // The end value is set at once, although the tween had not left its delay.
    EXPECT_EQ(value, 8);
    // A marker: any later write by the killed tween would replace the 4.
    value = 4;
    Run(2);

    EXPECT_EQ(value, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(handle.IsActive());
}

TEST_F(TweenTest, HandleOutlivesItsTween) {
    TweenHandle handle = tweens.Scale(transform(), 0, 0.25f).handle();
    EXPECT_TRUE(handle.IsActive());
    Run(0.5f);
    EXPECT_FALSE(handle.IsActive());
    handle.Kill(true);  // nothing left to kill
    EXPECT_EQ(transform().localScale(), glm::vec3(0));

    TweenHandle cleared = tweens.Scale(transform(), 1, 1).handle();
    // No frame has run since this tween was made, so the scale is still 0. Clear must drop the
    // tween without moving it to its end.
    tweens.Clear();
    EXPECT_FALSE(cleared.IsActive());
    cleared.Kill();
    EXPECT_EQ(transform().localScale(), glm::vec3(0));
}

// ---------------------------------------------------------------- timing

TEST_F(TweenTest, StartIsReadWhenTheDelayEndsAndTheDelayRunsOnce) {
    value = 0;
    int completedOnFrame = -1;
    int frame = 0;
    TweenValue(10, 1).SetDelay(0.5f).SetLoops(2, LoopType::Restart).OnComplete([&] {
        completedOnFrame = frame;
    });
    Run(0.25f);
    frame += 2;
    EXPECT_EQ(value, 0);  // untouched during the delay
    value = 4;            // other code moves it before the tween starts

    // Eight frames make 1 s in all, of which 0.5 s was delay. Half way on out-quad from the new
    // start of 4 gives 4 + 6 * 0.75 = 8.5.
    Run(0.75f);  // 0.5 s into the first loop
    frame += 6;
    EXPECT_FLOAT_EQ(value, 4 + 6 * 0.75f);

    // The limit of 40 frames makes a tween that never completes fail the test instead of hanging
    // it. The counter goes up before the tick, so the callback records the frame it runs in.
    while (frame < 40 && completedOnFrame < 0) {
        ++frame;
        engine.Tick(kFrame);
    }
    EXPECT_EQ(completedOnFrame, 20);  // 0.5 s delay + two 1 s loops, no second delay
    EXPECT_EQ(value, 10);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        int loops;
        LoopType type;
        float at;  // seconds after the start, loops of 1 s from 2 to 10, linear
        float expected;
    };
    // A yoyo loop with an odd index, counted from 0, runs backwards: at 1.25 s it is a quarter of
    // the way back, at 10 - 8 * 0.25 = 8. Where it ends depends on the count: two loops finish at
    // the start, 2, and three at the end, 10. A count of -1 never finishes.
    const Case cases[] = {
        {2, LoopType::Restart, 1.25f, 4}, {2, LoopType::Restart, 3, 10},
        {2, LoopType::Yoyo, 1.25f, 8},    {2, LoopType::Yoyo, 3, 2},
        {3, LoopType::Yoyo, 5, 10},       {-1, LoopType::Yoyo, 7.25f, 8},
        {-1, LoopType::Restart, 9.5f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops, at " << c.at);
        value = 2;
        TweenValue(10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        Run(c.at);
        EXPECT_FLOAT_EQ(value, c.expected);
        // An endless tween is still running at whatever time is checked; a finite one only before
        // its last loop ends.
        EXPECT_EQ(tweens.IsTweening(transform()),
                  c.loops < 0 || c.at < static_cast<float>(c.loops));
        tweens.KillAll();
    }
}

TEST_F(TweenTest, HalfTimeScaleDoublesScaledTweensButNotUnscaledOnes) {
    engine.time().SetTimeScale(0.5f);
    int scaledDone = -1;
    int unscaledDone = -1;
    int frame = 0;
    TweenValue(1, 1).OnComplete([&] { scaledDone = frame; });
    // SetUpdate(true) makes this tween ignore the time scale.
    tweens.Scale(transform(), 3, 1).SetUpdate(true).OnComplete([&] { unscaledDone = frame; });

    // The callbacks capture frame by reference, so each records the number of the tick it
    // completes in. A scaled tick advances 0.0625 s, so 1 s takes 16 of them, against 8 unscaled.
    for (frame = 1; frame <= 20; ++frame) engine.Tick(kFrame);

    EXPECT_EQ(scaledDone, 16);  // 2 s of frames
    EXPECT_EQ(unscaledDone, 8);
}

TEST_F(TweenTest, ZeroTimeScaleHoldsScaledTweens) {
    engine.time().SetTimeScale(0);
    value = 1;
    TweenValue(5, 0.5f).SetDelay(0.25f);
    // The delay is held as well: after 2 s of frames the tween has not started, though its delay
    // and duration add up to 0.75 s.
    Run(2);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(tweens.IsTweening(transform()));
}

// ---------------------------------------------------------------- axes

TEST_F(TweenTest, OneAxisMoveLeavesTheOtherAxesToOtherCode) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        // Equal start values on every axis, so the only differences at the end come from the tween
        // and the other code.
        transform().SetLocalPosition({1, 1, 1});
        if (axis == 0) tweens.LocalMoveX(transform(), 9, 1);
        if (axis == 1) tweens.LocalMoveY(transform(), 9, 1);
        if (axis == 2) tweens.LocalMoveZ(transform(), 9, 1);
        for (int frame = 1; frame <= 8; ++frame) {
            // Something else drives the other two axes during the tween.
            glm::vec3 p = transform().localPosition();
            for (int other = 0; other < 3; ++other)
                if (other != axis) p[other] = static_cast<float>(frame * (other + 1));
            // Written before each tick, so the tween must read the current position and replace
            // just its own axis. Writing back a position remembered from the start would undo
            // this.
            transform().SetLocalPosition(p);
            engine.Tick(kFrame);
        }
        // What the other code wrote on frame 8: 8 times 1, 2 and 3. The tweened axis is then
        // replaced by its end.
        glm::vec3 expected(8, 16, 24);
        expected[axis] = 9;
        EXPECT_EQ(transform().localPosition(), expected);
    }
}

// ---------------------------------------------------------------- lifetime

TEST_F(TweenTest, RunsOnAnInactiveObject) {
    // Deactivated before the tween is made; neither the steps nor the completion may depend on the
    // object being active.
    object.SetActive(false);
    int completions = 0;
    tweens.Move(transform(), {2, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    Run(1);
    EXPECT_EQ(transform().position(), glm::vec3(2, 0, 0));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, IntervalCompletesWithAMoveOfItsLengthAndChangesNothing) {
    // Stands in for a move nobody sees: the same frames, delay and order of completions.
    transform().SetLocalPosition({1, 2, 3});
    std::vector<std::string> order;
    tweens.Move(transform(), {5, 5, 5}, 1).SetDelay(0.25f).OnComplete([&] {
        order.push_back("move");
    });
    tweens.Interval(transform(), 1).SetDelay(0.25f).OnComplete([&] { order.push_back("wait"); });
    // A separate target, so that destroying it later leaves the first object alone.
    GameObject& other = engine.CreateObject("other");
    tweens.Interval(other.transform(), 1).SetLoops(2).OnComplete([&] { order.push_back("loops"); });
    other.transform().SetLocalScale(glm::vec3(3));

    // Nine frames, one short of the 0.25 s delay plus 1 s. The next frame must complete both, in
    // the order they were made.
    Run(1.125f);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(tweens.IsTweening(other.transform()));
    Run(0.125f);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "wait"}));
    EXPECT_EQ(other.transform().localScale(), glm::vec3(3));
    // Brings the total to 2 s, the end of the interval's two loops.
    Run(0.75f);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "wait", "loops"}));
    // Killed with its target, as every tween is.
    tweens.Interval(other.transform(), 1).OnComplete([&] { order.push_back("destroyed"); });
    engine.DestroyImmediate(other);
    Run(2);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(TweenTest, DestroyedTargetIsDroppedWithoutBeingTouched) {
    FillImage& image = object.AddComponent<FillImage>();
    FillImage* raw = &image;
    int sets = 0;
    int completions = 0;
    // The setter writes through a raw pointer: a call after the object is
    // gone would be a use after free.
    tweens
        .To(
            image, [raw] { return raw->fillAmount; },
            [raw, &sets](float v) {
                raw->fillAmount = v;
                ++sets;
            },
            1, 1)
        .OnComplete([&] { ++completions; });
    // A jump and a tween still in its delay are added so that destruction meets tweens in
    // different states.
    tweens.Jump(transform(), {1, 1, 1}, 1, 1, 1).OnComplete([&] { ++completions; });
    Tween& delayed = tweens.Scale(transform(), 2, 1).SetDelay(0.5f);
    TweenHandle handle = delayed.handle();
    Run(0.25f);
    const int setsBefore = sets;

    // Takes effect at once: the handle and the count are checked before another tick runs.
    engine.DestroyImmediate(object);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // Asking for completion after the target is gone must neither set a value nor run the
    // completion.
    handle.Kill(true);
    Run(2);

    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, CompletionMayStartKillAndClearTweens) {
    GameObject& other = engine.CreateObject("other");
    int otherDone = 0;
    int secondSteps = 0;
    value = 0;
    Tween& first = TweenValue(1, 0.25f);
    tweens.Move(other.transform(), {1, 0, 0}, 1).OnComplete([&] { ++otherDone; });
    // Attached in a second step because the callback refers to first, which has to exist before it
    // can be captured.
    first.OnComplete([&] {
        first.Kill(true);  // killing itself inside its completion is a no-op
        tweens.Kill(other.transform());
        tweens.LocalMoveX(transform(), 4, 0.25f).OnUpdate([&] { ++secondSteps; });
    });

    Run(0.25f);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(secondSteps, 0);  // made during the update, it starts on the next
    EXPECT_TRUE(tweens.IsTweening(transform()));

    // Two frames, hence two updates of the tween that the completion started.
    Run(0.25f);
    EXPECT_EQ(transform().localPosition().x, 4);
    EXPECT_EQ(secondSteps, 2);
    EXPECT_EQ(otherDone, 0);

    // Clearing from inside a completion leaves the rest of the frame safe.
    TweenValue(2, 0).OnComplete([&] { tweens.Clear(); });
    tweens.Scale(transform(), 5, 1);
    engine.Tick(kFrame);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenMadeInAComponentUpdateStepsInThatFrame) {
    Starter& starter = object.AddComponent<Starter>();
    // Zero duration, so one step is enough to reach 0. The check therefore passes only if tweens
    // are stepped after the components' Update within the same tick.
    starter.onUpdate = [&](Starter& self) { self.engine().tweens().Scale(self.transform(), 0, 0); };

    engine.Tick(kFrame);

    EXPECT_EQ(transform().localScale(), glm::vec3(0));
}

}  // namespace
}  // namespace engine
