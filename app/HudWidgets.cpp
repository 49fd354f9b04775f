/*
 * Builds HUD elements as child objects of a given parent. Panel makes the positioned rectangle;
 * Picture and Text each start from it and add one visible component, and PushButton joins a
 * Picture, a button component and an optional Text. Each returns a reference to what it made, so
 * the caller can adjust it further.
 */
#include "app/HudWidgets.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace hud {

engine::GameObject& Panel(engine::Engine& e, engine::Transform& parent, const std::string& name,
                          glm::vec2 at, glm::vec2 size) {
    engine::GameObject& o = e.CreateObject(name, &parent);
    o.transform().SetLocalPosition({at.x, at.y, 0});
    o.AddComponent<engine::RectTransform>().sizeDelta = size;
    return o;
}

engine::Image& Picture(engine::Engine& e, engine::Transform& parent, const std::string& name,
                       glm::vec2 at, glm::vec2 size, const std::string& sprite, glm::vec4 colour,
                       bool catchesPresses) {
    auto& image = Panel(e, parent, name, at, size).AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = colour;
    image.raycastTarget = catchesPresses;
    return image;
}

engine::Label& Text(engine::Engine& e, engine::Transform& parent, const std::string& name,
                    glm::vec2 at, glm::vec2 size, const std::string& text, float fontSize,
                    glm::vec4 colour, bool bold) {
    auto& label = Panel(e, parent, name, at, size).AddComponent<engine::Label>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = colour;
    label.bold = bold;
    // A label opts out of catching presses, so a button's title does not take the press meant for
    // the face under it.
    label.raycastTarget = false;
    return label;
}

engine::Button& PushButton(engine::Engine& e, engine::Transform& parent, const std::string& name,
                           glm::vec2 at, glm::vec2 size, const std::string& sprite,
                           glm::vec4 colour, const std::string& title, float fontSize,
                           glm::vec4 titleColour) {
    engine::Image& face = Picture(e, parent, name, at, size, sprite, colour, true);
    auto& button = face.gameObject().AddComponent<engine::Button>();
    button.targetGraphic = &face;
    // The title is a child of the face at offset 0, 0 with the same size, so it moves with the
    // button and shares its rectangle. An empty title adds no object.
    if (!title.empty())
        Text(e, face.transform(), "Title", {0, 0}, size, title, fontSize, titleColour, true);
    return button;
}

}  // namespace hud
