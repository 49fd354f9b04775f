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

    // The text of an amount; used for the balance and every price label.
    static std::string ToText(double money);

    // Writes the text of `money` into `label`; a missing label is ignored.
    void ConvertMoneyToString(double money, engine::Label* label);

    void Awake() override;
    void OnDestroy() override;
};
