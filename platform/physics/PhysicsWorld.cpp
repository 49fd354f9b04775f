/*
 * Keeps a measured copy of each registered collider and answers ray casts, sphere queries and
 * trigger contacts from those copies, not from the live objects. Joining gives a collider a proxy
 * index, under which the grid files it, and a serial, which tells one registration from the next.
 * A step re-measures what changed, finds overlapping pairs, lets the outside owner add its events,
 * compares the pairs with the last step and then calls the components. Callbacks can change the
 * world during delivery, so contacts carry references and serials that are checked again before
 * use.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Direction.h"

namespace engine {

namespace {

// Bounds grown by a hair, so the cheap bounds cuts never drop a hit that the
// exact shape test would find right on an edge or corner.
Bounds Loosened(const Bounds& b) {
    // Float rounding grows with the size of the number, so the pad follows the largest coordinate:
    // at 999 it is 1e-5 * 1000 = 0.01 on each side.
    const glm::vec3 m = glm::max(glm::abs(b.min), glm::abs(b.max));
    const float pad = 1e-5f * (1.f + std::max({m.x, m.y, m.z}));
    return {b.min - pad, b.max + pad};
}

int LayerBit(int layer) {
    // A layer out of range gets no bit, so Accepts refuses it under every mask. Trigger contacts
    // do not look at layers and still include it.
    return layer >= 0 && layer < LayerMask::kLayerCount ? static_cast<int>(1u << layer) : 0;
}

uint64_t PairKey(uint32_t s1, uint32_t s2) {
    // Ordering the serials makes the key the same whichever collider comes first: 7 and 3 both
    // ways give 3 in the high half and 7 in the low half.
    const uint64_t lo = std::min(s1, s2);
    const uint64_t hi = std::max(s1, s2);
    return (lo << 32) | hi;
}

bool SameBounds(const Bounds& a, const Bounds& b) {
    return a.min == b.min && a.max == b.max;
}

// Slab test of the ray against an axis-aligned box: a cheap first cut before
// the exact shape test.
bool RayMeetsBounds(const Bounds& b, const glm::vec3& origin, const glm::vec3& inverseDir,
                    float maxDistance) {
    float t0 = 0.f;
    float t1 = maxDistance;
    for (int a = 0; a < 3; ++a) {
        // A zero direction component makes inverseDir infinite. With origin 5, a slab from 0 to 1
        // and +inf, both products are -inf, so t1 drops below t0 and the ray is rejected. Inside
        // the slab they are -inf and +inf and leave the limits alone.
        float ta = (b.min[a] - origin[a]) * inverseDir[a];
        float tb = (b.max[a] - origin[a]) * inverseDir[a];
        if (ta > tb) std::swap(ta, tb);
        // NaN from 0 * inf (ray in the slab's plane) keeps the old limits.
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
        if (t0 > t1) return false;
    }
    return true;
}

// DDA distances carry rounding; the grid pads every item by more than this,
// so stopping this much later than exact is always safe.
constexpr float kWalkSlack = 1e-4f;

// Rays whose reach lies within this many cells look them up instead of walking.
constexpr uint64_t kDirectCells = 8;

}  // namespace

PhysicsWorld::~PhysicsWorld() {
    Clear();
}

// ---------------------------------------------------------------- membership

uint32_t PhysicsWorld::TakeSerial() {
    // Zero is skipped when the counter wraps, so no registration gets it as a serial.
    if (++nextSerial_ == 0) ++nextSerial_;
    return nextSerial_;
}

uint64_t PhysicsWorld::ContactKey(uint32_t serialA, uint32_t serialB) {
    return PairKey(serialA, serialB);
}

Bounds PhysicsWorld::LooseBounds(const ColliderShape& shape) {
    return Loosened(shape.bounds());
}

void PhysicsWorld::JoinOutside(Collider& c) {
    // Joining twice is a no-op, which keeps the serial that running contacts rely on. Otherwise
    // the collider first leaves wherever it was, since it belongs to one world, inside or outside,
    // at a time.
    if (c.outsideOf_ == this) return;
    if (c.world_) c.world_->Remove(c);
    if (c.outsideOf_) c.outsideOf_->LeaveOutside(c);
    c.outsideOf_ = this;
    c.serial_ = TakeSerial();
    if (outside_) outside_->BodyJoined(c);
}

void PhysicsWorld::LeaveOutside(Collider& c) {
    if (c.outsideOf_ != this) return;
    // Cleared before the owner is told, so InWorld already rejects the body while BodyLeft runs.
    c.outsideOf_ = nullptr;
    if (outside_) outside_->BodyLeft(c);
}

// A collider already in the world keeps its serial as it moves outside: to
// its contacts it is the same registration.
void PhysicsWorld::MoveOutside(Collider& c) {
    if (c.world_ != this) return;
    const uint32_t serial = c.serial_;
    Remove(c);
    // InWorld accepts outsideOf_ as well as world_, so with the serial kept, a contact this world
    // held can still end with an exit event in DiffContacts rather than silently.
    c.outsideOf_ = this;
    c.serial_ = serial;
    if (outside_) outside_->BodyJoined(c);
}

void PhysicsWorld::Add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->Remove(c);
    if (c.outsideOf_) c.outsideOf_->LeaveOutside(c);
    c.world_ = this;
    c.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    // The serial must be set before Measure, which copies it into the proxy.
    c.serial_ = TakeSerial();
    uint32_t index;
    if (freeProxies_.empty()) {
        index = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
        sources_.emplace_back();
    } else {
        // A reused slot still holds the last occupant's data, but Remove marked it invalid, so
        // Measure counts a trigger placed there as newly joined.
        index = freeProxies_.back();
        freeProxies_.pop_back();
    }
    c.proxy_ = static_cast<int>(index);
    Measure(c, index);
    contactsMayChange_ = true;
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    const uint32_t index = static_cast<uint32_t>(c.proxy_);
    Proxy& p = proxies_[index];
    if (p.trigger) ++triggerVersion_;
    contactsMayChange_ = true;
    p.collider = nullptr;
    p.valid = false;
    grid_.Remove(index);
    freeProxies_.push_back(index);
    // The last pointer fills the gap, so removal takes constant time but reorders colliders_. The
    // collider may itself be the last one, which is why its own slot_ is reset only after this.
    // Proxy indices of the others do not move.
    Collider* last = colliders_.back();
    colliders_[static_cast<size_t>(c.slot_)] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    c.world_ = nullptr;
    c.slot_ = -1;
    c.proxy_ = -1;
}

// Contacts are dropped without exit events. When called from a trigger callback, the events still
// queued find their colliders out of the world in InWorld and deliver nothing. The serial counter
// runs on, so old handles do not match colliders that join afterwards.
void PhysicsWorld::Clear() {
    for (Collider* c : colliders_) {
        c->world_ = nullptr;
        c->slot_ = -1;
        c->proxy_ = -1;
    }
    colliders_.clear();
    proxies_.clear();
    sources_.clear();
    freeProxies_.clear();
    triggers_.clear();
    grid_.Clear();
    ++triggerVersion_;
    contactsMayChange_ = true;
    found_.clear();
    contacts_.clear();
    nextContacts_.clear();
    if (!stepping_) events_.clear();  // otherwise Deliver is walking it
}

bool PhysicsWorld::InWorld(const Ref<Collider>& collider, uint32_t serial) const {
    const Collider* c = collider.get();
    // The serial check catches a collider that was disabled and enabled again: the pointer is the
    // same, but Add gave it a new serial, so the old contact no longer counts.
    return c && (c->world_ == this || c->outsideOf_ == this) && c->serial_ == serial;
}

PhysicsWorld::TriggerView PhysicsWorld::View(uint32_t index) const {
    const Proxy& p = proxies_[index];
    // The shape and bounds pointers lead into proxies_, so they last only until Add grows that
    // vector or Clear empties it.
    return {index, p.serial, p.collider, &p.shape, &p.bounds};
}

std::optional<PhysicsWorld::TriggerView> PhysicsWorld::Trigger(uint32_t handle,
                                                               uint32_t serial) const {
    if (handle >= proxies_.size()) return std::nullopt;
    const Proxy& p = proxies_[handle];
    // The slot may since have gone to another collider; the serial tells the two apart.
    if (!p.collider || !p.valid || !p.trigger || p.serial != serial) return std::nullopt;
    return View(handle);
}

// ---------------------------------------------------------------- snapshot

namespace {

bool Same(const glm::vec4& a, const glm::vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

// Takes the collider's volume as it stands now and files it in the grid.
void PhysicsWorld::Measure(Collider& c, uint32_t index) {
    Proxy& p = proxies_[index];
    // The old flag, bounds and validity are read before they are overwritten, because the version
    // check below compares old with new.
    const bool wasTrigger = p.trigger && p.valid;
    p.collider = &c;
    p.object = &c.gameObject();
    p.serial = c.serial_;
    p.trigger = c.isTrigger;
    p.layerBit = LayerBit(p.object->layer);
    const Bounds before = p.bounds;
    const bool wasValid = p.valid;
    p.shape = c.worldShape();
    p.valid = p.shape.IsFinite();
    // Stored for a non-finite shape too, so it is measured again only when its inputs compare as
    // changed.
    sources_[index] = {c.transform().hierarchyVersion(), c.center, c.shapeSettings()};
    if (p.valid) {
        p.bounds = Loosened(p.shape.bounds());
        grid_.Place(index, p.bounds);
        // Re-arms the warning, so a collider that recovers and goes bad again is reported once
        // more.
        c.warnedNonFinite_ = false;
        if (p.trigger != wasTrigger || (p.trigger && (!wasValid || !SameBounds(before, p.bounds))))
            ++triggerVersion_;
        // Add measures between steps, so the new layer is noted at once. Bits are removed only
        // when Snapshot rebuilds the mask, which is why MayHaveSolidsOn can say yes for a layer
        // that has since emptied.
        if (!p.trigger) solidLayers_ |= p.layerBit;
        return;
    }
    if (p.trigger || wasTrigger) ++triggerVersion_;
    // The collider leaves the grid but keeps its proxy index and its place in colliders_, so
    // Snapshot goes on checking it and files it again once it is finite.
    grid_.Remove(index);
    if (!c.warnedNonFinite_) {
        c.warnedNonFinite_ = true;
        Log::Warning("Collider on '" + p.object->name +
                     "' has a non-finite position or size; it takes no part in physics until "
                     "it is finite again");
    }
}

bool PhysicsWorld::Unchanged(const Collider& c, const Source& source) const {
    // NaN is unequal to itself, so a collider with NaN in its center is measured again at every
    // Snapshot; warnedNonFinite_ keeps that from filling the log.
    return c.transform().hierarchyVersion() == source.transformVersion &&
           c.center == source.center && Same(c.shapeSettings(), source.settings);
}

void PhysicsWorld::Snapshot() {
    // A new cell size files everything again.
    const bool refile = grid_.CellSizePending();
    if (refile) {
        // Emptying the grid means every valid proxy must be placed again in the loop below:
        // changed ones by Measure, the others by the explicit Place.
        grid_.Clear();
        contactsMayChange_ = true;
    }
    triggers_.clear();
    solidLayers_ = 0;
    for (Collider* c : colliders_) {
        const uint32_t index = static_cast<uint32_t>(c->proxy_);
        Proxy& p = proxies_[index];
        if (!Unchanged(*c, sources_[index])) {
            Measure(*c, index);
            contactsMayChange_ = true;
        } else {
            // Flag and layer may change without moving anything.
            if (p.trigger != c->isTrigger) {
                ++triggerVersion_;
                contactsMayChange_ = true;
            }
            p.trigger = c->isTrigger;
            p.layerBit = LayerBit(p.object->layer);
            if (refile && p.valid) grid_.Place(index, p.bounds);
        }
        if (p.valid && p.trigger) triggers_.push_back(index);
        if (p.valid && !p.trigger) solidLayers_ |= p.layerBit;
    }
    grid_.FitOccupied();
}

void PhysicsWorld::SyncTransforms() {
    // Changes found here leave contactsMayChange_ raised. The next Step sees these colliders as
    // unchanged, and without the flag it would skip the search and miss their contacts.
    Snapshot();
}

// ---------------------------------------------------------------- triggers

void PhysicsWorld::Step() {
    // Deliver is walking events_ at this point, and a nested step would rebuild that list under
    // it.
    if (stepping_) {
        Log::Warning("PhysicsWorld::Step called from a trigger callback; ignored");
        return;
    }
    stepping_ = true;
    const auto started =
        timeSteps_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    Snapshot();
    // Where nothing joined, left, moved or changed, the contacts are those of the last step.
    const bool contactsMayChange = contactsMayChange_;
    // Lowered before the owner and the callbacks run, so a collider they add or remove raises it
    // again for the next step. This step goes by the local copy.
    contactsMayChange_ = false;
    if (contactsMayChange) FindContacts();
    outsideEvents_.clear();
    if (outside_) outside_->StepBodies(*this, outsideEvents_);
    if (contactsMayChange)
        DiffContacts();
    else
        events_.clear();
    // Must follow the branch above, which empties events_ in either case and would lose the
    // owner's events.
    MergeOutsideEvents();
    if (timeSteps_)
        lastStepSeconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Deliver();
    stepping_ = false;
}

// The outside owner's events join the world's own, in one key order.
void PhysicsWorld::MergeOutsideEvents() {
    if (outsideEvents_.empty()) return;
    merged_.clear();
    size_t i = 0;
    // Relies on the owner having appended in key order. World keys 2 and 9 with an outside key 5
    // come out as 2, 5, 9; on equal keys the outside event goes first.
    for (const OutsideContact& o : outsideEvents_) {
        while (i < events_.size() && events_[i].contact.key < o.key)
            merged_.push_back(std::move(events_[i++]));
        merged_.push_back({{o.key, Ref<Collider>(o.trigger), Ref<Collider>(o.body), o.triggerSerial,
                            o.bodySerial},
                           o.enter});
    }
    while (i < events_.size()) merged_.push_back(std::move(events_[i++]));
    events_.swap(merged_);
}

void PhysicsWorld::FindContacts() {
    found_.clear();
    for (uint32_t t : triggers_) {
        if (grid_.IsGridded(t))
            FindContactsOfGridded(t);
        else
            FindContactsOfOversized(t);
    }
    // DiffContacts merges this list with the last step's and needs both in key order.
    std::sort(found_.begin(), found_.end(),
              [](const Found& x, const Found& y) { return x.key < y.key; });
}

// Each pair is taken once: in the cell that holds the low corner of the two
// boxes' intersection, and for two triggers only from the lower index.
// Oversized triggers are not in the grid, so they look for their own pairs.
void PhysicsWorld::FindContactsOfGridded(uint32_t t) {
    const Proxy& p = proxies_[t];
    // A pair can share several cells. If one box starts at x = 1 and the other at x = 4, the
    // intersection starts at 4, and only the cell holding that corner passes the key check.
    SpatialGrid::ForEachCell(grid_.RangeOfItem(t), [&](uint64_t key) {
        grid_.ForEachInCell(key, [&](uint32_t o) {
            if (o == t) return;
            const Proxy& q = proxies_[o];
            if (q.trigger && o < t) return;
            if (!p.bounds.Intersects(q.bounds)) return;
            if (grid_.KeyOf(glm::max(p.bounds.min, q.bounds.min)) != key) return;
            ConsiderPair(t, o);
        });
    });
    // Oversized proxies are in no cell and are tried one by one. Oversized triggers are left out
    // because FindContactsOfOversized finds those pairs from their side.
    for (uint32_t o : grid_.oversized())
        if (!proxies_[o].trigger) ConsiderPair(t, o);
}

void PhysicsWorld::FindContactsOfOversized(uint32_t t) {
    for (uint32_t o = 0; o < proxies_.size(); ++o) {
        if (o == t) continue;
        const Proxy& q = proxies_[o];
        // Only two oversized triggers would meet each other twice, so the lower index takes the
        // pair. A gridded trigger is taken here whatever its index, as its own search skips this
        // one.
        if (q.trigger && !grid_.IsGridded(o) && o < t) continue;
        ConsiderPair(t, o);
    }
}

void PhysicsWorld::ConsiderPair(uint32_t t, uint32_t o) {
    const Proxy& p = proxies_[t];
    const Proxy& q = proxies_[o];
    // Free slots and non-finite colliders drop out here, and colliders on the same game object
    // make no contact with each other.
    if (!q.valid || !q.collider || q.object == p.object) return;
    // The bounds are compared here because pairs with an oversized member arrive without that
    // test, and it spares the costlier shape test.
    if (!p.bounds.Intersects(q.bounds) || !ShapesOverlap(p.shape, q.shape)) return;
    found_.push_back({PairKey(p.serial, q.serial), t, o});
}

// Both lists are sorted by key: a merge tells new contacts from lasting and ended ones.
void PhysicsWorld::DiffContacts() {
    nextContacts_.clear();
    events_.clear();
    size_t i = 0;
    size_t j = 0;
    // With old keys 2 and 5 and found keys 5 and 8, 2 has ended, 5 lasts without an event and 8
    // begins. Keys are made of serials, so a collider that was re-enabled in between starts a new
    // contact.
    while (i < contacts_.size() || j < found_.size()) {
        const bool ended =
            j == found_.size() || (i < contacts_.size() && contacts_[i].key < found_[j].key);
        const bool began = !ended && (i == contacts_.size() || found_[j].key < contacts_[i].key);
        if (ended) {
            // A contact that ends because a collider left the world ends silently.
            Contact& c = contacts_[i++];
            if (InWorld(c.a, c.serialA) && InWorld(c.b, c.serialB))
                events_.push_back({std::move(c), false});
        } else if (began) {
            const Found& f = found_[j++];
            const Proxy& pa = proxies_[f.a];
            const Proxy& pb = proxies_[f.b];
            nextContacts_.push_back({f.key, Ref<Collider>(pa.collider), Ref<Collider>(pb.collider),
                                     pa.serial, pb.serial});
            // Copied, not moved: nextContacts_ must keep the contact for the next step's
            // comparison.
            events_.push_back({nextContacts_.back(), true});
        } else {
            nextContacts_.push_back(std::move(contacts_[i++]));
            ++j;
        }
    }
    contacts_.swap(nextContacts_);
}

// Callbacks may move, deactivate or destroy anything, so every delivery first
// checks that both colliders are still in the world and the receiver active.
void PhysicsWorld::Deliver() {
    for (size_t k = 0; k < events_.size(); ++k) {
        // Side a, the trigger, is told first, then b. If a callback for a removes either collider,
        // the call for b finds that out and does nothing.
        DeliverTo(events_[k], true);
        DeliverTo(events_[k], false);
    }
}

void PhysicsWorld::DeliverTo(const TriggerEvent& e, bool toA) {
    const Contact& c = e.contact;
    const Collider* self = (toA ? c.a : c.b).get();
    if (!self) return;
    // Held as a reference rather than a raw pointer, because a callback may destroy the object
    // between two components.
    const Ref<GameObject> receiver(&self->gameObject());
    for (size_t i = 0;; ++i) {
        if (!InWorld(c.a, c.serialA) || !InWorld(c.b, c.serialB)) return;
        const GameObject* object = receiver.get();
        if (!object || !object->activeInHierarchy()) return;
        // Fetched again for each component, since a callback may have changed the list and left an
        // earlier reference or size stale.
        const auto& components = object->components();
        if (i >= components.size()) return;
        Component& component = *components[i];
        if (!component.isActiveAndEnabled()) continue;
        Collider& other = *(toA ? c.b : c.a);
        if (e.enter)
            component.OnTriggerEnter(other);
        else
            component.OnTriggerExit(other);
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Accepts(const Proxy& p, int layerMask, bool hitTriggers) const {
    // Layer and trigger flag are those of the last measurement, so a change on the live collider
    // shows in queries only after the next Snapshot.
    return p.valid && p.collider && (p.layerBit & layerMask) != 0 && (hitTriggers || !p.trigger);
}

// A ray shorter than a cell has its whole reach inside a box of at most 2 x 2
// x 2 cells: looking those up directly is cheaper than stepping through them.
template <class F>
void PhysicsWorld::ForEachRayCandidate(const glm::vec3& origin, const glm::vec3& dir,
                                       float maxDistance, F&& test, const float* stopAfter) const {
    // Oversized proxies are in no cell. Testing them first can also shorten a Raycast's best
    // distance before the walk starts.
    for (uint32_t i : grid_.oversized()) test(i);
    // An infinite reach has no usable end point, and 0 * inf would give NaN, so such rays go
    // straight to the walk.
    if (std::isfinite(maxDistance)) {
        const glm::vec3 end = origin + dir * maxDistance;
        const SpatialGrid::CellRange range =
            grid_.RangeOf({glm::min(origin, end), glm::max(origin, end)});
        if (range.CellCount() <= kDirectCells) {
            SpatialGrid::ForEachCell(range, [&](uint64_t key) { grid_.ForEachInCell(key, test); });
            return;
        }
    }
    const bool walked = grid_.WalkRay(origin, dir, maxDistance, [&](uint64_t key, float tEnter) {
        // stopAfter points at the caller's best distance, which test lowers as the walk goes on.
        // With a best hit at 10, a cell entered at 10.5 ends the walk, as it can hold nothing
        // nearer.
        if (stopAfter && *stopAfter + kWalkSlack < tEnter) return false;
        grid_.ForEachInCell(key, test);
        return true;
    });
    // When WalkRay returns false, every gridded proxy is tested instead. Some may have been tested
    // already, so test has to cope with repeats.
    if (walked) return;
    for (uint32_t i = 0; i < proxies_.size(); ++i)
        if (grid_.IsGridded(i)) test(i);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, int layerMask, bool hitTriggers,
                                                const Collider* ignore) const {
    glm::vec3 dir;
    // Written as a negated comparison so that a NaN reach is refused along with zero and negative
    // ones.
    if (!AllFinite(origin) || !UnitDirection(direction, dir) || !(maxDistance > 0.f))
        return std::nullopt;
    // Compared by index, before the proxy is read.
    const uint32_t skip = ignore && ignore->world_ == this ? static_cast<uint32_t>(ignore->proxy_)
                                                           : std::numeric_limits<uint32_t>::max();
    float best = maxDistance;
    uint32_t bestIndex = 0;
    const Proxy* bestProxy = nullptr;
    ShapeRayHit bestHit;
    const glm::vec3 inverseDir = 1.f / dir;
    // Each accepted hit shortens best, so later candidates are cut off earlier by both tests. A
    // proxy met again in another cell ties with itself on distance and index and is passed over.
    auto test = [&](uint32_t i) {
        if (i == skip) return;
        const Proxy& p = proxies_[i];
        if (!Accepts(p, layerMask, hitTriggers)) return;
        if (!RayMeetsBounds(p.bounds, origin, inverseDir, best)) return;
        const auto hit = RaycastShape(p.shape, origin, dir, best);
        if (!hit) return;
        // Cells are visited in no fixed order, so ties go by index.
        if (bestProxy && (hit->distance > best || (hit->distance == best && i >= bestIndex)))
            return;
        best = hit->distance;
        bestIndex = i;
        bestProxy = &p;
        bestHit = *hit;
    };
    ForEachRayCandidate(origin, dir, maxDistance, test, &best);
    if (!bestProxy) return std::nullopt;
    return RaycastHit{bestProxy->collider, origin + dir * bestHit.distance, bestHit.normal,
                      bestHit.distance};
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                                bool hitTriggers, const Collider* ignore) const {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, hitTriggers, ignore);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin,
                                                 const glm::vec3& direction, float maxDistance,
                                                 int layerMask, bool hitTriggers) const {
    std::vector<RaycastHit> hits;
    glm::vec3 dir;
    if (!AllFinite(origin) || !UnitDirection(direction, dir) || !(maxDistance > 0.f)) return hits;
    // Indices are collected first because repeats can only be removed once all cells have been
    // visited.
    std::vector<std::pair<uint32_t, ShapeRayHit>> found;
    ForEachRayCandidate(
        origin, dir, maxDistance,
        [&](uint32_t i) {
            const Proxy& p = proxies_[i];
            if (!Accepts(p, layerMask, hitTriggers)) return;
            if (auto hit = RaycastShape(p.shape, origin, dir, maxDistance))
                found.push_back({i, *hit});
        },
        nullptr);
    // A collider filed under several cells is met once per cell.
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& x, const auto& y) { return x.first == y.first; }),
                found.end());
    // The list is in index order here and the sort is stable, so ties keep that order: indices 1,
    // 4, 6 at distances 5, 2, 5 come out as 4, 1, 6.
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return x.second.distance < y.second.distance;
    });
    hits.reserve(found.size());
    for (const auto& [i, hit] : found)
        hits.push_back(
            {proxies_[i].collider, origin + dir * hit.distance, hit.normal, hit.distance});
    return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   int layerMask, bool hitTriggers) const {
    std::vector<Collider*> result;
    // A radius of zero is allowed and tests a single point; a NaN radius fails the comparison and
    // gives an empty result.
    if (!AllFinite(center) || !(radius >= 0.f) || !std::isfinite(radius)) return result;
    const ColliderShape sphere = ColliderShape::Sphere(center, radius);
    const Bounds bounds = sphere.bounds();
    std::vector<uint32_t> found;
    auto test = [&](uint32_t i) {
        const Proxy& p = proxies_[i];
        if (!Accepts(p, layerMask, hitTriggers) || !p.bounds.Intersects(bounds)) return;
        if (ShapesOverlap(p.shape, sphere)) found.push_back(i);
    };
    for (uint32_t i : grid_.oversized()) test(i);
    const SpatialGrid::CellRange range = grid_.RangeOf(bounds);
    // Visiting more cells than there are proxies costs more than trying each proxy. With 500
    // proxies, a range of 500 cells is looked up and one of 501 goes through the list; 64 cells or
    // fewer are looked up however few proxies there are.
    if (range.CellCount() <= std::max<uint64_t>(64, proxies_.size())) {
        SpatialGrid::ForEachCell(range, [&](uint64_t key) { grid_.ForEachInCell(key, test); });
    } else {
        for (uint32_t i = 0; i < proxies_.size(); ++i)
            if (grid_.IsGridded(i)) test(i);
    }
    // Sorting brings repeats from several cells together for unique, and leaves the result in
    // proxy order, not by distance from the center.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    result.reserve(found.size());
    for (uint32_t i : found) result.push_back(proxies_[i].collider);
    return result;
}

}  // namespace engine
