#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

// Turns a one-finger drag into this frame's `horizontal` and `vertical`
// values for the camera.
class InputController : public engine::Component {
public:
    // The screen the drag is measured against: the pointer's reference frame.
    static constexpr float kScreenWidth = 720.f;
    static constexpr float kScreenHeight = 1280.f;

    static InputController* instance;

    // Pointer position of the previous frame while held, y up; zero otherwise.
    glm::vec3 prevPosition{0.f};
    float controllSensitivity = 0.f;
    float moveSpeed = 0.f;
    float horizontal = 0.f;
    float vertical = 0.f;
    bool autoMove = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void PlayerInputControlls();

private:
    // The pointer in screen pixels with y growing upwards.
    glm::vec3 PointerPosition() const;
    void ResetDrag();

    // Set by a press that landed on the HUD; that drag moves nothing.
    bool pressOnUI_ = false;
};
