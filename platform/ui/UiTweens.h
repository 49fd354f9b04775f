#pragma once
#include <glm/glm.hpp>

#include "platform/tween/Tween.h"

namespace engine {

class Graphic;
class Image;

// Tweens of UI graphics, run by the graphic's engine. Their target is the
// graphic itself: killing its transform's tweens leaves them running, and
// killing the graphic's tweens stops them.
Tween& Fade(Graphic& graphic, float alpha, float duration);  // colour channels kept
Tween& Color(Graphic& graphic, const glm::vec4& color, float duration);
Tween& FillAmount(Image& image, float amount, float duration);

}  // namespace engine
