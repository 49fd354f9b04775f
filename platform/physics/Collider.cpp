/*
 * Moves a collider in and out of the physics world as it is enabled and disabled, on one of two
 * routes chosen by keptOutside_.
 */
#include "platform/physics/Collider.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // Normally gone already through OnDisable; this covers teardown paths that skip it.
    if (world_) world_->Remove(*this);
    if (outsideOf_) outsideOf_->LeaveOutside(*this);
}

void Collider::KeepOutsideWorld() {
    if (keptOutside_) return;
    keptOutside_ = true;
    // A collider not in the world needs no move; its next OnEnable reads the flag.
    if (world_) world_->MoveOutside(*this);
}

glm::vec4 Collider::shapeSettings() const {
    // NaN differs even from itself, so a comparison never finds these settings unchanged.
    return glm::vec4(std::numeric_limits<float>::quiet_NaN());
}

void Collider::OnEnable() {
    if (keptOutside_)
        engine().physics().JoinOutside(*this);
    else
        engine().physics().Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
    if (outsideOf_) outsideOf_->LeaveOutside(*this);
}

}  // namespace engine
