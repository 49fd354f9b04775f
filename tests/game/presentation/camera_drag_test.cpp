/*
 * Sends pointer positions through the engine's input and checks how far the player's camera moves.
 * InputController turns the pointer's movement in each frame into two axes, and CameraMovement
 * applies them to the camera within its clamps. The helpers run one tick per pointer action, so a
 * drag is a Press, one or more MoveTo calls and a Release, in that order. The last test places a
 * CameraFollow over a target and reads the log to learn what blocks its view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/presentation/CameraFollow.h"
#include "game/presentation/CameraMovement.h"
#include "game/presentation/InputController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
// Lies inside both clamp ranges set below, so a small drag is never cut short.
constexpr glm::vec3 kCameraStart{0.f, 63.f, 0.f};
// The centre of a screen of 720 by 1280 pixels.
constexpr glm::vec2 kMiddle{360.f, 640.f};
constexpr glm::vec2 kButtonAt{650.f, 1230.f};  // inside the HUD button

// The player's camera looking straight down, its drag input, and one HUD button
// in the bottom-right corner.
class CameraDragTest : public ::testing::Test {
protected:
    CameraDragTest() {
        engine::Engine::BuildScope scope(engine_);
        input_ = &engine_.CreateObject("InputController").AddComponent<InputController>();
        // A factor of one lets the drag tests state the expected moves in plain screen fractions.
        input_->controllSensitivity = 1.f;
        engine::GameObject& camera = engine_.CreateObject("MovementCamera");
        camera.transform().SetPosition(kCameraStart);
        camera.transform().SetEulerAngles({90.f, 0.f, 0.f});
        movement_ = &camera.AddComponent<CameraMovement>();
        // The z range is lopsided on purpose of contrast with x: mixing up the axes or the two
        // ends gives a wrong number.
        movement_->clpamX = {-20.f, 20.f};
        movement_->clpamZ = {-30.f, 10.f};

        engine::GameObject& hud = engine_.CreateObject("HUD");
        hud.AddComponent<engine::Canvas>();
        engine::GameObject& button = engine_.CreateObject("AddCar", &hud.transform());
        auto& rect = button.AddComponent<engine::RectTransform>();
        // With the pivot at the corner, the local position is that corner, so the button covers x
        // 600 to 700 and y 1200 to 1260.
        rect.pivot = {0.f, 0.f};
        rect.sizeDelta = {100.f, 60.f};
        button.transform().SetLocalPosition({600.f, 1200.f, 0.f});
        button.AddComponent<engine::Image>();
        button.AddComponent<engine::Button>();
    }

    // The position is set before the button goes down, so the press lands at this point and its
    // frame contains no movement.
    void Press(glm::vec2 at) {
        engine_.input().SetPointerPosition(at);
        engine_.input().PressButton(0);
        engine_.Tick(kFrame);
    }
    void MoveTo(glm::vec2 at) {
        engine_.input().SetPointerPosition(at);
        engine_.Tick(kFrame);
    }
    // Lets go wherever the pointer last was. Without it the next Press would continue a drag that
    // is still held.
    void Release() {
        engine_.input().ReleaseButton(0);
        engine_.Tick(kFrame);
    }
    glm::vec3 Camera() const { return movement_->transform().position(); }
    // Compares with the starting position, so it suits only tests in which the camera has not
    // moved yet. The trace names the step in a failure, as one test calls this twice.
    void ExpectStill(const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_FLOAT_EQ(input_->horizontal, 0.f);
        EXPECT_FLOAT_EQ(input_->vertical, 0.f);
        EXPECT_FLOAT_EQ(Camera().x, kCameraStart.x);
        EXPECT_FLOAT_EQ(Camera().z, kCameraStart.z);
    }

    engine::Engine engine_;
    InputController* input_ = nullptr;
    CameraMovement* movement_ = nullptr;
};

TEST_F(CameraDragTest, APressAndReleaseInPlaceMovesNothing) {
    engine_.Tick(kFrame);
    Press(kMiddle);
    ExpectStill("pressed");
    Release();
    ExpectStill("released");
    // The remembered point is cleared on release, so the next drag cannot measure from the old
    // one.
    EXPECT_EQ(input_->prevPosition, glm::vec3(0.f));
}

TEST_F(CameraDragTest, HoldingStillAfterADragGivesZeroEachFrame) {
    Press(kMiddle);
    MoveTo(kMiddle + glm::vec2(36.f, 0.f));
    // Proves that the drag registered; otherwise the zeros below would mean nothing.
    ASSERT_NE(input_->horizontal, 0.f);
    const glm::vec3 afterDrag = Camera();

    // The axes hold the change since the last frame, not the distance from the press, so a resting
    // finger must give zero while the camera keeps its place.
    for (int frame = 0; frame < 5; ++frame) {
        engine_.Tick(kFrame);
        EXPECT_FLOAT_EQ(input_->horizontal, 0.f);
        EXPECT_FLOAT_EQ(input_->vertical, 0.f);
    }
    EXPECT_EQ(Camera(), afterDrag);
}

// The camera moves against the finger sideways. Dragging right by 36 of 360 pixels is 0.1, doubled
// to 0.2, so x falls by 0.2. Dragging up by 64 of 640 pixels is 0.1, so z falls by 0.1.
TEST_F(CameraDragTest, TheGroundFollowsTheFinger) {
    struct Case {
        std::string name;
        glm::vec2 drag;  // screen pixels, y down
        float dx, dz;    // expected camera move
    };
    // Half a screen of drag is one unit; sideways counts double.
    const std::vector<Case> cases = {
        {"up", {0.f, -64.f}, 0.f, -0.1f},
        {"down", {0.f, 64.f}, 0.f, 0.1f},
        {"right", {36.f, 0.f}, -0.2f, 0.f},
        {"left", {-36.f, 0.f}, 0.2f, 0.f},
        {"up and right", {72.f, -128.f}, -0.4f, -0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one camera, so without this each would start where the last one ended.
        movement_->transform().SetPosition(kCameraStart);
        Press(kMiddle);
        MoveTo(kMiddle + c.drag);
        Release();
        EXPECT_NEAR(Camera().x, kCameraStart.x + c.dx, 1e-5f);
        EXPECT_NEAR(Camera().z, kCameraStart.z + c.dz, 1e-5f);
        EXPECT_FLOAT_EQ(Camera().y, kCameraStart.y);
    }
}

TEST_F(CameraDragTest, TheCameraNeverLeavesItsClamps) {
    struct Case {
        std::string name;
        // Screen edges, so each drag covers the full width or height, or both.
        glm::vec2 from, to;
        float x, z;  // where the camera must end
    };
    input_->controllSensitivity = 500.f;  // any drag throws the camera far past the edge
    const std::vector<Case> cases = {
        {"far right", {0.f, 640.f}, {720.f, 640.f}, -20.f, 0.f},
        {"far left", {720.f, 640.f}, {0.f, 640.f}, 20.f, 0.f},
        {"far up", {360.f, 1280.f}, {360.f, 0.f}, 0.f, -30.f},
        {"far down", {360.f, 0.f}, {360.f, 1280.f}, 0.f, 10.f},
        {"diagonal", {0.f, 1280.f}, {720.f, 0.f}, -20.f, -30.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        movement_->transform().SetPosition(kCameraStart);
        Press(c.from);
        MoveTo(c.to);
        EXPECT_FLOAT_EQ(Camera().x, c.x);
        EXPECT_FLOAT_EQ(Camera().z, c.z);
        MoveTo(c.from);  // and straight back past the other edge
        // Only the range is checked here: the way back overshoots too, and must be held by the
        // opposite clamp.
        EXPECT_GE(Camera().x, -20.f);
        EXPECT_LE(Camera().x, 20.f);
        EXPECT_GE(Camera().z, -30.f);
        EXPECT_LE(Camera().z, 10.f);
        EXPECT_FLOAT_EQ(Camera().y, kCameraStart.y);
        Release();
    }
}

TEST_F(CameraDragTest, ADragThatStartsOnAHudButtonLeavesTheMapAlone) {
    Press(kButtonAt);
    // A long move that would pan the map if the press had not begun on the button.
    MoveTo(kMiddle);
    ExpectStill("dragged off the button");
    Release();

    // Only the press counts: a drag that crosses the button still pans.
    Press(kMiddle);
    MoveTo(kButtonAt);
    EXPECT_NE(Camera().x, kCameraStart.x);
}

// A target with the follower above it and, optionally, a wall in between.
struct FollowScene {
    engine::Engine engine;
    engine::Transform* target = nullptr;
    CameraFollow* follow = nullptr;

    FollowScene(bool check, int wallLayer) {
        engine::Engine::BuildScope scope(engine);
        target = &engine.CreateObject("Target").transform();
        target->SetPosition({-3.f, 0.f, 8.f});
        follow = &engine.CreateObject("Follower").AddComponent<CameraFollow>();
        follow->target = target;
        // Puts the follower at (-3, 10, 4), that is (-3, 0, 8) plus the offset.
        follow->offset = {0.f, 10.f, -4.f};
        follow->shouldCheckOcclusion = check;
        // A negative layer means no wall, which leaves the sight line open.
        if (wallLayer < 0) return;
        engine::GameObject& wall = engine.CreateObject("Wall");
        wall.layer = wallLayer;
        wall.transform().SetPosition({-3.f, 5.f, 6.f});  // halfway along the sight line
        // The sight line shifts 4 in z over a height of 10, so only 0.4 within this wall's
        // thickness of 1. It passes well inside the 4 by 4 face.
        wall.AddComponent<engine::BoxCollider>().size = {4.f, 1.f, 4.f};
    }
};

// A hit on the sight layer logs "if", a hit on another layer logs "else", and no hit logs neither.
// The last case keeps a wall in the way, so its silence comes from the switch alone.
TEST(CameraFollowTest, KeepsTheOffsetAndLogsWhatTheSightLineHits) {
    struct Case {
        std::string name;
        bool check;
        int wallLayer;  // -1: no wall
        int ifs, elses;
    };
    const std::vector<Case> cases = {
        {"sight layer", true, CameraFollow::kSightLayer, 1, 0},
        {"other layer", true, 0, 0, 1},
        {"clear view", true, -1, 0, 0},
        {"check off", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, opened before the scene is built, so the counts start from
        // zero.
        engine::LogCapture log;
        FollowScene scene(c.check, c.wallLayer);
        // A single tick must bring the follower all the way to its offset, with no gradual
        // approach.
        scene.engine.Tick(kFrame);

        const glm::vec3 p = scene.follow->transform().position();
        EXPECT_FLOAT_EQ(p.x, -3.f);
        EXPECT_FLOAT_EQ(p.y, 10.f);
        EXPECT_FLOAT_EQ(p.z, 4.f);
        EXPECT_EQ(log.Count("if"), c.ifs);
        EXPECT_EQ(log.Count("else"), c.elses);
    }
}

}  // namespace
