/*
 * Clamps the fill fraction; the negated test also sends NaN to 0.
 */
#include "platform/ui/Image.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    if (!(amount > 0.f)) {
        fillAmount_ = 0.f;
        return;
    }
    fillAmount_ = amount < 1.f ? amount : 1.f;
}

}  // namespace engine
