/*
 * Runs the game scene's HUD: the coin balance, the four purchase buttons, the timed boosts, the
 * cash reward and the offer popups. A purchase press goes to Purchase, which chooses coins, an
 * interstitial or a rewarded video; the advert callbacks come back through the Buy methods, which
 * hand the work to the car, merge, station or road manager. The balance lives in money and is
 * written to the store and the label together. Boosts paid by a video enter at GrantBoost and wait
 * in a queue that Update empties, guarded by the two boost flags. Awake has to settle Instance
 * before Start runs, since Start does nothing for a copy.
 */
#include "game/state/UIManager.h"

#include <algorithm>

#include <cmath>

#include "game/boosts/AwardCoins.h"
#include "game/boosts/InterstitialLoader.h"
#include "game/boosts/ParticleButton.h"
#include "game/boosts/Popup.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/traffic/Configurations.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

UIManager* UIManager::Instance = nullptr;
engine::Event<OnBoarding::choices> UIManager::OnClick;
engine::Event<Enums::AdButtonType> UIManager::buttonAnimated;

namespace {
// Factor on station earnings while canMultiply is set: 50 coins are credited as 150.
constexpr int kCashMultiplier = 3;
constexpr const char* kBoughtCar = "car1x";
constexpr float kMultiplierSeconds = 30.f;
constexpr float kMultiplierPopupDelay = 10.f;
constexpr float kRewardPopupDelay = 20.f;
constexpr float kFlyInTime = 0.4f;
// Colour channels run from 0 to 1, so this is an alpha of about 0.6.
constexpr float kBackdropAlpha = 154.f / 255.f;
using Placement = ZorbelSdkManager::RewardedPlacementName;
using Method = Enums::BuyingMethod;

// A NaN or infinite amount would spoil the stored balance for good.
bool IsUsableAmount(double amount, const char* operation) {
    // Turns away just NaN and the infinities. Zero and negative amounts pass, and a
    // SubtractMoney(0) needs that to refresh the label and the buttons.
    if (std::isfinite(amount)) return true;
    engine::Log::Warning(std::string("UIManager.") + operation + " ignored the amount " +
                         engine::FormatGeneral(amount));
    return false;
}
}  // namespace

// A copy returns before it can take over Instance, which is how Start and OnDestroy later tell it
// from the HUD in use.
void UIManager::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

// The handlers hold a plain pointer to this HUD and are filed under it as owner, so OnDisable must
// remove them with the same key before the object goes away.
void UIManager::OnEnable() {
    OnBoarding::OnBoardingCompleted.Add(this, [this] { OnBoardingCompleted(); });
    Popup::FevermodeClaim.Add(this, [this] { OnFeverModeClaim(); });
}

void UIManager::OnDisable() {
    OnBoarding::OnBoardingCompleted.Remove(this);
    Popup::FevermodeClaim.Remove(this);
}

// The HUD as the saved progress calls for it.
void UIManager::Start() {
    // A copy that Awake has marked for removal must not load the balance or attach listeners of
    // its own.
    if (Instance != this) return;
    if (TapTapProgressBar) {
        engine::GameObject& bar = TapTapProgressBar->gameObject();
        if (IsOnBoardingPlayed(engine().store())) {
            // Without a point the bar stays where the scene placed it.
            if (point) bar.transform().SetPosition(point->position());
            bar.SetActive(true);
        } else {
            bar.SetActive(false);  // the tutorial shows it at its tap step
        }
    }
    // Loaded before the button checks at the end of Start, so that those run with the stored
    // balance already in money.
    LoadMoney();
    CheckCashMultiplyingAvailability();
    CheckRewardAvailability();
    if (cashMultiplierButton)
        cashMultiplierButton->onClick.AddListener([this] { StartX3MultiplierByWatchingVideo(); });
    if (cashRewardButton) cashRewardButton->onClick.AddListener([this] { GiveReward(); });
    HidePopupParent();
    CheckAllButtonValidations();
}

// A copy being destroyed leaves the pointer to the first HUD alone.
void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Starts at most one waiting boost a frame, oldest first, and none while either boost flag is set.
void UIManager::Update() {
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
    // A filled queue counts as busy too. Between the end of one boost and the next Update no flag
    // is set, and a boost granted just then would otherwise overtake the ones already waiting.
    if (BoostRunning() || !queuedBoosts_.empty()) {
        engine::Log::Info("A boost is running; the next starts when it ends");
        queuedBoosts_.push_back(boost);
        return;
    }
    StartBoost(boost);
}

// Any type but the cash multiplier is taken as fever mode; GrantBoost has already dealt with the
// cash reward, so it does not get this far.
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

// ---------------------------------------------------------------- wallet

void UIManager::LoadMoney() {
    // Without a save system money keeps the value it had and the label is left as it is.
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to load the balance from");
        return;
    }
    if (!_moneyText) engine::Log::Warning("UIManager: no money label to show the balance");
    money = SaveSystem::Instance->GetMoney();
    WriteMoneyLabel();
}

// The multiplier is the one in force at the moment of the credit: 20 coins during x3 cash add 60
// to the balance and return 60. A refused amount returns 0 and changes nothing.
double UIManager::AddMoney(double amount) {
    if (!IsUsableAmount(amount, "AddMoney")) return 0;
    const double added = MultiplierResult() * amount;
    money += added;
    // Stored before the label and the checks, so a validator that looks at the store finds the new
    // balance there.
    Persist();
    WriteMoneyLabel();
    CheckAllButtonValidations();
    return added;
}

// The multiplier plays no part in a debit. The price must have been compared with money
// beforehand, as the subtraction has no lower limit: 50 taken from 30 gives -20.
void UIManager::SubtractMoney(double ammount) {
    if (!IsUsableAmount(ammount, "SubtractMoney")) return;
    money -= ammount;
    Persist();
    WriteMoneyLabel();
    CheckAllButtonValidations();
}

// Bypasses MultiplierResult, so a reward of 500 stays 500 during x3 cash.
void UIManager::RewardMoney(double amount) {
    if (!IsUsableAmount(amount, "RewardMoney")) return;
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("UIManager: no SaveSystem to credit the reward to");
        return;
    }
    // Adds to the stored balance rather than to money, then copies the result back, so that both
    // hold the same figure afterwards whatever money held before.
    save->SetMoney(save->GetMoney() + amount);
    money = save->GetMoney();
    WriteMoneyLabel();
}

int UIManager::MultiplierResult() {
    return canMultiply ? kCashMultiplier : 1;
}

// Writes the whole balance, not the change. If there is no save system the new amount lives on in
// money alone.
void UIManager::Persist() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to store the balance in");
        return;
    }
    SaveSystem::Instance->SetMoney(money);
}

// MoneyConverter's static ToText stands in when the scene has no converter, so the label follows
// the balance either way.
void UIManager::WriteMoneyLabel() {
    if (MoneyConverter::Instance) {
        MoneyConverter::Instance->ConvertMoneyToString(money, _moneyText);
    } else if (_moneyText) {
        _moneyText->text = MoneyConverter::ToText(money);
    }
}

// ---------------------------------------------------------------- purchase buttons

void UIManager::CheckAllButtonValidations() {
    ++validationCount;
    // A validator registered during this pass therefore has its first turn at the next call.
    const auto validators = buttonValidators_;  // a check may register or unregister others
    for (const auto& v : validators) v.validate();
}

void UIManager::RegisterButtonValidator(const void* owner, std::function<void()> validate,
                                        int rank) {
    if (!owner || !validate) {
        engine::Log::Warning("UIManager: ignored a button validator without owner or check");
        return;
    }
    // Finds the first entry of a higher rank and inserts before it, which keeps the list sorted
    // and equal ranks in order of arrival: with ranks 1, 2, 2, 4 a new 2 goes just before the 4.
    // When no rank is higher, the entry goes at the end. An owner that registers twice has two
    // entries, and both run.
    auto after = std::find_if(buttonValidators_.begin(), buttonValidators_.end(),
                              [rank](const ButtonValidator& v) { return v.rank > rank; });
    buttonValidators_.insert(after, {owner, rank, std::move(validate)});
}

// Drops all entries of this owner, and does nothing for an unknown one. The owner pointer is just
// compared, not followed, so it serves purely as a key.
void UIManager::UnregisterButtonValidator(const void* owner) {
    std::erase_if(buttonValidators_,
                  [owner](const ButtonValidator& v) { return v.owner == owner; });
}

// ---------------------------------------------------------------- purchase presses

void UIManager::AddCar() {
    // Sounds for a press that buys nothing as well, for instance one that arrives during an
    // unlock.
    PlayClick();
    // Before the purchase: the tutorial counts the cars from before this press.
    RaiseOnClick(OnBoarding::choices::addcar);
    if (!CarSpawnerManager::Instance) {
        engine::Log::Error("UIManager: no CarSpawnerManager to buy a car from");
        return;
    }
    // The state is read here, after the OnClick listeners have run, so a change they make to it
    // decides how this press is paid.
    Purchase(CarSpawnerManager::Instance->state, Placement::UnlockCar,
             &UIManager::SpawnCarOnWatchVideo, &UIManager::SpawnCarOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyCar(Method::BoughtByCurrency); });
}

// Raises no OnClick choice, so a merge press is not reported to the tutorial from here.
void UIManager::MergeCar() {
    PlayClick();
    if (!MergeManager::Instance) {
        engine::Log::Error("UIManager: no MergeManager to merge with");
        return;
    }
    const auto state = MergeManager::Instance->state;
    if (state == Enums::ButtonValidationState::NoCurrency) engine::Log::Info("NoCurrency");
    Purchase(state, Placement::MergeCar, &UIManager::MergeCarOnWatchVideo,
             &UIManager::MergeCarOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyMerge(Method::BoughtByCurrency); });
}

// Like MergeCar, this press goes straight to its purchase without raising OnClick.
void UIManager::UnlockNewStation() {
    PlayClick();
    if (!StationManager::Instance) {
        engine::Log::Error("UIManager: no StationManager to unlock a station with");
        return;
    }
    Purchase(StationManager::Instance->state, Placement::UnlockStation,
             &UIManager::UnlockStationOnWatchVideo, &UIManager::UnlockNewStationOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyStation(Method::BoughtByCurrency); });
}

void UIManager::AddNewRoad() {
    PlayClick();
    // Raised before the manager is looked up, so listeners hear of the press even when no road can
    // be built.
    RaiseOnClick(OnBoarding::choices::addroad);
    if (!RoadsManager::Instance) {
        engine::Log::Error("UIManager: no RoadsManager to build a road with");
        return;
    }
    Purchase(RoadsManager::Instance->state, Placement::UnlockRoad, &UIManager::AddRoadOnWatchVideo,
             &UIManager::AddRoadOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyRoad(Method::BoughtByCurrency); });
}

// A press ends in exactly one of four ways, tried in this order: dropped during an unlock, a
// rewarded video when coins are short, an interstitial followed by a coin purchase, or a coin
// purchase at once.
void UIManager::Purchase(Enums::ButtonValidationState state, Placement placement, Callback onVideo,
                         Callback onInterstitial, const std::function<void(UIManager&)>& buyNow) {
    // The HUD is hidden during an unlock; a press that still arrives must not
    // buy against coins the unlock has spent or start a second unlock.
    if (UnlockRunning()) {
        engine::Log::Info("An unlock is still running");
        return;
    }
    // Tested before the pacing, so a player short of coins is offered the video and not an
    // interstitial. Any state other than NoCurrency is treated as affordable.
    if (state == Enums::ButtonValidationState::NoCurrency) {
        RequestVideo(placement, onVideo);
        return;
    }
    // Without a pacing timer in the scene nothing asks for interstitials.
    if (InterstitialLoader::instance && InterstitialLoader::instance->canLoadInterstitial) {
        // No coins are spent yet: the callback buys when the advert request is done.
        RequestInterstitial(onInterstitial);
        return;
    }
    // The pacing is not restarted here, since no advert was shown.
    buyNow(*this);
}

// The reply may come long after the press, when the HUD could be gone with its scene. The callback
// therefore holds a Ref and drops the purchase if that no longer leads to a HUD.
void UIManager::RequestVideo(Placement placement, Callback onVideo) {
    engine::Ref<UIManager> self(this);
    RequestRewardedVideo(placement, [self, onVideo] {
        if (self) (self.get()->*onVideo)();
    });
}

// The hook takes precedence over the facade. With neither, the success callback is dropped and
// nothing is granted, as no video was watched.
void UIManager::RequestRewardedVideo(Placement placement, ZorbelSdkManager::CallBack success) {
    if (rewardedVideoRequest) {
        rewardedVideoRequest(placement, std::move(success));
        return;
    }
    ZorbelSdkManager* facade = ZorbelSdkManager::Agent();
    if (!facade) {
        engine::Log::Warning("UIManager: no SDK facade to show a rewarded video");
        return;
    }
    facade->ShowRewardedVideo(placement, std::move(success), nullptr);
}

// Guards its callback with a Ref as RequestVideo does, but treats a missing facade differently:
// the player can pay in coins, so the purchase goes ahead.
void UIManager::RequestInterstitial(Callback onInterstitial) {
    engine::Ref<UIManager> self(this);
    ZorbelSdkManager::CallBack done = [self, onInterstitial] {
        if (self) (self.get()->*onInterstitial)();
    };
    // One placement serves whichever purchase asked.
    constexpr auto kPlacement = ZorbelSdkManager::InterstitialPlacementName::LevelComplete;
    if (interstitialRequest) {
        interstitialRequest(kPlacement, std::move(done));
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

// ---------------------------------------------------------------- advert callbacks

void UIManager::SpawnCarOnWatchInterstitial() {
    // The interstitial pays for nothing: the car still costs coins. Restarting the pacing
    // afterwards sets the wait for the next interstitial anew; the other three interstitial
    // callbacks work the same way.
    BuyCar(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::MergeCarOnWatchInterstitial() {
    BuyMerge(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::UnlockNewStationOnWatchInterstitial() {
    BuyStation(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::AddRoadOnWatchInterstitial() {
    BuyRoad(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::SpawnCarOnWatchVideo() {
    // Paid by the video, so no coins are asked for. If an unlock is running the purchase waits,
    // while the pacing restarts right away because the advert is already over.
    BuyWhenNoUnlockRuns(&UIManager::BuyCar);
    ResetPacing();
}

void UIManager::MergeCarOnWatchVideo() {
    BuyWhenNoUnlockRuns(&UIManager::BuyMerge);
    ResetPacing();
}

void UIManager::UnlockStationOnWatchVideo() {
    BuyWhenNoUnlockRuns(&UIManager::BuyStation);
    ResetPacing();
}

void UIManager::AddRoadOnWatchVideo() {
    ResetPacing();
    BuyWhenNoUnlockRuns(&UIManager::BuyRoad);
}

// Adds up three kinds of waiting grant: one queued boost, two deferred purchases and one popup
// waiting to fly in give 4. Popups are looked up afresh at each call, so there is no separate
// count to keep in step.
int UIManager::RewardsOnTheirWay() const {
    int waiting = queuedBoosts() + deferredPurchases();
    for (const Popup* popup : engine().FindObjectsOfType<Popup>())
        waiting += popup->isWaitingForFlyIn() ? 1 : 0;
    return waiting;
}

// The managers' own flags are not enough: while a camera is still away the unlock counts as
// running, even if both flags are already clear.
bool UIManager::UnlockRunning() {
    const StationManager* stations = StationManager::Instance;
    const RoadsManager* roads = RoadsManager::Instance;
    if (stations && stations->isUnlocking()) return true;
    if (roads && roads->isUnlocking()) return true;
    // Either manager may be missing or have no camera, which gives a null that the loop skips.
    // Both may share one camera; asking it twice does not change the answer.
    for (const CameraManager* camera :
         {stations ? stations->cameraManager : nullptr, roads ? roads->cameraManager : nullptr})
        if (camera && camera->isAway()) return true;
    return false;
}

// The video has been watched, so the purchase is the player's: it is made
// once the unlock is over rather than dropped or made under its feet.
void UIManager::BuyWhenNoUnlockRuns(void (UIManager::*buy)(Enums::BuyingMethod)) {
    if (!UnlockRunning()) {
        (this->*buy)(Method::BoughtByWatchingAds);
        return;
    }
    // The caller goes on at once; the purchase follows from the coroutine.
    StartCoroutine(BuyAfterUnlock(buy));
}

// The method pointer is passed by value, so it stays valid in the routine after
// BuyWhenNoUnlockRuns has returned.
engine::Routine UIManager::BuyAfterUnlock(void (UIManager::*buy)(Enums::BuyingMethod)) {
    // Counted for as long as the wait lasts, so that RewardsOnTheirWay can report a video that is
    // watched but not yet paid out.
    ++deferredPurchases_;
    engine::WaitUntil over{[] { return !UnlockRunning(); }};
    co_await over;
    // Lowered before the purchase is made, so a count taken during it no longer lists it as
    // waiting.
    --deferredPurchases_;
    (this->*buy)(Method::BoughtByWatchingAds);
}

// Just passes the tap on to the OnClick listeners; no click sound and no purchase.
void UIManager::TapTapClicked() {
    RaiseOnClick(OnBoarding::choices::taptap);
}

// ---------------------------------------------------------------- purchase steps

void UIManager::BuyCar(Enums::BuyingMethod method) {
    // AddCar has checked this already, but an advert callback arrives later and the manager may
    // have gone in the meantime. The other Buy methods look theirs up again for the same reason.
    if (!CarSpawnerManager::Instance) {
        engine::Log::Error("UIManager: no CarSpawnerManager to buy a car from");
        return;
    }
    // The car is the same for coins and for a video; the method tells the manager how it was paid
    // for.
    CarSpawnerManager::Instance->OnClickAddCar(kBoughtCar, method);
}

void UIManager::BuyMerge(Enums::BuyingMethod method) {
    if (!MergeManager::Instance) {
        engine::Log::Error("UIManager: no MergeManager to merge with");
        return;
    }
    MergeManager::Instance->OnClickMerge(method);
}

void UIManager::BuyStation(Enums::BuyingMethod method) {
    // Unlike the other managers' methods, this one hands back a routine, which has to be started
    // as a coroutine.
    if (!StationManager::Instance) {
        engine::Log::Error("UIManager: no StationManager to unlock a station with");
        return;
    }
    // The unlock runs for a while; it belongs to the HUD so it lives as long as the HUD.
    StartCoroutine(StationManager::Instance->OnClickUnlockNewStation(method));
}

void UIManager::BuyRoad(Enums::BuyingMethod method) {
    if (!RoadsManager::Instance) {
        engine::Log::Error("UIManager: no RoadsManager to build a road with");
        return;
    }
    RoadsManager::Instance->OnClickAddNewRoad(method);
}

void UIManager::RaiseOnClick(OnBoarding::choices choice) {
    if (OnClick.Count() == 0) return;
    OnClick.Invoke(choice);
}

void UIManager::PlayClick() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::ButtonClick, 1);
}

// Does nothing in a scene without a pacing timer.
void UIManager::ResetPacing() {
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}

// ---------------------------------------------------------------- cash multiplier

void UIManager::OnBoardingCompleted() {
    engine::Log::Info("came here");
    // The popup comes 10 seconds later, while the flag below is stored at once. A player who quits
    // in between misses this popup but finds the multiplier button at the next Start.
    Invoke("ShowCashMultiplierPopup", kMultiplierPopupDelay,
           [this] { ShowPopup(Enums::PopupType::CashMultiplierPopup); });
    engine().store().SetString("isCashMultiplierAvailable", "true");
}

void UIManager::CheckCashMultiplyingAvailability() {
    if (!cashMultiplierButton) return;
    // Anything but the stored text "true" hides the button. OnBoardingCompleted writes that text,
    // so the button it allows appears when a HUD next starts, not at that moment.
    if (engine().store().GetString("isCashMultiplierAvailable", "") == "true") {
        cashMultiplierButton->gameObject().SetActive(true);
        Animate(cashMultiplierButton, Enums::AdButtonType::CashMultiplierButton);
    } else {
        cashMultiplierButton->gameObject().SetActive(false);
    }
}

void UIManager::StartX3MultiplierByWatchingVideo() {
    // Ignores the press while a boost runs, before a video is asked for. A boost can still begin
    // while the video plays, which is why the callback goes through GrantBoost and not straight to
    // the timer.
    if (isSpeedBoostActive || isCashMultiplierActive) return;
    engine::Ref<UIManager> self(this);
    RequestRewardedVideo(Placement::CashBoost, [self] {
        if (self) self->GrantBoost(Enums::AdButtonType::CashMultiplierButton);
    });
}

// Needs no queue: both flags are clear at this point, and a claim made during a boost is ignored.
void UIManager::StartX3MultiplierByClaim() {
    if (isSpeedBoostActive || isCashMultiplierActive) return;
    CashMultiplierCoroutine();
}

void UIManager::CashMultiplierCoroutine() {
    // Counted as paid out when the timer is started, not when the 30 seconds are over.
    RewardGranted();
    StartCoroutine(CashMultiplierTimer());
    ResetPacing();
}

engine::Routine UIManager::CashMultiplierTimer() {
    // Holds back queued boosts and further multiplier presses until the routine clears it at its
    // end.
    isCashMultiplierActive = true;
    if (cashMultiplierClockObject) cashMultiplierClockObject->SetActive(true);
    float elapsed = 0;
    const float total = kMultiplierSeconds;
    // The fever tap bar makes way for the clock and returns when the time is up.
    if (TapTapProgressBar) TapTapProgressBar->gameObject().SetActive(false);
    // Counts first and waits afterwards. The first pass shows 29 with the bar at 1 - 1/30, about
    // 0.97; the thirtieth shows 0 with an empty bar and still waits its second. That makes 30
    // waits of one second, with earnings tripled through the last of them.
    while (elapsed < total) {
        elapsed += 1.f;
        if (secondsText)
            secondsText->text =
                engine::FormatGeneral(total - elapsed, MoneyConverter::DecimalSeparator());
        canMultiply = true;
        if (cashMultiplierClockObjectFillBar)
            cashMultiplierClockObjectFillBar->SetFillAmount(1.f - elapsed / total);
        co_await engine::WaitForSeconds{1.f};
    }
    if (cashMultiplierClockObject) cashMultiplierClockObject->SetActive(false);
    canMultiply = false;
    if (TapTapProgressBar) TapTapProgressBar->gameObject().SetActive(true);
    // Once this is clear, Update may start the next waiting boost.
    isCashMultiplierActive = false;
}

// ---------------------------------------------------------------- cash reward

void UIManager::CheckRewardAvailability() {
    engine::KeyValueStore& store = engine().store();
    // An active reward shows its button straight away. Otherwise the button is hidden, and if
    // fever mode can be bought the popup offer is scheduled instead.
    if (store.GetString("isRewardActive", "") == "true") {
        if (!cashRewardButton) {
            engine::Log::Warning("UIManager: no cash reward button to show");
            return;
        }
        engine::Log::Info(cashRewardButton->gameObject().name);
        cashRewardButton->gameObject().SetActive(true);
        Animate(cashRewardButton, Enums::AdButtonType::RewardCashButton);
        return;
    }
    if (cashRewardButton) cashRewardButton->gameObject().SetActive(false);
    if (store.GetString("canBuyFeverMode", "") == "true") StartCoroutine(EnableCashRewadOanel());
}

void UIManager::OnFeverModeClaim() {
    StartCoroutine(EnableCashRewadOanel());
}

engine::Routine UIManager::EnableCashRewadOanel() {
    // One cash reward offer a scene: every answer of the fever popup (each Claim
    // press, then No thanks) asks for it, and a declined offer must not come back.
    if (cashRewardOffered) co_return;
    // Set before the wait, not after it: a second request during the 20 seconds must already find
    // the offer taken.
    cashRewardOffered = true;
    engine::Log::Info("Cash Reward activate panel");
    co_await engine::WaitForSeconds{kRewardPopupDelay};
    engine::Log::Info("Cash Reward activate panel after wait");
    ShowPopup(Enums::PopupType::RewardCashPopup);
}

void UIManager::GiveReward() {
    engine::Log::Info("before ad");
    engine::Ref<UIManager> self(this);
    // The amount is not fixed here; CashRewardFunction reads it once the video has been watched.
    RequestRewardedVideo(Placement::CashReward, [self] {
        if (self) self->CashRewardFunction();
    });
}

// Pays the same reward as GiveReward; just the advert placement differs.
void UIManager::GiveRewardViaDroneButton() {
    engine::Ref<UIManager> self(this);
    RequestRewardedVideo(Placement::DroneCash, [self] {
        if (self) self->CashRewardFunction();
    });
}

void UIManager::CashRewardFunction() {
    // Read once, so the amount logged and the amount credited are the same.
    const double sum = AwardCoins::awardCoinsNumber;
    RewardGranted();
    engine::Log::Info("rewarding...");
    engine::Log::Info(engine::FormatGeneral(sum) + "rewadfunction      ");
    RewardMoney(sum);
    engine::Log::Info(engine::FormatGeneral(money));
}

// ---------------------------------------------------------------- offer popups

void UIManager::ShowPopup(Enums::PopupType popupType) {
    ShowPopupParent();
    Popup* popup = nullptr;
    switch (popupType) {
        case Enums::PopupType::FeverModePopup:
            popup = feverModePopUp;
            break;
        case Enums::PopupType::CashMultiplierPopup:
            popup = cashMultiplierPopup;
            break;
        case Enums::PopupType::RewardCashPopup:
            engine::Log::Info("enable reward pop up");
            popup = cashRewardPopup;
            break;
    }
    if (!popup) return;
    popup->transform().SetAsLastSibling();  // over any popup already open
    popup->gameObject().SetActive(true);
}

// A dimmed backdrop also catches presses, so nothing behind an open offer
// can be bought; a clear one lets every press through.
void UIManager::ShowPopupParent() {
    if (!popupBg) return;
    // Changes the alpha alone, so the backdrop keeps the tint set in the scene.
    popupBg->color.w = kBackdropAlpha;
    popupBg->raycastTarget = true;
}

// Affects just the backdrop; a popup that is open has to be closed by other means.
void UIManager::HidePopupParent() {
    if (!popupBg) return;
    popupBg->color.w = 0.f;
    popupBg->raycastTarget = false;
}

void UIManager::SetFeverModeButton(engine::Button* button) {
    feverModeButton = button;
}

// The return after the switch catches an integer cast to the enum that matches no button.
engine::Button* UIManager::AdButtonOf(Enums::AdButtonType type) const {
    switch (type) {
        case Enums::AdButtonType::FeverModeButton:
            return feverModeButton;
        case Enums::AdButtonType::CashMultiplierButton:
            return cashMultiplierButton;
        case Enums::AdButtonType::RewardCashButton:
            return cashRewardButton;
    }
    return nullptr;
}

// Pairs each type with its effect as AdButtonOf pairs it with its button; a new advert type needs
// a case in both.
ParticleButton* UIManager::ParticleOf(Enums::AdButtonType type) const {
    switch (type) {
        case Enums::AdButtonType::FeverModeButton:
            return feverModeParticleButton;
        case Enums::AdButtonType::CashMultiplierButton:
            return cashMultiplierParticleButton;
        case Enums::AdButtonType::RewardCashButton:
            return cashRewardParticleButton;
    }
    return nullptr;
}

void UIManager::AnimateInTheAdButton(Enums::AdButtonType adButton) {
    const int value = static_cast<int>(adButton);
    // Takes RewardCashButton as the highest type, so a value numbered above it is ignored without
    // a warning, as is a negative one.
    if (value < 0 || value > static_cast<int>(Enums::AdButtonType::RewardCashButton)) return;
    Animate(AdButtonOf(adButton), adButton);
}

void UIManager::Animate(engine::Button* button, Enums::AdButtonType adButton) {
    if (!button) {
        engine::Log::Warning("UIManager: no advert button to fly in");
        return;
    }
    // Switched on before the effect and the tween, so the button is visible while it flies in.
    button->gameObject().SetActive(true);
    ParticleButton* particle = ParticleOf(adButton);
    // The particle effect is optional: without one the button still flies in.
    if (particle) particle->PlayParticle();
    // OutBack carries the scale a little past 1 before it settles, which gives the button its pop.
    // The completion handler captures the type alone and raises a static event, so it does not
    // depend on this HUD still being there when the 0.4 seconds are over.
    engine()
        .tweens()
        .Scale(button->transform(), 1.f, kFlyInTime)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([adButton] {
            engine::Log::Info("button animated");
            if (buttonAnimated.Count() > 0) buttonAnimated.Invoke(adButton);
        });
}
