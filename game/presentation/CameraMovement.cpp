#include "game/presentation/CameraMovement.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "game/presentation/InputController.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace {
// Unlike std::clamp this stays defined for a range set the wrong way round.
float Limit(float value, const Clamp& range) {
    return std::max(range.min, std::min(value, range.max));
}
}  // namespace

void CameraMovement::Update() {
    const InputController* input = InputController::instance;
    if (!input) {
        if (!warnedNoInput_) engine::Log::Warning("CameraMovement: no InputController");
        warnedNoInput_ = true;
        return;
    }
    engine::Transform& t = transform();
    // The ground follows the finger; sideways panning runs at twice the rate.
    glm::vec3 p = t.position() - input->vertical * glm::vec3(0.f, 0.f, 1.f) -
                  2.f * input->horizontal * t.right();
    p.x = Limit(p.x, clpamX);
    p.z = Limit(p.z, clpamZ);
    t.SetPosition(p);
}
