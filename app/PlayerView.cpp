/*
 * Answers, by object name, what the HUD shows and where a press on it would land, scanning the UI
 * system's buttons and graphics afresh on each call. Pressable picks one button among namesakes,
 * and both Look and Aim start from it, so the button described and the button aimed at are chosen
 * alike. Both then compare that button with what ButtonAt finds at its centre, to tell a reachable
 * button from a covered one. ReadMoneyText stands apart and turns a label's text back into a
 * number.
 */
#include "app/PlayerView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace {

bool OnOrBelow(const engine::Transform* t, const std::string& name) {
    for (; t; t = t->parent())
        if (t->gameObject().name == name) return true;
    return false;
}

}  // namespace

glm::vec2 PlayerView::CentreOf(const engine::Button& b) {
    const engine::Rect rect = engine::ScreenRectOf(b.gameObject());
    return {rect.x + 0.5f * rect.width, rect.y + 0.5f * rect.height};
}

// A single match is returned without asking what lies over it, so callers test for cover
// themselves, as Aim does. The screen is probed only to choose between two or more.
engine::Button* PlayerView::Pressable(const std::string& name) const {
    engine::Button* first = nullptr;
    bool several = false;
    for (engine::Button* b : engine_.ui().buttons()) {
        if (b->gameObject().name != name || !b->CanBePressed()) continue;
        if (first) {
            several = true;
            break;
        }
        first = b;
    }
    if (!several) return first;
    for (engine::Button* b : engine_.ui().buttons())
        if (b->gameObject().name == name && b->CanBePressed() &&
            engine_.ui().ButtonAt(CentreOf(*b)) == b)
            return b;
    return first;
}

PlayerView::ButtonLook PlayerView::Look(const std::string& name) const {
    ButtonLook look;
    engine::Button* button = Pressable(name);
    if (!button) {
        // Not pressable: is it at least on screen (a dimmed MAX button)?
        for (engine::Button* b : engine_.ui().buttons())
            if (b->gameObject().name == name && !b->IsHidden()) button = b;
    }
    if (!button) return look;
    look.shown = true;
    // Asked again because the loop above may have found a button that is shown but not pressable;
    // covered then stays false.
    look.pressable = button->CanBePressed();
    look.covered = look.pressable && engine_.ui().ButtonAt(CentreOf(*button)) != button;
    for (const engine::Transform* child : button->transform().children()) {
        const engine::GameObject& o = child->gameObject();
        if (o.name == "WatchAd") look.badge = o.activeInHierarchy();
        if (o.name == "Price")
            if (const auto* label = o.GetComponent<engine::Label>()) look.label = label->text;
    }
    return look;
}

bool PlayerView::Shown(const std::string& objectName) const {
    for (const engine::Graphic* g : engine_.ui().graphics())
        if (OnOrBelow(&g->transform(), objectName) && g->IsVisible()) return true;
    return false;
}

bool PlayerView::OpenGround(glm::vec2 at) const {
    return engine_.ui().Raycast(at) == nullptr;
}

std::string PlayerView::BalanceText() const {
    for (const engine::Graphic* g : engine_.ui().graphics())
        if (g->gameObject().name == "MoneyText" && g->IsVisible())
            if (const auto* label = dynamic_cast<const engine::Label*>(g)) return label->text;
    return "";
}

PlayerView::Press PlayerView::Aim(const std::string& name, glm::vec2* at) const {
    engine::Button* button = Pressable(name);
    if (!button) return Press::Missing;
    *at = CentreOf(*button);
    return engine_.ui().ButtonAt(*at) == button ? Press::Pressed : Press::Covered;
}

double ReadMoneyText(const std::string& shown) {
    if (shown.size() < 2 || shown[0] != '$') return -1;
    std::string text = shown;
    std::replace(text.begin(), text.end(), ',', '.');  // a decimal comma ("$1,50K")
    char* end = nullptr;
    // strtod stops at the first character it cannot use: "$2,31K" gives 2.31 with "K" left over,
    // hence 2310. "$MAX" yields no number at all, and an unknown suffix, as in "$5B", is refused
    // further down.
    const double value = std::strtod(text.c_str() + 1, &end);
    if (end == text.c_str() + 1) return -1;
    const std::string rest(end);
    if (rest.empty()) return value;
    if (rest == "K") return value * 1e3;
    if (rest == "M") return value * 1e6;
    return -1;
}
