/*
 * Keeps the blocker on the UI's list from enabling until it is disabled.
 */
#include "platform/ui/PressBlocker.h"

#include "platform/core/Engine.h"
#include "platform/ui/UISystem.h"

namespace engine {

void PressBlocker::OnEnable() {
    engine().ui().Register(*this);
}

void PressBlocker::OnDisable() {
    engine().ui().Unregister(*this);
}

}  // namespace engine
