#pragma once
#include "platform/core/Component.h"

namespace engine {

// Marks a panel that covers the game (a full-screen advert, a system dialog,
// an offline notice): a press on it or on anything inside it belongs to the
// UI alone. Its buttons still take their clicks; the game's own pointer reads
// never see the press (Input::SetPrimaryPressTaken).
class PressBlocker : public Component {};

}  // namespace engine
