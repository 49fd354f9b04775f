#include "game/state/MoneyConverter.h"

#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Label.h"

MoneyConverter* MoneyConverter::Instance = nullptr;

namespace {
constexpr float kMillion = 1000000.f;
constexpr float kThousand = 1000.f;
}  // namespace

char MoneyConverter::DecimalSeparator() {
    return Instance ? Instance->decimalSeparator : '.';
}

std::string MoneyConverter::ToText(float money, char separator) {
    // Built by appending: g++ 12 warns falsely (-Wrestrict) on "$" + string at -O3.
    std::string text = "$";
    // Single-precision division, as the labels have always shown it.
    if (money >= kMillion) {
        text += engine::FormatFixed2(money / kMillion, separator);
        text += 'M';
    } else if (money >= kThousand) {
        text += engine::FormatFixed2(money / kThousand, separator);
        text += 'K';
    } else {
        text += engine::FormatGeneral(money, separator);
    }
    return text;
}

void MoneyConverter::ConvertMoneyToString(float money, engine::Label* label) {
    if (!label) return;
    label->text = ToText(money, decimalSeparator);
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
