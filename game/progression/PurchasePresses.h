#pragma once
#include "game/Enums.h"
#include "platform/routines/Routine.h"
#include "services/ZorbelSdkManager.h"

class UIManager;

// The four HUD purchase presses (road, station, car, merge): coins when
// affordable (behind a paced interstitial), otherwise the same purchase for a
// rewarded video. The hub forwards its named press and callback methods here.
class PurchasePresses {
public:
    enum class Kind { Car, Merge, Station, Road };

    explicit PurchasePresses(UIManager& hud) : hud_(hud) {}

    void Press(Kind kind);
    // An interstitial before a coin purchase has ended.
    void BuyAfterInterstitial(Kind kind);
    // A rewarded video paid for the purchase.
    void BuyAfterVideo(Kind kind);

    static bool UnlockRunning();
    int deferred() const { return deferred_; }

private:
    using Callback = void (UIManager::*)();
    void Purchase(Kind kind, Enums::ButtonValidationState state);
    void RequestVideo(ZorbelSdkManager::RewardedPlacementName placement, Callback onVideo);
    void RequestInterstitial(Callback onInterstitial);
    void Buy(Kind kind, Enums::BuyingMethod method);
    engine::Routine BuyWhenUnlockEnds(Kind kind);

    UIManager& hud_;
    int deferred_ = 0;
};
