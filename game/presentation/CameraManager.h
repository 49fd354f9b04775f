#pragma once
#include <limits>

#include <glm/glm.hpp>

#include "game/Enums.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace engine {
class Canvas;
class Transform;
class VirtualCamera;
}  // namespace engine

// Flies the view between the player's camera and the station and road unlock
// cameras, hiding the HUD while it is away. Its own object is the camera rig,
// which climbs with every station unlocked.
class CameraManager : public engine::Component {
public:
    static constexpr float kDefaultRigHeight = 63.f;
    static constexpr float kRigRisePerStation = 3.f;
    static constexpr int kLive = 1;
    static constexpr int kNotLive = 0;

    engine::VirtualCamera* stateUnlockCamera = nullptr;
    engine::VirtualCamera* roadUnlockCamera = nullptr;
    engine::VirtualCamera* movementCamera = nullptr;
    float timeForCameraSwitching = 0.f;
    glm::vec3 offset{0.f};
    engine::Transform* startingPoint = nullptr;
    engine::Canvas* UICanvas = nullptr;
    float delayForUnlock = 0.f;
    // The rig heights the level can reach (the first run's, and one rise per
    // station to buy): a damaged "camerapos" is read clamped to them.
    float lowestRigHeight = kDefaultRigHeight;
    float highestRigHeight = std::numeric_limits<float>::max();

    void Start() override;

    void GotoNewCamera(Enums::CameraType type);
    // Parks an unlock camera over the target; its height always follows the
    // station unlock camera's, whatever the target's.
    void SetNewPosition(Enums::CameraType type, glm::vec3 position);
    // Started on the caller's component: the flight back ends with the
    // caller's own routine.
    engine::Routine ReturnToMainCamera(Enums::CameraType type, glm::vec3 position);
    // Stores the rig's height after the rise of a station unlock, so the
    // station's purchase can store it together with its count and price.
    void StoreRisenRigHeight();
    // From GotoNewCamera until a return has handed the HUD back.
    bool isAway() const { return away_; }

private:
    engine::VirtualCamera* UnlockCamera(Enums::CameraType type) const;
    void SetCanvasEnabled(bool enabled);
    void SetPriority(engine::VirtualCamera* camera, int priority);
    void RaiseRig();
    float ReadRigHeight();

    bool away_ = false;
};
