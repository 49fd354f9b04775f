#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <vector>

#include "platform/physics/Bounds.h"

namespace engine {

// A uniform grid over unbounded space, kept up to date item by item: each
// item remembers the cells it is filed under and is only re-filed when that
// range changes, so things that move a little within their cells cost a
// comparison. Cells live in an open-addressing table that keeps emptied cells
// for reuse until it grows. Items are indices into the caller's arrays. An
// item covering too many cells goes to the oversized list, which callers test
// directly.
class SpatialGrid {
public:
    struct CellRange {
        int lo[3];
        int hi[3];  // inclusive
        uint64_t CellCount() const;
        bool Contains(int x, int y, int z) const {
            return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1] && z >= lo[2] && z <= hi[2];
        }
        bool operator==(const CellRange&) const = default;
    };

    static constexpr float kDefaultCellSize = 4.f;
    static constexpr uint64_t kMaxCellsPerItem = 256;

    // Asked for now, used from the next Clear: items stay where they were filed.
    void SetCellSize(float size);
    float cellSize() const { return cellSize_; }
    bool CellSizePending() const { return cellSize_ != filedCellSize_; }

    // Files the item under the cells of its bounds, moving it if it was filed before.
    void Place(uint32_t item, const Bounds& bounds);
    void Remove(uint32_t item);
    // Drops every item and takes up the cell size last asked for.
    void Clear();
    // Shrinks the occupied space to what the items cover now; placing only grows it.
    void FitOccupied();

    bool IsGridded(uint32_t item) const {
        return item < state_.size() && state_[item] == State::Gridded;
    }
    const std::vector<uint32_t>& oversized() const { return oversized_; }
    // One past the highest item index ever placed.
    size_t itemCount() const { return state_.size(); }
    const CellRange& RangeOfItem(uint32_t item) const { return ranges_[item]; }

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
        const Cell* cell = Find(key);
        if (!cell) return;
        const uint32_t inlined = std::min(cell->count, kInline);
        for (uint32_t k = 0; k < inlined; ++k) f(cell->items[k]);
        if (cell->count > kInline)
            for (uint32_t item : spills_[cell->spill]) f(item);
    }

    // Walks the cells the segment [0, maxDistance] of the ray passes through,
    // nearest first, calling visit(key, distanceWhereTheCellIsEntered) until it
    // returns false. Returns false without visiting when the walk would be
    // longer than testing every item: the caller then tests them all.
    template <class F>
    bool WalkRay(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, F&& visit) const;

private:
    enum class State : uint8_t { None, Gridded, Oversized };
    static constexpr uint64_t kNoKey = ~0ull;
    static constexpr uint32_t kInline = 4;
    static constexpr uint32_t kNoSpill = ~0u;

    // Half a cache line: most cells hold a few items, which a lookup then
    // finds without a second miss; the rest spill into a list of their own.
    struct Cell {
        uint64_t key = kNoKey;
        uint32_t count = 0;
        uint32_t spill = kNoSpill;  // index in spills_ of the items past kInline
        uint32_t items[kInline] = {};
    };
    void AddToCell(Cell& cell, uint32_t item);
    void RemoveFromCell(Cell& cell, uint32_t item);

    size_t Slot(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> slotShift_);
    }
    const Cell* Find(uint64_t key) const;
    // A cell known to exist.
    Cell& FindFiled(uint64_t key);
    Cell& FindOrAdd(uint64_t key);
    void Grow();
    void AddToCells(uint32_t item, const CellRange& r, const CellRange* except);
    void RemoveFromCells(uint32_t item, const CellRange& r, const CellRange* except);
    void DropOversized(uint32_t item);
    void Occupy(const CellRange& r);
    void UpdateWalkable();
    bool ClipToOccupied(const glm::vec3& origin, const glm::vec3& dir, float& t0, float& t1) const;

    float cellSize_ = kDefaultCellSize;
    float filedCellSize_ = kDefaultCellSize;
    float inverseCell_ = 1.f / kDefaultCellSize;
    std::vector<Cell> cells_;  // size a power of two, or empty
    size_t usedCells_ = 0;     // slots with a key, emptied ones included
    int slotShift_ = 64;
    std::vector<std::vector<uint32_t>> spills_;  // kept when freed, so refilling them is free
    std::vector<uint32_t> freeSpills_;
    std::vector<CellRange> ranges_;
    std::vector<State> state_;
    std::vector<uint32_t> oversizedAt_;
    std::vector<uint32_t> oversized_;
    size_t griddedCount_ = 0;
    CellRange occupiedCells_{};
    bool walkable_ = false;  // occupied space small enough for exact cell stepping
};

template <class F>
bool SpatialGrid::WalkRay(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                          F&& visit) const {
    if (griddedCount_ == 0) return true;
    if (!walkable_) return false;
    float t0 = 0.f;
    float t1 = maxDistance;
    if (!ClipToOccupied(origin, dir, t0, t1)) return true;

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
            tNext[a] = (static_cast<float>(cell[a] + 1) * filedCellSize_ - origin[a]) / dir[a];
            tDelta[a] = filedCellSize_ / dir[a];
        } else if (dir[a] < 0.f) {
            step[a] = -1;
            tNext[a] = (static_cast<float>(cell[a]) * filedCellSize_ - origin[a]) / dir[a];
            tDelta[a] = -filedCellSize_ / dir[a];
        } else {
            step[a] = 0;
            tNext[a] = std::numeric_limits<float>::infinity();
            tDelta[a] = 0.f;
        }
    }
    if (walk > std::max<uint64_t>(64, griddedCount_)) return false;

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
