#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Where a view looks from: world position, world rotation (+Z forward, +Y up)
// and vertical field of view in degrees. The lens shift moves the picture on
// the screen without turning the view (a shifted lens, not a turned camera),
// in fractions of the screen: +x to the right, +y up.
struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fov = 60.0f;
    glm::vec2 lensShift{0.0f};

    glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation * glm::vec3(1, 0, 0); }
};

}  // namespace engine
