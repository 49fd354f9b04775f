/*
 * Ticks small scenes and checks the view that CameraBrain puts out: which virtual camera is live,
 * how the view blends when that changes, and how screen points and world points map onto each
 * other. The brain works during Engine::Tick, so a test changes priorities, transforms or lens
 * settings and then ticks before it reads the output. The projection tests build on the same
 * fixture with a single tilted camera, which cuts in at once and leaves no blend in the way.
 */
#include "platform/camera/CameraBrain.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    // Compares each component by itself, not the distance between the points, and prints both
    // vectors on failure.
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

class CameraBrainTest : public ::testing::Test {
protected:
    VirtualCamera& MakeCamera(const std::string& name, glm::vec3 position, int priority) {
        GameObject& o = engine_.CreateObject(name);
        o.transform().SetPosition(position);
        auto& camera = o.AddComponent<VirtualCamera>();
        // Setting the priority also makes this the latest set, so a new camera wins a tie with the
        // ones before it.
        camera.SetPriority(priority);
        return camera;
    }
    CameraBrain& brain() { return engine_.cameras(); }
    // Ticks in quarter seconds so the elapsed time is exact.
    void Run(float seconds) {
        // Quarter seconds are exact in binary. A length that isn't a multiple of 0.25 is rounded
        // up to the next step.
        for (float t = 0; t < seconds; t += 0.25f) engine_.Tick(0.25f);
    }
    // A live camera at the origin and a second one 10 units along x, switched to.
    void SwitchFromOriginToTen() {
        a_ = &MakeCamera("A", {0, 0, 0}, 1);
        b_ = &MakeCamera("B", {10, 0, 0}, 0);
        // Makes A live first. Without this tick B would be the first camera the brain sees and
        // would cut in without a blend.
        engine_.Tick(0.25f);
        b_->SetPriority(2);
        engine_.Tick(0.25f);  // the switch frame still shows A
    }

    Engine engine_;
    VirtualCamera* a_ = nullptr;
    VirtualCamera* b_ = nullptr;
};

// One row of the priority table: the SetPriority calls to make and the name of the camera that
// should end up live.
struct PriorityCase {
    std::vector<std::pair<std::string, int>> sets;  // in call order, after A then B are enabled
    std::string live;
};

TEST(CameraBrainPriority, HighestPriorityWinsAndTiesGoToTheLatestSet) {
    // Each call counts as a new set even if the value stays the same: with A=5, B=5, A=5, A wins
    // because it was set last.
    const PriorityCase cases[] = {
        {{{"A", 1}, {"B", 0}}, "A"},
        {{{"B", 0}, {"A", 1}}, "A"},
        {{{"A", 0}, {"B", -3}}, "A"},
        {{{"A", 1}, {"B", 1}}, "B"},
        {{{"B", 1}, {"A", 1}}, "A"},
        {{{"A", 5}, {"B", 5}, {"A", 5}}, "A"},
        {{}, "B"},  // never set: the camera enabled last
    };
    for (const PriorityCase& c : cases) {
        // A fresh engine for each row, since the order of earlier sets decides ties and would leak
        // into the next one.
        Engine engine;
        VirtualCamera& a = engine.CreateObject("A").AddComponent<VirtualCamera>();
        VirtualCamera& b = engine.CreateObject("B").AddComponent<VirtualCamera>();
        std::string trace;
        for (const auto& [name, priority] : c.sets) {
            (name == "A" ? a : b).SetPriority(priority);
            trace += name + "=" + std::to_string(priority) + " ";
        }
        SCOPED_TRACE(trace);
        engine.Tick(0.1f);
        // Stops the test here if no camera is live, because the next line dereferences the
        // pointer.
        ASSERT_NE(engine.cameras().ActiveCamera(), nullptr);
        EXPECT_EQ(engine.cameras().ActiveCamera()->name(), c.live);
    }
}

TEST_F(CameraBrainTest, TheFirstCameraCutsInWithoutABlend) {
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> changes;
    // Set before the first tick so that the very first activation is recorded, with a null from
    // because nothing was live before.
    brain().onCameraActivated = [&](VirtualCamera* from, VirtualCamera* to) {
        changes.emplace_back(from, to);
    };
    VirtualCamera& a = MakeCamera("A", {3, 4, 5}, 1);
    a.fieldOfView = 40;

    engine_.Tick(0.25f);

    EXPECT_FALSE(brain().IsBlending());
    EXPECT_EQ(brain().ActiveCamera(), &a);
    EXPECT_TRUE(Near(brain().OutputPose().position, {3, 4, 5}));
    EXPECT_FLOAT_EQ(brain().OutputPose().fov, 40);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, nullptr);
    EXPECT_EQ(changes[0].second, &a);
}

TEST_F(CameraBrainTest, BlendEasesInAndOutOverTwoSeconds) {
    SwitchFromOriginToTen();
    // B changes after the blend has begun, and the blend still ends on the new values: the target
    // is read anew each frame, not stored at the switch.
    b_->fieldOfView = 40;
    b_->transform().SetEulerAngles({0, 90, 0});
    ASSERT_TRUE(brain().IsBlending());
    EXPECT_EQ(brain().ActiveCamera(), b_);
    EXPECT_TRUE(Near(brain().OutputPose().position, {0, 0, 0}));

    // (seconds since the switch, smoothstep of the elapsed fraction)
    const std::pair<float, float> samples[] = {
        {0.5f, 0.15625f}, {1.0f, 0.5f}, {1.5f, 0.84375f}, {1.75f, 0.95703125f}};
    float elapsed = 0;
    for (const auto& [at, w] : samples) {
        // Run takes a duration, so only the gap since the previous sample is added.
        Run(at - elapsed);
        elapsed = at;
        SCOPED_TRACE(at);
        EXPECT_TRUE(brain().IsBlending());
        EXPECT_TRUE(Near(brain().OutputPose().position, {10 * w, 0, 0}));
        // The field of view goes from A's default of 60 to B's 40 with the same weight as the
        // position.
        EXPECT_NEAR(brain().OutputPose().fov, 60 - 20 * w, 1e-4f);
    }
    Run(0.25f);
    EXPECT_FALSE(brain().IsBlending());
    EXPECT_TRUE(Near(brain().OutputPose().position, {10, 0, 0}));
    // A turn of 90 degrees about y ends up facing along +x, so the rotation was blended to its end
    // as well.
    EXPECT_TRUE(Near(brain().OutputPose().forward(), {1, 0, 0}));
}

TEST_F(CameraBrainTest, TheMidpointIsExactlyHalfway) {
    SwitchFromOriginToTen();
    Run(1.0f);
    // Stricter than Near: half the time must give a weight of 0.5 to within float rounding.
    EXPECT_FLOAT_EQ(brain().OutputPose().position.x, 5.0f);
}

TEST_F(CameraBrainTest, BlendRunsOnUnscaledTime) {
    for (float scale : {0.0f, 0.5f, 4.0f}) {
        SCOPED_TRACE(scale);
        Engine engine;
        // At scale 0 the game stands still, as in a pause, yet the blend must advance by the same
        // real second as at 0.5 or 4.
        engine.time().SetTimeScale(scale);
        engine.CreateObject("A").AddComponent<VirtualCamera>().SetPriority(1);
        GameObject& b = engine.CreateObject("B");
        b.transform().SetPosition({10, 0, 0});
        auto& camera = b.AddComponent<VirtualCamera>();
        camera.SetPriority(0);
        engine.Tick(0.25f);
        camera.SetPriority(2);
        for (int i = 0; i < 5; ++i) engine.Tick(0.25f);  // the switch frame and then 1 s
        EXPECT_FLOAT_EQ(engine.cameras().OutputPose().position.x, 5.0f);
    }
}

TEST_F(CameraBrainTest, ASwitchDuringABlendStartsFromTheBlendedView) {
    SwitchFromOriginToTen();
    Run(1.0f);
    // Priority 3 beats B's 2. The view is at x = 5 by now, half-way between A and B.
    VirtualCamera& c = MakeCamera("C", {5, 10, 0}, 3);

    engine_.Tick(0.25f);
    EXPECT_EQ(brain().ActiveCamera(), &c);
    EXPECT_TRUE(Near(brain().OutputPose().position, {5, 0, 0})) << "no jump at the switch";

    Run(1.0f);
    // The new blend starts from the view at (5, 0, 0), held still from the switch on. Starting
    // from B, or letting the old blend run on beneath it, would put x at 7.5 here.
    EXPECT_TRUE(Near(brain().OutputPose().position, {5, 5, 0}));
    // The interrupted blend doesn't shorten the new one, which takes its own full two seconds.
    Run(1.0f);
    EXPECT_FALSE(brain().IsBlending());
}

TEST_F(CameraBrainTest, LosingTheLiveCameraFallsBackWithABlend) {
    SwitchFromOriginToTen();
    // Finishes the blend to B before the callback is set, so the list holds only the changes that
    // follow.
    Run(2.0f);
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> changes;
    brain().onCameraActivated = [&](VirtualCamera* from, VirtualCamera* to) {
        changes.emplace_back(from, to);
    };

    // With B disabled, A has the highest priority left, and the view blends back from 10 to 0,
    // passing 5 after a second.
    b_->SetEnabled(false);
    engine_.Tick(0.25f);
    EXPECT_EQ(brain().ActiveCamera(), a_);
    EXPECT_TRUE(brain().IsBlending());
    Run(1.0f);
    EXPECT_TRUE(Near(brain().OutputPose().position, {5, 0, 0}));

    // Takes away the last camera in the middle of the blend. There is nothing left to blend to, so
    // blending ends and the last output pose is kept.
    engine_.DestroyImmediate(a_->gameObject());
    engine_.Tick(0.25f);
    EXPECT_EQ(brain().ActiveCamera(), nullptr);
    EXPECT_FALSE(brain().IsBlending());
    EXPECT_TRUE(Near(brain().OutputPose().position, {5, 0, 0})) << "the view stays put";

    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(b_, a_));
    EXPECT_EQ(changes[1].second, nullptr);
}

TEST_F(CameraBrainTest, FollowAndLookAtPlaceTheCamera) {
    GameObject& car = engine_.CreateObject("Car");
    car.transform().SetPosition({1, 2, 3});
    GameObject& station = engine_.CreateObject("Station");
    station.transform().SetPosition({1, 0, 10});
    VirtualCamera& camera = MakeCamera("Chase", {0, 0, 0}, 1);
    camera.Follow = &car.transform();
    camera.followOffset = {0, 5, -5};
    camera.LookAt = &station.transform();

    engine_.Tick(0.25f);

    // The car's position plus the offset: (1, 2 + 5, 3 - 5). The view direction is the station
    // minus that point, (0, -7, 12), made unit length.
    EXPECT_TRUE(Near(brain().OutputPose().position, {1, 7, -2}));
    EXPECT_TRUE(Near(brain().OutputPose().forward(), glm::normalize(glm::vec3(0, -7, 12))));

    engine_.DestroyImmediate(car);  // a lost target leaves the camera where it is
    engine_.Tick(0.25f);
    EXPECT_TRUE(Near(brain().OutputPose().position, {1, 7, -2}));
}

class CameraProjectionTest : public CameraBrainTest {
protected:
    void SetUp() override {
        VirtualCamera& camera = MakeCamera("View", {2, 30, -20}, 1);
        camera.transform().SetEulerAngles({45, 30, 0});  // looking down and to the right
        camera.fieldOfView = 50;
        // The brain's output is empty of this camera until a tick has run, so each test starts
        // from a finished pose.
        engine_.Tick(0.25f);
    }
};

TEST_F(CameraProjectionTest, TheScreenCentreLooksAlongTheCameraForward) {
    // With no screen size given, the brain assumes 720 by 1280, which puts the centre at (360,
    // 640).
    const Ray ray = brain().ScreenPointToRay({360, 640});
    EXPECT_TRUE(Near(ray.origin, {2, 30, -20}));
    EXPECT_TRUE(Near(ray.direction, brain().OutputPose().forward()));
}

TEST_F(CameraProjectionTest, TheTopEdgeIsHalfTheFieldOfViewAboveForward) {
    const CameraPose pose = brain().OutputPose();
    const Ray top = brain().ScreenPointToRay({360, 0});
    // The field of view is vertical, so the top edge lies 50 / 2 = 25 degrees from forward.
    // Keeping x at the centre leaves no sideways angle in the measurement.
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, pose.forward()))), 25.0f, 1e-3f);
    EXPECT_GT(glm::dot(top.direction, pose.up()), 0.0f) << "screen y grows downwards";
    const Ray right = brain().ScreenPointToRay({720, 640});
    EXPECT_GT(glm::dot(right.direction, pose.right()), 0.0f);
}

TEST_F(CameraProjectionTest, WorldToScreenPointInvertsScreenPointToRay) {
    const glm::vec2 points[] = {{360, 640}, {0, 0}, {720, 1280}, {100, 900}, {650, 30}};
    for (const glm::vec2& p : points) {
        // Some points lie outside the landscape screen, such as y = 1280 on a height of 720. The
        // mapping has to invert there as well.
        for (glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(1280, 720)}) {
            SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << " on " << screen.x);
            const Ray ray = brain().ScreenPointToRay(p, screen);
            // The distance of 12 is arbitrary: each point ahead along the ray lands on the same
            // pixel.
            const glm::vec3 back = brain().WorldToScreenPoint(ray.GetPoint(12), screen);
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
            EXPECT_GT(back.z, 0);
        }
    }
}

// A shifted lens moves the picture and nothing else: what was at the centre
// lands a fraction of the screen over, and taps still find what is drawn.
TEST_F(CameraProjectionTest, ALensShiftMovesThePictureAndTapsFollowIt) {
    // Picked before the shift, so it is a fixed world point whose movement on screen can be
    // measured.
    const glm::vec3 ahead = brain().ScreenPointToRay({360, 640}).GetPoint(20);
    VirtualCamera& camera = *engine_.Find("View")->GetComponent<VirtualCamera>();
    camera.lensShift = {-0.1f, 0.05f};
    engine_.Tick(0.25f);
    const glm::vec3 moved = brain().WorldToScreenPoint(ahead);
    // The shift is a fraction of the screen: -0.1 of 720 is 72 pixels left and 0.05 of 1280 is 64
    // pixels up, where up means a smaller y.
    EXPECT_NEAR(moved.x, 360 - 72, 1e-2f);
    EXPECT_NEAR(moved.y, 640 - 64, 1e-2f);
    EXPECT_TRUE(Near(brain().OutputPose().position, {2, 30, -20})) << "the camera has not moved";
    for (const glm::vec2& p : {glm::vec2(0, 0), glm::vec2(650, 1200), glm::vec2(288, 576)}) {
        const glm::vec3 back = brain().WorldToScreenPoint(brain().ScreenPointToRay(p).GetPoint(9));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
}

TEST_F(CameraProjectionTest, PointsBehindTheCameraHaveNegativeDepth) {
    const CameraPose pose = brain().OutputPose();
    EXPECT_LT(brain().WorldToScreenPoint(pose.position - pose.forward() * 5.0f).z, 0);
    // Depth is measured along the camera's forward axis, so five units straight ahead gives 5.
    EXPECT_NEAR(brain().WorldToScreenPoint(pose.position + pose.forward() * 5.0f).z, 5, 1e-4f);
}

}  // namespace
}  // namespace engine
