#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/Ray.h"

namespace engine {

class PhysicsWorld;

// A volume that ray casts can hit and trigger volumes can sense. It takes part
// in its engine's physics only while enabled on an active object: it joins the
// world in OnEnable and leaves in OnDisable (subclasses that override either
// must call this base). The world reads its placement at each physics step.
class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0.f};  // offset in the object's local space

    // The volume at the transform's current placement.
    virtual ColliderShape worldShape() const = 0;
    Bounds worldBounds() const { return worldShape().bounds(); }

    // The world this collider is registered with, or null.
    PhysicsWorld* attachedWorld() const { return world_; }

    // Keeps the collider out of its world's grid and ray casts: an owner that
    // places many look-alike bodies itself (see PhysicsWorld::OutsideBodies)
    // tests them and finds their trigger contacts. It still takes a serial
    // from the world each time it is enabled, so its contacts sort as they
    // would inside. Once set, it stays.
    void KeepOutsideWorld();
    bool keptOutside() const { return keptOutside_; }
    // Renewed at every registration, inside or outside the world.
    uint32_t serial() const { return serial_; }
    // Enabled on an active object and known to a world, inside or outside.
    bool joined() const { return world_ != nullptr || outsideOf_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The collider's own settings that shape its volume, besides `center`:
    // the world re-reads the volume only when these, `center` or the
    // transform chain change. The default (NaN) makes it re-read every step.
    virtual glm::vec4 shapeSettings() const;

private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    PhysicsWorld* outsideOf_ = nullptr;  // joined, but kept outside this world
    bool keptOutside_ = false;
    int slot_ = -1;        // index in the world's collider list
    int proxy_ = -1;       // index of its snapshot in the world
    uint32_t serial_ = 0;  // new at every registration, so re-entry reads as new
    bool warnedNonFinite_ = false;
};

inline GameObject& RaycastHit::gameObject() const {
    return collider->gameObject();
}
inline Transform& RaycastHit::transform() const {
    return collider->transform();
}

}  // namespace engine
