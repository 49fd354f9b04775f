#pragma once
#include "game/Enums.h"
#include "platform/routines/Routine.h"

class Configurations;

// Fever mode: a full tap bar, or a rewarded video, makes every car fast for
// `feverTime` seconds with a countdown on the HUD. Its fields stay on
// Configurations, which the cars read; this class runs it.
class FeverMode {
public:
    explicit FeverMode(Configurations& config) : config_(config) {}

    void Start();
    void Tick();
    void OfferButton();
    void AskForVideo();
    void Claim();
    void Activate(Enums::BuyingMethod buyingMethod);

private:
    void Reset();
    // Routines get the Configurations itself: a FeverMode is made per call.
    static engine::Routine ClockTicks(Configurations& config);
    static engine::Routine OfferLater(Configurations& config);

    Configurations& config_;
};
