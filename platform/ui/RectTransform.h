#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/Rect.h"

namespace engine {

// Gives a UI object a size and a pivot. The object's Transform carries the
// pivot's place: localPosition x and y are the pivot relative to the parent's
// pivot (z is ignored), so moving or scaling the Transform moves or scales the
// element. A pivot of (0, 0) is the top-left corner, (1, 1) the bottom right.
class RectTransform : public Component {
public:
    glm::vec2 sizeDelta{100.f, 100.f};
    glm::vec2 pivot{0.5f, 0.5f};

    // The on-screen rectangle: parents' positions and the lossy scale
    // applied, rotation ignored. Kept until the size, the pivot or anything
    // along the parent chain changes: the UI asks for it every frame.
    Rect screenRect() const;

private:
    mutable uint64_t placedAt_ = 0;  // the chain's hierarchyVersion when last worked out
    mutable glm::vec2 placedSize_{0.f};
    mutable glm::vec2 placedPivot_{0.f};
    mutable Rect placed_;
};

// The screen rectangle of any object: its RectTransform's, else an empty
// rectangle at its position.
Rect ScreenRectOf(const GameObject& object);

}  // namespace engine
