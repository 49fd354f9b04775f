#pragma once
#include "platform/core/Component.h"

// Paces interstitial requests: one is allowed once `maxTime` real seconds
// have passed since the last advert.
class InterstitialLoader : public engine::Component {
public:
    // The last one created; no duplicate check.
    static InterstitialLoader* instance;

    float currentTime = 0;
    float maxTime = 0;
    bool canLoadInterstitial = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Starts the count again from zero.
    void ResetCounter();
    // Asks the facade for an interstitial when one is due and available.
    void LoadInterstitial();
};
