#pragma once
#include "platform/routines/Routine.h"

class UIManager;

// The cash reward: a sum of coins for a video, from its HUD button, its
// offer popup (once a scene, 20 s after the fever offer) or the drone.
class CashReward {
public:
    explicit CashReward(UIManager& hud) : hud_(hud) {}

    void CheckAvailability();
    void OnFeverModeClaim();
    void GiveReward();
    void GiveViaDroneButton();
    void Pay();
    engine::Routine OfferLater();

private:
    UIManager& hud_;
};
