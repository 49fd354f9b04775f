#pragma once
#include <string>

#include "platform/ui/Alignment.h"
#include "platform/ui/Graphic.h"

namespace engine {

// A text label on the HUD (or standing in the world), drawn in `color` at
// fontSize reference pixels, with an outline round its letters when
// outlineWidth (a share of the font size) is above 0.
class Label : public Graphic {
public:
    std::string text;
    float fontSize = 36.f;
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
    float outlineWidth = 0.f;
    glm::vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
};

}  // namespace engine
