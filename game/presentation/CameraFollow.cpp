/*
 * Each frame puts this object at the target's position plus the offset, then optionally casts a
 * ray towards the target and logs whether the hit is on kSightLayer.
 */
#include "game/presentation/CameraFollow.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

void CameraFollow::Update() {
    if (!target) return;
    transform().SetPosition(target->position() + offset);
    if (shouldCheckOcclusion) CheckOcclusion();
}

void CameraFollow::CheckOcclusion() {
    const glm::vec3 from = transform().position();
    const glm::vec3 towards = target->position() - from;
    const float length = glm::length(towards);
    // With an offset of zero the camera sits on the target, and dividing by that length would give
    // NaN; a zero direction is used instead.
    const glm::vec3 direction = length < 0.00001f ? glm::vec3(0.f) : towards / length;
    const auto hit =
        engine().physics().Raycast(from, direction, std::numeric_limits<float>::infinity(),
                                   engine::LayerMask::DefaultRaycastLayers);
    // Only the log is kept of the diagnostic; there is no editor view to draw its lines in.
    if (!hit) return;
    engine::Log::Info(hit->gameObject().layer == kSightLayer ? "if" : "else");
}
