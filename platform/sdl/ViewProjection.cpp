/*
 * Projects view-space points to pixels, with y down. ViewToScreen divides by depth, so a polygon
 * that may reach behind the camera has to pass through ClipNear first; MayBeOnScreen then takes
 * the projected points.
 */
#include "platform/sdl/ViewProjection.h"

#include <cmath>

namespace engine {

ViewProjection::ViewProjection(const CameraPose& pose, glm::vec2 screen)
    : pose_(pose),
      inverse_(glm::inverse(pose.rotation)),
      screen_(screen),
      tanHalf_(std::tan(glm::radians(pose.fov) * 0.5f)),
      aspect_(screen.x / screen.y) {}

glm::vec2 ViewProjection::ViewToScreen(const glm::vec3& view) const {
    const float ndcX = view.x / (view.z * tanHalf_ * aspect_);
    const float ndcY = view.y / (view.z * tanHalf_);
    const glm::vec2 shift = pose_.lensShift;
    return {((ndcX + 1.f) * 0.5f + shift.x) * screen_.x,
            ((1.f - ndcY) * 0.5f - shift.y) * screen_.y};
}

float ViewProjection::PixelsPerUnit(float depth) const {
    if (depth <= 0.f) return 0.f;
    // With a fov of 90 degrees and a screen 1280 pixels high, one unit at depth 2 covers 320
    // pixels.
    return 0.5f * screen_.y / (depth * tanHalf_);
}

int ViewProjection::ClipNear(const glm::vec3* in, int count, glm::vec3* out, int capacity) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec3& a = in[i];
        const glm::vec3& b = in[(i + 1) % count];
        const bool aIn = a.z >= kNear;
        const bool bIn = b.z >= kNear;
        if (aIn && n < capacity) out[n++] = a;
        if (aIn != bIn && n < capacity) {
            const float t = (kNear - a.z) / (b.z - a.z);
            out[n] = a + (b - a) * t;
            // Set exactly, so rounding cannot leave the point nearer than kNear.
            out[n++].z = kNear;
        }
    }
    return n < 3 ? 0 : n;
}

// Refuses only shapes wholly beyond one edge; one that passes outside a corner can still give
// true. No points at all gives false.
bool ViewProjection::MayBeOnScreen(const glm::vec2* points, int count) const {
    bool left = true, right = true, above = true, below = true;
    for (int i = 0; i < count; ++i) {
        left = left && points[i].x < 0.f;
        right = right && points[i].x > screen_.x;
        above = above && points[i].y < 0.f;
        below = below && points[i].y > screen_.y;
    }
    return !(left || right || above || below);
}

}  // namespace engine
