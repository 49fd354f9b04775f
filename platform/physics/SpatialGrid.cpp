#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <bit>

#include "platform/core/Log.h"

namespace engine {

namespace {

// Cell coordinates are clamped to 21 bits each so a key packs into 64 bits;
// anything beyond shares the border cells, which costs speed, not correctness.
constexpr int kCellLimit = 1 << 20;
constexpr int kCellBits = 21;
constexpr size_t kMinBuckets = 64;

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
    if (!(size > 0.f) || !std::isfinite(size)) {
        Log::Error("Physics grid cell size must be a positive number; keeping " +
                   std::to_string(cellSize_));
        return;
    }
    cellSize_ = size;
    inverseCell_ = 1.f / size;
}

int SpatialGrid::CellOf(float coordinate) const {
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
    entries_.clear();
    bucketStart_.clear();
    ranges_.clear();
    gridded_.clear();
    oversized_.clear();
    walkable_ = false;
}

void SpatialGrid::Build(std::span<const Bounds> bounds, std::span<const uint8_t> usable) {
    const size_t n = bounds.size();
    ranges_.resize(n);
    gridded_.assign(n, 0);
    oversized_.clear();
    uint64_t total = 0;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (!usable[i]) continue;
        ranges_[i] = RangeOf(bounds[i]);
        const uint64_t cells = ranges_[i].CellCount();
        if (cells > kMaxCellsPerItem) {
            oversized_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        gridded_[i] = 1;
        total += cells;
        if (!any) occupied_ = bounds[i];
        occupied_.Encapsulate(bounds[i]);
        any = true;
    }

    const size_t buckets = std::max(kMinBuckets, std::bit_ceil(static_cast<size_t>(total) * 2));
    bucketShift_ = 64 - std::countr_zero(buckets);
    bucketStart_.assign(buckets + 1, 0);
    entries_.resize(static_cast<size_t>(total));
    if (!any) {
        walkable_ = false;
        return;
    }

    for (size_t i = 0; i < n; ++i)
        if (gridded_[i])
            ForEachCell(ranges_[i], [&](uint64_t key) { ++bucketStart_[Bucket(key) + 1]; });
    for (size_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
    cursor_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (!gridded_[i]) continue;
        const uint32_t item = static_cast<uint32_t>(i);
        ForEachCell(ranges_[i], [&](uint64_t key) {
            entries_[cursor_[Bucket(key)]++] = {key, item};
        });
    }

    occupiedCells_ = RangeOf(occupied_);
    const float reach = static_cast<float>(kCellLimit - 2) * cellSize_;
    const glm::vec3 far = glm::max(glm::abs(occupied_.min), glm::abs(occupied_.max));
    walkable_ = far.x < reach && far.y < reach && far.z < reach;
}

bool SpatialGrid::ClipToOccupied(const glm::vec3& origin, const glm::vec3& dir, float& t0,
                                 float& t1) const {
    const float pad = Padding(occupied_);
    for (int a = 0; a < 3; ++a) {
        const float lo = occupied_.min[a] - pad;
        const float hi = occupied_.max[a] + pad;
        if (dir[a] == 0.f) {
            if (origin[a] < lo || origin[a] > hi) return false;
            continue;
        }
        float ta = (lo - origin[a]) / dir[a];
        float tb = (hi - origin[a]) / dir[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace engine
