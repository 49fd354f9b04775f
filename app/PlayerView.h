#pragma once
#include <glm/glm.hpp>
#include <string>

namespace engine {
class Button;
class Engine;
}  // namespace engine

// What a player sees of the HUD and where a finger goes to press it: buttons
// by their object name, their look (price label, watch-advert badge), the
// tutorial's hints and the balance label. The scenario runner and the balance
// simulator press buttons through it, so both press as a player would.
class PlayerView {
public:
    explicit PlayerView(engine::Engine& engine) : engine_(engine) {}

    struct ButtonLook {
        bool shown = false;      // on screen: its object and canvas are active
        bool pressable = false;  // shown and interactable
        bool covered = false;    // pressable, but something else lies over its centre
        bool badge = false;      // its watch-advert badge is on
        std::string label;       // its price label ("MAX", "$1.50K"), empty when it has none
    };

    // Of the pressable buttons of that name (two popups open), the one on top,
    // else the first; null when none can be pressed.
    engine::Button* Pressable(const std::string& name) const;
    ButtonLook Look(const std::string& name) const;
    // Something of that object (or below it) is drawn: a hint, a panel.
    bool Shown(const std::string& objectName) const;
    // Nothing of the HUD lies at that point: a tap there lands on the map.
    bool OpenGround(glm::vec2 at) const;
    // The balance as the HUD writes it ("$2.31K").
    std::string BalanceText() const;

    enum class Press { Missing, Covered, Pressed };
    // The point a finger on the button's centre would touch, and whether it
    // reaches it; `at` is set unless the outcome is Missing.
    Press Aim(const std::string& name, glm::vec2* at) const;
    static glm::vec2 CentreOf(const engine::Button& button);

private:
    engine::Engine& engine_;
};

// What a player reads from a money text: "$950" -> 950, "$2.31K" -> 2310,
// "$1.05M" -> 1050000, with either decimal mark ("$1,05M"). Negative for a
// text that is not money ("MAX").
double ReadMoneyText(const std::string& text);
