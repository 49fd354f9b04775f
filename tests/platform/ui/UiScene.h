/*
 * Builds small UI trees on a live Engine and counts button clicks by object name. The image,
 * button and label builders create the object under a given parent and lay it out through Place,
 * and the reference they return supplies the parent transform for the next call. Tap then feeds
 * pointer input and runs frames, so its clicks travel the engine's own path before they reach the
 * tally.
 */
#pragma once
#include <map>
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace engine::testing {

inline constexpr float kFrame = 1.f / 60.f;

// A HUD built by hand: canvases at the screen origin, elements placed by
// their top-left corner, and a tally of the clicks each button received.
class UiScene {
public:
    Engine engine;
    std::map<std::string, int> clicks;

    Canvas& AddCanvas(const std::string& name, int sortingOrder = 0, Transform* parent = nullptr) {
        GameObject& o = engine.CreateObject(name, parent);
        auto& canvas = o.AddComponent<Canvas>();
        canvas.sortingOrder = sortingOrder;
        return canvas;
    }

    Image& AddImage(const std::string& name, Transform& parent, Rect r) {
        GameObject& o = engine.CreateObject(name, &parent);
        Place(o, r);
        return o.AddComponent<Image>();
    }

    Button& AddButton(const std::string& name, Transform& parent, Rect r) {
        Image& face = AddImage(name, parent, r);
        auto& button = face.gameObject().AddComponent<Button>();
        // The listener holds this scene's address, so the scene must not be moved or copied while
        // its buttons can fire. Buttons with equal names share one count.
        button.onClick.AddListener([this, name] { ++clicks[name]; });
        return button;
    }

    Label& AddLabel(const std::string& name, Transform& parent, Rect r) {
        GameObject& o = engine.CreateObject(name, &parent);
        Place(o, r);
        return o.AddComponent<Label>();
    }

    // Primary pointer down at p this frame, up the next.
    void Tap(glm::vec2 p) {
        engine.input().SetPointerPosition(p);
        engine.input().PressButton(0);
        engine.Tick(kFrame);
        engine.input().ReleaseButton(0);
        engine.Tick(kFrame);
    }

    int ClicksOf(const std::string& name) const {
        // A lookup by find keeps the method const and gives 0 for a button that was never clicked.
        auto it = clicks.find(name);
        return it == clicks.end() ? 0 : it->second;
    }

private:
    static void Place(GameObject& o, Rect r) {
        auto& rt = o.AddComponent<RectTransform>();
        // With the pivot at zero, the local position is the top-left corner itself, measured from
        // the parent's pivot.
        rt.pivot = {0.f, 0.f};
        rt.sizeDelta = r.size();
        o.transform().SetLocalPosition({r.x, r.y, 0.f});
    }
};

}  // namespace engine::testing
