/*
 * Turns the registered virtual cameras into one output pose and converts between screen points and
 * world space with it. Update moves the camera rigs, picks a winner, lets Activate start or skip a
 * blend when the winner changed, then writes the output pose. The screen conversions read that
 * stored pose, so between updates they match the last computed view, not the cameras' current
 * transforms.
 */
#include "platform/camera/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/tween/Ease.h"

namespace engine {

namespace {
// A weight of 0 gives `from` and 1 gives `to`. Rotation uses slerp so the result stays a unit
// quaternion and turns at an even rate.
CameraPose Blend(const CameraPose& from, const CameraPose& to, float w) {
    return {glm::mix(from.position, to.position, w), glm::slerp(from.rotation, to.rotation, w),
            from.fov + (to.fov - from.fov) * w, glm::mix(from.lensShift, to.lensShift, w)};
}

float TanHalfFov(float fovDegrees) {
    return std::tan(glm::radians(fovDegrees) * 0.5f);
}

bool ValidScreen(glm::vec2 size) {
    return size.x > 0.0f && size.y > 0.0f;
}
}  // namespace

// Removing first keeps one entry per camera and gives a re-enabled camera a fresh, higher order
// number for the last tie-break.
void CameraBrain::Register(VirtualCamera& camera) {
    Unregister(camera);
    cameras_.push_back({Ref<VirtualCamera>(camera), ++enables_});
}

void CameraBrain::Unregister(VirtualCamera& camera) {
    std::erase_if(cameras_, [&](const Entry& e) { return e.camera.get() == &camera; });
}

VirtualCamera* CameraBrain::ChooseLive() const {
    const Entry* best = nullptr;
    for (const Entry& e : cameras_) {
        const VirtualCamera* c = e.camera.get();
        if (!c) continue;
        if (!best) {
            best = &e;
            continue;
        }
        const VirtualCamera* b = best->camera.get();
        // Each later key counts only when the earlier ones are equal. With two cameras at priority
        // 10, one never set (order 0) and one set explicitly (order 1), the second wins even if
        // the first was enabled later.
        if (c->Priority() != b->Priority()) {
            if (c->Priority() > b->Priority()) best = &e;
        } else if (c->prioritySetOrder() != b->prioritySetOrder()) {
            if (c->prioritySetOrder() > b->prioritySetOrder()) best = &e;
        } else if (e.enabledOrder > best->enabledOrder) {
            best = &e;
        }
    }
    return best ? best->camera.get() : nullptr;
}

bool CameraBrain::Activate(VirtualCamera* live) {
    VirtualCamera* previous = active_.get();
    active_ = live;
    // Kept apart from active_, which turns null by itself when the camera is destroyed.
    hadActive_ = live != nullptr;
    bool started = false;
    if (!live) {
        // hasOutput_ stays true here, so a camera that appears later eases in from the held view
        // instead of cutting.
        blending_ = false;  // the view stays where it was
    } else if (hasOutput_ && blendTime > 0.0f) {
        blendFrom_ = output_;  // mid-blend this is the blended pose
        blendElapsed_ = 0;
        blending_ = started = true;
    } else {
        blending_ = false;
    }
    // Runs after the blend state is settled, so a handler that asks for the active camera or
    // IsBlending sees the new values.
    if (onCameraActivated) onCameraActivated(previous, live);
    return started;
}

void CameraBrain::Update(float unscaledDeltaTime) {
    // Must come before the loop below, which dereferences each entry without a null check.
    std::erase_if(cameras_, [](const Entry& e) { return !e.camera; });
    for (const Entry& e : cameras_) e.camera->UpdateRig();

    bool started = false;
    // A destroyed live camera reads as null, so remember that there was one.
    VirtualCamera* live = ChooseLive();
    // The second test covers a destroyed live camera with no successor: both pointers are null and
    // look equal, yet the change must still be reported.
    if (live != active_.get() || (hadActive_ && !active_)) started = Activate(live);
    VirtualCamera* active = active_.get();
    if (!active) {
        blending_ = false;  // the view stays where it was
        return;
    }

    // Read afresh each frame, so a blend heads for where a moving camera is now, not where it was
    // at the switch.
    const CameraPose target = active->Pose();
    hasOutput_ = true;
    if (!blending_) {
        output_ = target;
        return;
    }
    // The frame that switched cameras shows the old view; the blend runs from the next.
    if (!started && unscaledDeltaTime > 0.0f) blendElapsed_ += unscaledDeltaTime;
    // Also ends the blend when blendTime was lowered to 0 midway, before the division below.
    if (blendElapsed_ >= blendTime) {
        blending_ = false;
        output_ = target;
        return;
    }
    output_ = Blend(blendFrom_, target, SmoothStep01(blendElapsed_ / blendTime));
}

Ray CameraBrain::ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const {
    if (!ValidScreen(screenSize)) {
        Log::Warning("CameraBrain: screen size must be positive");
        return {output_.position, output_.forward()};
    }
    const float tanHalf = TanHalfFov(output_.fov);
    const float aspect = screenSize.x / screenSize.y;
    const glm::vec2 shift = output_.lensShift;
    // Undoes the lens shift before mapping to -1..1. On a 720 wide screen with shift.x = 0.1,
    // pixel 432 gives 0.6 - 0.1 = 0.5, hence 0, the view axis. In y the shift is added, because
    // pixels grow downward while the shift grows upward.
    const float ndcX = 2.0f * (screenPoint.x / screenSize.x - shift.x) - 1.0f;
    const float ndcY = 1.0f - 2.0f * (screenPoint.y / screenSize.y + shift.y);
    const glm::vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    return {output_.position, glm::normalize(output_.rotation * local)};
}

glm::vec3 CameraBrain::WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const {
    const glm::vec3 local = glm::inverse(output_.rotation) * (world - output_.position);
    // A point level with the eye has no projection, as the division by depth would blow up; it
    // reports the screen centre instead. Points behind the view do go through the division and
    // come out mirrored, so check z before using x and y.
    if (!ValidScreen(screenSize) || std::abs(local.z) < 1e-6f)
        return {screenSize.x * 0.5f, screenSize.y * 0.5f, local.z};
    const float tanHalf = TanHalfFov(output_.fov);
    const float aspect = screenSize.x / screenSize.y;
    const float ndcX = local.x / (local.z * tanHalf * aspect);
    const float ndcY = local.y / (local.z * tanHalf);
    const glm::vec2 shift = output_.lensShift;
    return {((ndcX + 1.0f) * 0.5f + shift.x) * screenSize.x,
            ((1.0f - ndcY) * 0.5f - shift.y) * screenSize.y, local.z};
}

}  // namespace engine
