#pragma once
#include <string>

namespace engine {
class Label;
}

class TMProUtility {
public:
    static constexpr float kMessageGrowSeconds = 0.8f;

    // Shows or hides the label's object; a missing label is ignored.
    static void SetActive(engine::Label* label, bool value);
    // Pops the message up from nothing to full size, then hides it.
    static void ShowMessage(engine::Label* label, const std::string& message);
};
