#pragma once
#include "platform/core/Component.h"

// Lets the outside SDKs deliver their callbacks once a frame, on the main thread, in real
// time: adverts and analytics must not slow down with the game's time scale.
class SdkHubTicker : public engine::Component {
public:
    void Update() override;
};
