#pragma once
#include "platform/core/Component.h"

namespace engine {

// Marks a panel that covers the game (a full-screen advert, a system dialog,
// an offline notice): a press on it or on anything inside it belongs to the
// UI alone. Its buttons still take their clicks; the game's own pointer reads
// never see the press (Input::SetPrimaryPressTaken).
//
// A modal one (a question that must be answered first) takes every press
// while it is shown, wherever it lands, off the panel and off the frame too:
// nothing else on the screen answers until it is gone.
class PressBlocker : public Component {
public:
    bool modal = false;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
