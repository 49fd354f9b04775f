#pragma once
#include "game/Enums.h"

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

    Configurations& config_;
};
