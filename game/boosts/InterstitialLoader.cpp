/*
 * Counts unpaused real time until an interstitial is allowed, then holds that permission until
 * ResetCounter clears it. The advert's callback does so, as do an immediate fever claim and a
 * Popup closing after its video.
 */
#include "game/boosts/InterstitialLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/ZorbelSdkManager.h"

InterstitialLoader* InterstitialLoader::instance = nullptr;

void InterstitialLoader::Awake() {
    instance = this;
}

void InterstitialLoader::OnDestroy() {
    // A newer loader may have taken over instance, and destroying the old one must not clear it.
    if (instance == this) instance = nullptr;
}

void InterstitialLoader::Update() {
    if (canLoadInterstitial || engine().time().paused()) return;
    // Real seconds: slow motion must not stretch the time between adverts.
    currentTime += engine().time().unscaledDeltaTime();
    if (currentTime >= maxTime) canLoadInterstitial = true;
}

void InterstitialLoader::ResetCounter() {
    currentTime = 0;
    canLoadInterstitial = false;
}

void InterstitialLoader::LoadInterstitial() {
    if (!canLoadInterstitial) return;
    ZorbelSdkManager* facade = ZorbelSdkManager::Agent();
    if (!facade) {
        engine::Log::Warning("InterstitialLoader: no SDK facade to ask for an interstitial");
        return;
    }
    // The permission is kept here, so the next call tries again.
    if (!facade->IsInterstitialAvailable()) return;
    engine::Ref<InterstitialLoader> self(this);
    facade->ShowInterstitial(ZorbelSdkManager::InterstitialPlacementName::LevelComplete, [self] {
        if (self) self->ResetCounter();
    });
}
