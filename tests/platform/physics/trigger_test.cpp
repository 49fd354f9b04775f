/*
 * Checks how trigger overlaps are reported: when enter and exit callbacks arrive, who receives
 * them, and what happens if a callback changes the scene while reports are going out. The
 * fixture's station and car write their callbacks to a shared log; a test changes the scene, runs
 * Frame() and compares TakeLog(). Taking the log also empties it, so a comparison covers just what
 * came since the last one. OnEnter runs a test's own code inside the report, where it deactivates,
 * destroys, moves or creates objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsScene.h"

namespace engine::physics_test {
namespace {

using Lines = std::vector<std::string>;

// Runs a callback on trigger entry: what game code does when a car reaches a station.
class OnEnter : public Component {
public:
    explicit OnEnter(std::function<void(Collider&)> action) : action_(std::move(action)) {}
    void OnTriggerEnter(Collider& other) override { action_(other); }

private:
    std::function<void(Collider&)> action_;
};

class TriggerTest : public PhysicsScene {
protected:
    // A station trigger at the origin and a car box that drives along x.
    GameObject& station = Logged(AddSphere("station", {.trigger = true}, 1.f));
    // Starts out of the station's reach, so no test begins with an overlap already under way.
    GameObject& car = Logged(AddBox("car", {.position = {-5, 0, 0}}));

    // Jumps to x without passing the points between, then runs the one frame in which the change
    // of overlap is reported.
    void DriveTo(float x) {
        car.transform().SetPosition({x, 0, 0});
        Frame();
    }
};

TEST_F(TriggerTest, EntryIsReportedOnceWhileInsideAndAgainAfterComingBack) {
    struct Step {
        float x;
        Lines expected;
    };
    // The steps share one scene, so their order matters: touch begins between x = -3 and -1.4 and
    // ends between 1 and 3, and the steps inside that range expect silence.
    const Step steps[] = {
        {-3.f, {}}, {-1.4f, {"station enter car", "car enter station"}},  // first touch
        {-1.f, {}}, {0.f, {}},
        {1.f, {}},  {3.f, {"station exit car", "car exit station"}},
        {4.f, {}},  {0.5f, {"station enter car", "car enter station"}},  // back again
        {0.6f, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        DriveTo(s.x);
        EXPECT_EQ(TakeLog(), s.expected);
    }
}

TEST_F(TriggerTest, EveryEnabledComponentOfBothObjectsIsTold) {
    // A second log component on the car doubles its line; the disabled one added to the station
    // adds none.
    Logged(car);
    station.AddComponent<TriggerLog>(log).SetEnabled(false);
    DriveTo(0.f);
    EXPECT_EQ(TakeLog(), (Lines{"station enter car", "car enter station", "car enter station"}));
}

TEST_F(TriggerTest, OnlyPairsWithATriggerAreReported) {
    Logged(AddBox("other trigger", {.position = {0.5f, 0, 0}, .trigger = true}));
    Logged(AddBox("plain", {.position = {-5, 0, 0.5f}}));  // overlaps the car, no trigger
    Frame();
    Lines lines = TakeLog();
    // Sorted because the order of the two callbacks is not part of what this test checks.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"other trigger enter station", "station enter other trigger"}));
}

TEST_F(TriggerTest, CollidersOfOneObjectDoNotTriggerEachOther) {
    // The new sphere trigger overlaps the car's own box, and the station is too far away to add
    // lines of its own.
    car.AddComponent<SphereCollider>().isTrigger = true;
    Frame();
    Frame();
    EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(TriggerTest, InactiveObjectTakesNoPartAndReportsEntryAgainWhenBack) {
    DriveTo(0.f);
    TakeLog();

    car.SetActive(false);  // no exit, as in common engines
    Frame();
    Frame();
    EXPECT_EQ(TakeLog(), Lines{});

    car.SetActive(true);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"station enter car", "car enter station"}));

    // Off and on again within one frame is a new entry too.
    Collider& trigger = *station.GetComponent<Collider>();
    // No frame runs while the collider is off, so comparing overlaps from frame to frame would not
    // notice this; the switch itself has to forget the pair.
    trigger.SetEnabled(false);
    trigger.SetEnabled(true);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"station enter car", "car enter station"}));
}

TEST_F(TriggerTest, DisabledColliderTakesNoPart) {
    car.GetComponent<Collider>()->SetEnabled(false);
    DriveTo(0.f);
    EXPECT_EQ(TakeLog(), Lines{});
    car.GetComponent<Collider>()->SetEnabled(true);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"station enter car", "car enter station"}));
}

// A station that sends cars back to the pool on entry, and a car that is in
// two stations at once: the car hears of neither entry once it is gone.
TEST_F(TriggerTest, CallbackThatDeactivatesTheOtherObjectIsSafe) {
    station.AddComponent<OnEnter>([](Collider& other) { other.gameObject().SetActive(false); });
    Logged(AddSphere("second station", {.position = {0.5f, 0, 0}, .trigger = true}, 1.f));
    DriveTo(0.f);
    const Lines lines = TakeLog();
    EXPECT_FALSE(car.activeSelf());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "car enter station"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "car enter second station"), 0);
    // The deactivated car must not produce a late exit either.
    Frame();
    EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(TriggerTest, CallbackThatDestroysObjectsAtOnceIsSafe) {
    GameObject& second =
        Logged(AddSphere("second station", {.position = {0.5f, 0, 0}, .trigger = true}, 1.f));
    // Whichever station is reported first, the car goes; if it is "station", the second one goes
    // too, before its own entry is handled. The car is destroyed last because it owns the
    // component that holds this lambda and its captures.
    car.AddComponent<OnEnter>([&](Collider& other) {
        if (other.gameObject().name == "station") engine.DestroyImmediate(second);
        engine.DestroyImmediate(car);
    });
    // Overlaps the station as well, so its entry must survive the removal of other objects in the
    // same round of reports.
    Logged(AddBox("bystander", {.position = {0, 0, 0.5f}}));
    DriveTo(0.f);
    const Lines lines = TakeLog();
    EXPECT_EQ(engine.Find("car"), nullptr);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "station enter bystander"), 1);
    Frame();
    Frame();
    EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(TriggerTest, CallbackThatMovesAndCreatesCollidersIsSafe) {
    // The car leaves and 64 boxes appear in the middle of the reports. The entry already found is
    // still told to both sides; the exit and the new entries wait for the next frame.
    car.AddComponent<OnEnter>([&](Collider&) {
        car.transform().SetPosition({50, 0, 0});
        for (int i = 0; i < 64; ++i) AddBox("spawned", {.position = {0, 0, 0}});
    });
    DriveTo(0.f);
    EXPECT_EQ(TakeLog(), (Lines{"station enter car", "car enter station"}));
    Frame();
    const Lines lines = TakeLog();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "station exit car"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "station enter spawned"), 64);
}

TEST_F(TriggerTest, NonFinitePositionIsLeftOutAndLoggedOnce) {
    // Captures the engine's own log, which is separate from the trigger lines that TakeLog()
    // returns.
    LogCapture logs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    car.transform().SetPosition({nan, 0, 0});
    for (int i = 0; i < 5; ++i) Frame();
    // Very large but finite, so it stays in the scene and must not add a second log line.
    AddBox("huge", {.position = {1e30f, 0, 0}}, {1e30f, 1, 1});
    Frame();
    // The ray crosses the station at the origin and still misses, so triggers do not stop it; the
    // huge box lies far beyond 100.
    EXPECT_FALSE(physics().Raycast({-10, 0, 0}, {1, 0, 0}, 100.f));
    const auto far =
        physics().Raycast({-10, 0, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(far);
    EXPECT_EQ(far->gameObject().name, "huge");
    EXPECT_EQ(logs.Lines().size(), 1u);
    EXPECT_EQ(TakeLog(), Lines{});
    DriveTo(0.f);
    EXPECT_EQ(TakeLog(), (Lines{"station enter car", "car enter station"}));
}

}  // namespace
}  // namespace engine::physics_test
