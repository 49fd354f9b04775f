#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <span>
#include <vector>

#include "platform/physics/Bounds.h"

namespace engine {

// A uniform grid over unbounded space: each cell is hashed into a bucket of a
// flat table rebuilt from scratch (counting sort, no per-cell allocation).
// Items are indices into the caller's arrays. An item covering too many cells
// goes to the oversized list, which callers test directly.
class SpatialGrid {
public:
    struct CellRange {
        int lo[3];
        int hi[3];  // inclusive
        uint64_t CellCount() const;
    };

    static constexpr float kDefaultCellSize = 4.f;
    static constexpr uint64_t kMaxCellsPerItem = 256;

    void SetCellSize(float size);
    float cellSize() const { return cellSize_; }

    // Items with usable[i] == 0 are left out.
    void Build(std::span<const Bounds> bounds, std::span<const uint8_t> usable);
    void Clear();

    bool IsGridded(uint32_t item) const { return item < gridded_.size() && gridded_[item]; }
    const std::vector<uint32_t>& oversized() const { return oversized_; }
    size_t itemCount() const { return gridded_.size(); }

    int CellOf(float coordinate) const;
    uint64_t KeyOf(const glm::vec3& point) const;
    static uint64_t Key(int x, int y, int z);
    // The cells an item with these bounds is filed under.
    CellRange RangeOf(const Bounds& bounds) const;

    template <class F>
    static void ForEachCell(const CellRange& r, F&& f) {
        for (int x = r.lo[0]; x <= r.hi[0]; ++x)
            for (int y = r.lo[1]; y <= r.hi[1]; ++y)
                for (int z = r.lo[2]; z <= r.hi[2]; ++z) f(Key(x, y, z));
    }

    // Calls f(item) for every item filed under the cell.
    template <class F>
    void ForEachInCell(uint64_t key, F&& f) const {
        if (entries_.empty()) return;
        const size_t b = Bucket(key);
        for (uint32_t e = bucketStart_[b]; e < bucketStart_[b + 1]; ++e)
            if (entries_[e].key == key) f(entries_[e].item);
    }

    // Walks the cells the segment [0, maxDistance] of the ray passes through,
    // nearest first, calling visit(key, distanceWhereTheCellIsEntered) until it
    // returns false. Returns false without visiting when the walk would be
    // longer than testing every item: the caller then tests them all.
    template <class F>
    bool WalkRay(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, F&& visit) const;

private:
    struct Entry {
        uint64_t key;
        uint32_t item;
    };

    size_t Bucket(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> bucketShift_);
    }
    bool ClipToOccupied(const glm::vec3& origin, const glm::vec3& dir, float& t0, float& t1) const;

    float cellSize_ = kDefaultCellSize;
    float inverseCell_ = 1.f / kDefaultCellSize;
    std::vector<Entry> entries_;
    std::vector<uint32_t> bucketStart_;
    std::vector<uint32_t> cursor_;
    std::vector<CellRange> ranges_;
    std::vector<uint8_t> gridded_;
    std::vector<uint32_t> oversized_;
    int bucketShift_ = 64;
    Bounds occupied_;
    CellRange occupiedCells_{};
    bool walkable_ = false;  // occupied space small enough for exact cell stepping
};

template <class F>
bool SpatialGrid::WalkRay(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                          F&& visit) const {
    if (entries_.empty()) return true;
    float t0 = 0.f;
    float t1 = maxDistance;
    if (!ClipToOccupied(origin, dir, t0, t1)) return true;
    if (!walkable_) return false;

    int cell[3];
    int step[3];
    float tNext[3];
    float tDelta[3];
    const glm::vec3 start = origin + dir * t0;
    const glm::vec3 end = origin + dir * t1;
    uint64_t walk = 1;
    for (int a = 0; a < 3; ++a) {
        const int lo = occupiedCells_.lo[a];
        const int hi = occupiedCells_.hi[a];
        cell[a] = std::clamp(CellOf(start[a]), lo, hi);
        const int last = std::clamp(CellOf(end[a]), lo, hi);
        walk += static_cast<uint64_t>(std::abs(last - cell[a]));
        if (dir[a] > 0.f) {
            step[a] = 1;
            tNext[a] = (static_cast<float>(cell[a] + 1) * cellSize_ - origin[a]) / dir[a];
            tDelta[a] = cellSize_ / dir[a];
        } else if (dir[a] < 0.f) {
            step[a] = -1;
            tNext[a] = (static_cast<float>(cell[a]) * cellSize_ - origin[a]) / dir[a];
            tDelta[a] = -cellSize_ / dir[a];
        } else {
            step[a] = 0;
            tNext[a] = std::numeric_limits<float>::infinity();
            tDelta[a] = 0.f;
        }
    }
    if (walk > std::max<uint64_t>(64, gridded_.size())) return false;

    float tEnter = t0;
    // Rounding can add a step or two to the exact count; the bound only
    // guarantees the loop ends.
    for (uint64_t n = 0; n < walk + 8; ++n) {
        if (!visit(Key(cell[0], cell[1], cell[2]), tEnter)) return true;
        int a = 0;
        if (tNext[1] < tNext[a]) a = 1;
        if (tNext[2] < tNext[a]) a = 2;
        if (tNext[a] > t1) break;
        tEnter = tNext[a];
        cell[a] += step[a];
        tNext[a] += tDelta[a];
        if (cell[a] < occupiedCells_.lo[a] || cell[a] > occupiedCells_.hi[a]) break;
    }
    return true;
}

}  // namespace engine
