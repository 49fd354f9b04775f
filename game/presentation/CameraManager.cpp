/*
 * Moves the view by swapping priorities between virtual cameras. GotoNewCamera hides the canvas
 * and makes an unlock camera live; ReturnToMainCamera hands the view back, waits for the blend,
 * parks the unlock camera at its next target and shows the canvas again. The rig's height is kept
 * in the store: Start reads it and each station return raises it.
 */
#include "game/presentation/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "game/presentation/AudioManager.h"
#include "game/state/StoreKeys.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Canvas.h"

namespace {
const char* const kRigHeightKey = StoreKeys::kRigHeight;

std::string Text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

void CameraManager::Start() {
    SetCanvasEnabled(true);
    if (!startingPoint) {
        engine::Log::Warning("CameraManager: no startingPoint for the camera rig");
        return;
    }
    const glm::vec3 start = startingPoint->position();
    // The starting point sets x and z only; its own height is ignored in favour of the stored one.
    transform().SetPosition({start.x, ReadRigHeight(), start.z});
}

// Read once a start; the stored value stays until the next station raises the rig.
float CameraManager::ReadRigHeight() {
    const double stored = engine().store().GetFloat(kRigHeightKey, kDefaultRigHeight);
    const double lowest = lowestRigHeight;
    // std::clamp is undefined when its low bound exceeds its high one, so a reversed pair
    // collapses to the lowest height.
    const double highest = std::max(lowestRigHeight, highestRigHeight);
    // With limits of 63 and 72, a stored 500 becomes 72 and a stored 10 becomes 63. NaN or
    // infinity also gives 63, and the test below still warns, because NaN differs from every
    // number.
    const double height = std::isfinite(stored) ? std::clamp(stored, lowest, highest) : lowest;
    if (height != stored) {
        engine::Log::Warning("CameraManager: stored \"" + std::string(kRigHeightKey) + "\" " +
                             Text(stored) + " is outside this level's " + Text(lowest) + " to " +
                             Text(highest) + "; using " + Text(height) +
                             " until a station raises the rig");
    }
    return static_cast<float>(height);
}

void CameraManager::GotoNewCamera(Enums::CameraType type) {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::CameraShift, 1.f);
    SetCanvasEnabled(false);
    away_ = true;
    SetPriority(movementCamera, kNotLive);
    SetPriority(UnlockCamera(type), kLive);
}

void CameraManager::SetNewPosition(Enums::CameraType type, glm::vec3 position) {
    engine::VirtualCamera* camera = UnlockCamera(type);
    if (!camera || !stateUnlockCamera) {
        engine::Log::Warning("CameraManager: no unlock camera to park");
        return;
    }
    const float height = stateUnlockCamera->transform().position().y;
    // The offset is subtracted: with offset.z at 10, a target at z 50 parks the camera at z 40.
    camera->transform().SetPosition(
        {position.x - offset.x, height - offset.y, position.z - offset.z});
}

engine::Routine CameraManager::ReturnToMainCamera(Enums::CameraType type, glm::vec3 position) {
    // The routine runs on the caller's component, so it may outlive this one.
    const engine::Ref<CameraManager> self(this);
    const float switching = timeForCameraSwitching;
    if (type == Enums::CameraType::StateCamera) {
        RaiseRig();
        co_await engine::WaitForSeconds{switching};
        if (!self) co_return;
    }
    SetPriority(movementCamera, kLive);
    SetPriority(UnlockCamera(type), kNotLive);
    // Wait for the blend home before the unlock camera jumps to its next target.
    co_await engine::WaitForSeconds{switching + 0.5f};
    if (!self) co_return;
    SetNewPosition(type, position);
    SetCanvasEnabled(true);
    away_ = false;
}

engine::VirtualCamera* CameraManager::UnlockCamera(Enums::CameraType type) const {
    // Any type other than RoadCamera gets the station camera.
    return type == Enums::CameraType::RoadCamera ? roadUnlockCamera : stateUnlockCamera;
}

void CameraManager::SetCanvasEnabled(bool enabled) {
    if (!UICanvas) {
        engine::Log::Warning("CameraManager: no UICanvas");
        return;
    }
    UICanvas->SetEnabled(enabled);
}

void CameraManager::SetPriority(engine::VirtualCamera* camera, int priority) {
    if (!camera) {
        engine::Log::Warning("CameraManager: a virtual camera is not linked");
        return;
    }
    camera->SetPriority(priority);
}

void CameraManager::RaiseRig() {
    engine::Transform& rig = transform();
    rig.SetPosition(rig.position() + glm::vec3(0.f, kRigRisePerStation, 0.f));
    // A station unlock has stored this height with its purchase already; the
    // same value again changes nothing.
    engine().store().SetFloat(kRigHeightKey, rig.position().y);
}

void CameraManager::StoreRisenRigHeight() {
    // Must run before RaiseRig, while the rig is still at its old height. From 63 it stores 66,
    // and RaiseRig then moves to 66 and stores that again; called after the rise it would store
    // 69.
    engine().store().SetFloat(kRigHeightKey, transform().position().y + kRigRisePerStation);
}
