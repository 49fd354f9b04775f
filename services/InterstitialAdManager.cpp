/*
 * Answers an interstitial request by reporting a failed show to game analytics and then running
 * the caller's callback before ShowInterstitial returns. The shared instance is claimed in Awake
 * and released in OnDestroy.
 */
#include "services/InterstitialAdManager.h"

#include <utility>

#include "services/ServiceAgent.h"
#include "services/ServiceSdks.h"

InterstitialAdManager* InterstitialAdManager::_instance = nullptr;

InterstitialAdManager* InterstitialAdManager::Agent() {
    return FindOrCreateService(_instance, "InterstitialAdManager");
}

void InterstitialAdManager::Awake() {
    ClaimServiceInstance(_instance, *this);
}

void InterstitialAdManager::OnDestroy() {
    ReleaseServiceInstance(_instance, *this);
}

// The placement does not affect the result, and an empty callback is simply skipped. Callers must
// be ready for the callback to run inside this call.
void InterstitialAdManager::ShowInterstitial(ZorbelSdkManager::InterstitialPlacementName,
                                             ZorbelSdkManager::CallBack callback) {
    interstitialCallBack = std::move(callback);
    ServiceSdks::Hub().gameAnalytics().AddAdEvent(engine::sdk::GaAdAction::FailedShow,
                                                  engine::sdk::GaAdType::Interstitial, "noNetwork",
                                                  adFailedMessage);
    // Cleared before the call: the continuation may well ask for another interstitial.
    if (auto pending = std::exchange(interstitialCallBack, nullptr)) pending();
}
