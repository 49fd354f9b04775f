#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

// A sprite standing in the world (a lock sign over a station), facing the
// camera. It is a graphic so the same fade tweens serve it and HUD images.
class SpriteRenderer : public Graphic {
public:
    SpriteRenderer() { raycastTarget = false; }
    std::string sprite;
    float worldSize = 4.f;
};

}  // namespace engine
