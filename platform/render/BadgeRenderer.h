#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine {

// A badge that stands over its object facing the camera: a shape with an
// outline and a short bold text on it (a car's level). It stays upright
// whichever way its object turns, keeps at least `minimumPixels` across on the
// reference screen so a far view still reads it, and shrinks with its
// object's scale.
class BadgeRenderer : public Component {
public:
    enum class Shape { Circle, Square, Diamond, Hexagon, Star };

    Shape shape = Shape::Circle;
    glm::vec3 offset{0.f};  // from the object, world axes (not turned with it), scaled with it
    float worldSize = 1.f;  // across, in world units
    float minimumPixels = 0.f;
    glm::vec4 color{1.f};
    glm::vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
    float outline = 0.12f;  // the outline's width, a share of the size
    std::string text;
    glm::vec4 textColor{1.f};
    float textSize = 0.6f;  // of the size
};

}  // namespace engine
