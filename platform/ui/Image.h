#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite on the HUD. The sprite is a name the backend knows how to draw.
// The fill amount shows that fraction of the sprite, along fillMethod.
class Image : public Graphic {
public:
    std::string sprite;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; NaN (0 / 0 taps, say) reads as empty.
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.f;
};

}  // namespace engine
