/*
 * Runs the fever boost on fields of Configurations: Start readies the HUD and timer, Activate
 * switches the fast speed on, Tick counts down and Reset restores the normal state. FeverMode
 * holds only a reference, so the Configurations members at the end can build a fresh one for each
 * call without losing state. Two flags on UIManager tell whether a boost runs; AskForVideo and
 * Claim check them before going on, while Activate itself does not.
 */
#include "game/boosts/FeverMode.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/boosts/InterstitialLoader.h"
#include "game/presentation/AudioManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/StoreKeys.h"
#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {
constexpr float kFeverPopupDelay = 10.f;
constexpr const char* kCanBuyFeverKey = StoreKeys::kCanBuyFeverMode;

// A bar's share; an unset (zero) denominator reads as empty rather than NaN.
float Share(float part, float whole) {
    return whole > 0.f ? part / whole : 0.f;
}

void SetFill(engine::Image* bar, float amount) {
    if (bar) bar->SetFillAmount(amount);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Without a UIManager no boost counts as running, so Claim then starts fever directly.
bool BoostRuns() {
    return UIManager::Instance &&
           (UIManager::Instance->isCashMultiplierActive || UIManager::Instance->isSpeedBoostActive);
}

void SetSpeedBoostFlag(bool value) {
    if (UIManager::Instance) UIManager::Instance->isSpeedBoostActive = value;
}
}  // namespace

void FeverMode::Start() {
    Configurations& c = config_;
    std::vector<std::string> missing;
    if (!c.tapFillBar) missing.emplace_back("tapFillBar");
    if (!c.FeverTimer) missing.emplace_back("FeverTimer");
    if (!c.tapProgressBar) missing.emplace_back("tapProgressBar");
    if (!c.feverBar) missing.emplace_back("feverBar");
    if (!c.feverTimerText) missing.emplace_back("feverTimerText");
    if (!c.currentTapsText) missing.emplace_back("currentTapsText");
    // Missing parts are only reported. The bars, timer and labels used in this class are tested
    // for null, so fever can run with a partial HUD.
    if (!missing.empty()) {
        std::string names;
        for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
        engine::Log::Warning("Configurations: the fever HUD lacks " + names);
    }
    if (c.totalNoOfTaps <= 0)
        engine::Log::Warning("Configurations: totalNoOfTaps is " + std::to_string(c.totalNoOfTaps) +
                             "; the tap bar can never fill");

    SetShown(c.FeverTimer, false);
    SetFill(c.tapFillBar, 0.f);
    SetFill(c.feverBar, 1.f);

    // Activate does not set the timer itself; it relies on the full value left here and by Reset.
    c.elapsTime = c.feverTime;
    c.moveSpeed = c.normalSpeed;

    c.WriteTapsText();

    if (c.feverModeButton) {
        // A press may come when Configurations is gone, so the listener holds a Ref and tests it.
        engine::Ref<Configurations> self(&c);
        c.feverButtonListener_ = c.feverModeButton->onClick.AddListener([self] {
            if (self) self->ActivateFeverModeOnWatchVideo();
        });
        c.listenedButton_ = c.feverModeButton;
    } else {
        engine::Log::Warning("Configurations: no fever button to offer fever mode for a video");
    }
    // Handed over before OfferButton, which names the button to UIManager by type only.
    if (UIManager::Instance) UIManager::Instance->SetFeverModeButton(c.feverModeButton);

    OfferButton();
}

// Counts down whenever it is called, without looking at feverMode, so the caller decides when
// fever time passes.
void FeverMode::Tick() {
    Configurations& c = config_;
    c.elapsTime -= c.engine().time().deltaTime();
    // Whole seconds of the minute: the panel has room for two digits only.
    const int seconds = static_cast<int>(std::floor(std::fmod(c.elapsTime, 60.f)));
    if (c.feverTimerText) c.feverTimerText->text = std::to_string(seconds);
    // The bar uses the same whole seconds as the text, so both step together: with feverTime 30
    // and 12.7 left, the text is 12 and the bar 12 / 30 = 0.4.
    SetFill(c.feverBar, Share(static_cast<float>(seconds), c.feverTime));
    // Ends with one second left on the timer, so a feverTime of 30 gives about 29 seconds of
    // fever.
    if (c.elapsTime <= 1.f) Reset();
}

void FeverMode::OfferButton() {
    engine::Button* button = config_.feverModeButton;
    if (!button) return;
    engine::KeyValueStore& store = config_.engine().store();
    // Needs the onboarding played and the key that Reset writes when a fever ends; if either is
    // absent the button is hidden.
    const bool available = SaveSystem::ReadOnBoardingPlayed(store) == 1 &&
                           store.GetString(kCanBuyFeverKey, "") == "true";
    if (!available) {
        button->gameObject().SetActive(false);
        return;
    }
    button->gameObject().SetActive(true);
    if (UIManager::Instance)
        UIManager::Instance->AnimateInTheAdButton(Enums::AdButtonType::FeverModeButton);
}

void FeverMode::AskForVideo() {
    if (BoostRuns()) return;
    if (!UIManager::Instance) {
        engine::Log::Warning("Configurations: no UIManager to ask for the fever video");
        return;
    }
    // The video takes a while: by its end the multiplier may run, so the grant
    // goes through the HUD controller, which starts it once nothing runs.
    UIManager::Instance->RequestRewardedVideo(
        ZorbelSdkManager::RewardedPlacementName::SpeedBoost, [] {
            // UIManager is looked up again, since the one that asked may be gone when the video
            // ends.
            if (UIManager::Instance)
                UIManager::Instance->GrantBoost(Enums::AdButtonType::FeverModeButton);
        });
}

void FeverMode::Claim() {
    if (BoostRuns()) {
        // A video was watched for it: fever starts when the running boost ends.
        if (UIManager::Instance)
            UIManager::Instance->GrantBoost(Enums::AdButtonType::FeverModeButton);
        return;
    }
    Activate(Enums::BuyingMethod::BoughtByWatchingAds);
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}

void FeverMode::Activate(Enums::BuyingMethod buyingMethod) {
    Configurations& c = config_;
    // Only a fever earned by video reports a granted reward; one bought by currency skips this.
    if (buyingMethod == Enums::BuyingMethod::BoughtByWatchingAds && UIManager::Instance)
        UIManager::Instance->RewardGranted();
    SetSpeedBoostFlag(true);
    c.feverModeBuyingMethod = buyingMethod;
    // Saved at the start so that Reset can put the count back after a video fever, whatever
    // happens to it meanwhile.
    c.tempTaps = c.currentNoOfTaps;
    c.StartCoroutine(c.PlayCockSound());
    SetShown(c.FeverTimer, true);
    SetShown(c.tapProgressBar, false);
    if (c.feverTimerText)
        c.feverTimerText->text =
            engine::FormatGeneral(c.feverTime, MoneyConverter::DecimalSeparator());
    SetFill(c.feverBar, Share(c.elapsTime, c.feverTime));
    c.feverMode = true;
    c.canPlayTrail = true;
    c.moveSpeed = c.fastSpeed;
}

void FeverMode::Reset() {
    Configurations& c = config_;
    SetSpeedBoostFlag(false);
    SetShown(c.FeverTimer, false);
    SetShown(c.tapProgressBar, true);
    // A fever bought by currency uses up the taps, so the bar starts again from empty.
    if (c.feverModeBuyingMethod == Enums::BuyingMethod::BoughtByCurrency) {
        c.currentNoOfTaps = 0;
        SetFill(c.tapFillBar, 0.f);
    } else {
        // The taps gathered before the video are the player's own; give them back.
        c.currentNoOfTaps = c.tempTaps;
        // With 15 saved taps of 20 the bar returns to 0.75; a total of zero gives an empty bar
        // through Share.
        SetFill(c.tapFillBar,
                Share(static_cast<float>(c.tempTaps), static_cast<float>(c.totalNoOfTaps)));
    }
    c.WriteTapsText();
    c.feverMode = false;
    c.moveSpeed = c.normalSpeed;
    c.elapsTime = c.feverTime;
    // canPlayTrail stays on: the tap boost's timer switches the trails off.

    engine::KeyValueStore& store = c.engine().store();
    // Only a fever that finds the key unset opens the popup, 10 seconds after it ends; later ones
    // read "true" and skip this.
    if (store.GetString(kCanBuyFeverKey, "") != "true") {
        store.SetString(kCanBuyFeverKey, "true");
        c.StartCoroutine(c.EnableAdsFeverMode());
    }
}

// ---------------------------------------------------------------- Configurations' fever members

void Configurations::StartFever() {
    FeverMode(*this).Start();
}
void Configurations::TickFever() {
    FeverMode(*this).Tick();
}
void Configurations::CanBuyFeverMode() {
    FeverMode(*this).OfferButton();
}
void Configurations::ActivateFeverModeOnWatchVideo() {
    FeverMode(*this).AskForVideo();
}
void Configurations::ActivateFeverModeOnClaim() {
    FeverMode(*this).Claim();
}
void Configurations::ActivateFeverMode(Enums::BuyingMethod buyingMethod) {
    FeverMode(*this).Activate(buyingMethod);
}

// The fever's routines run on Configurations, which outlives them.
engine::Routine Configurations::PlayCockSound() {
    // Ticks once a second and stops before the timer does: with feverTime 30, i runs from 0 to 27,
    // so the last of 28 ticks comes at about second 28 and Reset at about 29. A feverTime of 2 or
    // less gives no tick.
    for (int i = 0; static_cast<float>(i) < feverTime - 2.f; ++i) {
        co_await engine::WaitForSeconds{1.f};
        if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::ClockTick, 1);
    }
}

engine::Routine Configurations::EnableAdsFeverMode() {
    co_await engine::WaitForSeconds{kFeverPopupDelay};
    if (UIManager::Instance) UIManager::Instance->ShowPopup(Enums::PopupType::FeverModePopup);
}
