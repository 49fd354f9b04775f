#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Rect.h"

namespace engine {

class RectTransform;

// Anything a canvas draws: a colour (rgba, 0..1) and whether it catches the
// pointer. A graphic registers with the engine's UI while it is enabled; it
// is drawn (and hit) only under an enabled canvas.
class Graphic : public Component {
public:
    glm::vec4 color{1.f};
    bool raycastTarget = true;

    Rect screenRect() const;
    // `color` times the tint of a button that uses this graphic as its face.
    glm::vec4 drawColor() const;
    // Active, enabled, and under at least one canvas, none of them disabled.
    bool IsVisible() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The object's RectTransform, looked up again only once it is gone.
    mutable Ref<const RectTransform> rect_;
};

}  // namespace engine
