#pragma once
#include <glm/glm.hpp>

namespace engine {

// Fits the portrait reference frame into a window, keeping its aspect: the
// frame is scaled as large as it goes and centred, with bars on the spare
// sides. Window points are what mouse events report; pixels are what the
// renderer draws (more of them than points on a high-DPI screen).
class Letterbox {
public:
    static constexpr glm::vec2 kReference{720.f, 1280.f};

    Letterbox() : Letterbox({720.f, 1280.f}, {720.f, 1280.f}) {}
    Letterbox(glm::vec2 outputPixels, glm::vec2 windowPoints);

    // Reference units to output pixels.
    float scale() const { return scale_; }
    // Top-left corner and size of the reference frame, in output pixels.
    glm::vec2 origin() const { return origin_; }
    glm::vec2 size() const { return kReference * scale_; }
    glm::vec2 outputPixels() const { return output_; }

    // Points outside the frame (on a bar) map outside 0..720 x 0..1280.
    glm::vec2 WindowToReference(glm::vec2 windowPoint) const;
    glm::vec2 ReferenceToPixel(glm::vec2 reference) const { return origin_ + reference * scale_; }

private:
    glm::vec2 output_;
    glm::vec2 pixelsPerPoint_{1.f};
    glm::vec2 origin_{0.f};
    float scale_ = 1.f;
};

// A window of `wanted` pixels scaled down, keeping its aspect, until it fits
// `usable` (the screen less its panels) with room for a title bar; never scaled up.
glm::ivec2 FitWindow(glm::ivec2 wanted, glm::ivec2 usable);

}  // namespace engine
