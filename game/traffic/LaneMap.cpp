/*
 * Works out ahead of time on which parts of the lanes a car's look-ahead ray could meet another
 * car's body. Lanes are cut into stretches, and each gets one box around its possible rays and one
 * around its possible bodies. Stretches are filed in a grid by body box and linked where a ray box
 * overlaps a body box, and the links are merged into distance ranges in flat arrays. Larger car
 * bounds rebuild everything; a lane with stretches must be cleared before it is rebuilt. Triggers
 * are matched to stretches by a separate call.
 */
#include "game/traffic/LaneMap.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/traffic/PathCreator.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

// Slack for the float rounding of the exact tests the map must never be
// tighter than: a little everywhere, and float steps where coordinates are large.
constexpr float kSlack = 1e-3f;
constexpr float kSlackPerUnit = 4e-6f;

// Radius of a sphere around the frame's origin that holds the whole box: lo (-3, 0, 0) and hi (1,
// 2, 0) give the length of (3, 2, 0), about 3.61.
float LongestCorner(const glm::vec3& lo, const glm::vec3& hi) {
    return glm::length(glm::max(glm::abs(lo), glm::abs(hi)));
}

template <class F>
void ForEachCorner(const glm::vec3& lo, const glm::vec3& hi, F&& visit) {
    for (int c = 0; c < 8; ++c)
        visit(glm::vec3(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z));
}

// An oriented box in the frame (origin, rotation) around points given in that frame.
struct BoxBuilder {
    glm::vec3 origin{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::quat inverse{1.f, 0.f, 0.f, 0.f};
    // Inverted on purpose, so the first point added sets both ends; Make needs at least one point.
    glm::vec3 lo{INFINITY};
    glm::vec3 hi{-INFINITY};

    BoxBuilder(const glm::vec3& o, const glm::quat& q) : origin(o), rotation(q) {
        inverse = glm::inverse(q);
    }
    void Add(const glm::vec3& world) {
        const glm::vec3 local = inverse * (world - origin);
        lo = glm::min(lo, local);
        hi = glm::max(hi, local);
    }
    engine::ColliderShape Make(float margin) const {
        const glm::vec3 centre = 0.5f * (lo + hi);
        const glm::vec3 half = 0.5f * (hi - lo) + glm::vec3(margin);
        return engine::ColliderShape::Box(origin + rotation * centre, glm::mat3_cast(rotation),
                                          half);
    }
};

}  // namespace

// ---------------------------------------------------------------- car bounds

bool LaneMap::CarBounds::Covers(const CarBounds& o) const {
    if (!o.known) return true;
    if (!known) return false;
    return glm::all(glm::lessThanEqual(eyeMin, o.eyeMin)) &&
           glm::all(glm::greaterThanEqual(eyeMax, o.eyeMax)) && forward == o.forward &&
           reach >= o.reach && glm::all(glm::lessThanEqual(boxMin, o.boxMin)) &&
           glm::all(glm::greaterThanEqual(boxMax, o.boxMax));
}

void LaneMap::CarBounds::Include(const CarBounds& o) {
    if (!o.known) return;
    if (!known) {
        *this = o;
        return;
    }
    eyeMin = glm::min(eyeMin, o.eyeMin);
    eyeMax = glm::max(eyeMax, o.eyeMax);
    reach = std::max(reach, o.reach);
    boxMin = glm::min(boxMin, o.boxMin);
    boxMax = glm::max(boxMax, o.boxMax);
    // Rays that point different ways: bound them all with a ray that may point anywhere.
    if (forward != o.forward) {
        // Two rays of reach 2 and 3 with different directions become an eye box 3 larger on every
        // side and a reach of 0.
        const float r = reach;
        eyeMin -= glm::vec3(r);
        eyeMax += glm::vec3(r);
        reach = 0;
    }
}

float LaneMap::CarBounds::EyeRadius() const {
    return LongestCorner(eyeMin, eyeMax);
}

float LaneMap::CarBounds::BodyRadius() const {
    return LongestCorner(boxMin, boxMax);
}

// ---------------------------------------------------------------- building

void LaneMap::SetCarBounds(const CarBounds& bounds) {
    // Bounds grow and do not shrink, so a car that fits the current ones costs no rebuild.
    if (bounds_.Covers(bounds)) return;
    bounds_.Include(bounds);
    // The farthest apart two cars' origins can be while the ray of one still touches the body of
    // the other.
    walk_ = bounds_.EyeRadius() + bounds_.reach + bounds_.BodyRadius() + kSlack;
    // All lanes are emptied before the first is rebuilt; otherwise new stretches would be linked
    // to old ones that were sized for the smaller bounds.
    for (size_t lane = 0; lane < lanes_.size(); ++lane) ClearLane(static_cast<int32_t>(lane));
    for (size_t lane = 0; lane < lanes_.size(); ++lane) RebuildLane(static_cast<int32_t>(lane));
}

int32_t LaneMap::AddLane(PathCreator& path) {
    const auto lane = static_cast<int32_t>(lanes_.size());
    lanes_.emplace_back();
    lanes_.back().path = &path;
    RebuildLane(lane);
    return lane;
}

// Packs the lists of all stretches end to end: those of stretch s lie from rangeStart_[s] up to
// rangeStart_[s + 1]. Lists of 2, 0 and 1 ranges give the starts 0, 2, 2, 3.
void LaneMap::FlattenRanges() {
    rangeStart_.assign(1, 0);
    flatRanges_.clear();
    for (const Stretch& s : stretches_) {
        flatRanges_.insert(flatRanges_.end(), s.ranges.begin(), s.ranges.end());
        rangeStart_.push_back(static_cast<uint32_t>(flatRanges_.size()));
    }
}

// The emptied stretches keep their places in stretches_, marked with lane -1, so the indices that
// other stretches' links hold stay right. A rebuild appends new ones at the end.
void LaneMap::ClearLane(int32_t lane) {
    Lane& l = lanes_[static_cast<size_t>(lane)];
    for (uint32_t s = l.firstStretch; s < l.firstStretch + l.stretches; ++s) {
        Unfile(s);
        stretches_[s].links.clear();
        stretches_[s].ranges.clear();
        stretches_[s].lane = -1;
        nearTrigger_[s] = 0;
    }
    // Links from other lanes into this one go too.
    for (Stretch& s : stretches_) {
        const auto before = s.links.size();
        std::erase_if(s.links, [&](uint32_t to) {
            return to >= l.firstStretch && to < l.firstStretch + l.stretches;
        });
        if (s.links.size() != before) MakeRanges(s);
    }
    l.stretches = 0;
    l.vertices = nullptr;
    l.length = 0;
    ++version_;
    FlattenRanges();
}

void LaneMap::RebuildLane(int32_t lane) {
    Lane& l = lanes_[static_cast<size_t>(lane)];
    ++version_;
    PathCreator* path = l.path.get();
    l.vertices = path && path->hasPath() ? &path->path() : nullptr;
    l.length = l.vertices ? l.vertices->length() : 0.f;
    // Before any car bounds are known there is nothing to size the boxes with; SetCarBounds builds
    // the lane later.
    if (l.vertices && bounds_.known) {
        BuildStretches(lane);
        LinkStretches(l.firstStretch, l.stretches);
    }
    FlattenRanges();
}

// Each stretch of the lane bounds the ray and the body of a car anywhere on it:
// the corners at every vertex the stretch's cars lie between, in the frame of
// its middle vertex, grown by how far a car between two vertices can be from
// the nearer one and how far it can turn from that vertex's rotation.
void LaneMap::BuildStretches(int32_t lane) {
    Lane& l = lanes_[static_cast<size_t>(lane)];
    const engine::VertexPath& v = *l.vertices;
    // A length of 2.5 stretches gives 3, the last one short, and an empty length still gives one.
    const auto count = static_cast<uint32_t>(std::max(1.f, std::ceil(l.length / kStretch)));
    l.firstStretch = static_cast<uint32_t>(stretches_.size());
    l.stretches = count;
    const float eyeRadius = bounds_.EyeRadius() + bounds_.reach;
    const float bodyRadius = bounds_.BodyRadius();
    const float gap = v.LongestGap();
    const size_t last = static_cast<size_t>(std::max(0, v.NumPoints() - 1));
    for (uint32_t k = 0; k < count; ++k) {
        const float from = static_cast<float>(k) * kStretch;
        const float to = k + 1 == count ? l.length : static_cast<float>(k + 1) * kStretch;
        const size_t first = v.Locate(from, engine::EndOfPath::Stop).index;
        // One vertex beyond the start of the segment that holds the far end, so cars between the
        // two are enclosed; at the path's end it stays at the last vertex.
        const size_t end = std::min(last, v.Locate(to, engine::EndOfPath::Stop).index + 1);
        const size_t middle = (first + end) / 2;
        const glm::vec3 origin = v.GetPoint(static_cast<int>(middle));
        const glm::quat& frame = v.VertexRotation(middle);
        BoxBuilder ray(origin, frame);
        BoxBuilder body(origin, frame);
        float spread = 0;
        for (size_t i = first; i <= end; ++i) {
            const glm::vec3 p = v.GetPoint(static_cast<int>(i));
            const glm::quat& q = v.VertexRotation(i);
            spread = std::max(spread, v.RotationSpread(i));
            ForEachCorner(bounds_.eyeMin, bounds_.eyeMax, [&](const glm::vec3& e) {
                ray.Add(p + q * e);
                ray.Add(p + q * (e + bounds_.reach * bounds_.forward));
            });
            ForEachCorner(bounds_.boxMin, bounds_.boxMax,
                          [&](const glm::vec3& c) { body.Add(p + q * c); });
        }
        // Float steps grow with distance from the world origin: 1000 units out the slack is 0.001
        // + 0.004 = 0.005.
        const float scaleSlack = kSlack + kSlackPerUnit * glm::length(origin);
        Stretch s;
        s.lane = lane;
        s.index = k;
        s.spread = spread;
        // A rotation error shifts a point in proportion to its distance from the car's origin, so
        // spread is multiplied by the farthest ray point here and by the farthest body corner
        // below.
        s.ray = ray.Make(gap + spread * eyeRadius + scaleSlack);
        s.body = body.Make(gap + spread * bodyRadius + scaleSlack);
        s.rayRadius = glm::length(s.ray.halfExtents);
        s.bodyRadius = glm::length(s.body.halfExtents);
        longestRay_ = std::max(longestRay_, s.rayRadius);
        stretches_.push_back(std::move(s));
        nearTrigger_.push_back(0);
        File(static_cast<uint32_t>(stretches_.size() - 1));
    }
}

// Along one lane the traffic compares every pair of cars within walk() of each
// other anyway; a link is needed only where two stretches hold a pair farther apart.
bool LaneMap::WalkCovers(const Stretch& from, const Stretch& to) const {
    if (from.lane != to.lane) return false;
    const float a = static_cast<float>(from.index) * kStretch;
    const float b = static_cast<float>(to.index) * kStretch;
    // Stretches 2 and 5 can hold cars up to 4 stretch lengths apart, from the start of 2 to the
    // end of 5; a stretch paired with itself, one length.
    return std::max(std::abs(b + kStretch - a), std::abs(a + kStretch - b)) <= walk_;
}

void LaneMap::LinkStretches(uint32_t first, uint32_t count) {
    std::vector<uint32_t> touched;
    auto link = [&](uint32_t from, uint32_t to) {
        Stretch& f = stretches_[from];
        const Stretch& t = stretches_[to];
        if (WalkCovers(f, t) || !engine::ShapesOverlap(f.ray, t.body)) return;
        f.links.push_back(to);
        touched.push_back(from);
    };
    for (uint32_t k = first; k < first + count; ++k) {
        const Stretch& s = stretches_[k];
        // This stretch's rays against every body they may reach...
        ForEachStretchNear(s.ray.center, s.rayRadius, [&](uint32_t other) { link(k, other); });
        // ...and older stretches' rays against this one's body.
        ForEachStretchNear(s.body.center, s.bodyRadius + longestRay_, [&](uint32_t other) {
            // Pairs inside the new group were already tried from the ray side in the first search.
            if (other >= first && other < first + count) return;
            const Stretch& o = stretches_[other];
            // The search radius used the longest ray box of all stretches, so this stretch's own
            // radius is tested before the box overlap.
            const float reach = o.rayRadius + s.bodyRadius;
            const glm::vec3 d = o.ray.center - s.body.center;
            if (glm::dot(d, d) <= reach * reach) link(other, k);
        });
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (uint32_t s : touched) MakeRanges(stretches_[s]);
}

void LaneMap::MakeRanges(Stretch& s) {
    std::sort(s.links.begin(), s.links.end());
    s.links.erase(std::unique(s.links.begin(), s.links.end()), s.links.end());
    s.ranges.clear();
    for (uint32_t to : s.links) {
        const Stretch& t = stretches_[to];
        const float from = static_cast<float>(t.index) * kStretch;
        const float end = from + kStretch;
        // Sorting put neighbours of one lane side by side, so links to stretches 4, 5 and 7 of a
        // lane become two ranges, 4 to 6 and 7 to 8 in stretch lengths.
        if (!s.ranges.empty() && s.ranges.back().lane == t.lane && s.ranges.back().to == from) {
            s.ranges.back().to = end;
        } else {
            s.ranges.push_back({t.lane, from, end});
        }
    }
    // The last stretch of a lane runs to its end, which may lie a hair past the stretch.
    for (Range& r : s.ranges) {
        const Lane& l = lanes_[static_cast<size_t>(r.lane)];
        if (r.to >= static_cast<float>(l.stretches) * kStretch) r.to = INFINITY;
    }
}

// Has to run again after lanes are rebuilt, since new stretches start without triggers. The lists
// are packed like the ranges, with triggerStart_ giving where each begins.
void LaneMap::RefreshTriggers(const engine::PhysicsWorld& world) {
    nearTrigger_.assign(stretches_.size(), 0);
    std::vector<std::vector<NearTriggerRef>> byStretch(stretches_.size());
    world.ForEachTrigger([&](const engine::PhysicsWorld::TriggerView& t) {
        const engine::ColliderShape box =
            engine::ColliderShape::Box(t.bounds->center(), glm::mat3(1.f), t.bounds->extents());
        ForEachStretchNear(box.center, glm::length(box.halfExtents), [&](uint32_t s) {
            if (!engine::ShapesOverlap(stretches_[s].body, box)) return;
            byStretch[s].push_back({{t.handle, t.serial}, *t.bounds});
            nearTrigger_[s] = 1;
        });
    });
    triggerStart_.assign(1, 0);
    flatTriggers_.clear();
    for (const auto& list : byStretch) {
        flatTriggers_.insert(flatTriggers_.end(), list.begin(), list.end());
        triggerStart_.push_back(static_cast<uint32_t>(flatTriggers_.size()));
    }
}

// ---------------------------------------------------------------- look-ups

LaneMap::CellKey LaneMap::KeyOf(int x, int y, int z) {
    // Each index keeps 21 bits, so -1 becomes 0x1fffff and does not spill into its neighbours.
    // Indices 2097152 apart share a key, which merely adds candidates for the overlap tests.
    auto part = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v) & 0x1fffffu); };
    return part(x) << 42 | part(y) << 21 | part(z);
}

namespace {

// Every grid cell that a sphere's bounding box touches.
template <class Visit>
void ForEachCellOf(const glm::vec3& centre, float radius, float cell, Visit&& visit) {
    const glm::vec3 r(radius);
    // Floor and not a plain cast, which would round towards zero: with cell 10, centre 3 and
    // radius 5 the low end -0.2 must land in cell -1.
    const glm::ivec3 a(glm::floor((centre - r) / cell));
    const glm::ivec3 b(glm::floor((centre + r) / cell));
    for (int x = a.x; x <= b.x; ++x)
        for (int y = a.y; y <= b.y; ++y)
            for (int z = a.z; z <= b.z; ++z) visit(x, y, z);
}

}  // namespace

void LaneMap::File(uint32_t stretch) {
    const Stretch& s = stretches_[stretch];
    ForEachCellOf(s.body.center, s.bodyRadius, kCell,
                  [&](int x, int y, int z) { cells_[KeyOf(x, y, z)].push_back(stretch); });
}

// Walks the same cells as File, so the body box must not change between the two calls.
void LaneMap::Unfile(uint32_t stretch) {
    const Stretch& s = stretches_[stretch];
    ForEachCellOf(s.body.center, s.bodyRadius, kCell, [&](int x, int y, int z) {
        auto it = cells_.find(KeyOf(x, y, z));
        if (it != cells_.end()) std::erase(it->second, stretch);
    });
}
