#include "platform/path/VertexPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr float kDefaultSpacing = 0.1f;
// Curve samples per vertex gap while measuring arc length. A cubic's speed never
// exceeds three times its control polygon's length, so with 8 no sample step
// covers a whole gap.
constexpr float kSamplesPerGap = 8.0f;
constexpr float kMaxVertices = 1.0e5f;
// Gaps much finer than the float resolution at the path's coordinates would be
// measured as noise, so the spacing is at least this fraction of the largest one.
constexpr float kMinSpacingPerCoordinate = 1.0e-5f;
// A last gap shorter than this fraction of the spacing is merged into the one
// before it, so no two vertices sit on top of each other.
constexpr float kMinLastGap = 1.0e-3f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kForward(0.0f, 0.0f, 1.0f);
const glm::vec3 kRight(1.0f, 0.0f, 0.0f);

glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 0.0f && std::isfinite(len) ? v / len : glm::vec3(0.0f);
}

// An upper bound of a segment's arc length.
float ControlNetLength(const std::array<glm::vec3, 4>& s) {
    return glm::distance(s[0], s[1]) + glm::distance(s[1], s[2]) + glm::distance(s[2], s[3]);
}

float LargestCoordinate(const BezierPath& bezier) {
    float largest = 0.0f;
    for (const glm::vec3& p : bezier.Points()) {
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return largest;
}

float ControlNetLength(const BezierPath& bezier) {
    float total = 0.0f;
    for (int i = 0; i < bezier.NumSegments(); ++i) total += ControlNetLength(bezier.Segment(i));
    return total;
}

// The rotation that turns +Z onto `forward` and keeps +Y as near world up as it
// can. Looking straight up or down has no such up; +X stays the right side then.
glm::quat LookRotation(const glm::vec3& forward) {
    glm::vec3 right = glm::cross(kUp, forward);
    const float rightLength = glm::length(right);
    right = rightLength > 1.0e-6f ? right / rightLength : kRight;
    const glm::vec3 up = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

}  // namespace

VertexPath::VertexPath(const BezierPath& bezier, float spacing) {
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) {
        Log::Warning("VertexPath: spacing " + std::to_string(spacing) + " is not positive; using " +
                     std::to_string(kDefaultSpacing));
        spacing = kDefaultSpacing;
    }
    if (bezier.IsEmpty()) {
        Log::Warning(
            "VertexPath: the bezier path has no points; using a single point at the origin");
        AddVertex(glm::vec3(0.0f), glm::vec3(0.0f));
        FinishTangents();
        FinishRotations();
        return;
    }
    const float finest = std::max(ControlNetLength(bezier) / kMaxVertices,
                                  LargestCoordinate(bezier) * kMinSpacingPerCoordinate);
    if (spacing < finest) {
        Log::Warning("VertexPath: spacing " + std::to_string(spacing) +
                     " is too fine for this path; using " + std::to_string(finest));
        spacing = finest;
    }
    Sample(bezier, spacing);
    FinishTangents();
    FinishRotations();
}

// Walks the curve in small steps, measuring arc length, and drops a vertex each
// time another `spacing` has been covered. The end anchor is always the last vertex.
void VertexPath::Sample(const BezierPath& bezier, float spacing) {
    AddVertex(bezier.Evaluate(0, 0.0f), bezier.Derivative(0, 0.0f));
    glm::vec3 previous = vertices_.back().point;
    float sinceLast = 0.0f;
    for (int seg = 0; seg < bezier.NumSegments(); ++seg) {
        const float net = ControlNetLength(bezier.Segment(seg));
        const int steps = std::max(1, static_cast<int>(std::ceil(net / spacing * kSamplesPerGap)));
        float tPrevious = 0.0f;
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const glm::vec3 p = bezier.Evaluate(seg, t);
            float step = glm::distance(previous, p);
            // One vertex at most per step: steps are shorter than a gap, and a
            // loop here could stall where float rounding makes no progress.
            if (step > 0.0f && sinceLast + step >= spacing) {
                const float f = (spacing - sinceLast) / step;
                const float tVertex = glm::mix(tPrevious, t, f);
                previous = glm::mix(previous, p, f);
                AddVertex(previous, bezier.Derivative(seg, tVertex));
                sinceLast = 0.0f;
                step = glm::distance(previous, p);
            }
            sinceLast += step;
            previous = p;
            tPrevious = t;
        }
    }

    const int lastSegment = bezier.NumSegments() - 1;
    const glm::vec3 end = bezier.Points().back();
    const glm::vec3 endTangent = bezier.Derivative(lastSegment, 1.0f);
    if (vertices_.size() > 1 && sinceLast < spacing * kMinLastGap) {
        vertices_.pop_back();
        rotations_.pop_back();
    }
    AddVertex(end, endTangent);
}

// Tangents are kept raw here and made unit length once every vertex is known.
void VertexPath::AddVertex(const glm::vec3& point, const glm::vec3& tangent) {
    if (!vertices_.empty() && point == vertices_.back().point) return;
    const float along = vertices_.empty() ? 0.0f
                                          : vertices_.back().distance +
                                                glm::distance(vertices_.back().point, point);
    vertices_.push_back({point, along, tangent});
    rotations_.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
}

// Where the curve stops dead (a control on its anchor) its derivative vanishes;
// the direction to the neighbouring vertices stands in there.
void VertexPath::FinishTangents() {
    const size_t n = vertices_.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 tangent = SafeNormalize(vertices_[i].tangent);
        if (tangent == glm::vec3(0.0f)) {
            const size_t before = i > 0 ? i - 1 : i;
            const size_t after = i + 1 < n ? i + 1 : i;
            tangent = SafeNormalize(vertices_[after].point - vertices_[before].point);
        }
        vertices_[i].tangent = tangent == glm::vec3(0.0f) ? kForward : tangent;
    }
    length_ = vertices_.back().distance;
    verticesPerUnit_ = length_ > 0.0f ? static_cast<float>(n - 1) / length_ : 0.0f;
}

namespace {

// The angle of the rotation that turns a into b.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
    return 2.0f * std::acos(d);
}

}  // namespace

// Each vertex's rotation, and how far the rotations between it and the next spread from it:
// sampled along the gap, doubled, and padded for the samples' own rounding.
void VertexPath::FinishRotations() {
    const size_t n = vertices_.size();
    for (size_t i = 0; i < n; ++i) rotations_[i] = LookRotation(vertices_[i].tangent);
    for (size_t i = 0; i + 1 < n; ++i) {
        longestGap_ = std::max(longestGap_, vertices_[i + 1].distance - vertices_[i].distance);
        float spread = AngleBetween(rotations_[i], rotations_[i + 1]);
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            spread = std::max(spread, AngleBetween(rotations_[i], RotationAt({i, t, 0.0f})));
        const glm::vec3 chord = SafeNormalize(vertices_[i + 1].point - vertices_[i].point);
        if (chord != glm::vec3(0.0f))
            spread = std::max(spread, AngleBetween(rotations_[i], LookRotation(chord)));
        vertices_[i].spread = 2.0f * spread + 1.0e-4f;
        largestSpread_ = std::max(largestSpread_, vertices_[i].spread);
    }
    if (n > 1) vertices_[n - 1].spread = vertices_[n - 2].spread;
}

const glm::quat& VertexPath::VertexRotation(size_t i) const {
    return rotations_[std::min(i, rotations_.size() - 1)];
}

float VertexPath::RotationSpread(size_t i) const {
    return vertices_[std::min(i, vertices_.size() - 1)].spread;
}

glm::vec3 VertexPath::ChordAt(const Place& place) const {
    if (vertices_.size() < 2) return glm::vec3(0.0f);
    return vertices_[place.index + 1].point - vertices_[place.index].point;
}

glm::quat VertexPath::RotationAt(const Place& place) const {
    return LookRotation(DirectionAt(place));
}

glm::quat VertexPath::LookingAlong(const glm::vec3& direction) {
    return LookRotation(direction);
}

glm::vec3 VertexPath::GetPoint(int i) const {
    const int clamped = std::clamp(i, 0, NumPoints() - 1);
    if (clamped != i)
        Log::Warning("VertexPath::GetPoint: index " + std::to_string(i) + " out of range");
    return vertices_[static_cast<size_t>(clamped)].point;
}

glm::vec3 VertexPath::GetTangent(int i) const {
    const int clamped = std::clamp(i, 0, NumPoints() - 1);
    if (clamped != i)
        Log::Warning("VertexPath::GetTangent: index " + std::to_string(i) + " out of range");
    return vertices_[static_cast<size_t>(clamped)].tangent;
}

float VertexPath::GetDistance(int i) const {
    const int clamped = std::clamp(i, 0, NumPoints() - 1);
    if (clamped != i)
        Log::Warning("VertexPath::GetDistance: index " + std::to_string(i) + " out of range");
    return vertices_[static_cast<size_t>(clamped)].distance;
}

// Maps any distance onto [0, length]. fmod keeps huge distances exact and cheap.
float VertexPath::OnPath(float d, EndOfPath end) const {
    // Already on the path: what every end rule leaves as it is (fmod of a
    // distance below the length is that distance, exactly).
    if (d >= 0.0f && d < length_) return d;
    if (std::isnan(d) || !(length_ > 0.0f)) return 0.0f;
    if (end == EndOfPath::Stop) return std::clamp(d, 0.0f, length_);
    if (!std::isfinite(d)) return 0.0f;
    if (end == EndOfPath::Loop) {
        float r = std::fmod(d, length_);
        if (r < 0.0f) r += length_;
        // A tiny negative remainder plus the length can round up to the length.
        return r < length_ ? r : 0.0f;
    }
    const float period = 2.0f * length_;
    float r = std::fmod(d, period);
    if (r < 0.0f) r += period;
    if (!(r < period)) r = 0.0f;
    return r > length_ ? period - r : r;
}

// Vertices are almost evenly spaced, so the mean gap lands on the vertex of r or next to it.
size_t VertexPath::GuessVertex(float r) const {
    const float guess =
        std::clamp(r * verticesPerUnit_, 0.0f, static_cast<float>(vertices_.size() - 1));
    return static_cast<size_t>(guess);
}

// The last vertex at or before r, as a binary search would find it: a few
// steps from `start` first (a guess, or a mover's last vertex), then the search.
size_t VertexPath::VertexAtOrBefore(float r, size_t start) const {
    constexpr int kMaxSteps = 4;
    const size_t n = vertices_.size();
    size_t i = std::min(start, n - 1);
    int steps = 0;
    while (i > 0 && vertices_[i].distance > r && steps++ < kMaxSteps) --i;
    while (i + 1 < n && vertices_[i + 1].distance <= r && steps++ < kMaxSteps) ++i;
    if (IsAtOrBefore(i, r)) return i;
    const auto above = std::upper_bound(vertices_.begin(), vertices_.end(), r,
                                        [](float d, const Vertex& v) { return d < v.distance; });
    return above == vertices_.begin() ? 0 : static_cast<size_t>(above - vertices_.begin()) - 1;
}

// Whether i is the last vertex at or before r (distances never fall along the path).
bool VertexPath::IsAtOrBefore(size_t i, float r) const {
    return (i == 0 || vertices_[i].distance <= r) &&
           (i + 1 == vertices_.size() || vertices_[i + 1].distance > r);
}

VertexPath::Place VertexPath::Locate(float d, EndOfPath end, size_t near) const {
    if (vertices_.size() < 2) return {0, 0.0f, 0.0f};
    const float r = OnPath(d, end);
    const size_t vertex = VertexAtOrBefore(r, near == kNoVertex ? GuessVertex(r) : near);
    const size_t index = std::min(vertex, vertices_.size() - 2);
    const float gap = vertices_[index + 1].distance - vertices_[index].distance;
    const float t =
        gap > 0.0f ? std::clamp((r - vertices_[index].distance) / gap, 0.0f, 1.0f) : 0.0f;
    return {index, t, r};
}

glm::vec3 VertexPath::PointAt(const Place& place) const {
    if (vertices_.size() < 2) return vertices_[0].point;
    return glm::mix(vertices_[place.index].point, vertices_[place.index + 1].point, place.t);
}

glm::vec3 VertexPath::DirectionAt(const Place& place) const {
    if (vertices_.size() < 2) return vertices_[0].tangent;
    const glm::vec3 blended = SafeNormalize(
        glm::mix(vertices_[place.index].tangent, vertices_[place.index + 1].tangent, place.t));
    if (blended != glm::vec3(0.0f)) return blended;
    // Neighbouring tangents cancel only at a hairpin; the chord still knows the way.
    const glm::vec3 chord =
        SafeNormalize(vertices_[place.index + 1].point - vertices_[place.index].point);
    return chord != glm::vec3(0.0f) ? chord : vertices_[place.index].tangent;
}

glm::vec3 VertexPath::GetPointAtDistance(float d, EndOfPath end) const {
    return PointAt(Locate(d, end));
}

glm::vec3 VertexPath::GetDirectionAtDistance(float d, EndOfPath end) const {
    return DirectionAt(Locate(d, end));
}

glm::quat VertexPath::GetRotationAtDistance(float d, EndOfPath end) const {
    return RotationAt(Locate(d, end));
}

void VertexPath::GetPointAndRotationAtDistance(float d, glm::vec3& point, glm::quat& rotation,
                                               EndOfPath end) const {
    const Place place = Locate(d, end);
    point = PointAt(place);
    rotation = RotationAt(place);
}

}  // namespace engine
