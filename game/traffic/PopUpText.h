#pragma once
#include "platform/core/Component.h"

namespace engine {
class Label;
}

// The floating money text that rises over a station when a car pays there.
class PopUpText : public engine::Component {
public:
    engine::Label* text = nullptr;
    // False where nothing is drawn: the second of its rise is timed, not moved.
    bool rises = true;

    void OnEnable() override;
    void SetText(float money);
    // "$15", "$1.5K", "$2000K": plain number text, a "K" from 1000, no "M".
    static std::string Format(float money, char separator = '.');
};
