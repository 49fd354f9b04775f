/*
 * Builds the offline panel as a prefab whose setup function runs on the given root. The root gets
 * the canvas, the Reconnect component and the press blocker; the veil, message and button are then
 * added as its children. A click on the button reaches Reconnect through a checked reference.
 */
#include "services/NoInternetPanel.h"

#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PressBlocker.h"
#include "platform/ui/RectTransform.h"
#include "services/Reconnect.h"

namespace {

using engine::GameObject;

void AddVeil(GameObject& root) {
    GameObject& veil = root.engine().CreateObject("Background", &root.transform());
    veil.AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
    auto& image = veil.AddComponent<engine::Image>();
    image.sprite = "panel";
    // Catches every press so the game under it cannot be played while offline.
    image.color = {0.05f, 0.05f, 0.08f, 0.85f};
}

void AddMessage(GameObject& root) {
    GameObject& message = root.engine().CreateObject("Message", &root.transform());
    message.transform().SetLocalPosition({0, -80, 0});
    message.AddComponent<engine::RectTransform>().sizeDelta = {600, 120};
    auto& label = message.AddComponent<engine::Label>();
    label.text = "No Internet";
    label.fontSize = 64;
    label.bold = true;
    // The text takes no part in hit tests, so presses go to what lies behind it.
    label.raycastTarget = false;
}

void AddRetryButton(GameObject& root, Reconnect& reconnect) {
    GameObject& retry =
        root.engine().CreateObject(NoInternetPanel::kRetryButtonName, &root.transform());
    retry.transform().SetLocalPosition({0, 80, 0});
    retry.AddComponent<engine::RectTransform>().sizeDelta = {280, 110};
    auto& face = retry.AddComponent<engine::Image>();
    face.sprite = "button";
    face.color = {0.99f, 0.76f, 0.22f, 1.f};
    auto& button = retry.AddComponent<engine::Button>();
    // The button's target graphic is the Image on the same object, so both have the same lifetime.
    button.targetGraphic = &face;
    // The listener holds a Ref instead of a plain reference, and tests it before the call in case
    // the Reconnect has been destroyed.
    engine::Ref<Reconnect> target(reconnect);
    button.onClick.AddListener([target] {
        if (target) target->Retry();
    });

    // The caption is a child of the button, so it moves with it; it ignores raycasts so that a
    // press on the word still reaches the button.
    GameObject& caption = root.engine().CreateObject("Text", &retry.transform());
    caption.AddComponent<engine::RectTransform>().sizeDelta = {260, 90};
    auto& label = caption.AddComponent<engine::Label>();
    label.text = "Retry";
    label.fontSize = 44;
    label.color = {0.25f, 0.17f, 0.05f, 1.f};
    label.raycastTarget = false;
}

}  // namespace

engine::Prefab NoInternetPanel::Template() {
    return {kTemplateName, [](GameObject& root) {
                auto& canvas = root.AddComponent<engine::Canvas>();
                canvas.sortingOrder = kSortingOrder;
                root.AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
                // Half of 720 by 1280, which puts the root at the middle of that area; the
                // children's positions are offsets from there.
                root.transform().SetLocalPosition({360, 640, 0});
                // Must exist before AddRetryButton, which wires the click to it.
                auto& reconnect = root.AddComponent<Reconnect>();
                // No press on the panel is a tap of the game under it.
                root.AddComponent<engine::PressBlocker>();
                AddVeil(root);
                AddMessage(root);
                AddRetryButton(root, reconnect);
            }};
}

// A template already registered under this name wins over the built-in one. The second lookup
// returns the stored prefab, not the temporary that was passed in.
const engine::Prefab& NoInternetPanel::Ensure(engine::Resources& resources) {
    if (!resources.FindPrefab(kTemplateName)) resources.AddPrefab(Template());
    return *resources.FindPrefab(kTemplateName);
}
