#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/path/BezierPath.h"

namespace engine {

// What a distance beyond either end of a path means.
enum class EndOfPath {
    Loop,     // wraps: the length is the start again, negative counts back from the end
    Reverse,  // ping-pongs between the ends
    Stop,     // holds at the nearer end
};

// A bezier path sampled into vertices evenly spaced along the curve (the last
// gap may be shorter). Distances are measured along this polyline.
class VertexPath {
public:
    explicit VertexPath(const BezierPath& bezier, float spacing = 0.1f);

    float length() const { return length_; }
    int NumPoints() const { return static_cast<int>(vertices_.size()); }
    // Vertex i, its unit tangent and its distance from the start; i is clamped.
    glm::vec3 GetPoint(int i) const;
    glm::vec3 GetTangent(int i) const;
    float GetDistance(int i) const;
    glm::vec3 FirstPoint() const { return vertices_.front().point; }
    glm::vec3 LastPoint() const { return vertices_.back().point; }

    // A NaN distance, or an infinite one that wraps, gives the start.
    glm::vec3 GetPointAtDistance(float d, EndOfPath end = EndOfPath::Loop) const;
    // The unit tangent in the path's own direction, also when reversing.
    glm::vec3 GetDirectionAtDistance(float d, EndOfPath end = EndOfPath::Loop) const;
    // Looks along the tangent (an object's forward axis is +Z) with world +Y as
    // up, so what drives on the ground plane stays upright.
    glm::quat GetRotationAtDistance(float d, EndOfPath end = EndOfPath::Loop) const;
    // Both of the above from one look-up, for whatever drives along the path
    // every frame; the results equal the separate calls.
    void GetPointAndRotationAtDistance(float d, glm::vec3& point, glm::quat& rotation,
                                       EndOfPath end = EndOfPath::Loop) const;

    // Where a distance lies between two vertices, for a mover that keeps it and reads the
    // point now and the rotation only if it needs it: the results equal the calls above.
    struct Place {
        size_t index = 0;  // the vertex at or before the distance
        float t = 0;       // fraction of the way to the next vertex
        float along = 0;   // the distance, mapped onto [0, length]
    };
    // With `near`, the place is walked to from that vertex first: a mover's
    // last place, which a frame's move rarely leaves by more than one.
    static constexpr size_t kNoVertex = static_cast<size_t>(-1);
    Place Locate(float d, EndOfPath end = EndOfPath::Loop, size_t near = kNoVertex) const;
    // The distance Locate mapped d onto, within [0, length].
    float OnPath(float d, EndOfPath end = EndOfPath::Loop) const;
    glm::vec3 PointAt(const Place& place) const;
    glm::quat RotationAt(const Place& place) const;
    // The unit direction RotationAt looks along there, and the rotation looking
    // along a direction as RotationAt makes it: RotationAt(p) is
    // LookingAlong(DirectionAt(p)), so a mover that keeps the direction can
    // make its rotation later without reading the path again.
    glm::vec3 DirectionAt(const Place& place) const;
    static glm::quat LookingAlong(const glm::vec3& direction);
    // The rotation at vertex i, made once with the path (i is clamped), and an upper bound
    // in radians of how far the rotation anywhere between vertex i and the next turns from it.
    const glm::quat& VertexRotation(size_t i) const;
    float RotationSpread(size_t i) const;
    // The largest RotationSpread of the path, which also bounds how far the
    // rotation anywhere between two vertices turns from the one looking along
    // their chord.
    float LargestSpread() const { return largestSpread_; }
    // From the vertex at or before the place to the next one.
    glm::vec3 ChordAt(const Place& place) const;
    // The longest gap between neighbouring vertices.
    float LongestGap() const { return longestGap_; }
    // Asks the processor to fetch vertex i (clamped) ahead of a Locate near it.
    void Prefetch(size_t i) const {
        if (!vertices_.empty()) __builtin_prefetch(&vertices_[std::min(i, vertices_.size() - 1)]);
    }

private:
    void Sample(const BezierPath& bezier, float spacing);
    void AddVertex(const glm::vec3& point, const glm::vec3& tangent);
    void FinishTangents();
    void FinishRotations();
    size_t GuessVertex(float r) const;
    size_t VertexAtOrBefore(float r, size_t start) const;
    bool IsAtOrBefore(size_t i, float r) const;

    // A vertex, its distance from the start and its unit tangent side by side:
    // a mover's distance look-up, its point and the direction its rotation is
    // made from share one record. The rotation at each vertex is read less
    // often and kept apart.
    struct Vertex {
        glm::vec3 point{0.0f};
        float distance = 0.0f;
        glm::vec3 tangent{0.0f};  // raw until FinishTangents
        float spread = 0.0f;      // see RotationSpread
    };
    std::vector<Vertex> vertices_;
    std::vector<glm::quat> rotations_;
    float longestGap_ = 0.0f;
    float largestSpread_ = 0.0f;
    float length_ = 0.0f;
    float verticesPerUnit_ = 0.0f;  // from the mean gap: a first guess of a vertex index
};

}  // namespace engine
