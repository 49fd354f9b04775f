#pragma once
#include <glm/glm.hpp>
#include <string>

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class Label;
class Transform;
}  // namespace engine

// Small builders for the HUD's pieces. Positions are local to the parent, in
// the 720 x 1280 reference frame (y down); sizes are the element's rectangle.
namespace hud {

engine::GameObject& Panel(engine::Engine& e, engine::Transform& parent, const std::string& name,
                          glm::vec2 at, glm::vec2 size);
engine::Image& Picture(engine::Engine& e, engine::Transform& parent, const std::string& name,
                       glm::vec2 at, glm::vec2 size, const std::string& sprite, glm::vec4 colour,
                       bool catchesPresses = false);
engine::Label& Text(engine::Engine& e, engine::Transform& parent, const std::string& name,
                    glm::vec2 at, glm::vec2 size, const std::string& text, float fontSize,
                    glm::vec4 colour, bool bold = false);
// A button with a face picture and, when `title` is not empty, a centred title.
engine::Button& PushButton(engine::Engine& e, engine::Transform& parent, const std::string& name,
                           glm::vec2 at, glm::vec2 size, const std::string& sprite,
                           glm::vec4 colour, const std::string& title = "", float fontSize = 30,
                           glm::vec4 titleColour = {1, 1, 1, 1});

}  // namespace hud
