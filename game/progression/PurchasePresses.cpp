#include "game/progression/PurchasePresses.h"

#include "game/boosts/InterstitialLoader.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/UIManager.h"
#include "platform/core/Log.h"

namespace {
constexpr const char* kBoughtCar = "car1x";
using Placement = ZorbelSdkManager::RewardedPlacementName;
using Method = Enums::BuyingMethod;
using Kind = PurchasePresses::Kind;

struct Route {
    Placement placement;
    void (UIManager::*onVideo)();
    void (UIManager::*onInterstitial)();
};

Route RouteOf(Kind kind) {
    switch (kind) {
        case Kind::Car:
            return {Placement::UnlockCar, &UIManager::SpawnCarOnWatchVideo,
                    &UIManager::SpawnCarOnWatchInterstitial};
        case Kind::Merge:
            return {Placement::MergeCar, &UIManager::MergeCarOnWatchVideo,
                    &UIManager::MergeCarOnWatchInterstitial};
        case Kind::Station:
            return {Placement::UnlockStation, &UIManager::UnlockStationOnWatchVideo,
                    &UIManager::UnlockNewStationOnWatchInterstitial};
        case Kind::Road:
            break;
    }
    return {Placement::UnlockRoad, &UIManager::AddRoadOnWatchVideo,
            &UIManager::AddRoadOnWatchInterstitial};
}

void PlayClick() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::ButtonClick, 1);
}

void RaiseOnClick(Enums::OnBoardingChoice choice) {
    if (UIManager::OnClick.Count() == 0) return;
    UIManager::OnClick.Invoke(choice);
}

void ResetPacing() {
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}

// The button state of a purchase, or nothing (with the log line) without its manager.
const Enums::ButtonValidationState* StateOf(Kind kind) {
    switch (kind) {
        case Kind::Car:
            if (CarSpawnerManager::Instance) return &CarSpawnerManager::Instance->state;
            engine::Log::Error("UIManager: no CarSpawnerManager to buy a car from");
            return nullptr;
        case Kind::Merge:
            if (MergeManager::Instance) return &MergeManager::Instance->state;
            engine::Log::Error("UIManager: no MergeManager to merge with");
            return nullptr;
        case Kind::Station:
            if (StationManager::Instance) return &StationManager::Instance->state;
            engine::Log::Error("UIManager: no StationManager to unlock a station with");
            return nullptr;
        case Kind::Road:
            break;
    }
    if (RoadsManager::Instance) return &RoadsManager::Instance->state;
    engine::Log::Error("UIManager: no RoadsManager to build a road with");
    return nullptr;
}
}  // namespace

void PurchasePresses::Press(Kind kind) {
    PlayClick();
    // Before the purchase: the tutorial counts the cars from before this press.
    if (kind == Kind::Car) RaiseOnClick(Enums::OnBoardingChoice::addcar);
    if (kind == Kind::Road) RaiseOnClick(Enums::OnBoardingChoice::addroad);
    const Enums::ButtonValidationState* state = StateOf(kind);
    if (!state) return;
    if (kind == Kind::Merge && *state == Enums::ButtonValidationState::NoCurrency)
        engine::Log::Info("NoCurrency");
    Purchase(kind, *state);
}

void PurchasePresses::Purchase(Kind kind, Enums::ButtonValidationState state) {
    // The HUD is hidden during an unlock; a press that still arrives must not
    // buy against coins the unlock has spent or start a second unlock.
    if (UnlockRunning()) {
        engine::Log::Info("An unlock is still running");
        return;
    }
    const Route route = RouteOf(kind);
    if (state == Enums::ButtonValidationState::NoCurrency) {
        RequestVideo(route.placement, route.onVideo);
        return;
    }
    // Without a pacing timer in the scene nothing asks for interstitials.
    if (InterstitialLoader::instance && InterstitialLoader::instance->canLoadInterstitial) {
        RequestInterstitial(route.onInterstitial);
        return;
    }
    Buy(kind, Method::BoughtByCurrency);
}

void PurchasePresses::RequestVideo(Placement placement, Callback onVideo) {
    engine::Ref<UIManager> self(&hud_);
    hud_.RequestRewardedVideo(placement, [self, onVideo] {
        if (self) (self.get()->*onVideo)();
    });
}

void PurchasePresses::RequestInterstitial(Callback onInterstitial) {
    engine::Ref<UIManager> self(&hud_);
    ZorbelSdkManager::CallBack done = [self, onInterstitial] {
        if (self) (self.get()->*onInterstitial)();
    };
    constexpr auto kPlacement = ZorbelSdkManager::InterstitialPlacementName::LevelComplete;
    if (hud_.interstitialRequest) {
        hud_.interstitialRequest(kPlacement, std::move(done));
        return;
    }
    ZorbelSdkManager* facade = ZorbelSdkManager::Agent();
    if (!facade) {
        // No interstitial can be shown anyway; the purchase must not be lost.
        engine::Log::Warning("UIManager: no SDK facade to ask for an interstitial");
        done();
        return;
    }
    facade->ShowInterstitial(kPlacement, std::move(done));
}

void PurchasePresses::BuyAfterInterstitial(Kind kind) {
    Buy(kind, Method::BoughtByCurrency);
    ResetPacing();
}

// The video has been watched, so the purchase is the player's: it is made
// once the unlock is over rather than dropped or made under its feet.
void PurchasePresses::BuyAfterVideo(Kind kind) {
    // A road's pacing restarts before its purchase, the others' after it.
    if (kind == Kind::Road) ResetPacing();
    if (!UnlockRunning())
        Buy(kind, Method::BoughtByWatchingAds);
    else
        hud_.StartCoroutine(BuyWhenUnlockEnds(kind));
    if (kind != Kind::Road) ResetPacing();
}

engine::Routine PurchasePresses::BuyWhenUnlockEnds(Kind kind) {
    ++deferred_;
    engine::WaitUntil over{[] { return !UnlockRunning(); }};
    co_await over;
    --deferred_;
    Buy(kind, Method::BoughtByWatchingAds);
}

bool PurchasePresses::UnlockRunning() {
    const StationManager* stations = StationManager::Instance;
    const RoadsManager* roads = RoadsManager::Instance;
    if (stations && stations->isUnlocking()) return true;
    if (roads && roads->isUnlocking()) return true;
    for (const CameraManager* camera :
         {stations ? stations->cameraManager : nullptr, roads ? roads->cameraManager : nullptr})
        if (camera && camera->isAway()) return true;
    return false;
}

void PurchasePresses::Buy(Kind kind, Enums::BuyingMethod method) {
    if (!StateOf(kind)) return;  // logs the missing manager
    switch (kind) {
        case Kind::Car:
            CarSpawnerManager::Instance->OnClickAddCar(kBoughtCar, method);
            return;
        case Kind::Merge:
            MergeManager::Instance->OnClickMerge(method);
            return;
        case Kind::Station:
            // The unlock runs for a while; it belongs to the HUD so it lives as long as the HUD.
            hud_.StartCoroutine(StationManager::Instance->OnClickUnlockNewStation(method));
            return;
        case Kind::Road:
            RoadsManager::Instance->OnClickAddNewRoad(method);
            return;
    }
}
