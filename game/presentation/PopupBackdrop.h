#pragma once
#include "platform/core/Component.h"

// Lets the dimmed backdrop catch presses, so nothing behind an open popup
// can be bought, and lets them through again once it is clear.
class PopupBackdrop : public engine::Component {
public:
    void LateUpdate() override;
};
