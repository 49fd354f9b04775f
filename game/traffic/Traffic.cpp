#include "game/traffic/Traffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PathCreator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Direction.h"
#include "platform/physics/LayerMask.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Room for the rounding of the exact tests in the cheap cuts before them: a
// little everywhere, and float steps where coordinates are large.
constexpr float kCutSlack = 1e-3f;
constexpr float kCutSlackPerUnit = 4e-6f;
// How far a car's exact rotation, made from its heading and turned into a box's
// axes, can turn from the frame built from the heading directly: rounding only.
constexpr float kFrameSpread = 1e-5f;

int LayerBit(int layer) {
    return layer >= 0 && layer < engine::LayerMask::kLayerCount ? static_cast<int>(1u << layer) : 0;
}

// Cars on a lane are bounded at scales from 0 to 1.
bool ScaleFits(const glm::vec3& s) {
    return s.x >= 0.f && s.x <= 1.f && s.y >= 0.f && s.y <= 1.f && s.z >= 0.f && s.z <= 1.f;
}

bool IsIdentity(const engine::Transform& t) {
    return t.localPosition() == glm::vec3(0.f) && t.localScale() == glm::vec3(1.f) &&
           t.localRotation() == glm::quat(1.f, 0.f, 0.f, 0.f);
}

// Whether the segment from o along the unit d for `length` meets the box
// (centre, rotation, half extents), its start inside counting too.
bool SegmentMeetsBox(const glm::vec3& centre, const glm::mat3& axes, const glm::vec3& half,
                     const glm::vec3& o, const glm::vec3& d, float length) {
    // Into the box's frame: the rotation's inverse is its transpose.
    const glm::vec3 lo = (o - centre) * axes;
    const glm::vec3 ld = d * axes;
    float t0 = 0.f;
    float t1 = length;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(ld[a]) < 1e-12f) {
            if (std::abs(lo[a]) > half[a]) return false;
            continue;
        }
        float ta = (-half[a] - lo[a]) / ld[a];
        float tb = (half[a] - lo[a]) / ld[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether the volume holds the whole ball around p.
bool HoldsBall(const engine::ColliderShape& volume, const glm::vec3& p, float radius) {
    if (!std::isfinite(radius)) return false;
    const glm::vec3 d = p - volume.center;
    if (volume.kind == engine::ShapeKind::Sphere) return glm::length(d) + radius < volume.radius;
    for (int i = 0; i < 3; ++i)
        if (std::abs(glm::dot(d, volume.axes[i])) + radius >= volume.halfExtents[i]) return false;
    return true;
}

// The right side of looking along the heading, in the frame VertexPath's
// rotations have; none looking straight up or down.
glm::vec3 RightOf(const glm::vec3& heading) {
    // up × heading, written out: (heading.z, 0, -heading.x).
    const glm::vec3 right(heading.z, 0.f, -heading.x);
    const float side = std::sqrt(heading.z * heading.z + heading.x * heading.x);
    return side > 1e-6f ? right / side : glm::vec3(0.f);
}

// The frame of a car looking along its heading; false where it has none.
bool FrameOf(const glm::vec3& heading, glm::mat3& frame) {
    const glm::vec3 right = RightOf(heading);
    if (right == glm::vec3(0.f)) return false;
    frame[0] = right;
    frame[1] = glm::cross(heading, right);
    frame[2] = heading;
    return true;
}

// Distance from p to the segment from a along the unit u for `length`, and its square.
float SquaredDistanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& u,
                               float length) {
    const float along = std::clamp(glm::dot(p - a, u), 0.f, length);
    const glm::vec3 off = p - (a + along * u);
    return glm::dot(off, off);
}

float DistanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& u, float length) {
    return std::sqrt(SquaredDistanceToSegment(p, a, u, length));
}

}  // namespace

// ---------------------------------------------------------------- lifetime

Traffic& Traffic::Of(engine::Engine& e) {
    if (auto* existing = dynamic_cast<Traffic*>(e.physics().outsideBodies())) return *existing;
    engine::GameObject& object = e.CreateObject("Traffic");
    e.DontDestroyOnLoad(object);
    Traffic& traffic = object.AddComponent<Traffic>();
    // Known to the world at once: a car inside a scene build may need it before it wakes.
    traffic.world_ = &e.physics();
    e.physics().SetOutsideBodies(&traffic);
    return traffic;
}

Traffic::Traffic() = default;

Traffic::~Traffic() {
    if (world_ && world_->outsideBodies() == this) world_->SetOutsideBodies(nullptr);
}

void Traffic::OnDisable() {
    DetachAll();
}

void Traffic::OnDestroy() {
    DetachAll();
    if (world_ && world_->outsideBodies() == this) world_->SetOutsideBodies(nullptr);
    world_ = nullptr;
}

// Every car takes its state back and its transform is written once more.
void Traffic::DetachAll() {
    for (Link& l : links_)
        if (l.car) Unregister(*l.car);
}

uint32_t Traffic::NewSlot() {
    if (!freeSlots_.empty()) {
        const uint32_t id = freeSlots_.back();
        freeSlots_.pop_back();
        return id;
    }
    cars_.emplace_back();
    links_.emplace_back();
    nominals_.emplace_back();
    leaders_.push_back(LaneMap::kNoCar);
    return static_cast<uint32_t>(cars_.size() - 1);
}

void Traffic::Register(CarMechanics& car) {
    if (car.link_.traffic) return;
    if (!world_) world_ = &engine().physics();
    const uint32_t id = NewSlot();
    Car& c = cars_[id];
    Link& l = links_[id];
    c = Car{};
    leaders_[id] = LaneMap::kNoCar;
    l.car = &car;
    l.transform = &car.transform();
    l.body = car.body();
    l.trail = car.trail;
    l.dirtyParts = 0;
    l.contacts.clear();
    c.flags = kLive;
    if (car.started_) c.flags |= kStarted;
    if (car.canFollow.own_) c.flags |= kCarCanFollow;
    if (car.cantrigger.own_) c.flags |= kCarCanTrigger;
    if (car.selectedForMerge.own_) c.flags |= kCarSelectedForMerge;
    if (car.gameObject().CompareTag("Car")) c.flags |= kCarTag;
    if (l.trail) c.flags |= kHasTrail;
    if (l.trail && l.trail->activeSelf()) {
        c.flags |= kTrailOn;
        ++trailsOn_;
    }
    c.object = &car.gameObject();
    c.distance = car.distanceTravelled.own_;
    c.mask = car.layer;
    c.layerBit = LayerBit(car.gameObject().layer);
    solidMask_ |= car.layer;
    if (l.body) {
        bodies_[l.body] = id;
        if (l.body->joined()) c.flags |= kHasBody;
    }
    ReadGeometry(id);
    c.path = LaneOf(car._pathCreator.own_.get());
    ReadPose(id);
    MakeFree(id);
    car.link_ = {this, id};
    l.transform->SetSource(this, id);
    ++live_;
}

void Traffic::Unregister(CarMechanics& car) {
    if (car.link_.traffic != this) return;
    const uint32_t id = car.link_.id;
    Car& c = cars_[id];
    Link& l = links_[id];
    Bring(*l.transform, id);
    l.transform->SetSource(nullptr, 0);
    car.distanceTravelled.own_ = c.distance;
    car.canFollow.own_ = (c.flags & kCarCanFollow) != 0;
    car.cantrigger.own_ = (c.flags & kCarCanTrigger) != 0;
    car.selectedForMerge.own_ = (c.flags & kCarSelectedForMerge) != 0;
    car._pathCreator.own_ = Path(id);
    car.link_ = {};
    Unlist(id);
    if (c.flags & kTrailOn) --trailsOn_;
    if (l.body) bodies_.erase(l.body);
    l = Link{};
    c.flags = 0;
    freeSlots_.push_back(id);
    --live_;
}

void Traffic::MarkStarted(CarMechanics& car) {
    if (car.link_.traffic == this) cars_[car.link_.id].flags |= kStarted;
}

// Only a change is passed on: the trail object is activated or deactivated
// by nothing else, so the bit knows its state.
void Traffic::SetTrail(CarMechanics& car, bool on) {
    if (car.link_.traffic != this) return;
    const uint32_t id = car.link_.id;
    Car& c = cars_[id];
    engine::GameObject* trail = links_[id].trail;
    if (!trail || ((c.flags & kTrailOn) != 0) == on) return;
    c.flags = on ? c.flags | kTrailOn : c.flags & ~kTrailOn;
    on ? ++trailsOn_ : --trailsOn_;
    trail->SetActive(on);
}

void Traffic::SetSwitch(uint32_t id, CarBit bit, bool on) {
    Car& c = cars_[id];
    c.flags = on ? c.flags | bit : c.flags & ~static_cast<uint32_t>(bit);
}

PathCreator* Traffic::Path(uint32_t id) const {
    const int32_t lane = cars_[id].path;
    return lane < 0 ? nullptr : map_.lanes()[static_cast<size_t>(lane)].path.get();
}

void Traffic::SetPath(uint32_t id, PathCreator* path) {
    cars_[id].path = LaneOf(path);
}

int32_t Traffic::LaneOf(PathCreator* path) {
    if (!path) return -1;
    if (path->traffic_ == this && path->lane_ >= 0 &&
        map_.lanes()[static_cast<size_t>(path->lane_)].path.get() == path)
        return path->lane_;
    path->traffic_ = this;
    path->lane_ = map_.AddLane(*path);
    return path->lane_;
}

// Cars standing on the path are written where they stand and left free of it
// before its vertices go; the lane is built again from the new ones.
void Traffic::PathChanging(PathCreator& path) {
    if (path.traffic_ != this || path.lane_ < 0) return;
    LaneMap::Lane& lane = map_.lanes()[static_cast<size_t>(path.lane_)];
    const std::vector<uint32_t> standing = lane.cars;
    for (uint32_t id : standing) {
        if (id == LaneMap::kNoCar) continue;
        RotationOf(id);
        Bring(*links_[id].transform, id);
        MakeFree(id);
    }
    map_.ClearLane(path.lane_);
}

void Traffic::PathChanged(PathCreator& path) {
    if (path.traffic_ != this || path.lane_ < 0) return;
    map_.RebuildLane(path.lane_);
}

// ---------------------------------------------------------------- poses

// The look-ahead point and the box, and whether the car can be placed from its
// arrays: its transform's parents must leave world and local placement equal,
// and its eye must be its own child, as the car templates make them.
void Traffic::ReadGeometry(uint32_t id) {
    Car& c = cars_[id];
    Link& l = links_[id];
    const CarMechanics& car = *l.car;
    bool plain = car.RaycastPoint && car.RaycastPoint->parent() == l.transform;
    for (const engine::Transform* t = l.transform->parent(); t && plain; t = t->parent())
        plain = IsIdentity(*t);
    const auto* box = dynamic_cast<const engine::BoxCollider*>(l.body);
    if (l.body && (!box || l.body->isTrigger)) plain = false;
    Geometry g;
    if (car.RaycastPoint && car.RaycastPoint->parent() == l.transform) {
        g.eye = car.RaycastPoint->localPosition();
        g.eyeRotation = car.RaycastPoint->localRotation();
        g.forward = g.eyeRotation * glm::vec3(0, 0, 1);
        g.rayBack = std::min(0.f, g.eye.z) + std::min(0.f, CarMechanics::kLookAhead * g.forward.z);
    }
    if (box) {
        g.boxCenter = box->center;
        g.boxSize = box->size;
    }
    auto known = std::find(geometries_.begin(), geometries_.end(), g);
    if (known == geometries_.end()) known = geometries_.insert(geometries_.end(), g);
    c.geometry = static_cast<uint16_t>(known - geometries_.begin());
    c.flags = plain ? c.flags & ~kTransformed : c.flags | kTransformed;
    if (!plain) return;
    LaneMap::CarBounds b;
    b.known = true;
    b.eyeMin = glm::min(glm::vec3(0.f), g.eye);
    b.eyeMax = glm::max(glm::vec3(0.f), g.eye);
    b.forward = g.forward;
    b.reach = CarMechanics::kLookAhead;
    const glm::vec3 half = 0.5f * glm::abs(g.boxSize);
    b.boxMin = glm::min(glm::vec3(0.f), glm::min(g.boxCenter - half, g.boxCenter + half));
    b.boxMax = glm::max(glm::vec3(0.f), glm::max(g.boxCenter - half, g.boxCenter + half));
    map_.SetCarBounds(b);
}

// The pose as the transform has it, for a car placed by something else.
void Traffic::ReadPose(uint32_t id) {
    Car& c = cars_[id];
    Link& l = links_[id];
    c.position = l.transform->position();
    l.rotation = l.transform->rotation();
    c.scale = l.transform->lossyScale();
    c.flags = (c.flags | kRotation) & ~(kShape | kContactsKnown);
    UpdateExtents(id);
}

// How far from its position a car's ray and box can get, at its scale.
void Traffic::UpdateExtents(uint32_t id) {
    Car& c = cars_[id];
    Link& l = links_[id];
    if (c.flags & kTransformed) {
        const glm::vec3 eye = l.car->RaycastPoint ? l.car->RaycastPoint->position() : c.position;
        c.reach = glm::length(eye - c.position) + CarMechanics::kLookAhead;
        if (l.body) {
            const engine::ColliderShape& s = ShapeOf(id);
            c.radius = glm::length(s.center - c.position) + glm::length(s.halfExtents) +
                       (s.kind == engine::ShapeKind::Sphere ? s.radius : 0.f);
        }
        return;
    }
    const Geometry& g = GeometryOf(c);
    c.reach = glm::length(c.scale * g.eye) + CarMechanics::kLookAhead;
    c.radius = glm::length(c.scale * g.boxCenter) + glm::length(c.scale * g.boxSize * 0.5f);
}

const glm::quat& Traffic::RotationOf(uint32_t id) {
    Car& c = cars_[id];
    Link& l = links_[id];
    if (!(c.flags & kRotation)) {
        l.rotation = engine::VertexPath::LookingAlong(c.heading);
        c.flags |= kRotation;
    }
    return l.rotation;
}

// The box as the physics world would have measured it at the pose.
const engine::ColliderShape& Traffic::ShapeOf(uint32_t id) {
    Car& c = cars_[id];
    Link& l = links_[id];
    if (c.flags & kShape) return l.shape;
    if (!l.body) {
        l.shape = engine::ColliderShape::Box(c.position, glm::mat3(1.f), glm::vec3(0.f));
    } else if ((c.flags & kTransformed) || c.lane < 0) {
        l.shape = l.body->worldShape();
    } else {
        // The rotation is kept while the car stands still: a car shrinking at a
        // station is measured again every frame.
        l.shape = BoxOnLane(c, RotationOf(id));
    }
    c.flags |= kShape;
    return l.shape;
}

// A car on a lane, turned as it stands there: its box as the world measures
// it, made from the car's own record alone.
engine::ColliderShape Traffic::BoxOnLane(const Car& c) const {
    return BoxOnLane(c, engine::VertexPath::LookingAlong(c.heading));
}

engine::ColliderShape Traffic::BoxOnLane(const Car& c, const glm::quat& rotation) const {
    const Geometry& g = GeometryOf(c);
    return engine::ColliderShape::Box(rotation * (c.scale * g.boxCenter) + c.position,
                                      glm::mat3_cast(glm::normalize(rotation)),
                                      g.boxSize * c.scale * 0.5f);
}

void Traffic::Bring(engine::Transform& transform, uint32_t id) {
    Car& c = cars_[id];
    if (!(c.flags & kStale)) return;
    transform.Place(c.position, RotationOf(id));
    c.flags &= ~kStale;
}

void Traffic::Changed(uint32_t id, uint8_t parts) {
    Car& c = cars_[id];
    if (!(c.flags & kLive)) return;
    links_[id].dirtyParts |= parts;
    if (c.flags & kDirty) return;
    c.flags |= kDirty;
    dirty_.push_back(id);
}

// What others did to the cars' transforms since the last step becomes their
// pose now, as the world would have measured it now.
void Traffic::ApplyDirty() {
    for (uint32_t id : dirty_) {
        Car& c = cars_[id];
        Link& l = links_[id];
        if (!(c.flags & kDirty)) continue;
        c.flags &= ~kDirty;
        const uint8_t parts = std::exchange(l.dirtyParts, 0);
        if (parts & engine::kTransformParent) ReadGeometry(id);
        if (parts &
            (engine::kTransformPosition | engine::kTransformRotation | engine::kTransformParent)) {
            ReadPose(id);
            MakeFree(id);
            continue;
        }
        c.scale = l.transform->lossyScale();
        c.flags &= ~(kShape | kContactsKnown);
        UpdateExtents(id);
        if (c.lane >= 0 && !ScaleFits(c.scale)) {
            RotationOf(id);
            MakeFree(id);
        }
    }
    dirty_.clear();
}

// ---------------------------------------------------------------- lists

void Traffic::Unlist(uint32_t id) {
    Car& c = cars_[id];
    if (!(c.flags & kListed)) return;
    c.flags &= ~kListed;
    if (c.lane >= 0) {
        LaneMap::Lane& lane = map_.lanes()[static_cast<size_t>(c.lane)];
        lane.cars[c.slot] = LaneMap::kNoCar;
        MarkUnsorted(c.lane);
        c.lane = -1;
        return;
    }
    const uint32_t last = free_.back();
    free_[c.slot] = last;
    cars_[last].slot = c.slot;
    free_.pop_back();
}

void Traffic::MakeFree(uint32_t id) {
    Car& c = cars_[id];
    if ((c.flags & kListed) && c.lane < 0) return;
    // Its pose must outlive the lane's place: the transform is written now,
    // and it is read from there as long as the car stands off every lane.
    if (c.lane >= 0) RotationOf(id);
    if (c.flags & kStale) Bring(*links_[id].transform, id);
    c.flags &= ~(kShape | kContactsKnown);
    Unlist(id);
    c.flags |= kListed;
    c.slot = static_cast<uint32_t>(free_.size());
    free_.push_back(id);
}

void Traffic::StandOnLane(uint32_t id, int32_t lane, const engine::VertexPath::Place& place) {
    Car& c = cars_[id];
    if (!(c.flags & kListed) || c.lane != lane) {
        Unlist(id);
        LaneMap::Lane& l = map_.lanes()[static_cast<size_t>(lane)];
        c.flags |= kListed;
        c.lane = lane;
        c.slot = static_cast<uint32_t>(l.cars.size());
        l.cars.push_back(id);
        l.keys.push_back(place.along);
        MarkUnsorted(lane);
    } else {
        LaneMap::Lane& l = map_.lanes()[static_cast<size_t>(lane)];
        const float before = l.keys[c.slot];
        l.keys[c.slot] = place.along;
        if (place.along < before)
            MarkUnsorted(lane);
        else if (c.slot + 1 < l.keys.size() && place.along > l.keys[c.slot + 1])
            MarkUnsorted(lane);
    }
    c.along = place.along;
    c.vertex = static_cast<uint32_t>(place.index);
    c.t = place.t;
    const engine::VertexPath& vertices = *map_.lanes()[static_cast<size_t>(lane)].vertices;
    // The direction its exact rotation looks along, read while its vertices
    // are at hand; the rotation itself is made only if something needs it.
    c.heading = vertices.DirectionAt(place);
    c.spread = kFrameSpread;
}

void Traffic::MarkUnsorted(int32_t lane) {
    LaneMap::Lane& l = map_.lanes()[static_cast<size_t>(lane)];
    if (l.unsorted) return;
    l.unsorted = true;
    unsorted_.push_back(lane);
}

// Cars keep their order along a lane almost always, so an insertion sort is
// nearly one pass; removed cars' holes are closed on the way.
void Traffic::SortLanes() {
    for (int32_t index : unsorted_) {
        LaneMap::Lane& lane = map_.lanes()[static_cast<size_t>(index)];
        lane.unsorted = false;
        size_t n = 0;
        for (size_t i = 0; i < lane.cars.size(); ++i) {
            if (lane.cars[i] == LaneMap::kNoCar) continue;
            const uint32_t id = lane.cars[i];
            const float key = lane.keys[i];
            size_t at = n;
            while (at > 0 && lane.keys[at - 1] > key) {
                lane.cars[at] = lane.cars[at - 1];
                lane.keys[at] = lane.keys[at - 1];
                --at;
            }
            lane.cars[at] = id;
            lane.keys[at] = key;
            ++n;
        }
        lane.cars.resize(n);
        lane.keys.resize(n);
        for (size_t i = 0; i < n; ++i) cars_[lane.cars[i]].slot = static_cast<uint32_t>(i);
    }
    unsorted_.clear();
}

// ---------------------------------------------------------------- the frame

void Traffic::Update() {
    LookAheadAll();
    MoveAll();
    const Configurations* config = Configurations::Instance;
    StepTrails(config && config->canPlayTrail);
}

void Traffic::LookAheadAll() {
    SortLanes();
    if (++lookAheadPass_ == 0) {
        for (Nominal& n : nominals_) n.frame = n.box = 0;
        lookAheadPass_ = 1;
    }
    // How each lane places its cars this frame, read once per lane, not per car.
    laneMoves_.resize(map_.lanes().size());
    laneSpans_.resize(map_.lanes().size());
    for (size_t i = 0; i < map_.lanes().size(); ++i) {
        const LaneMap::Lane& lane = map_.lanes()[i];
        laneSpans_[i] = lane.keys.empty() ? LaneSpan{kInfinity, -kInfinity}
                                          : LaneSpan{lane.keys.front(), lane.keys.back()};
        const PathCreator* path = lane.path.get();
        LaneMove& m = laneMoves_[i];
        m.how = !path                                   ? LaneMove::kGone
                : !path->hasPath()                      ? LaneMove::kStay
                : !lane.vertices || lane.stretches == 0 ? LaneMove::kByTransform
                                                        : LaneMove::kOnVertices;
        m.vertices = m.how == LaneMove::kOnVertices ? lane.vertices : nullptr;
    }
    movers_.clear();
    untagged_ = 0;
    constexpr uint32_t kMover = kLive | kStarted | kCarCanFollow;
    constexpr uint32_t kBodyTag = kLive | kHasBody | kCarTag;
    for (uint32_t id = 0; id < cars_.size(); ++id) {
        const Car& c = cars_[id];
        if ((c.flags & kBodyTag) == (kLive | kHasBody)) ++untagged_;
        if ((c.flags & kMover) == kMover && c.path >= 0 &&
            laneMoves_[static_cast<size_t>(c.path)].how != LaneMove::kGone)
            movers_.push_back(id);
    }
    // Every ray first, against the poses the physics step saw; then every move.
    FileFreeCars();
    lastFrame_ = {};
    lastFrame_.moving = static_cast<uint32_t>(movers_.size());
    for (uint32_t id : movers_) {
        LookAhead(id);
        const uint8_t d = cars_[id].decision;
        ++(d == kFree     ? lastFrame_.free
           : d == kFollow ? lastFrame_.following
                          : lastFrame_.standing);
    }
}

void Traffic::MoveAll() {
    const Configurations* config = Configurations::Instance;
    const float dt = engine().time().deltaTime();
    const float moveSpeed = config ? config->moveSpeed : 0.f;
    const float deltaSpeed = config ? config->deltaSpeed : 0.f;
    // A car's new place is a vertex or two on from its last: fetching that a
    // few cars ahead hides most of the wait for it. The path's own record is
    // fetched further ahead still, since finding the vertex needs it. A few
    // hundred cars stay in the cache, and fetching ahead only costs them time.
    constexpr size_t kManyMovers = 512;
    constexpr size_t kAhead = 8;
    constexpr size_t kPathAhead = 16;
    // The vertices mover k's move will walk from its last vertex: those of the
    // path it drives, while it still stands on that path (as Move decides).
    auto verticesOf = [&](size_t k) -> const engine::VertexPath* {
        if (k >= movers_.size()) return nullptr;
        const Car& c = cars_[movers_[k]];
        return c.lane == c.path ? laneMoves_[static_cast<size_t>(c.path)].vertices : nullptr;
    };
    const bool fetchAhead = movers_.size() >= kManyMovers;
    for (size_t k = 0; k < movers_.size(); ++k) {
        if (fetchAhead) {
            if (const engine::VertexPath* v = verticesOf(k + kPathAhead)) __builtin_prefetch(v);
            if (const engine::VertexPath* v = verticesOf(k + kAhead))
                v->Prefetch(cars_[movers_[k + kAhead]].vertex);
        }
        Move(movers_[k], moveSpeed, deltaSpeed, dt);
    }
    movers_.clear();
    SortLanes();
}

// The car's look-ahead ray, as it would have been cast into the world: the
// nearest box it meets within 3.1 units decides (a car slows it, anything
// else stops it); a box that holds the ray's start is not met.
void Traffic::LookAhead(uint32_t id) {
    Car& c = cars_[id];
    Link& l = links_[id];
    const bool ownPose = !(c.flags & (kDirty | kTransformed));
    const bool solids = world_ && world_->MayHaveSolidsOn(c.mask);
    // Cheap first: without another box in reach of any ray this car could cast
    // from where it stands, it needs no ray at all.
    found_.clear();
    if (ownPose && c.lane >= 0) {
        const float slack = kCutSlack + kCutSlackPerUnit * glm::length(c.position);
        if (!solids && FollowsStill(id, slack)) {
            c.decision = kFollow;
            return;
        }
        leaders_[id] = LaneMap::kNoCar;
        const Nominal* ray = nullptr;
        ForEachCandidateOnLane(id, [&](uint32_t j) {
            const Car& o = cars_[j];
            const glm::vec3 d = o.position - c.position;
            const float r = c.reach + o.radius + slack;
            if (glm::dot(d, d) > r * r) return;
            // The other box lies within its radius of its position however it is
            // turned, and the exact ray within the spread of the nominal one: a car
            // behind this one or beside its ray is passed over here.
            const float clear = o.radius + c.spread * c.reach + slack;
            if (glm::dot(d, c.heading) + clear < GeometryOf(c).rayBack) return;
            if (!ray) ray = &NominalOf(id);
            if (ray->turned && SquaredDistanceToSegment(o.position, ray->origin, ray->dir,
                                                        CarMechanics::kLookAhead) > clear * clear)
                return;
            found_.push_back(j);
        });
        if (found_.empty() && !solids) {
            c.decision = kFree;
            return;
        }
        // Then with both cars turned as their headings say, each box grown by
        // the rounding of the exact rotations and tests: what this misses, the
        // exact ray misses too, and most cars behind a leader sit just beyond reach.
        std::erase_if(found_, [&](uint32_t j) { return MissesNearly(id, j, slack); });
        if (found_.empty() && !solids) {
            c.decision = kFree;
            return;
        }
        // Among cars only, the nearest one met decides nothing more than that
        // one is met: a car surely in the ray's way makes this one follow.
        if (!solids && std::all_of(found_.begin(), found_.end(),
                                   [&](uint32_t j) { return (cars_[j].flags & kCarTag) != 0; })) {
            const auto leader = std::find_if(found_.begin(), found_.end(),
                                             [&](uint32_t j) { return MeetsSurely(id, j, slack); });
            if (leader != found_.end()) {
                leaders_[id] = *leader;
                c.decision = kFollow;
                return;
            }
        }
    }
    glm::vec3 origin;
    glm::vec3 forward;
    if (ownPose) {
        // A car on a lane makes its rotation from its record; kept, it would
        // cost a visit to the car's cold half.
        const glm::quat rotation = c.lane >= 0 && !(c.flags & kRotation)
                                       ? engine::VertexPath::LookingAlong(c.heading)
                                       : RotationOf(id);
        const Geometry& g = GeometryOf(c);
        origin = rotation * (c.scale * g.eye) + c.position;
        forward = (rotation * g.eyeRotation) * glm::vec3(0, 0, 1);
    } else if (l.car->RaycastPoint && l.car->RaycastPoint->parent() == l.transform) {
        const engine::Transform& self = *l.transform;
        origin = self.TransformPoint(l.car->RaycastPoint->localPosition());
        forward = (self.rotation() * l.car->RaycastPoint->localRotation()) * glm::vec3(0, 0, 1);
    } else {
        const engine::Transform& from = l.car->RaycastPoint ? *l.car->RaycastPoint : *l.transform;
        origin = from.position();
        forward = from.forward();
    }
    glm::vec3 dir;
    if (!engine::AllFinite(origin) || !engine::UnitDirection(forward, dir)) {
        c.decision = kFree;  // the world casts nothing then
        return;
    }
    if (!ownPose || c.lane < 0) {
        ForEachCandidateNear(origin, id, [&](uint32_t j) { found_.push_back(j); });
    }
    float nearest = kInfinity;
    bool nearestIsCar = false;
    for (uint32_t j : found_) {
        const Car& o = cars_[j];
        // The ray is a segment: boxes whose sphere it misses need no exact test.
        if (DistanceToSegment(o.position, origin, dir, CarMechanics::kLookAhead) >
            o.radius + kCutSlack + kCutSlackPerUnit * glm::length(origin))
            continue;
        engine::ColliderShape onLane;
        const bool plainOnLane = o.lane >= 0 && !(o.flags & (kTransformed | kShape));
        if (plainOnLane) onLane = BoxOnLane(o);
        const engine::ColliderShape& shape = plainOnLane ? onLane : ShapeOf(j);
        if (!shape.IsFinite()) continue;
        const auto hit = engine::RaycastShape(shape, origin, dir, CarMechanics::kLookAhead);
        if (hit && hit->distance < nearest) {
            nearest = hit->distance;
            nearestIsCar = (o.flags & kCarTag) != 0;
        }
    }
    if (solids) {
        const auto hit =
            world_->Raycast(origin, forward, CarMechanics::kLookAhead, c.mask, false, nullptr);
        if (hit && hit->distance <= nearest) {
            nearest = hit->distance;
            nearestIsCar = hit->collider && hit->collider->gameObject().CompareTag("Car");
        }
    }
    c.decision = nearest == kInfinity ? kFree : nearestIsCar ? kFollow : kStand;
}

// The car followed last frame, if it is still one a ray can meet and the
// nominal poses still put it surely in the way. Then the exact ray meets it,
// and whatever it meets first is a car as well.
bool Traffic::FollowsStill(uint32_t id, float slack) {
    const uint32_t j = leaders_[id];
    if (j == LaneMap::kNoCar || untagged_ != 0) return false;
    const Car& o = cars_[j];
    constexpr uint32_t kSeen = kLive | kHasBody;
    if ((o.flags & kSeen) != kSeen || !(o.layerBit & cars_[id].mask)) return false;
    return MeetsSurely(id, j, slack);
}

// A car's ray and box with the car turned as its heading says, made once per
// look-ahead pass: a car is weighed in pairs as a looker and as the one looked at.
const Traffic::Nominal& Traffic::NominalOf(uint32_t id) {
    Nominal& n = nominals_[id];
    if (n.frame == lookAheadPass_) return n;
    n.frame = lookAheadPass_;
    const Car& c = cars_[id];
    n.turned = c.lane >= 0 && FrameOf(c.heading, n.axes);
    if (!n.turned) return n;
    const Geometry& g = GeometryOf(c);
    n.origin = n.axes * (c.scale * g.eye) + c.position;
    n.dir = n.axes * g.forward;
    return n;
}

// Its box only when some ray comes near it.
const Traffic::Nominal& Traffic::NominalBoxOf(uint32_t id) {
    Nominal& n = nominals_[id];
    NominalOf(id);
    if (n.box == lookAheadPass_ || !n.turned) return n;
    n.box = lookAheadPass_;
    const Car& c = cars_[id];
    const Geometry& g = GeometryOf(c);
    n.centre = n.axes * (c.scale * g.boxCenter) + c.position;
    n.half = glm::abs(c.scale * g.boxSize * 0.5f);
    return n;
}

// A car on a lane reaches |eye| + the look-ahead and its box |centre| + |half|.
float Traffic::NominalGrow(uint32_t id, uint32_t j, float slack) const {
    return cars_[id].spread * cars_[id].reach + cars_[j].spread * cars_[j].radius + slack;
}

bool Traffic::MissesNearly(uint32_t id, uint32_t j, float slack) {
    const Nominal& ray = NominalOf(id);
    const Nominal& box = NominalBoxOf(j);
    if (!ray.turned || !box.turned) return false;
    const float grow = NominalGrow(id, j, slack);
    return !SegmentMeetsBox(box.centre, box.axes, box.half + glm::vec3(grow), ray.origin, ray.dir,
                            CarMechanics::kLookAhead);
}

// The other side of the same bound: the nominal ray starts outside the box
// grown by how far the poses can move and runs into the box shrunk by as much,
// so the exact ray starts outside the exact box and runs into it.
bool Traffic::MeetsSurely(uint32_t id, uint32_t j, float slack) {
    const Nominal& ray = NominalOf(id);
    const Nominal& box = NominalBoxOf(j);
    if (!ray.turned || !box.turned) return false;
    const float grow = NominalGrow(id, j, slack);
    const glm::vec3 shrunk = box.half - glm::vec3(grow);
    if (!std::isfinite(grow) || !engine::AllFinite(ray.origin) || !engine::AllFinite(ray.dir) ||
        !engine::AllFinite(box.centre) || shrunk.x <= 0.f || shrunk.y <= 0.f || shrunk.z <= 0.f)
        return false;
    const glm::vec3 start = glm::abs((ray.origin - box.centre) * box.axes);
    const glm::vec3 grown = box.half + glm::vec3(grow);
    if (start.x <= grown.x && start.y <= grown.y && start.z <= grown.z) return false;
    return SegmentMeetsBox(box.centre, box.axes, shrunk, ray.origin, ray.dir,
                           CarMechanics::kLookAhead);
}

// Whom a car standing on a lane may see: the cars near it along its lane, the
// cars of the stretches its own stretch links to, and every car off the lanes.
template <class F>
void Traffic::ForEachCandidateOnLane(uint32_t id, F&& visit) const {
    const Car& c = cars_[id];
    const LaneMap::Lane& lane = map_.lanes()[static_cast<size_t>(c.lane)];
    const float walk = map_.walk();
    auto consider = [&](uint32_t j) {
        if (j == LaneMap::kNoCar || j == id) return;
        const Car& o = cars_[j];
        if ((o.flags & kHasBody) && (o.layerBit & c.mask)) visit(j);
    };
    for (size_t k = c.slot; k-- > 0 && lane.keys[k] >= c.along - walk;) consider(lane.cars[k]);
    for (size_t k = c.slot + 1; k < lane.cars.size() && lane.keys[k] <= c.along + walk; ++k)
        consider(lane.cars[k]);
    const uint32_t here = map_.StretchOf(lane, c.along);
    for (const LaneMap::Range* r = map_.RangesBegin(here); r != map_.RangesEnd(here); ++r) {
        // Most linked stretches hold no car: no search for those.
        const LaneSpan& span = laneSpans_[static_cast<size_t>(r->lane)];
        if (span.last < r->from || span.first >= r->to) continue;
        const LaneMap::Lane& other = map_.lanes()[static_cast<size_t>(r->lane)];
        auto k = static_cast<size_t>(
            std::lower_bound(other.keys.begin(), other.keys.end(), r->from) - other.keys.begin());
        if (r->lane == c.lane) {
            // The walk above has met its own lane's cars near it already.
            for (; k < other.keys.size() && other.keys[k] < r->to; ++k)
                if (other.keys[k] < c.along - walk || other.keys[k] > c.along + walk)
                    consider(other.cars[k]);
            continue;
        }
        for (; k < other.keys.size() && other.keys[k] < r->to; ++k) consider(other.cars[k]);
    }
    ForEachFreeNear(c.position, c.reach, consider);
}

// Whom a ray from anywhere may meet: the cars of every stretch in its reach,
// and every car off the lanes.
template <class F>
void Traffic::ForEachCandidateNear(const glm::vec3& origin, uint32_t id, F&& visit) const {
    const Car& c = cars_[id];
    auto consider = [&](uint32_t j) {
        if (j == LaneMap::kNoCar || j == id) return;
        const Car& o = cars_[j];
        if ((o.flags & kHasBody) && (o.layerBit & c.mask)) visit(j);
    };
    map_.ForEachStretchNear(origin, CarMechanics::kLookAhead, [&](uint32_t s) {
        const LaneMap::Stretch& st = map_.stretch(s);
        const LaneMap::Lane& lane = map_.lanes()[static_cast<size_t>(st.lane)];
        const float from = static_cast<float>(st.index) * LaneMap::kStretch;
        const float to = st.index + 1 == lane.stretches ? kInfinity : from + LaneMap::kStretch;
        auto k = static_cast<size_t>(std::lower_bound(lane.keys.begin(), lane.keys.end(), from) -
                                     lane.keys.begin());
        for (; k < lane.keys.size() && lane.keys[k] < to; ++k) consider(lane.cars[k]);
    });
    ForEachFreeNear(origin, CarMechanics::kLookAhead, consider);
}

// The cars off the lanes whose box may come within `reach` of p: all of them
// while they are few, else those of the grid cells around p.
template <class F>
void Traffic::ForEachFreeNear(const glm::vec3& p, float reach, F&& visit) const {
    if (freeGrid_.empty()) {
        for (uint32_t j : free_) visit(j);
        return;
    }
    const float r = reach + freeRadius_;
    const glm::ivec3 lo(glm::floor((p - glm::vec3(r)) / kFreeCell));
    const glm::ivec3 hi(glm::floor((p + glm::vec3(r)) / kFreeCell));
    if (!engine::AllFinite(p) || glm::any(glm::lessThan(hi - lo, glm::ivec3(0))) ||
        (hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1) > 64) {
        for (uint32_t j : free_) visit(j);
        return;
    }
    for (int x = lo.x; x <= hi.x; ++x)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int z = lo.z; z <= hi.z; ++z) {
                const uint64_t key = FreeKey(glm::ivec3(x, y, z));
                auto it =
                    std::lower_bound(freeGrid_.begin(), freeGrid_.end(), key,
                                     [](const FreeCell& cell, uint64_t k) { return cell.key < k; });
                for (; it != freeGrid_.end() && it->key == key; ++it) visit(it->id);
            }
}

uint64_t Traffic::FreeKey(const glm::ivec3& cell) {
    auto part = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v) & 0x1fffffu); };
    return part(cell.x) << 42 | part(cell.y) << 21 | part(cell.z);
}

// Many cars off the lanes at once (a whole map placed in one frame) are
// found through a grid of where they stand instead of one by one.
void Traffic::FileFreeCars() {
    freeGrid_.clear();
    freeRadius_ = 0;
    if (free_.size() <= kFewFree) return;
    for (uint32_t id : free_) {
        const Car& c = cars_[id];
        if (!engine::AllFinite(c.position)) {
            freeGrid_.clear();  // one that stands nowhere is met by every ray: scan them all
            return;
        }
        freeRadius_ = std::max(freeRadius_, c.radius);
        freeGrid_.push_back({FreeKey(glm::ivec3(glm::floor(c.position / kFreeCell))), id});
    }
    std::sort(freeGrid_.begin(), freeGrid_.end(),
              [](const FreeCell& a, const FreeCell& b) { return a.key < b.key; });
}

void Traffic::Move(uint32_t id, float moveSpeed, float deltaSpeed, float dt) {
    Car& c = cars_[id];
    if (c.decision == kFree)
        c.distance += moveSpeed * dt;
    else if (c.decision == kFollow)
        c.distance += deltaSpeed * dt;
    const LaneMove& lane = laneMoves_[static_cast<size_t>(c.path)];
    if (lane.how == LaneMove::kGone || lane.how == LaneMove::kStay) return;
    if (lane.how == LaneMove::kByTransform || (c.flags & kTransformed) || !ScaleFits(c.scale)) {
        // Placed through its transform as any scene object; the next step reads it back.
        const PathCreator* path = map_.lanes()[static_cast<size_t>(c.path)].path.get();
        glm::vec3 position;
        glm::quat rotation;
        path->path().GetPointAndRotationAtDistance(c.distance, position, rotation);
        links_[id].transform->SetPosition(position);
        links_[id].transform->SetRotation(rotation);
        return;
    }
    // Its last vertex is the place to look first, when it is on this lane still.
    const size_t last = c.lane == c.path ? c.vertex : engine::VertexPath::kNoVertex;
    const engine::VertexPath::Place place =
        lane.vertices->Locate(c.distance, engine::EndOfPath::Loop, last);
    c.position = lane.vertices->PointAt(place);
    StandOnLane(id, c.path, place);
    c.flags = (c.flags | kStale) & ~(kRotation | kShape | kContactsKnown);
    // What others did to its place since the last step is overtaken by the move.
    if (c.flags & kDirty)
        links_[id].dirtyParts &=
            static_cast<uint8_t>(~(engine::kTransformPosition | engine::kTransformRotation));
}

void Traffic::StepTrails(bool allowed) {
    if (!allowed && trailsOn_ == 0) return;
    for (uint32_t id = 0; id < cars_.size(); ++id) {
        const Car& c = cars_[id];
        if ((c.flags & (kLive | kStarted | kHasTrail)) != (kLive | kStarted | kHasTrail)) continue;
        if (!allowed) {
            if (c.flags & kTrailOn) SetTrail(*links_[id].car, false);
        } else if (!(c.flags & kTrailOn) && (c.flags & kCarCanTrigger)) {
            SetTrail(*links_[id].car, true);
        }
    }
}

// ---------------------------------------------------------------- stations

void Traffic::StepBodies(engine::PhysicsWorld& world,
                         std::vector<engine::PhysicsWorld::OutsideContact>& events) {
    world_ = &world;
    ApplyDirty();
    if (world.triggerVersion() != triggerVersion_ || map_.version() != mapVersion_) {
        map_.RefreshTriggers(world);
        triggerVersion_ = world.triggerVersion();
        mapVersion_ = map_.version();
        for (Car& c : cars_) c.flags &= ~kContactsKnown;
    }
    const size_t first = events.size();
    // Neither the box nor any volume changed since the last step: nor did its contacts.
    constexpr uint32_t kLooked = kLive | kHasBody | kContactsKnown;
    for (uint32_t id = 0; id < cars_.size(); ++id) {
        const Car& c = cars_[id];
        if ((c.flags & kLooked) != (kLive | kHasBody)) continue;
        const uint32_t stretch =
            c.lane >= 0 ? map_.StretchOf(map_.lanes()[static_cast<size_t>(c.lane)], c.along) : 0;
        // Far from every station volume, with none touched before: nothing to do.
        if (c.lane >= 0 && c.contacts == 0 && !map_.NearTrigger(stretch)) continue;
        FindContacts(id, stretch, world, events);
    }
    std::stable_sort(events.begin() + static_cast<std::ptrdiff_t>(first), events.end(),
                     [](const auto& a, const auto& b) { return a.key < b.key; });
}

// Which station volumes the car's box touches at this step, as the world's own
// contact test finds them, and which contacts began and ended since the last.
// Called for a car whose contacts are not known and that is near a volume or
// touches one (StepBodies passes over the rest), with the stretch it stands on.
void Traffic::FindContacts(uint32_t id, uint32_t stretch, engine::PhysicsWorld& world,
                           std::vector<engine::PhysicsWorld::OutsideContact>& events) {
    Car& c = cars_[id];
    Link& l = links_[id];
    touching_.clear();
    auto same = [](const LaneMap::TriggerRef& a, const LaneMap::TriggerRef& b) {
        return a.handle == b.handle && a.serial == b.serial;
    };
    auto holds = [&](std::span<const LaneMap::TriggerRef> list, const LaneMap::TriggerRef& r) {
        return std::any_of(list.begin(), list.end(),
                           [&](const LaneMap::TriggerRef& x) { return same(x, r); });
    };
    // The slack of the world's padding of the bounds it compares: 1e-5 of their
    // coordinates. (On a lane, the radius is |centre| + |half|.)
    const float slack = kCutSlack + 1e-5f * (1.f + glm::length(c.position) + c.radius);
    // Touching none, and its box, however turned, keeps off the bounds of every
    // volume near its stretch: it touches none still.
    if (c.lane >= 0 && c.contacts == 0) {
        const glm::vec3 ball(c.radius + 2.f * (c.spread * c.radius + slack));
        const engine::Bounds around{c.position - ball, c.position + ball};
        bool close = false;
        for (auto* t = map_.TriggersBegin(stretch); t != map_.TriggersEnd(stretch) && !close; ++t)
            close = t->bounds.Intersects(around);
        if (!close) {
            c.flags |= kContactsKnown;
            return;
        }
    }
    // A box turned along its heading and grown by how far the exact rotation can
    // turn it: a volume its bounds miss, the exact box misses too.
    engine::Bounds near{glm::vec3(-kInfinity), glm::vec3(kInfinity)};
    // And where its box's centre is for sure: a volume that holds that whole
    // ball holds the centre, so the world's test finds the boxes overlapping.
    glm::vec3 mid{0.f};
    float centreSlack = kInfinity;
    // The box turned along the heading, which the exact box keeps within
    // centreSlack of, point by point.
    glm::mat3 frame{1.f};
    glm::vec3 half{0.f};
    const bool turned = c.lane >= 0 && FrameOf(c.heading, frame);
    if (turned) {
        const Geometry& g = GeometryOf(c);
        const glm::vec3 centre = c.scale * g.boxCenter;
        half = glm::abs(c.scale * g.boxSize * 0.5f);
        const glm::vec3 grown = half + glm::vec3(c.spread * c.radius + slack);
        mid = c.position + frame * centre;
        const glm::vec3 extent = glm::abs(frame[0]) * grown.x + glm::abs(frame[1]) * grown.y +
                                 glm::abs(frame[2]) * grown.z;
        near = {mid - extent, mid + extent};
        centreSlack = c.spread * c.radius + slack;
    }
    // A point of the box that a volume holds with that ball around it is a point
    // both exact shapes share: the centre first, then the one nearest the
    // volume's centre (a car at a volume's edge, shrinking as it stops there).
    auto surelyTouches = [&](const engine::ColliderShape& volume) {
        if (HoldsBall(volume, mid, centreSlack)) return true;
        if (!turned) return false;
        const glm::vec3 local =
            glm::clamp(glm::transpose(frame) * (volume.center - mid), -half, half);
        return HoldsBall(volume, mid + frame * local, centreSlack);
    };
    auto test = [&](const engine::PhysicsWorld::TriggerView& t) {
        if (!t.bounds->Intersects(near)) return;
        if (!surelyTouches(*t.shape)) {
            const engine::ColliderShape& shape = ShapeOf(id);
            if (!shape.IsFinite()) return;
            if (!t.bounds->Intersects(engine::PhysicsWorld::LooseBounds(shape))) return;
            if (!engine::ShapesOverlap(*t.shape, shape)) return;
        }
        if (&t.collider->gameObject() == c.object) return;
        const LaneMap::TriggerRef ref{t.handle, t.serial};
        if (!holds(touching_, ref)) touching_.push_back(ref);
    };
    if (c.lane >= 0) {
        for (auto* t = map_.TriggersBegin(stretch); t != map_.TriggersEnd(stretch); ++t)
            if (t->bounds.Intersects(near))
                if (auto view = world.Trigger(t->ref.handle, t->ref.serial)) test(*view);
    } else if (ShapeOf(id).IsFinite()) {
        world.ForEachTriggerTouching(engine::PhysicsWorld::LooseBounds(ShapeOf(id)), test);
    }
    if (touching_.empty() && c.contacts == 0) {
        c.flags |= kContactsKnown;
        return;
    }
    // A contact may also go on outside the stretch's list: it is tested again.
    const std::span<const LaneMap::TriggerRef> before = ContactsOf(id);
    for (const LaneMap::TriggerRef& had : before)
        if (!holds(touching_, had))
            if (auto view = world.Trigger(had.handle, had.serial)) test(*view);
    for (const LaneMap::TriggerRef& had : before) {
        if (holds(touching_, had)) continue;
        auto view = world.Trigger(had.handle, had.serial);
        if (!view) continue;  // the volume left the world: the contact ends silently
        events.push_back({engine::PhysicsWorld::ContactKey(had.serial, l.body->serial()),
                          view->collider, had.serial, l.body, l.body->serial(), false});
    }
    for (const LaneMap::TriggerRef& now : touching_) {
        if (holds(before, now)) continue;
        auto view = world.Trigger(now.handle, now.serial);
        events.push_back({engine::PhysicsWorld::ContactKey(now.serial, l.body->serial()),
                          view->collider, now.serial, l.body, l.body->serial(), true});
    }
    SetContacts(id, touching_);
    c.flags |= kContactsKnown;
}

// Forgets the car's contacts without ending them (its body is gone or new).
void Traffic::DropContacts(uint32_t id) {
    cars_[id].contacts = 0;
    links_[id].contacts.clear();
}

std::span<const LaneMap::TriggerRef> Traffic::ContactsOf(uint32_t id) const {
    const Car& c = cars_[id];
    if (c.contacts == 0) return {};
    if (c.contacts == 1) return {&c.contact, 1};
    return links_[id].contacts;
}

// Takes the list (leaving `touching` as scratch); the cold list stays empty
// unless there are two or more.
void Traffic::SetContacts(uint32_t id, std::vector<LaneMap::TriggerRef>& touching) {
    Car& c = cars_[id];
    const bool hadList = c.contacts >= 2;
    c.contacts = static_cast<uint8_t>(std::min<size_t>(touching.size(), 255));
    if (touching.size() >= 2) {
        links_[id].contacts.swap(touching);
        return;
    }
    if (hadList) links_[id].contacts.clear();
    if (touching.size() == 1) c.contact = touching.front();
}

void Traffic::BodyJoined(engine::Collider& body) {
    auto it = bodies_.find(&body);
    if (it == bodies_.end()) return;
    cars_[it->second].flags |= kHasBody;
    DropContacts(it->second);
}

// A body that leaves ends its contacts silently, as one leaving the world does.
void Traffic::BodyLeft(engine::Collider& body) {
    auto it = bodies_.find(&body);
    if (it == bodies_.end()) return;
    cars_[it->second].flags &= ~kHasBody;
    DropContacts(it->second);
}
