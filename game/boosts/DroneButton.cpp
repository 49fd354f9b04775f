/*
 * Moves a HUD object in fixed steps toward a random point and picks a new point on nearing it or
 * leaving the buffered screen area. Start makes the current place the destination, so the first
 * unpaused Update normally counts as an arrival and draws a real one.
 */
#include "game/boosts/DroneButton.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace {
constexpr float kArrivedDistance = 10.f;

// Steps along the line by at most maxStep: from (0, 0, 0) to (30, 40, 0) with step 2 the distance
// is 50, so the result is (1.2, 1.6, 0). A target within one step is returned exactly, which
// prevents overshoot, and the zero test prevents a division by zero.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 delta = to - from;
    const float distance = glm::length(delta);
    if (distance == 0.f || distance <= maxStep) return to;
    return from + delta / distance * maxStep;
}
}  // namespace

void DroneButton::Start() {
    if (!buttonObj) {
        engine::Log::Error("DroneButton: no button object to move");
        return;
    }
    rectTransform = buttonObj->GetComponent<engine::RectTransform>();
    if (!rectTransform)
        engine::Log::Warning("DroneButton: button object " + buttonObj->name +
                             " has no RectTransform; using its transform");
    destination = CurrentPosition();
}

void DroneButton::Update() {
    // Its step is per frame, not per second, so a paused game must hold it still itself.
    if (!buttonObj || engine().time().paused()) return;
    transform().SetPosition(MoveTowards(CurrentPosition(), destination, speed));
    if (NeedsNewDestination(CurrentPosition())) ChooseDestination();
}

glm::vec3 DroneButton::CurrentPosition() const {
    // The rectangle sits on the button's transform, so both read the same place.
    return buttonObj->transform().position();
}

// With the default buffer of 50, x = -60 keeps this true, so a fresh destination is drawn every
// unpaused frame until the drone is back within bounds.
bool DroneButton::NeedsNewDestination(const glm::vec3& position) const {
    constexpr float width = static_cast<float>(engine::Screen::width);
    constexpr float height = static_cast<float>(engine::Screen::height);
    return glm::distance(position, destination) < kArrivedDistance ||
           position.x < -screenEdgeBuffer || position.x > width + screenEdgeBuffer ||
           position.y < -screenEdgeBuffer || position.y > height + screenEdgeBuffer;
}

void DroneButton::ChooseDestination() {
    const float x = engine::Random::Range(0.f, panelWidth);
    const int y = engine::Random::Range(0, panelHeight);
    // The offsets shift the drawn range: widthtInPanel 100 with panelWidth 700 puts x between 100
    // and 800.
    destination = {x + static_cast<float>(widthtInPanel), static_cast<float>(y + heightInPanel),
                   0.f};
}
