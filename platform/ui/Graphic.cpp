/*
 * Works out a graphic's rectangle, colour and visibility from its RectTransform, the UI system's
 * tint and the canvases above it.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace engine {

Rect Graphic::screenRect() const {
    const RectTransform* rt = rect_.get();
    if (!rt) {
        rt = gameObject().GetComponent<RectTransform>();
        // Nothing is cached on this path, so a RectTransform added later is found by the next
        // call.
        if (!rt) return ScreenRectOf(gameObject());
        rect_ = rt;
    }
    return rt->screenRect();
}

glm::vec4 Graphic::drawColor() const {
    return color * engine().ui().TintOf(*this);
}

bool Graphic::IsVisible() const {
    if (!isActiveAndEnabled()) return false;
    const CanvasPlacement placement = PlaceUnderCanvases(gameObject());
    // Unlike a Button, a graphic with no canvas above it counts as not visible.
    return placement.sortingCanvas && !placement.hidden;
}

void Graphic::OnEnable() {
    engine().ui().Register(*this);
}
void Graphic::OnDisable() {
    engine().ui().Unregister(*this);
}

}  // namespace engine
