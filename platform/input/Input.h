#pragma once
#include <array>
#include <glm/glm.hpp>

namespace engine {

// The pointer as the game sees it. Positions are in the 720 x 1280 reference
// frame with the origin at the top left; touch maps to the primary button.
// A backend (or a test) feeds it before the frame; EndFrame clears the
// went-down and went-up flags.
//
// A primary press that the UI takes for itself (one on a panel that covers
// the game) is hidden from the Get* reads until it is released: the game never
// sees it go down, be held or come up. The UI reads the pointer whole.
class Input {
public:
    static constexpr int kButtons = 3;  // primary, secondary, middle

    bool GetMouseButtonDown(int button) const { return Seen(button) && down_[button]; }
    bool GetMouseButton(int button) const { return Seen(button) && held_[button]; }
    bool GetMouseButtonUp(int button) const { return Seen(button) && up_[button]; }
    // The pointer as it is, taken presses included: for the UI's own routing.
    bool RawButtonDown(int button) const { return Valid(button) && down_[button]; }
    bool RawButtonUp(int button) const { return Valid(button) && up_[button]; }
    // Whether the primary press that went down this frame belongs to the UI
    // alone; the UI decides at every press, and a release ends it.
    void SetPrimaryPressTaken(bool taken) { primaryTaken_ = taken && (down_[0] || held_[0]); }
    bool primaryPressTaken() const { return primaryTaken_; }
    glm::vec2 mousePosition() const { return position_; }
    glm::vec2 mouseScrollDelta() const { return scroll_; }
    int clickCount() const { return clickCount_; }
    bool touchSupported() const { return touchSupported_; }

    // --- fed by a backend or a test ---
    void SetPointerPosition(glm::vec2 p) { position_ = p; }
    void PressButton(int button, int clicks = 1);
    void ReleaseButton(int button);
    void AddScroll(glm::vec2 delta) { scroll_ += delta; }
    void SetTouchSupported(bool value) { touchSupported_ = value; }
    void EndFrame();

private:
    static bool Valid(int b) { return b >= 0 && b < kButtons; }
    bool Seen(int b) const { return Valid(b) && !(b == 0 && primaryTaken_); }
    std::array<bool, kButtons> down_{}, held_{}, up_{};
    glm::vec2 position_{0.f};
    glm::vec2 scroll_{0.f};
    int clickCount_ = 0;
    bool touchSupported_ = false;
    bool primaryTaken_ = false;
};

}  // namespace engine
