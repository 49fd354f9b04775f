/*
 * Events pass through one switch, which moves the pointer before it changes a button, so a press
 * is recorded at the place where it happened. Mouse buttons and the tracked finger end in the same
 * Press and Release helpers, which share one held-back flag per button. Those flags are settled at
 * the start of the next frame, so BeginFrame has to run before that frame's events are routed.
 */
#include "platform/sdl/PointerRouter.h"

#include "platform/input/Input.h"

namespace engine {

int PointerRouter::ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

void PointerRouter::BeginFrame(Input& input) {
    for (int b = 0; b < kButtons; ++b) {
        if (releaseHeld_[b]) input.ReleaseButton(b);
        releaseHeld_[b] = false;
    }
}

void PointerRouter::Press(Input& input, int button, int clicks) {
    input.PressButton(button, clicks);
    // Down, up, down within one frame must end with the button held, so a new press cancels the
    // release still waiting.
    releaseHeld_[button] = false;
}

void PointerRouter::Release(Input& input, int button) {
    // Input keeps "went down" only for the frame of the press.
    if (input.GetMouseButtonDown(button)) {
        releaseHeld_[button] = true;
        return;
    }
    input.ReleaseButton(button);
}

bool PointerRouter::Route(const SDL_Event& event, Input& input, const Letterbox& letterbox,
                          glm::vec2 windowPoints) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.SetPointerPosition(letterbox.WindowToReference(
                {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            if (b.which == SDL_TOUCH_MOUSEID) return true;
            input.SetPointerPosition(
                letterbox.WindowToReference({static_cast<float>(b.x), static_cast<float>(b.y)}));
            const int index = ButtonIndex(b.button);
            // The position is already updated, so a button without an index still moves the
            // pointer and counts as handled.
            if (index < 0) return true;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                Press(input, index, b.clicks);
            else
                Release(input, index);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // A flipped wheel reports reversed signs; the factor turns them back, so 1.0 arrives
            // as -1.0.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            input.AddScroll(glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * flip);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return RouteFinger(event.tfinger, event.type, input, letterbox, windowPoints);
        default:
            return false;
    }
}

bool PointerRouter::RouteFinger(const SDL_TouchFingerEvent& finger, Uint32 type, Input& input,
                                const Letterbox& letterbox, glm::vec2 windowPoints) {
    // Tracking starts only while no finger is tracked. A second finger fails the id test below and
    // is swallowed as handled.
    if (type == SDL_FINGERDOWN && !fingerDown_) {
        fingerDown_ = true;
        finger_ = finger.fingerId;
    } else if (!fingerDown_ || finger.fingerId != finger_) {
        return true;
    }
    // Finger positions come normalised to the window.
    input.SetPointerPosition(
        letterbox.WindowToReference(glm::vec2(finger.x, finger.y) * windowPoints));
    if (type == SDL_FINGERDOWN) {
        Press(input, 0, 1);
    } else if (type == SDL_FINGERUP) {
        Release(input, 0);
        // The next finger to land becomes the pointer. One already resting on the screen does not,
        // since its motion alone starts no tracking.
        fingerDown_ = false;
    }
    return true;
}

}  // namespace engine
