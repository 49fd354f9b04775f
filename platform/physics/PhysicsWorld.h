#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Ray.h"
#include "platform/physics/SpatialGrid.h"

namespace engine {

// Colliders, triggers and ray casts of one engine. Main thread only.
//
// Queries see the world as it stood at the last Step (or SyncTransforms):
// colliders moved since then are found where they were. A collider that joins
// between steps is placed where it stands when it joins; one that leaves is
// gone at once.
class PhysicsWorld {
public:
    // A trigger contact of a body kept outside the world, as its owner found it.
    struct OutsideContact {
        uint64_t key = 0;  // ContactKey of the two serials: events are delivered in its order
        Collider* trigger = nullptr;
        uint32_t triggerSerial = 0;
        Collider* body = nullptr;
        uint32_t bodySerial = 0;
        bool enter = true;  // else the contact ended
    };
    // The owner of the bodies kept outside (Collider::KeepOutsideWorld): it
    // places and tests them itself, and at each Step reports their trigger
    // contacts that began or ended, which the world delivers with its own in
    // key order. One owner per world.
    class OutsideBodies {
    public:
        virtual ~OutsideBodies() = default;
        // Called by Step after the world has measured its own colliders and
        // before any trigger callback; appends events in key order.
        virtual void StepBodies(PhysicsWorld& world, std::vector<OutsideContact>& events) = 0;
        // A body kept outside was enabled (with a fresh serial) or disabled.
        virtual void BodyJoined(Collider& body) = 0;
        virtual void BodyLeft(Collider& body) = 0;
    };
    // A trigger volume as the last step measured it.
    struct TriggerView {
        uint32_t handle = 0;  // stays valid while Trigger(handle, serial) finds it
        uint32_t serial = 0;
        Collider* collider = nullptr;
        const ColliderShape* shape = nullptr;
        const Bounds* bounds = nullptr;  // loosened as the world's own tests use them
    };

    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Reads every collider's placement, then delivers trigger enters and exits
    // for this frame. Only colliders whose transform chain, `center` or size
    // changed since the last step are measured and re-filed again.
    void Step();
    // How long the last Step took to measure and find contacts, outside bodies
    // included, its trigger callbacks (game work) not; 0 unless steps are timed
    // (a benchmark's wish: the clock is read twice a step).
    double lastStepSeconds() const { return lastStepSeconds_; }
    void SetTimeSteps(bool on) { timeSteps_ = on; }
    // Drops every collider and every trigger contact.
    void Clear();
    // Reads every collider's placement again without delivering triggers.
    void SyncTransforms();

    // Nearest hit within maxDistance (infinity for no limit) on the layers of
    // the mask. Trigger volumes are skipped unless hitTriggers. As in common
    // engines, a collider that holds the origin is not hit. A zero or
    // non-finite direction, or a reach that is not positive, hits nothing.
    // `ignore` is left out: a caster passes its own collider so its ray does
    // not pay for testing the volume it starts in. Of colliders hit at exactly
    // the same distance, the one that joined the world first wins.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, int layerMask = LayerMask::Everything,
                                      bool hitTriggers = false,
                                      const Collider* ignore = nullptr) const;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance,
                                      int layerMask = LayerMask::Everything,
                                      bool hitTriggers = false,
                                      const Collider* ignore = nullptr) const;
    // Every hit, nearest first, one per collider.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance, int layerMask = LayerMask::Everything,
                                       bool hitTriggers = false) const;
    // Colliders whose volume overlaps or touches the sphere.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         int layerMask = LayerMask::Everything,
                                         bool hitTriggers = false) const;

    // Grid cell edge in world units; takes effect at the next Step.
    void SetCellSize(float size) { grid_.SetCellSize(size); }
    float cellSize() const { return grid_.cellSize(); }
    size_t colliderCount() const { return colliders_.size(); }

    // Called by Collider when it is enabled and disabled.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void JoinOutside(Collider& collider);
    void LeaveOutside(Collider& collider);
    void MoveOutside(Collider& collider);

    void SetOutsideBodies(OutsideBodies* owner) { outside_ = owner; }
    OutsideBodies* outsideBodies() const { return outside_; }
    // A registration serial, from the counter every collider's comes from.
    uint32_t TakeSerial();
    // The order key of a contact between two serials.
    static uint64_t ContactKey(uint32_t serialA, uint32_t serialB);
    // The bounds the world's own contact tests compare: the shape's, grown by a hair.
    static Bounds LooseBounds(const ColliderShape& shape);

    // Every trigger volume of the last step.
    template <class F>
    void ForEachTrigger(F&& visit) const {
        for (uint32_t t : triggers_) visit(View(t));
    }
    // Every trigger volume of the last step whose bounds meet b, once each.
    template <class F>
    void ForEachTriggerTouching(const Bounds& b, F&& visit) const {
        auto consider = [&](uint32_t i) {
            const Proxy& p = proxies_[i];
            if (p.trigger && p.valid && p.collider && p.bounds.Intersects(b)) visit(View(i));
        };
        for (uint32_t i : grid_.oversized()) consider(i);
        const SpatialGrid::CellRange range = grid_.RangeOf(b);
        if (range.CellCount() > kDirectTriggerCells) {
            for (uint32_t t : triggers_)
                if (grid_.IsGridded(t)) consider(t);
            return;
        }
        // A volume in several cells is taken in the one that holds the low
        // corner of where it meets b.
        SpatialGrid::ForEachCell(range, [&](uint64_t key) {
            grid_.ForEachInCell(key, [&](uint32_t i) {
                if (grid_.KeyOf(glm::max(proxies_[i].bounds.min, b.min)) == key) consider(i);
            });
        });
    }
    // The trigger if it is still the one that handle and serial named, else none.
    std::optional<TriggerView> Trigger(uint32_t handle, uint32_t serial) const;
    // Grows whenever a trigger volume joins, leaves, moves or changes.
    uint64_t triggerVersion() const { return triggerVersion_; }
    // Whether a collider that is not a trigger may be on any layer of the mask.
    bool MayHaveSolidsOn(int layerMask) const { return (solidLayers_ & layerMask) != 0; }

private:
    static constexpr uint64_t kDirectTriggerCells = 64;

    // A collider as it stood at the last step, under the index it keeps while in the world.
    // What a query rejects on comes first, so a miss reads one cache line.
    struct alignas(64) Proxy {
        Bounds bounds;
        Collider* collider = nullptr;  // null once it has left the world
        int layerBit = 0;
        bool trigger = false;
        bool valid = false;  // finite placement, filed in the grid
        ColliderShape shape;
        const GameObject* object = nullptr;
        uint32_t serial = 0;
    };
    // What the proxy's volume was measured from; kept apart so queries do
    // not drag it through the cache.
    struct Source {
        uint64_t transformVersion = 0;
        glm::vec3 center{0.f};
        glm::vec4 settings{0.f};
    };
    // Two colliders in contact; `a` is a trigger.
    struct Contact {
        uint64_t key = 0;  // lower serial << 32 | higher serial
        Ref<Collider> a;
        Ref<Collider> b;
        uint32_t serialA = 0;
        uint32_t serialB = 0;
    };
    struct Found {
        uint64_t key;
        uint32_t a;
        uint32_t b;
    };
    struct TriggerEvent {
        Contact contact;
        bool enter;
    };

    void Measure(Collider& collider, uint32_t index);
    bool Unchanged(const Collider& collider, const Source& source) const;
    void Snapshot();
    void FindContacts();
    void FindContactsOfGridded(uint32_t trigger);
    void FindContactsOfOversized(uint32_t trigger);
    void ConsiderPair(uint32_t trigger, uint32_t other);
    void DiffContacts();
    void Deliver();
    void DeliverTo(const TriggerEvent& event, bool toA);
    bool InWorld(const Ref<Collider>& collider, uint32_t serial) const;
    TriggerView View(uint32_t index) const;
    void MergeOutsideEvents();
    bool Accepts(const Proxy& p, int layerMask, bool hitTriggers) const;

    template <class F>
    void ForEachRayCandidate(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                             F&& test, const float* stopAfter) const;

    std::vector<Collider*> colliders_;
    std::vector<Proxy> proxies_;  // by Collider::proxy_; left-over slots are reused
    std::vector<Source> sources_;
    std::vector<uint32_t> freeProxies_;
    std::vector<uint32_t> triggers_;
    SpatialGrid grid_;

    std::vector<Found> found_;
    std::vector<Contact> contacts_;  // sorted by key
    std::vector<Contact> nextContacts_;
    std::vector<TriggerEvent> events_;
    std::vector<OutsideContact> outsideEvents_;
    std::vector<TriggerEvent> merged_;
    OutsideBodies* outside_ = nullptr;
    uint64_t triggerVersion_ = 0;
    bool contactsMayChange_ = true;
    double lastStepSeconds_ = 0;
    bool timeSteps_ = false;
    int solidLayers_ = 0;
    uint32_t nextSerial_ = 0;
    bool stepping_ = false;
};

}  // namespace engine
