#pragma once
#include "platform/core/Component.h"

// Lets the outside SDKs deliver their callbacks once a frame, on the main thread, in real
// time: adverts and analytics must not slow down with the game's time scale. While a
// full-screen advert shows, the game's clock is paused.
class SdkHubTicker : public engine::Component {
public:
    void Update() override;
};
