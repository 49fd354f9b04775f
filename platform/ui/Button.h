#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/ClickEvent.h"
#include "platform/ui/Image.h"

namespace engine {

// A pressable HUD element. The pointer reaches it through a graphic on its
// own object or below it; its face (targetGraphic, else the Image on its own
// object) is tinted with disabledColor while it is not interactable.
class Button : public Component {
public:
    bool interactable = true;
    ClickEvent onClick;
    Ref<Image> targetGraphic;
    glm::vec4 normalColor{1.f, 1.f, 1.f, 1.f};
    glm::vec4 disabledColor{200.f / 255.f, 200.f / 255.f, 200.f / 255.f, 128.f / 255.f};

    // Clicks it as a finger would: false, and nothing happens, when it is
    // hidden (inactive, disabled, under a disabled canvas) or not interactable.
    bool Press();
    bool IsHidden() const;
    bool CanBePressed() const { return interactable && !IsHidden(); }

    const Image* face() const;
    Image* face();
    glm::vec4 tint() const { return interactable ? normalColor : disabledColor; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
