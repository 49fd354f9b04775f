// The hub's wiring: it reaches every concern of the HUD, so it sits above all of
// game/; its declaration in state/UIManager.h is what the other parts see.
#include "game/state/UIManager.h"

#include "game/boosts/CashMultiplier.h"
#include "game/boosts/CashReward.h"
#include "game/boosts/NoVideoNotice.h"
#include "game/boosts/OfferPopups.h"
#include "game/boosts/Popup.h"
#include "game/presentation/HudStart.h"
#include "game/progression/PurchasePresses.h"
#include "game/state/Singleton.h"
#include "game/traffic/Configurations.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

UIManager* UIManager::Instance = nullptr;
engine::Event<Enums::OnBoardingChoice> UIManager::OnClick;
engine::Event<Enums::AdButtonType> UIManager::buttonAnimated;

namespace {
using Placement = ZorbelSdkManager::RewardedPlacementName;
using Kind = PurchasePresses::Kind;
}  // namespace

UIManager::UIManager()
    : presses_(std::make_unique<PurchasePresses>(*this)),
      multiplier_(std::make_unique<CashMultiplier>(*this)),
      reward_(std::make_unique<CashReward>(*this)),
      popups_(std::make_unique<OfferPopups>(*this)) {
    // Whenever the wallet calls this hook, the purchase buttons are validated again, so no caller
    // of the money methods below has to do it.
    wallet_.changed = [this] { CheckAllButtonValidations(); };
}

// Defined here because destroying the unique_ptr members needs their complete types, which this
// file includes.
UIManager::~UIManager() = default;

int UIManager::deferredPurchases() const {
    return presses_->deferred();
}

void UIManager::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void UIManager::OnEnable() {
    // Both events are static and can outlive this object. Adding under the key `this` lets
    // OnDisable take exactly these listeners off, so no lambda is left holding a dead pointer;
    // keep the two methods in step.
    OnBoarding::OnBoardingCompleted.Add(this, [this] { OnBoardingCompleted(); });
    Popup::FevermodeClaim.Add(this, [this] { OnFeverModeClaim(); });
}

void UIManager::OnDisable() {
    OnBoarding::OnBoardingCompleted.Remove(this);
    Popup::FevermodeClaim.Remove(this);
}

void UIManager::Start() {
    // Only the copy that holds Instance sets up the HUD; another copy would load the balance and
    // add the button listeners a second time.
    if (Instance != this) return;
    HudStart::Run(*this);
}

void UIManager::OnDestroy() {
    ReleaseInstance(Instance, *this);
}

void UIManager::Update() {
    // At most one queued boost starts per frame, oldest first, and only once nothing is running.
    // With fever and then x3 cash queued, fever starts first and x3 cash waits for a later frame.
    if (queuedBoosts_.empty() || BoostRunning()) return;
    const Enums::AdButtonType next = queuedBoosts_.front();
    queuedBoosts_.pop_front();
    StartBoost(next);
}

// The earlier rule dropped a boost granted while the other one ran: the fever
// offer claimed during x3 cash (as it opens in a first game) watched a video
// for nothing. Waiting for the running boost keeps both rules: they never
// run together, and every watched video pays.
void UIManager::GrantBoost(Enums::AdButtonType boost) {
    if (boost == Enums::AdButtonType::RewardCashButton) {
        CashRewardFunction();  // nothing stands in a cash reward's way
        return;
    }
    // The queue is tested as well as the running boost to keep the order of grants. If a boost has
    // just ended while fever is still queued, a new x3 grant arriving before the next Update joins
    // behind fever instead of jumping ahead.
    if (BoostRunning() || !queuedBoosts_.empty()) {
        engine::Log::Info("A boost is running; the next starts when it ends");
        queuedBoosts_.push_back(boost);
        return;
    }
    StartBoost(boost);
}

// Starts at once without checking for a running boost, so callers must check first, as Update and
// GrantBoost do. Anything other than the cash multiplier is taken as fever mode; GrantBoost has
// already dealt with the cash reward, which must not reach this point.
void UIManager::StartBoost(Enums::AdButtonType boost) {
    if (boost == Enums::AdButtonType::CashMultiplierButton) {
        CashMultiplierCoroutine();
        return;
    }
    if (Configurations::Instance) {
        Configurations::Instance->ActivateFeverModeOnClaim();
    } else {
        engine::Log::Warning("UIManager: no Configurations to start fever mode");
    }
}

// Adds up rewards held in three separate places: boosts in the queue, deferred purchases, and
// popups whose video has ended but whose button has not flown in. One queued boost, two deferred
// purchases and one such popup give 4. A popup stops counting when its wait ends, and a boost it
// grants may then count through the queue.
int UIManager::RewardsOnTheirWay() const {
    int waiting = queuedBoosts() + deferredPurchases();
    for (const Popup* popup : engine().FindObjectsOfType<Popup>())
        waiting += popup->isWaitingForFlyIn() ? 1 : 0;
    return waiting;
}

void UIManager::RequestRewardedVideo(Placement placement, ZorbelSdkManager::CallBack success) {
    // When this hook is set it replaces the SDK entirely. The callback is moved into it, so the
    // return is needed: `success` must not be used again below.
    if (rewardedVideoRequest) {
        rewardedVideoRequest(placement, std::move(success));
        return;
    }
    ZorbelSdkManager* facade = ZorbelSdkManager::Agent();
    // Without a facade `success` is dropped uncalled, so whatever the caller meant to grant after
    // the video is not granted.
    if (!facade) {
        engine::Log::Warning("UIManager: no SDK facade to show a rewarded video");
        return;
    }
    // With no video ready the player is told so; nothing else happens.
    facade->ShowRewardedVideo(placement, std::move(success), [] { NoVideoNotice::Tell(); });
}

// ---------------------------------------------------------------- wallet

void UIManager::LoadMoney() {
    wallet_.Load();
}
double UIManager::AddMoney(double amount) {
    return wallet_.Add(amount);
}
void UIManager::SubtractMoney(double ammount) {
    wallet_.Subtract(ammount);
}
void UIManager::RewardMoney(double amount) {
    wallet_.Reward(amount);
}
int UIManager::MultiplierResult() {
    return wallet_.MultiplierResult();
}

// ---------------------------------------------------------------- purchase buttons

void UIManager::CheckAllButtonValidations() {
    validations_.CheckAll();
}
// The owner address is the key that UnregisterButtonValidator takes, so the same pointer must be
// passed to both.
void UIManager::RegisterButtonValidator(const void* owner, std::function<void()> validate,
                                        int rank) {
    validations_.Register(owner, std::move(validate), rank);
}
void UIManager::UnregisterButtonValidator(const void* owner) {
    validations_.Unregister(owner);
}

// The twelve purchase methods from here on differ in two choices only: which Kind is bought, and
// whether it goes through a plain press, an interstitial or a rewarded video. The rules for each
// route belong in PurchasePresses, so a change there reaches all four kinds.
void UIManager::AddCar() {
    presses_->Press(Kind::Car);
}
void UIManager::MergeCar() {
    presses_->Press(Kind::Merge);
}
void UIManager::UnlockNewStation() {
    presses_->Press(Kind::Station);
}
void UIManager::AddNewRoad() {
    presses_->Press(Kind::Road);
}
void UIManager::SpawnCarOnWatchInterstitial() {
    presses_->BuyAfterInterstitial(Kind::Car);
}
void UIManager::MergeCarOnWatchInterstitial() {
    presses_->BuyAfterInterstitial(Kind::Merge);
}
void UIManager::UnlockNewStationOnWatchInterstitial() {
    presses_->BuyAfterInterstitial(Kind::Station);
}
void UIManager::AddRoadOnWatchInterstitial() {
    presses_->BuyAfterInterstitial(Kind::Road);
}
void UIManager::SpawnCarOnWatchVideo() {
    presses_->BuyAfterVideo(Kind::Car);
}
void UIManager::MergeCarOnWatchVideo() {
    presses_->BuyAfterVideo(Kind::Merge);
}
void UIManager::UnlockStationOnWatchVideo() {
    presses_->BuyAfterVideo(Kind::Station);
}
void UIManager::AddRoadOnWatchVideo() {
    presses_->BuyAfterVideo(Kind::Road);
}
bool UIManager::UnlockRunning() {
    return PurchasePresses::UnlockRunning();
}

void UIManager::TapTapClicked() {
    if (OnClick.Count() == 0) return;
    OnClick.Invoke(Enums::OnBoardingChoice::taptap);
}

// ---------------------------------------------------------------- cash multiplier

void UIManager::OnBoardingCompleted() {
    multiplier_->OnBoardingCompleted();
}
void UIManager::CheckCashMultiplyingAvailability() {
    multiplier_->CheckAvailability();
}
void UIManager::StartX3MultiplierByWatchingVideo() {
    multiplier_->StartByWatchingVideo();
}
void UIManager::StartX3MultiplierByClaim() {
    multiplier_->StartByClaim();
}
// Runs the multiplier directly, without the queue. A grant that may have to wait for another boost
// should go through GrantBoost, which gets here by way of StartBoost.
void UIManager::CashMultiplierCoroutine() {
    multiplier_->Run();
}
engine::Routine UIManager::CashMultiplierTimer() {
    return multiplier_->Timer();
}

// ---------------------------------------------------------------- cash reward

void UIManager::CheckRewardAvailability() {
    reward_->CheckAvailability();
}
// Despite its name this does not start fever mode; it tells the cash reward that the fever popup
// has been answered. It runs for a refusal too, since Popup raises the same event for both
// answers.
void UIManager::OnFeverModeClaim() {
    reward_->OnFeverModeClaim();
}
void UIManager::GiveReward() {
    reward_->GiveReward();
}
void UIManager::GiveRewardViaDroneButton() {
    reward_->GiveViaDroneButton();
}
// GrantBoost calls this directly for a cash reward, so it can run in the middle of another boost.
void UIManager::CashRewardFunction() {
    reward_->Pay();
}
engine::Routine UIManager::EnableCashRewadOanel() {
    return reward_->OfferLater();
}

// ---------------------------------------------------------------- offer popups

void UIManager::ShowPopup(Enums::PopupType popupType) {
    popups_->Show(popupType);
}
void UIManager::ShowPopupParent() {
    popups_->ShowParent();
}
void UIManager::HidePopupParent() {
    popups_->HideParent();
}
void UIManager::SetFeverModeButton(engine::Button* button) {
    feverModeButton = button;
}
engine::Button* UIManager::AdButtonOf(Enums::AdButtonType type) const {
    return popups_->AdButtonOf(type);
}
void UIManager::AnimateInTheAdButton(Enums::AdButtonType adButton) {
    popups_->AnimateIn(adButton);
}
void UIManager::Animate(engine::Button* button, Enums::AdButtonType adButton) {
    popups_->Animate(button, adButton);
}
