#include "game/state/MoneyConverter.h"

#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Label.h"

MoneyConverter* MoneyConverter::Instance = nullptr;

namespace {
constexpr float kMillion = 1000000.f;
constexpr float kThousand = 1000.f;
}  // namespace

std::string MoneyConverter::ToText(float money) {
    // Single-precision division, as the labels have always shown it.
    if (money >= kMillion) return "$" + engine::FormatFixed2(money / kMillion) + "M";
    if (money >= kThousand) return "$" + engine::FormatFixed2(money / kThousand) + "K";
    return "$" + engine::FormatGeneral(money);
}

void MoneyConverter::ConvertMoneyToString(float money, engine::Label* label) {
    if (!label) return;
    label->text = ToText(money);
}

void MoneyConverter::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void MoneyConverter::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
