#pragma once
#include <string>

#include "platform/core/Component.h"
#include "services/ZorbelSdkManager.h"

// Answers interstitial requests at once: no interstitial is ever shown, so the action that
// waited for one goes ahead inside the request itself.
class InterstitialAdManager : public engine::Component {
public:
    static InterstitialAdManager* Agent();
    // The stored instance or null; never creates one (for the state dump).
    static InterstitialAdManager* Current() { return _instance; }

    std::string adFailedMessage = "null";
    ZorbelSdkManager::CallBack interstitialCallBack;

    bool IsInterstitialAvailable() const { return false; }
    void ShowInterstitial(ZorbelSdkManager::InterstitialPlacementName name,
                          ZorbelSdkManager::CallBack callback);

    void Awake() override;
    void OnDestroy() override;

private:
    static InterstitialAdManager* _instance;
};
