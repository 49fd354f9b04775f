#include "platform/ui/Canvas.h"

namespace engine {

namespace {
uint64_t gNextCanvasRank = 0;
}  // namespace

Canvas::Canvas() : rank_(gNextCanvasRank++) {}

uint32_t Canvas::Mark() {
    static const uint32_t mark = GameObject::NewMark();
    return mark;
}

CanvasPlacement PlaceUnderCanvases(const GameObject& object) {
    CanvasPlacement placement;
    bool sortingFixed = false;
    // Most objects on the way up hold no canvas: their mark says so without a search.
    const uint32_t mark = Canvas::Mark();
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (mark != 0 && !t->gameObject().HasMark(mark)) continue;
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
