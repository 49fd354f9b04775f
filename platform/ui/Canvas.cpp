#include "platform/ui/Canvas.h"

namespace engine {

namespace {
uint64_t gNextCanvasRank = 0;
}  // namespace

Canvas::Canvas() : rank_(gNextCanvasRank++) {}

CanvasPlacement PlaceUnderCanvases(const GameObject& object) {
    CanvasPlacement placement;
    bool sortingFixed = false;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const auto* canvas = t->gameObject().GetComponent<Canvas>();
        if (!canvas) continue;
        if (!canvas->enabled()) placement.hidden = true;
        if (sortingFixed) continue;
        placement.sortingCanvas = canvas;
        sortingFixed = canvas->overrideSorting;
    }
    return placement;
}

}  // namespace engine
