#pragma once
#include <string>

#include "platform/ui/Alignment.h"
#include "platform/ui/Graphic.h"

namespace engine {

// A text label on the HUD, drawn in `color` at fontSize reference pixels.
class Label : public Graphic {
public:
    std::string text;
    float fontSize = 36.f;
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
};

}  // namespace engine
