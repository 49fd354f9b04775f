#include "platform/ui/UiTweens.h"

#include "platform/core/Engine.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace engine {

// The accessors hold weak references: the manager drops a tween whose target
// is gone, and these never touch a destroyed graphic either way.

Tween& Fade(Graphic& graphic, float alpha, float duration) {
    Ref<Graphic> g(graphic);
    return graphic.engine().tweens().To(
        graphic, [g] { return g ? g->color.w : 0.f; },
        [g](float a) {
            if (g) g->color.w = a;
        },
        alpha, duration);
}

Tween& Color(Graphic& graphic, const glm::vec4& color, float duration) {
    Ref<Graphic> g(graphic);
    return graphic.engine().tweens().To(
        graphic, [g] { return g ? g->color : glm::vec4(0.f); },
        [g](const glm::vec4& c) {
            if (g) g->color = c;
        },
        color, duration);
}

Tween& FillAmount(Image& image, float amount, float duration) {
    Ref<Image> i(image);
    return image.engine().tweens().To(
        image, [i] { return i ? i->fillAmount() : 0.f; },
        [i](float f) {
            if (i) i->SetFillAmount(f);
        },
        amount, duration);
}

}  // namespace engine
