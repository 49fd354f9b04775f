#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// A negative scale mirrors the element about its pivot; the rectangle stays
// the same area with its corners swapped back into order.
Rect Normalized(Rect r) {
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

}  // namespace

Rect RectTransform::screenRect() const {
    const uint64_t version = transform().hierarchyVersion();
    if (version == placedAt_ && sizeDelta == placedSize_ && pivot == placedPivot_) return placed_;
    const glm::vec3 p = transform().position();
    const glm::vec3 s = transform().lossyScale();
    const glm::vec2 size{sizeDelta.x * s.x, sizeDelta.y * s.y};
    placed_ = Normalized(Rect(p.x - pivot.x * size.x, p.y - pivot.y * size.y, size.x, size.y));
    placedAt_ = version;
    placedSize_ = sizeDelta;
    placedPivot_ = pivot;
    return placed_;
}

Rect ScreenRectOf(const GameObject& object) {
    if (const auto* rt = object.GetComponent<RectTransform>()) return rt->screenRect();
    const glm::vec3 p = object.transform().position();
    return Rect(p.x, p.y, 0, 0);
}

}  // namespace engine
