#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace engine {

bool Button::IsHidden() const {
    // A button outside any canvas is not drawn, but stays pressable by name:
    // bare buttons are how logic is wired up and tested.
    return !isActiveAndEnabled() || PlaceUnderCanvases(gameObject()).hidden;
}

bool Button::Press() {
    if (!CanBePressed()) return false;
    onClick.Invoke();
    return true;
}

const Image* Button::face() const {
    if (const Image* image = targetGraphic.get()) return image;
    return GetComponent<Image>();
}

Image* Button::face() {
    return const_cast<Image*>(static_cast<const Button&>(*this).face());
}

void Button::OnEnable() {
    engine().ui().Register(*this);
}
void Button::OnDisable() {
    engine().ui().Unregister(*this);
}

}  // namespace engine
