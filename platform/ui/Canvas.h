#pragma once
#include <cstdint>

#include "platform/core/Component.h"

namespace engine {

// The root of a group of UI elements. A disabled canvas (SetEnabled(false))
// hides every graphic under it and keeps its buttons out of reach. Canvases
// draw in sortingOrder, higher on top; a canvas nested in another draws with
// its parent's order unless overrideSorting is set.
class Canvas final : public Component {
public:
    Canvas();

    // The mark every canvas leaves on its object.
    static uint32_t Mark();
    uint32_t ObjectMark() const override { return Mark(); }

    int sortingOrder = 0;
    bool overrideSorting = false;

    // Creation rank: breaks ties between canvases of equal sortingOrder, so
    // the later-created canvas draws on top, as a later sibling would.
    uint64_t creationRank() const { return rank_; }

private:
    uint64_t rank_;
};

// Where a UI object stands with respect to the canvases above it.
struct CanvasPlacement {
    const Canvas* sortingCanvas = nullptr;  // decides the draw order; null: no canvas
    bool hidden = false;                    // some canvas on the way up is disabled
};

CanvasPlacement PlaceUnderCanvases(const GameObject& object);

}  // namespace engine
