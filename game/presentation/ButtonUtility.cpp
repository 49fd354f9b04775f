/*
 * Switches a button's whole game object on or off, or logs a warning for a null button.
 */
#include "game/presentation/ButtonUtility.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"

void ButtonUtility::SetActive(engine::Button* button, bool value) {
    if (!button) {
        engine::Log::Warning("ButtonUtility.SetActive: no button");
        return;
    }
    button->gameObject().SetActive(value);
}
