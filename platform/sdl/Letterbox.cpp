/*
 * Fits a fixed reference area into the output at one uniform scale, centred with equal bars, and
 * maps window points back into it. It also shrinks a wanted window size to the screen.
 */
#include "platform/sdl/Letterbox.h"

#include <algorithm>

namespace engine {

Letterbox::Letterbox(glm::vec2 outputPixels, glm::vec2 windowPoints)
    : output_(glm::max(outputPixels, glm::vec2(1.f))) {
    const glm::vec2 points = glm::max(windowPoints, glm::vec2(1.f));
    pixelsPerPoint_ = output_ / points;
    // The smaller ratio wins so that both sides fit: ratios of 2 and 1 give a scale of 1, with
    // bars left and right.
    scale_ = std::min(output_.x / kReference.x, output_.y / kReference.y);
    origin_ = (output_ - kReference * scale_) * 0.5f;
}

glm::vec2 Letterbox::WindowToReference(glm::vec2 windowPoint) const {
    // Points become pixels first because origin_ is in pixels. Points over the bars give
    // coordinates outside the reference area.
    return (windowPoint * pixelsPerPoint_ - origin_) / scale_;
}

glm::ivec2 FitWindow(glm::ivec2 wanted, glm::ivec2 usable) {
    // A window manager's title bar is not part of the usable area it reports.
    constexpr int kTitleBar = 40;
    const glm::vec2 size = glm::max(glm::vec2(wanted), glm::vec2(1.f));
    const glm::vec2 room{
        static_cast<float>(usable.x),
        static_cast<float>(usable.y > 4 * kTitleBar ? usable.y - kTitleBar : usable.y)};
    if (room.x < 1.f || room.y < 1.f) return glm::ivec2(size);  // nothing known of the screen
    // The 1 prevents enlarging. Wanting 1000 by 2000 with 1920 by 1040 usable leaves 1000 of
    // height, so k is 0.5 and the result is 500 by 1000.
    const float k = std::min({1.f, room.x / size.x, room.y / size.y});
    return glm::max(glm::ivec2(glm::floor(size * k)), glm::ivec2(1));
}

}  // namespace engine
