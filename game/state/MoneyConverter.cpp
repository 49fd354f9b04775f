#include "game/state/MoneyConverter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/state/Singleton.h"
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

std::string MoneyConverter::ToText(double amount, char separator) {
    // Built by appending: g++ 12 warns falsely (-Wrestrict) on "$" + string at -O3.
    std::string text = "$";
    // The balance is a double, but the text is the single-precision one the
    // labels have always shown (and a double past a float must not be cast).
    const float money = std::isnan(amount)
                            ? static_cast<float>(amount)
                            : static_cast<float>(std::clamp(amount, -static_cast<double>(FLT_MAX),
                                                            static_cast<double>(FLT_MAX)));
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

void MoneyConverter::ConvertMoneyToString(double money, engine::Label* label) {
    if (!label) return;
    label->text = ToText(money, decimalSeparator);
}

void MoneyConverter::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void MoneyConverter::OnDestroy() {
    ReleaseInstance(Instance, *this);
}
