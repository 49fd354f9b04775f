#include "platform/ui/Graphic.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace engine {

Rect Graphic::screenRect() const {
    return ScreenRectOf(gameObject());
}

glm::vec4 Graphic::drawColor() const {
    return color * engine().ui().TintOf(*this);
}

bool Graphic::IsVisible() const {
    if (!isActiveAndEnabled()) return false;
    const CanvasPlacement placement = PlaceUnderCanvases(gameObject());
    return placement.sortingCanvas && !placement.hidden;
}

void Graphic::OnEnable() {
    engine().ui().Register(*this);
}
void Graphic::OnDisable() {
    engine().ui().Unregister(*this);
}

}  // namespace engine
