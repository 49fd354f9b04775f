#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/Screen.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// Wanders the drone over the HUD: heads for a random point in the lower-left
// panel region and picks another when it gets there or strays off screen.
// Reads its place from `buttonObj` and writes its own object, so the two must
// be one object or the button a child at the origin.
class DroneButton : public engine::Component {
public:
    engine::GameObject* buttonObj = nullptr;
    // HUD units per frame; a fixed step, not scaled by the frame time.
    float speed = 2;
    // How far past a screen edge the drone may drift before it turns.
    float screenEdgeBuffer = 50;
    int heightInPanel = 0;  // lowest y of a destination
    int widthtInPanel = 0;  // lowest x of a destination
    // How far destinations reach past those lowest values; by default a third
    // of the screen down and 1/1.4 of it across. A scene narrows them to keep
    // the drone in a band of its own, off the stations.
    float panelWidth = static_cast<float>(engine::Screen::width) / 1.4f;
    int panelHeight = engine::Screen::height / 3;
    engine::RectTransform* rectTransform = nullptr;
    glm::vec3 destination{0.f};

    void Start() override;
    void Update() override;

private:
    glm::vec3 CurrentPosition() const;
    bool NeedsNewDestination(const glm::vec3& position) const;
    void ChooseDestination();
};
