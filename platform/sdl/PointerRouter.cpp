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
            if (index < 0) return true;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                input.PressButton(index, b.clicks);
            else
                input.ReleaseButton(index);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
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
        input.PressButton(0, 1);
    } else if (type == SDL_FINGERUP) {
        input.ReleaseButton(0);
        fingerDown_ = false;
    }
    return true;
}

}  // namespace engine
