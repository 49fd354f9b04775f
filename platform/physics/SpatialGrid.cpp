/*
 * Files items, by index, under the grid cells their padded bounds touch, so a query can read a few
 * cells instead of testing all items. Place turns bounds into a cell range, compares it with the
 * stored one and edits only the cells that differ. Cells are slots of a hash table, each with a
 * few inline items and, when those run out, a spill list. Placing also widens the box of occupied
 * cells that ray walks are clipped to. A new cell size takes effect in Clear, when nothing is
 * filed.
 */
#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <bit>

#include "platform/core/Log.h"

namespace engine {

namespace {

// Cell coordinates are clamped to 21 bits each so a key packs into 64 bits;
// anything beyond shares the border cells, which costs speed, not correctness.
constexpr int kCellLimit = 1 << 20;
// Three fields of 21 bits use 63, so a packed key leaves the top bit clear and cannot equal
// kNoKey, which is all ones.
constexpr int kCellBits = 21;
constexpr size_t kMinBuckets = 64;

// Margin for float rounding, growing with the coordinates as float spacing does: about 0.0011 for
// a box reaching 1000.
float Padding(const Bounds& b) {
    const glm::vec3 m = glm::max(glm::abs(b.min), glm::abs(b.max));
    return 1e-4f + 1e-6f * std::max({m.x, m.y, m.z});
}

}  // namespace

uint64_t SpatialGrid::CellRange::CellCount() const {
    uint64_t n = 1;
    for (int a = 0; a < 3; ++a) n *= static_cast<uint64_t>(hi[a] - lo[a] + 1);
    return n;
}

void SpatialGrid::SetCellSize(float size) {
    // Written as a negation so that NaN fails too.
    if (!(size > 0.f) || !std::isfinite(size)) {
        Log::Error("Physics grid cell size must be a positive number; keeping " +
                   std::to_string(cellSize_));
        return;
    }
    cellSize_ = size;
}

int SpatialGrid::CellOf(float coordinate) const {
    // Floor, not truncation: with cell size 4, coordinate -1 belongs to cell -1, not 0. The clamps
    // come before the cast because converting an out-of-range float to int is undefined.
    const float c = std::floor(coordinate * inverseCell_);
    if (!(c >= static_cast<float>(-kCellLimit))) return -kCellLimit;  // also NaN
    if (c >= static_cast<float>(kCellLimit - 1)) return kCellLimit - 1;
    return static_cast<int>(c);
}

uint64_t SpatialGrid::Key(int x, int y, int z) {
    auto bits = [](int v) { return static_cast<uint64_t>(v + kCellLimit); };
    return (bits(x) << (2 * kCellBits)) | (bits(y) << kCellBits) | bits(z);
}

uint64_t SpatialGrid::KeyOf(const glm::vec3& p) const {
    return Key(CellOf(p.x), CellOf(p.y), CellOf(p.z));
}

// The padding files an item that ends on a cell face under both neighbours: with cell size 4, an
// axis spanning 0 to 4 gives cells -1 to 1.
SpatialGrid::CellRange SpatialGrid::RangeOf(const Bounds& b) const {
    const float pad = Padding(b);
    CellRange r;
    for (int a = 0; a < 3; ++a) {
        r.lo[a] = CellOf(b.min[a] - pad);
        r.hi[a] = CellOf(b.max[a] + pad);
    }
    return r;
}

void SpatialGrid::Clear() {
    cells_.clear();
    spills_.clear();
    freeSpills_.clear();
    usedCells_ = 0;
    // Shifting by 64 is undefined, so no slot may be computed until Grow sets a real shift: Find
    // returns early on an empty table and FindOrAdd grows it first.
    slotShift_ = 64;
    ranges_.clear();
    state_.clear();
    oversizedAt_.clear();
    oversized_.clear();
    griddedCount_ = 0;
    walkable_ = false;
    filedCellSize_ = cellSize_;
    inverseCell_ = 1.f / cellSize_;
}

const SpatialGrid::Cell* SpatialGrid::Find(uint64_t key) const {
    if (cells_.empty()) return nullptr;
    const size_t mask = cells_.size() - 1;
    // Linear probing stops at the first slot without a key. Emptied cells keep their key so that
    // probes still pass over them, and the half-full limit guarantees a free slot.
    for (size_t s = Slot(key);; s = (s + 1) & mask) {
        const Cell& cell = cells_[s];
        if (cell.key == key) return &cell;
        if (cell.key == kNoKey) return nullptr;
    }
}

// Has no exit for an absent key and would loop forever, so call it only for cells in an item's
// stored range.
SpatialGrid::Cell& SpatialGrid::FindFiled(uint64_t key) {
    const size_t mask = cells_.size() - 1;
    size_t s = Slot(key);
    while (cells_[s].key != key) s = (s + 1) & mask;
    return cells_[s];
}

SpatialGrid::Cell& SpatialGrid::FindOrAdd(uint64_t key) {
    // Growing moves the cells, so a Cell reference must not be held across this call.
    if ((usedCells_ + 1) * 2 > cells_.size()) Grow();
    const size_t mask = cells_.size() - 1;
    for (size_t s = Slot(key);; s = (s + 1) & mask) {
        Cell& cell = cells_[s];
        if (cell.key == key) return cell;
        if (cell.key == kNoKey) {
            cell.key = key;
            ++usedCells_;
            return cell;
        }
    }
}

// Rehashes into a table at most a third full. Emptied cells are kept for
// the items that come back to them, unless they outnumber the live ones.
void SpatialGrid::Grow() {
    size_t live = 0;
    for (const Cell& cell : cells_)
        if (cell.count > 0) ++live;
    // With 100 used slots and 20 live, 80 > 40 drops the empties and the new size is bit_ceil(63)
    // = 64.
    const bool dropEmpty = usedCells_ - live > 2 * live;
    const size_t kept = dropEmpty ? live : usedCells_;
    const size_t size = std::max(kMinBuckets, std::bit_ceil((kept + 1) * 3));
    std::vector<Cell> old(size);
    old.swap(cells_);
    slotShift_ = 64 - std::countr_zero(size);
    usedCells_ = 0;
    const size_t mask = size - 1;
    for (const Cell& cell : old) {
        if (cell.key == kNoKey || (dropEmpty && cell.count == 0)) continue;
        size_t s = Slot(cell.key);
        while (cells_[s].key != kNoKey) s = (s + 1) & mask;
        // The copy carries its spill index along, so the spill lists stay where they are.
        cells_[s] = cell;
        ++usedCells_;
    }
}

// The fifth item opens a spill list, which then holds count - kInline items. Duplicates are not
// checked for.
void SpatialGrid::AddToCell(Cell& cell, uint32_t item) {
    if (cell.count < kInline) {
        cell.items[cell.count++] = item;
        return;
    }
    if (cell.spill == kNoSpill) {
        if (freeSpills_.empty()) {
            cell.spill = static_cast<uint32_t>(spills_.size());
            // Spills change hands as items move: room up front keeps them from reallocating.
            spills_.emplace_back().reserve(kInline * 2);
        } else {
            cell.spill = freeSpills_.back();
            freeSpills_.pop_back();
        }
    }
    spills_[cell.spill].push_back(item);
    ++cell.count;
}

// The last item fills the removed one's place.
void SpatialGrid::RemoveFromCell(Cell& cell, uint32_t item) {
    // The item must be in the cell, since the count drops either way. Removing 2 from 1, 2, 3, 4
    // with 5 spilled leaves 1, 5, 3, 4 and frees the list.
    uint32_t last;
    if (cell.count > kInline) {
        std::vector<uint32_t>& spill = spills_[cell.spill];
        last = spill.back();
        spill.pop_back();
        if (spill.empty()) {
            freeSpills_.push_back(cell.spill);
            cell.spill = kNoSpill;
        }
    } else {
        last = cell.items[cell.count - 1];
    }
    --cell.count;
    if (last == item) return;
    const uint32_t inlined = std::min(cell.count, kInline);
    for (uint32_t k = 0; k < inlined; ++k)
        if (cell.items[k] == item) {
            cell.items[k] = last;
            return;
        }
    if (cell.spill == kNoSpill) return;
    for (uint32_t& spilled : spills_[cell.spill])
        if (spilled == item) {
            spilled = last;
            return;
        }
}

void SpatialGrid::AddToCells(uint32_t item, const CellRange& r, const CellRange* except) {
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z)
                if (!except || !except->Contains(x, y, z)) AddToCell(FindOrAdd(Key(x, y, z)), item);
}

void SpatialGrid::RemoveFromCells(uint32_t item, const CellRange& r, const CellRange* except) {
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z)
                if (!except || !except->Contains(x, y, z))
                    RemoveFromCell(FindFiled(Key(x, y, z)), item);
}

void SpatialGrid::DropOversized(uint32_t item) {
    const uint32_t at = oversizedAt_[item];
    const uint32_t last = oversized_.back();
    oversized_[at] = last;
    oversizedAt_[last] = at;
    oversized_.pop_back();
}

void SpatialGrid::Place(uint32_t item, const Bounds& bounds) {
    if (item >= state_.size()) {
        const size_t n = static_cast<size_t>(item) + 1;
        ranges_.resize(n);
        state_.resize(n, State::None);
        oversizedAt_.resize(n, 0);
    }
    const CellRange r = RangeOf(bounds);
    // Taken after the resize, which may move the array.
    State& state = state_[item];
    if (state != State::None && r == ranges_[item]) return;
    // A range of 6x6x6 cells (216) is still gridded; 7x7x7 (343) is oversized.
    if (r.CellCount() > kMaxCellsPerItem) {
        if (state == State::Gridded) {
            RemoveFromCells(item, ranges_[item], nullptr);
            --griddedCount_;
        }
        if (state != State::Oversized) {
            oversizedAt_[item] = static_cast<uint32_t>(oversized_.size());
            oversized_.push_back(item);
        }
        state = State::Oversized;
        ranges_[item] = r;
        return;
    }
    if (state == State::Gridded) {
        // Cells in both ranges are left alone: moving from x cells 0..1 to 1..2 touches only 0 and
        // 2.
        RemoveFromCells(item, ranges_[item], &r);
        AddToCells(item, r, &ranges_[item]);
    } else {
        if (state == State::Oversized) DropOversized(item);
        AddToCells(item, r, nullptr);
        ++griddedCount_;
    }
    state = State::Gridded;
    ranges_[item] = r;
    Occupy(r);
}

// The stored range goes stale but is ignored while the state is None. The occupied box is not
// shrunk; FitOccupied does that.
void SpatialGrid::Remove(uint32_t item) {
    if (item >= state_.size()) return;
    if (state_[item] == State::Gridded) {
        RemoveFromCells(item, ranges_[item], nullptr);
        --griddedCount_;
    } else if (state_[item] == State::Oversized) {
        DropOversized(item);
    }
    state_[item] = State::None;
}

void SpatialGrid::Occupy(const CellRange& r) {
    // Relies on Place having counted the item already. A lone gridded item replaces the box,
    // discarding whatever earlier items left in it.
    if (griddedCount_ == 1) {
        occupiedCells_ = r;
    } else {
        for (int a = 0; a < 3; ++a) {
            occupiedCells_.lo[a] = std::min(occupiedCells_.lo[a], r.lo[a]);
            occupiedCells_.hi[a] = std::max(occupiedCells_.hi[a], r.hi[a]);
        }
    }
    UpdateWalkable();
}

// Cells at the clamped border stand for everything beyond: no exact stepping there.
void SpatialGrid::UpdateWalkable() {
    walkable_ = true;
    for (int a = 0; a < 3; ++a)
        if (occupiedCells_.lo[a] <= -kCellLimit + 1 || occupiedCells_.hi[a] >= kCellLimit - 2)
            walkable_ = false;
}

// Scans all item slots, so its cost follows the highest index placed. Oversized items are skipped
// because they are in no cell.
void SpatialGrid::FitOccupied() {
    bool any = false;
    for (size_t i = 0; i < state_.size(); ++i) {
        if (state_[i] != State::Gridded) continue;
        if (!any) {
            occupiedCells_ = ranges_[i];
            any = true;
            continue;
        }
        for (int a = 0; a < 3; ++a) {
            occupiedCells_.lo[a] = std::min(occupiedCells_.lo[a], ranges_[i].lo[a]);
            occupiedCells_.hi[a] = std::max(occupiedCells_.hi[a], ranges_[i].hi[a]);
        }
    }
    if (!any) {
        walkable_ = false;
        return;
    }
    UpdateWalkable();
}

// Against the box of the occupied cells, a hair larger so rounding at its
// faces cannot cut off a cell that holds items.
bool SpatialGrid::ClipToOccupied(const glm::vec3& origin, const glm::vec3& dir, float& t0,
                                 float& t1) const {
    Bounds box;
    for (int a = 0; a < 3; ++a) {
        // Uses the size the items were filed with, as cellSize_ may already hold a pending one.
        box.min[a] = static_cast<float>(occupiedCells_.lo[a]) * filedCellSize_;
        box.max[a] = static_cast<float>(occupiedCells_.hi[a] + 1) * filedCellSize_;
    }
    const float pad = Padding(box);
    for (int a = 0; a < 3; ++a) {
        const float lo = box.min[a] - pad;
        const float hi = box.max[a] + pad;
        // A ray parallel to these faces never crosses them, and dividing by zero could give NaN:
        // it is either between them or misses.
        if (dir[a] == 0.f) {
            if (origin[a] < lo || origin[a] > hi) return false;
            continue;
        }
        float ta = (lo - origin[a]) / dir[a];
        float tb = (hi - origin[a]) / dir[a];
        if (ta > tb) std::swap(ta, tb);
        // Narrows the caller's interval axis by axis; it is empty once entry passes exit. From -10
        // along +1, faces at 0 and 4 give 10 to 14.
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace engine
