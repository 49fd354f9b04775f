#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // Normally gone already through OnDisable; this covers teardown paths that skip it.
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
    engine().physics().Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace engine
