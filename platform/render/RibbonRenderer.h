#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine {

// A flat band lying along a line on the ground (a stretch of road): `width`
// wide, with a line along each edge and dashes down the middle. The line is
// given in the object's space as points, each with the band's sideways
// direction there, so two stretches that share an end point and its direction
// meet without a seam or a step. Turned and scaled with the object.
class RibbonRenderer : public Component {
public:
    std::vector<glm::vec3> points;
    std::vector<glm::vec3> sides;  // unit, towards the band's right edge, one per point
    float width = 1.f;
    glm::vec4 color{1.f};
    float edgeWidth = 0.f;  // 0: no edge lines
    glm::vec4 edgeColor{1.f};
    float dashWidth = 0.f;  // 0: no dashes
    float dashLength = 1.f;
    float dashGap = 1.f;
    float dashPhase = 0.f;  // where the first point falls in the dash pattern, in world units
    glm::vec4 dashColor{1.f};
};

}  // namespace engine
