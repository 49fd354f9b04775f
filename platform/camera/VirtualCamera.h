#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/camera/CameraPose.h"
#include "platform/core/Component.h"

namespace engine {

// A candidate view for the camera brain. While enabled it competes by
// priority; the brain shows the winner. The view is the object's own world
// position and rotation; with `Follow` set the object is kept at the target's
// position plus `followOffset`, with `LookAt` set it is turned to face it.
class VirtualCamera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    glm::vec2 lensShift{0.0f};  // the picture moved on the screen, fractions of it (+y up)
    Ref<Transform> Follow;
    glm::vec3 followOffset{0.0f};
    Ref<Transform> LookAt;

    int Priority() const { return priority_; }
    // Setting a priority, even an unchanged one, makes this camera the newest
    // among cameras of equal priority.
    void SetPriority(int priority);
    uint64_t prioritySetOrder() const { return prioritySetOrder_; }

    // Moves the object to its follow and look-at targets; the brain calls it each frame.
    void UpdateRig();
    CameraPose Pose() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    int priority_ = 10;
    uint64_t prioritySetOrder_ = 0;  // 0: never set
};

}  // namespace engine
