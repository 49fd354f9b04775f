#pragma once
#include <SDL.h>

#include <array>
#include <glm/glm.hpp>

#include "platform/sdl/Letterbox.h"

namespace engine {

class Input;

// Turns SDL mouse and touch events into the engine's pointer, in reference
// coordinates. Mouse buttons left, right and middle are the primary,
// secondary and middle pointer buttons; the first finger down is the primary
// button until it lifts, and further fingers are ignored. SDL's own mouse
// events made up from touches are skipped, so a tap is not counted twice.
//
// A button is down for at least one frame: a release that comes in the same frame as its
// press (a quick tap whose touchstart and touchend a browser hands over together) is held
// back to the next frame, as a finger on a phone's screen would be seen.
class PointerRouter {
public:
    // Call before the frame's events: releases held back from the last frame go out now.
    void BeginFrame(Input& input);
    // False when the event is not a pointer event.
    bool Route(const SDL_Event& event, Input& input, const Letterbox& letterbox,
               glm::vec2 windowPoints);

    // -1 for buttons the game has no use for.
    static int ButtonIndex(Uint8 sdlButton);

private:
    bool RouteFinger(const SDL_TouchFingerEvent& finger, Uint32 type, Input& input,
                     const Letterbox& letterbox, glm::vec2 windowPoints);

    void Press(Input& input, int button, int clicks);
    void Release(Input& input, int button);

    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    static constexpr int kButtons = 3;
    std::array<bool, kButtons> releaseHeld_{};
};

}  // namespace engine
