#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine {

// Draws its object as a few flat-shaded boxes in its own space (a car: its
// wheels, body and cabin), turned and scaled with the object. The parts are
// painted in list order, one over another, and sorted against the rest of the
// world as one: list them from the bottom up and from the inside out.
class ModelRenderer : public Component {
public:
    struct Part {
        glm::vec3 center{0.f};
        glm::vec3 size{1.f};
        glm::vec4 color{1.f};
    };
    std::vector<Part> parts;
};

}  // namespace engine
