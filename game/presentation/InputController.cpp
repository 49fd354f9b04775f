#include "game/presentation/InputController.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UISystem.h"

InputController* InputController::instance = nullptr;

namespace {
constexpr int kPrimary = 0;
}

void InputController::Awake() {
    // Only the primary pointer is read, so a second finger never joins the drag.
    instance = this;
}

void InputController::Start() {
    if (autoMove) vertical = 1.f;
}

void InputController::Update() {
    PlayerInputControlls();
}

void InputController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void InputController::PlayerInputControlls() {
    const engine::Input& input = engine().input();
    if (input.GetMouseButtonDown(kPrimary)) {
        // A press on a HUD button is the button's; dragging from it would pan the map.
        pressOnUI_ = engine().ui().PointerOverUI();
        prevPosition = PointerPosition();
    }
    if (!input.GetMouseButton(kPrimary) || pressOnUI_) {
        if (!input.GetMouseButton(kPrimary)) pressOnUI_ = false;
        ResetDrag();
        return;
    }
    const glm::vec3 pointer = PointerPosition();
    horizontal = (pointer.x - prevPosition.x) * controllSensitivity / (kScreenWidth * 0.5f);
    vertical = (pointer.y - prevPosition.y) * controllSensitivity / (kScreenHeight * 0.5f);
    prevPosition = pointer;
}

glm::vec3 InputController::PointerPosition() const {
    // Input reports y down from the top-left; the drag is worked out with y up,
    // so that dragging up gives a positive vertical.
    const glm::vec2 p = engine().input().mousePosition();
    return {p.x, kScreenHeight - p.y, 0.f};
}

void InputController::ResetDrag() {
    horizontal = 0.f;
    vertical = 0.f;
    prevPosition = glm::vec3(0.f);
}
