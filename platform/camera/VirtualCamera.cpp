#include "platform/camera/VirtualCamera.h"

#include "platform/camera/CameraBrain.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
// Shared by every camera so that "most recently set" compares across them.
uint64_t gPrioritySets = 0;
}  // namespace

void VirtualCamera::SetPriority(int priority) {
    priority_ = priority;
    prioritySetOrder_ = ++gPrioritySets;
}

void VirtualCamera::UpdateRig() {
    if (Transform* target = Follow.get())
        transform().SetPosition(target->position() + followOffset);
    if (Transform* target = LookAt.get()) {
        const glm::vec3 toTarget = target->position() - transform().position();
        // Standing on the target leaves the rotation as it was.
        if (glm::dot(toTarget, toTarget) > 1e-12f) transform().SetRotation(LookRotation(toTarget));
    }
}

CameraPose VirtualCamera::Pose() const {
    return {transform().position(), transform().rotation(), fieldOfView, lensShift};
}

void VirtualCamera::OnEnable() {
    engine().cameras().Register(*this);
}

void VirtualCamera::OnDisable() {
    engine().cameras().Unregister(*this);
}

}  // namespace engine
