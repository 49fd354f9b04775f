/*
 * Keeps per-frame press and release flags beside the held state, which outlives EndFrame.
 */
#include "platform/input/Input.h"

namespace engine {

void Input::PressButton(int button, int clicks) {
    if (!Valid(button)) return;
    down_[button] = true;
    held_[button] = true;
    clickCount_ = clicks;
}

void Input::ReleaseButton(int button) {
    if (!Valid(button)) return;
    // A release without a held press raises no up flag.
    if (held_[button]) up_[button] = true;
    held_[button] = false;
}

void Input::EndFrame() {
    if (!held_[0]) primaryTaken_ = false;  // the taken press has been released
    down_.fill(false);
    up_.fill(false);
    scroll_ = {0.f, 0.f};
}

}  // namespace engine
