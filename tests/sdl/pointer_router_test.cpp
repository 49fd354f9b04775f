/*
 * Feeds hand-built SDL mouse, wheel and finger events through a PointerRouter and checks what
 * reaches Input, in 720 x 1280 reference points. Route writes to Input as events come, while
 * BeginFrame delivers a release held back from the frame before. EndFrame clears the down and up
 * edges, so the tests call it wherever the next check needs a fresh frame. Router and Input both
 * carry state from one event to the next, so each test, and each case in a loop, makes its own
 * pair.
 */
#include "platform/sdl/PointerRouter.h"

#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace engine {
namespace {

// A 540 x 960 window: the reference frame at three quarters scale, no bars.
const Letterbox kBox({540, 960}, {540, 960});
// Finger positions are fractions of the window, so Route needs its size as well as the letterbox:
// (0.5, 0.25) is pixel (270, 240), and at three quarters scale that is reference point (360, 320).
const glm::vec2 kWindow{540, 960};

// The `which` field holds the mouse id; SDL_TOUCH_MOUSEID there marks a mouse event that SDL made
// from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    e.button.which = which;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(PointerRouter, MouseButtonsBecomeThePointerButtonsAtReferencePoints) {
    struct Case {
        Uint8 sdlButton;
        int button;
    };
    // SDL numbers the buttons left 1, middle 2, right 3, but Input has right before middle, so
    // merely subtracting one would swap those two.
    for (const Case c :
         {Case{SDL_BUTTON_LEFT, 0}, Case{SDL_BUTTON_RIGHT, 1}, Case{SDL_BUTTON_MIDDLE, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.sdlButton));
        Input input;
        PointerRouter router;
        router.Route(MouseButton(SDL_MOUSEBUTTONDOWN, c.sdlButton, 270, 96, 2), input, kBox,
                     kWindow);
        EXPECT_TRUE(input.GetMouseButtonDown(c.button));
        EXPECT_TRUE(input.GetMouseButton(c.button));
        EXPECT_EQ(input.clickCount(), 2);
        // 270 / 0.75 = 360 and 96 / 0.75 = 128.
        EXPECT_EQ(input.mousePosition(), glm::vec2(360, 128));
        for (int other = 0; other < Input::kButtons; ++other) {
            if (other == c.button) continue;
            EXPECT_FALSE(input.GetMouseButton(other));
        }
        // Without a new frame here the release would share the press's frame and be held back, and
        // the checks below would fail.
        input.EndFrame();
        router.Route(MouseButton(SDL_MOUSEBUTTONUP, c.sdlButton, 300, 96), input, kBox, kWindow);
        EXPECT_TRUE(input.GetMouseButtonUp(c.button));
        EXPECT_FALSE(input.GetMouseButton(c.button));
    }
}

TEST(PointerRouter, ExtraMouseButtonsAndNonPointerEventsAreIgnored) {
    Input input;
    PointerRouter router;
    router.Route(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 10), input, kBox, kWindow);
    for (int b = 0; b < Input::kButtons; ++b) EXPECT_FALSE(input.GetMouseButton(b));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(router.Route(key, input, kBox, kWindow));
}

TEST(PointerRouter, TheWheelScrollsWithItsSignAndAFlippedWheelIsTurnedBack) {
    Input input;
    PointerRouter router;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.f;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    router.Route(e, input, kBox, kWindow);
    e.wheel.preciseY = 2.f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    router.Route(e, input, kBox, kWindow);
    // Both turns fall in one frame and add up: +1, then the flipped 2 counted as -2, makes -1.
    EXPECT_EQ(input.mouseScrollDelta(), glm::vec2(0, -1));
}

TEST(PointerRouter, TheFirstFingerIsThePrimaryButtonAndATapIsNotCountedTwice) {
    Input input;
    PointerRouter router;
    router.Route(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), input, kBox, kWindow);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), glm::vec2(360, 320));
    // Clears the press edge, so a button down seen after the next events could only come from
    // them.
    input.EndFrame();

    // SDL's made-up mouse copy of the touch, and a second finger: neither counts.
    router.Route(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0, 1, SDL_TOUCH_MOUSEID),
                 input, kBox, kWindow);
    router.Route(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), input, kBox, kWindow);
    router.Route(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f), input, kBox, kWindow);
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    // Still finger 7's point: neither the mouse copy at (0, 0) nor finger 8 moved the pointer.
    EXPECT_EQ(input.mousePosition(), glm::vec2(360, 320));

    router.Route(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f), input, kBox, kWindow);
    EXPECT_EQ(input.mousePosition(), glm::vec2(180, 640));
    router.Route(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f), input, kBox, kWindow);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    input.EndFrame();

    // Once it lifted, the next finger down leads.
    router.Route(Finger(SDL_FINGERDOWN, 8, 1.f, 1.f), input, kBox, kWindow);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), glm::vec2(720, 1280));
}

// A browser can hand over a quick tap's touchstart and touchend in one frame; the game
// must still see the finger down for a frame, then up, as with any press.
TEST(PointerRouter, AReleaseInThePressesFrameComesTheNextFrame) {
    struct Case {
        const char* name;
        SDL_Event down, up;
    };
    const Case cases[] = {
        {"finger", Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), Finger(SDL_FINGERUP, 3, 0.5f, 0.5f)},
        {"mouse", MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 480),
         MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 270, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        PointerRouter router;
        router.BeginFrame(input);
        router.Route(c.down, input, kBox, kWindow);
        router.Route(c.up, input, kBox, kWindow);
        EXPECT_TRUE(input.GetMouseButtonDown(0));
        EXPECT_TRUE(input.GetMouseButton(0));
        EXPECT_FALSE(input.GetMouseButtonUp(0));
        input.EndFrame();

        // No event is routed in this frame, so the release seen below can only be the one the
        // router kept.
        router.BeginFrame(input);
        EXPECT_FALSE(input.GetMouseButtonDown(0));
        EXPECT_TRUE(input.GetMouseButtonUp(0));
        EXPECT_FALSE(input.GetMouseButton(0));
        input.EndFrame();

        // A press held across frames lifts in the frame its release comes.
        router.BeginFrame(input);
        router.Route(c.down, input, kBox, kWindow);
        input.EndFrame();
        router.BeginFrame(input);
        router.Route(c.up, input, kBox, kWindow);
        EXPECT_TRUE(input.GetMouseButtonUp(0));
        input.EndFrame();
        // A release that Route has already passed on must not be kept as well, or this call would
        // deliver it again.
        router.BeginFrame(input);
        EXPECT_FALSE(input.GetMouseButtonUp(0)) << "released once";
    }
}

}  // namespace
}  // namespace engine
