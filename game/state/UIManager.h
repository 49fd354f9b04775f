#pragma once
#include <functional>
#include <vector>

#include "game/Enums.h"
#include "game/tutorial/OnBoardingChoices.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "services/ZorbelSdkManager.h"

namespace engine {
class Label;
}

// The HUD controller of the game scene.
class UIManager : public engine::Component {
public:
    static UIManager* Instance;

    // ---------------------------------------------------------------- wallet
    // The balance; equal to the stored "Money" after every wallet operation.
    float money = 0;
    engine::Label* _moneyText = nullptr;
    // True while the cash multiplier runs: station earnings count three times.
    bool canMultiply = false;

    // The balance from the store, written into the money label.
    void LoadMoney();
    // Credits station earnings (times the multiplier); returns what was added.
    float AddMoney(float amount);
    // Debits a purchase; callers check affordability first. 0 just refreshes.
    void SubtractMoney(float ammount);
    // Credits a cash reward straight to the stored balance; buttons are not re-validated.
    void RewardMoney(float amount);
    int MultiplierResult();

    // ---------------------------------------------------------------- purchase buttons
    // Tutorial-relevant actions: the road and car buttons before they buy, and screen taps.
    static engine::Event<OnBoarding::choices> OnClick;

    // Where the buttons' advert requests go; empty means the SDK facade.
    std::function<void(ZorbelSdkManager::RewardedPlacementName, ZorbelSdkManager::CallBack)>
        rewardedVideoRequest;
    std::function<void(ZorbelSdkManager::InterstitialPlacementName, ZorbelSdkManager::CallBack)>
        interstitialRequest;

    // The four HUD purchase presses: coins when affordable (behind a paced
    // interstitial), otherwise the same purchase for a rewarded video.
    void AddCar();
    void MergeCar();
    void UnlockNewStation();
    void AddNewRoad();
    // Interstitial callbacks: buy with coins and restart the pacing.
    void SpawnCarOnWatchInterstitial();
    void MergeCarOnWatchInterstitial();
    void UnlockNewStationOnWatchInterstitial();
    void AddRoadOnWatchInterstitial();
    // Rewarded-video callbacks: buy for free and restart the pacing.
    void SpawnCarOnWatchVideo();
    void MergeCarOnWatchVideo();
    void UnlockStationOnWatchVideo();
    void AddRoadOnWatchVideo();
    // A screen press while the tutorial runs.
    void TapTapClicked();

    // Re-validates the purchase buttons: each purchase manager registers its
    // check, and the checks run in registration order.
    void CheckAllButtonValidations();
    // The four buttons re-validate in this order: merge, road, station, car.
    // Checks of the same rank run in the order they were registered.
    enum ValidationRank { kMergeRank = 0, kRoadRank = 1, kStationRank = 2, kCarRank = 3, kLastRank = 100 };
    void RegisterButtonValidator(const void* owner, std::function<void()> validate,
                                 int rank = kLastRank);
    void UnregisterButtonValidator(const void* owner);
    int validationCount = 0;  // calls of CheckAllButtonValidations

    // ---------------------------------------------------------------- boosts and scene start
    // (the advert buttons, boosts and the rest of the HUD's start join here)

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    using Callback = void (UIManager::*)();
    // The shared steps of a press once the tutorial has been told.
    void Purchase(Enums::ButtonValidationState state,
                  ZorbelSdkManager::RewardedPlacementName placement, Callback onVideo,
                  Callback onInterstitial, const std::function<void(UIManager&)>& buyNow);
    void RequestVideo(ZorbelSdkManager::RewardedPlacementName placement, Callback onVideo);
    void RequestInterstitial(Callback onInterstitial);
    static void RaiseOnClick(OnBoarding::choices choice);
    static void PlayClick();
    static void ResetPacing();
    void BuyCar(Enums::BuyingMethod method);
    void BuyMerge(Enums::BuyingMethod method);
    void BuyStation(Enums::BuyingMethod method);
    void BuyRoad(Enums::BuyingMethod method);

    // Writes the balance to the store; a log line instead without a SaveSystem.
    void Persist();
    void WriteMoneyLabel();

    struct ButtonValidator {
        const void* owner;
        int rank;
        std::function<void()> validate;
    };
    std::vector<ButtonValidator> buttonValidators_;
};
