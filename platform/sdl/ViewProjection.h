#pragma once
#include <glm/glm.hpp>

#include "platform/camera/CameraPose.h"

namespace engine {

// The perspective the world is drawn with: the camera pose's vertical field
// of view over the portrait reference frame, so a drawn point lands where
// CameraBrain::WorldToScreenPoint says it does and taps hit what is seen.
class ViewProjection {
public:
    static constexpr float kNear = 0.3f;
    static constexpr int kMaxVertices = 48;  // of one polygon, before or after clipping

    explicit ViewProjection(const CameraPose& pose, glm::vec2 screen = {720.f, 1280.f});

    const CameraPose& pose() const { return pose_; }
    glm::vec2 screen() const { return screen_; }

    // Camera space: +x right, +y up, +z along the view.
    glm::vec3 ToView(const glm::vec3& world) const { return inverse_ * (world - pose_.position); }
    // Screen point (origin top left) of a camera-space point in front of the near plane.
    glm::vec2 ViewToScreen(const glm::vec3& view) const;
    // Reference pixels one world unit spans at a depth, across the view.
    float PixelsPerUnit(float depth) const;

    // Cuts away what lies nearer than the near plane from a convex polygon in
    // camera space; returns the number of vertices left in `out` (0: all gone).
    // A convex polygon gains at most one vertex.
    static int ClipNear(const glm::vec3* in, int count, glm::vec3* out, int capacity);
    // False for a polygon whose projected points all lie beyond one screen edge.
    bool MayBeOnScreen(const glm::vec2* points, int count) const;

private:
    CameraPose pose_;
    glm::quat inverse_;
    glm::vec2 screen_;
    float tanHalf_;
    float aspect_;
};

}  // namespace engine
