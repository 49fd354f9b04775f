/*
 * Shows a pooled money text that fades and rises each time it is enabled, then hands itself back
 * to the pool.
 */
#include "game/traffic/PopUpText.h"

#include "game/state/MoneyConverter.h"
#include "game/traffic/PoolManager.h"
#include "platform/core/NumberFormat.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiTweens.h"

namespace {
constexpr float kRiseSeconds = 1.f;
}  // namespace

std::string PopUpText::Format(float money, char separator) {
    std::string text = "$";
    // The choice is made before rounding: 1500 is divided to 1.5 and gives "$1.5K".
    if (money >= 1000.f) {
        text += engine::FormatGeneral(money / 1000.f, separator);
        text += 'K';
    } else {
        text += engine::FormatGeneral(money, separator);
    }
    return text;
}

void PopUpText::SetText(float money) {
    if (text) text->text = Format(money, MoneyConverter::DecimalSeparator());
}

void PopUpText::OnEnable() {
    if (text) {
        // A reused copy still carries the alpha its last fade left.
        text->color.w = 1.f;
        engine::Fade(*text, 0.f, 1.5f);
    }
    engine::TweenManager& tweens = engine().tweens();
    const glm::vec3 at = transform().position();
    // The target height is an absolute 15, not 15 above the start.
    engine::Tween& rise = rises
                              ? tweens.Move(transform(), glm::vec3(at.x, 15.f, at.z), kRiseSeconds)
                              : tweens.Interval(transform(), kRiseSeconds);
    rise.OnComplete([this] {
        if (PoolManager::Instance)
            PoolManager::Instance->StartCoroutine(
                PoolManager::Instance->PutBackInQueue("popupscore", &gameObject(), 0.f));
    });
}
