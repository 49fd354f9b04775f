#pragma once

namespace engine {
class Button;
}

class ButtonUtility {
public:
    // Shows or hides the button's whole object; its interactable state is untouched.
    static void SetActive(engine::Button* button, bool value);
};
