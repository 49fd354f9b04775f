#include "platform/sdl/Letterbox.h"

#include <algorithm>

namespace engine {

Letterbox::Letterbox(glm::vec2 outputPixels, glm::vec2 windowPoints)
    : output_(glm::max(outputPixels, glm::vec2(1.f))) {
    const glm::vec2 points = glm::max(windowPoints, glm::vec2(1.f));
    pixelsPerPoint_ = output_ / points;
    scale_ = std::min(output_.x / kReference.x, output_.y / kReference.y);
    origin_ = (output_ - kReference * scale_) * 0.5f;
}

glm::vec2 Letterbox::WindowToReference(glm::vec2 windowPoint) const {
    return (windowPoint * pixelsPerPoint_ - origin_) / scale_;
}

}  // namespace engine
