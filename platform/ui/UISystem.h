#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/ui/GuiContext.h"

namespace engine {

class Button;
class Graphic;
class Input;
class PressBlocker;

// The engine's UI: keeps the enabled graphics and buttons and routes the
// primary pointer to them, topmost first. Draw order: canvases by sorting
// order, then the hierarchy depth first, later siblings on top.
//
// A click is delivered as the common engine does it: the press picks the
// button under the pointer, and the click fires when the pointer is released
// over that same button, if it is interactable then. The topmost raycast
// target decides alone: a graphic that belongs to no button, or to a button
// that is not interactable, swallows the press.
//
// A press that lands inside a PressBlocker panel is the UI's alone: the game's
// reads of the primary pointer do not see it (Input::SetPrimaryPressTaken).
// While a modal one is shown every press is its: a point off it reaches it.
class UISystem {
public:
    // Once a frame, before the components' updates.
    void ProcessPointer(Input& input);

    // The pointer is over a UI element this frame; world input ignores it.
    bool PointerOverUI() const { return pointerOverUI_; }
    bool IsPointerOverGameObject() const { return pointerOverUI_; }

    // Every visible graphic, bottom first: what the backend draws.
    std::vector<const Graphic*> DrawList() const;
    // The topmost visible raycast target at a screen point, or null; while a
    // modal cover is shown, a point off it gives the cover's own graphic.
    const Graphic* Raycast(glm::vec2 screenPoint) const;
    // The button a press at that point reaches (interactable or not), or null.
    Button* ButtonAt(glm::vec2 screenPoint) const;
    // An enabled button by its object's name; a visible one wins over a
    // hidden one, then the earlier enabled.
    Button* FindButton(const std::string& objectName) const;
    // The enabled buttons and graphics, in the order they were enabled.
    const std::vector<Button*>& buttons() const { return buttons_; }
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    // The tint a button puts on its face graphic; white for other graphics.
    glm::vec4 TintOf(const Graphic& graphic) const;

    GuiContext& gui() { return gui_; }
    // Lets the frame loop mark the start of its GUI pass exactly.
    void BeginGuiPass() { gui_.BeginPass(); }

    // --- called by Graphic and Button when enabled and disabled ---
    void Register(Graphic& graphic);
    void Unregister(Graphic& graphic);
    void Register(Button& button);
    void Unregister(Button& button);
    void Register(PressBlocker& blocker);
    void Unregister(PressBlocker& blocker);

private:
    void RoutePrimary(const Input& input, const Graphic* hit);
    const Graphic* TopmostAt(glm::vec2 screenPoint) const;
    // The modal cover shown last, or null.
    const PressBlocker* ShownModal() const;
    // Whether a point belongs to the shown modal cover; true when there is none.
    bool ReachesModal(const Graphic* hit) const;

    std::vector<Graphic*> graphics_;
    std::vector<Button*> buttons_;
    std::vector<PressBlocker*> blockers_;
    Ref<Button> pressed_;
    bool pointerOverUI_ = false;
    GuiContext gui_;
};

}  // namespace engine
