#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/Enums.h"
#include "game/state/ButtonValidations.h"
#include "game/state/Wallet.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/routines/Routine.h"
#include "platform/store/KeyValueStore.h"
#include "services/ZorbelSdkManager.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
class Transform;
}  // namespace engine
class CashMultiplier;
class CashReward;
class OfferPopups;
class ParticleButton;
class Popup;
class PurchasePresses;

// The HUD controller of the game scene: the one place the game's other parts
// reach the HUD through. Each concern is a class of its own in the folder of
// its concern (the wallet, the button checks, the purchase presses, the cash
// multiplier, the cash reward, the offer popups, the HUD's start); this class
// holds their parts and forwards its named methods and fields to them.
class UIManager : public engine::Component {
    Wallet wallet_;
    ButtonValidations validations_;

public:
    static UIManager* Instance;

    UIManager();
    ~UIManager() override;

    // ---------------------------------------------------------------- wallet
    // The balance; equal to the stored "Money" after every wallet operation.
    double& money = wallet_.money;  // a double: every coin counts at any balance
    engine::Label*& _moneyText = wallet_.moneyText;
    // True while the cash multiplier runs: station earnings count three times.
    bool& canMultiply = wallet_.canMultiply;

    // The balance from the store, written into the money label.
    void LoadMoney();
    // Credits station earnings (times the multiplier); returns what was added.
    double AddMoney(double amount);
    // Debits a purchase; callers check affordability first. 0 just refreshes.
    void SubtractMoney(double ammount);
    // Credits a cash reward straight to the stored balance; buttons are not re-validated.
    void RewardMoney(double amount);
    int MultiplierResult();

    // ---------------------------------------------------------------- purchase buttons
    // Tutorial-relevant actions: the road and car buttons before they buy, and screen taps.
    static engine::Event<Enums::OnBoardingChoice> OnClick;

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

    // A station or road unlock runs: from the accepted press until the HUD is
    // back. Nothing is bought meanwhile; purchases paid by a video that ends
    // then wait for it to be over.
    static bool UnlockRunning();
    // Video purchases waiting for an unlock to end.
    int deferredPurchases() const;

    // Re-validates the purchase buttons: each purchase manager registers its
    // check, and the checks run in registration order.
    void CheckAllButtonValidations();
    // The four buttons re-validate in this order: merge, road, station, car.
    // Checks of the same rank run in the order they were registered.
    enum ValidationRank {
        kMergeRank = ButtonValidations::kMergeRank,
        kRoadRank = ButtonValidations::kRoadRank,
        kStationRank = ButtonValidations::kStationRank,
        kCarRank = ButtonValidations::kCarRank,
        kLastRank = ButtonValidations::kLastRank
    };
    void RegisterButtonValidator(const void* owner, std::function<void()> validate,
                                 int rank = kLastRank);
    void UnregisterButtonValidator(const void* owner);
    int& validationCount = validations_.count;  // calls of CheckAllButtonValidations

    // Rewarded videos paid out in this scene, each once its purchase, boost or
    // cash has been given (diagnostics; the randomised play test counts them
    // against the advert SDK's own events).
    int rewardsGranted = 0;
    void RewardGranted() { ++rewardsGranted; }
    // Paid videos whose grant is still on its way: a popup waiting for its
    // button, a boost waiting for the running one, a purchase for an unlock.
    int RewardsOnTheirWay() const;

    // Asks for a rewarded video through the test hook or the SDK facade. The
    // success callback is passed on as it is: callers guard what it touches.
    void RequestRewardedVideo(ZorbelSdkManager::RewardedPlacementName placement,
                              ZorbelSdkManager::CallBack success);

    // ---------------------------------------------------------------- boost flags
    bool isCashMultiplierActive = false;  // the x3 timer runs
    bool isSpeedBoostActive = false;      // fever mode runs (set by Configurations)

    // A boost paid for by a video (fever mode or the cash multiplier): it
    // starts now, or, while a boost runs, as soon as no boost runs any more.
    // The two never run together, and a watched video is never lost.
    void GrantBoost(Enums::AdButtonType boost);
    int queuedBoosts() const { return static_cast<int>(queuedBoosts_.size()); }

    // ---------------------------------------------------------------- cash multiplier
    engine::Button* cashMultiplierButton = nullptr;
    engine::GameObject* cashMultiplierClockObject = nullptr;
    engine::Label* secondsText = nullptr;
    engine::Image* cashMultiplierClockObjectFillBar = nullptr;
    engine::RectTransform* TapTapProgressBar = nullptr;  // the fever tap bar
    engine::Transform* point = nullptr;                  // the tap bar's place on the HUD

    // The tutorial is done: offer the multiplier 10 s later and keep it available.
    void OnBoardingCompleted();
    void CheckCashMultiplyingAvailability();
    void StartX3MultiplierByWatchingVideo();
    void StartX3MultiplierByClaim();
    // Runs the 30 s timer and restarts the interstitial pacing.
    void CashMultiplierCoroutine();
    engine::Routine CashMultiplierTimer();

    // ---------------------------------------------------------------- cash reward
    engine::Button* cashRewardButton = nullptr;

    void CheckRewardAvailability();
    void OnFeverModeClaim();
    void GiveReward();
    void GiveRewardViaDroneButton();
    // Credits AwardCoins::awardCoinsNumber straight to the stored balance.
    void CashRewardFunction();
    // Waits 20 s and shows the cash reward popup, once a scene.
    engine::Routine EnableCashRewadOanel();
    bool cashRewardOffered = false;  // the offer of this scene is scheduled or made

    // ---------------------------------------------------------------- offer popups
    engine::Button* feverModeButton = nullptr;
    Popup* feverModePopUp = nullptr;
    Popup* cashMultiplierPopup = nullptr;
    Popup* cashRewardPopup = nullptr;
    engine::Image* popupBg = nullptr;
    ParticleButton* feverModeParticleButton = nullptr;
    ParticleButton* cashMultiplierParticleButton = nullptr;
    ParticleButton* cashRewardParticleButton = nullptr;
    // Raised when an advert button's fly-in has finished, with its type.
    static engine::Event<Enums::AdButtonType> buttonAnimated;

    void ShowPopup(Enums::PopupType popupType);
    void ShowPopupParent();
    void HidePopupParent();
    void SetFeverModeButton(engine::Button* button);
    // The HUD advert button of a boost; null for a value that names none.
    engine::Button* AdButtonOf(Enums::AdButtonType type) const;
    void AnimateInTheAdButton(Enums::AdButtonType adButton);
    void Animate(engine::Button* button, Enums::AdButtonType adButton);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool BoostRunning() const { return isSpeedBoostActive || isCashMultiplierActive; }
    void StartBoost(Enums::AdButtonType boost);

    std::unique_ptr<PurchasePresses> presses_;
    std::unique_ptr<CashMultiplier> multiplier_;
    std::unique_ptr<CashReward> reward_;
    std::unique_ptr<OfferPopups> popups_;
    std::deque<Enums::AdButtonType> queuedBoosts_;
};
