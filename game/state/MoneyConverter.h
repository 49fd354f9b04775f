#pragma once
#include <string>

#include "platform/core/Component.h"

namespace engine {
class Label;
}

// Writes amounts of money as the HUD shows them: "$999", "$1.50K", "$12.35M".
class MoneyConverter : public engine::Component {
public:
    static MoneyConverter* Instance;

    // The player's decimal separator ('.' or ','), read from the locale once at start.
    char decimalSeparator = '.';
    // That of the instance, '.' without one: for every number text the player reads.
    static char DecimalSeparator();

    // The text of an amount; used for the balance and every price label.
    static std::string ToText(double money, char separator = '.');

    // Writes the text of `money` into `label`; a missing label is ignored.
    void ConvertMoneyToString(double money, engine::Label* label);

    void Awake() override;
    void OnDestroy() override;
};
