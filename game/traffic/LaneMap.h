#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/path/VertexPath.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/ColliderShape.h"

class PathCreator;
namespace engine {
class PhysicsWorld;
}

// What the traffic knows of the paths its cars drive (its lanes): each lane
// cut into short stretches, and for each stretch the stretches of any lane
// whose cars the look-ahead of a car there could reach, and the station
// volumes a car there could touch. A car that stands on a lane stands on the
// lane's point at its distance, turned as the lane turns there, at a scale
// from 0 to 1; the map bounds every such car with room to spare, so the cars
// it leaves out can never be met. It is built as lanes come, once each.
class LaneMap {
public:
    static constexpr float kStretch = 2.f;

    // The shape of the cars, bounded over every car and every scale from 0 to
    // 1, in a car's own frame.
    struct CarBounds {
        glm::vec3 eyeMin{0.f}, eyeMax{0.f};  // where a look-ahead ray starts
        glm::vec3 forward{0.f, 0.f, 1.f};    // the ray's direction
        float reach = 0;                     // the ray's length
        glm::vec3 boxMin{0.f}, boxMax{0.f};  // the body
        bool known = false;

        bool Covers(const CarBounds& other) const;
        void Include(const CarBounds& other);
        float EyeRadius() const;
        float BodyRadius() const;
    };
    // The cars of `lane` standing from `from` to `to` along it.
    struct Range {
        int32_t lane;
        float from;
        float to;
    };
    // A station volume in the physics world, by its handle there.
    struct TriggerRef {
        uint32_t handle;
        uint32_t serial;
    };
    struct Lane {
        engine::Ref<PathCreator> path;
        const engine::VertexPath* vertices = nullptr;  // null: the path has no vertices
        float length = 0;
        uint32_t firstStretch = 0;
        uint32_t stretches = 0;
        // The cars standing on it, in driving order, with where they stand;
        // a removed car leaves kNoCar until the next sort.
        std::vector<uint32_t> cars;
        std::vector<float> keys;
        bool unsorted = false;
    };
    static constexpr uint32_t kNoCar = ~0u;

    struct Stretch {
        int32_t lane = -1;
        uint32_t index = 0;
        engine::ColliderShape ray;   // where the look-ahead of a car here can get
        engine::ColliderShape body;  // where the box of a car here can be
        float rayRadius = 0;         // spheres around the two boxes' centres
        float bodyRadius = 0;
        float spread = 0;  // the most the rotation of a car here can differ from its vertex's
        std::vector<uint32_t> links;  // stretches whose cars a car here may see
        std::vector<Range> ranges;    // the same, as distances along their lanes
    };

    // Adds a lane for the path (with or without vertices) and links it with
    // every lane already there. Returns its number.
    int32_t AddLane(PathCreator& path);
    // Forgets a lane's geometry (its path changes or goes); the number stays.
    void ClearLane(int32_t lane);
    void RebuildLane(int32_t lane);
    // The cars' shape; a shape the map does not cover yet rebuilds it.
    void SetCarBounds(const CarBounds& bounds);
    const CarBounds& carBounds() const { return bounds_; }
    // Which station volumes each stretch may touch, from the world's last step.
    void RefreshTriggers(const engine::PhysicsWorld& world);

    uint32_t StretchOf(const Lane& lane, float along) const {
        const auto k = static_cast<uint32_t>(std::max(0.f, along / kStretch));
        return lane.firstStretch + std::min(k, lane.stretches - 1);
    }
    const Stretch& stretch(uint32_t i) const { return stretches_[i]; }
    // Whether a car on the stretch may touch a station volume, and the ranges
    // it links to, without reading the stretch.
    bool NearTrigger(uint32_t i) const { return nearTrigger_[i] != 0; }
    const Range* RangesBegin(uint32_t i) const { return flatRanges_.data() + rangeStart_[i]; }
    const Range* RangesEnd(uint32_t i) const { return flatRanges_.data() + rangeStart_[i + 1]; }
    // The stretch's station volumes with the bounds the world compares, side by side.
    struct NearTriggerRef {
        TriggerRef ref;
        engine::Bounds bounds;
    };
    const NearTriggerRef* TriggersBegin(uint32_t i) const {
        return flatTriggers_.data() + triggerStart_[i];
    }
    const NearTriggerRef* TriggersEnd(uint32_t i) const {
        return flatTriggers_.data() + triggerStart_[i + 1];
    }
    std::vector<Lane>& lanes() { return lanes_; }
    const std::vector<Lane>& lanes() const { return lanes_; }
    // Along one lane, cars this far apart or less are always compared.
    float walk() const { return walk_; }
    // Grows with every change of the stretches, so trigger lists know to follow.
    uint64_t version() const { return version_; }
    float longestRay() const { return longestRay_; }

    // Every stretch whose body sphere comes within `radius` of p.
    template <class F>
    void ForEachStretchNear(const glm::vec3& p, float radius, F&& visit) const;

private:
    using CellKey = uint64_t;
    static constexpr float kCell = 16.f;

    void BuildStretches(int32_t lane);
    void LinkStretches(uint32_t first, uint32_t count);
    void MakeRanges(Stretch& s);
    bool WalkCovers(const Stretch& from, const Stretch& to) const;
    void File(uint32_t stretch);
    void Unfile(uint32_t stretch);
    static CellKey KeyOf(int x, int y, int z);
    template <class F>
    void ForEachCell(const glm::vec3& lo, const glm::vec3& hi, F&& visit) const;

    CarBounds bounds_;
    std::vector<Lane> lanes_;
    std::vector<Stretch> stretches_;
    std::vector<uint8_t> nearTrigger_;  // by stretch
    std::vector<uint32_t> rangeStart_;  // by stretch, and one past the last
    std::vector<Range> flatRanges_;
    std::vector<uint32_t> triggerStart_;  // by stretch, and one past the last
    std::vector<NearTriggerRef> flatTriggers_;
    void FlattenRanges();
    std::unordered_map<CellKey, std::vector<uint32_t>> cells_;
    mutable std::vector<uint32_t> seen_;  // the query stamp of each stretch
    mutable uint32_t stamp_ = 0;
    float walk_ = 0;
    float longestRay_ = 0;  // the largest ray sphere
    uint64_t version_ = 0;
};

template <class F>
void LaneMap::ForEachCell(const glm::vec3& lo, const glm::vec3& hi, F&& visit) const {
    const glm::ivec3 a(glm::floor(lo / kCell));
    const glm::ivec3 b(glm::floor(hi / kCell));
    for (int x = a.x; x <= b.x; ++x)
        for (int y = a.y; y <= b.y; ++y)
            for (int z = a.z; z <= b.z; ++z) {
                auto it = cells_.find(KeyOf(x, y, z));
                if (it != cells_.end()) visit(it->second);
            }
}

template <class F>
void LaneMap::ForEachStretchNear(const glm::vec3& p, float radius, F&& visit) const {
    if (!(radius >= 0.f) || !std::isfinite(p.x + p.y + p.z + radius)) return;
    if (seen_.size() < stretches_.size()) seen_.resize(stretches_.size(), 0);
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        stamp_ = 1;
    }
    const glm::vec3 pad(radius);
    ForEachCell(p - pad, p + pad, [&](const std::vector<uint32_t>& inCell) {
        for (uint32_t s : inCell) {
            if (seen_[s] == stamp_) continue;
            seen_[s] = stamp_;
            const Stretch& st = stretches_[s];
            const float reach = radius + st.bodyRadius;
            const glm::vec3 d = st.body.center - p;
            if (glm::dot(d, d) <= reach * reach) visit(s);
        }
    });
}
