#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine {

// Draws its object as a flat-shaded box (cars, station pads, road pieces),
// turned and scaled with the object's transform. An optional short label is
// drawn on its top face.
class BoxRenderer : public Component {
public:
    glm::vec3 size{1.f};
    glm::vec3 center{0.f};
    glm::vec4 color{1.f};
    std::string label;
    glm::vec4 labelColor{1.f};
    float labelOutline = 0.f;  // an outline round the label's letters, a share of its size
    glm::vec4 labelOutlineColor{0.f, 0.f, 0.f, 1.f};
};

}  // namespace engine
