#include "game/traffic/Configurations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/boosts/InterstitialLoader.h"
#include "game/presentation/AudioManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/input/Input.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

Configurations* Configurations::Instance = nullptr;

namespace {
constexpr int kTapsForBoost = 3;
constexpr float kFullBar = 0.99f;
constexpr float kFeverPopupDelay = 10.f;
constexpr const char* kCanBuyFeverKey = "canBuyFeverMode";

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

bool CashMultiplierRuns() {
    return UIManager::Instance && UIManager::Instance->isCashMultiplierActive;
}

bool SpeedBoostRuns() {
    return UIManager::Instance && UIManager::Instance->isSpeedBoostActive;
}

void SetSpeedBoostFlag(bool value) {
    if (UIManager::Instance) UIManager::Instance->isSpeedBoostActive = value;
}
}  // namespace

void Configurations::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void Configurations::Start() {
    // A duplicate is on its way out; it must not wire the HUD a second time.
    if (Instance != this) return;

    std::vector<std::string> missing;
    if (!tapFillBar) missing.emplace_back("tapFillBar");
    if (!FeverTimer) missing.emplace_back("FeverTimer");
    if (!tapProgressBar) missing.emplace_back("tapProgressBar");
    if (!feverBar) missing.emplace_back("feverBar");
    if (!feverTimerText) missing.emplace_back("feverTimerText");
    if (!currentTapsText) missing.emplace_back("currentTapsText");
    if (!missing.empty()) {
        std::string names;
        for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
        engine::Log::Warning("Configurations: the fever HUD lacks " + names);
    }
    if (totalNoOfTaps <= 0)
        engine::Log::Warning("Configurations: totalNoOfTaps is " + std::to_string(totalNoOfTaps) +
                             "; the tap bar can never fill");

    SetShown(FeverTimer, false);
    SetFill(tapFillBar, 0.f);
    SetFill(feverBar, 1.f);

    elapsTime = feverTime;
    moveSpeed = normalSpeed;

    WriteTapsText();

    if (feverModeButton) {
        engine::Ref<Configurations> self(this);
        feverButtonListener_ = feverModeButton->onClick.AddListener([self] {
            if (self) self->ActivateFeverModeOnWatchVideo();
        });
        listenedButton_ = feverModeButton;
    } else {
        engine::Log::Warning("Configurations: no fever button to offer fever mode for a video");
    }
    if (UIManager::Instance) UIManager::Instance->SetFeverModeButton(feverModeButton);

    CanBuyFeverMode();
}

void Configurations::OnDestroy() {
    if (engine::Button* button = listenedButton_.get())
        button->onClick.RemoveListener(feverButtonListener_);
    listenedButton_.reset();
    if (Instance == this) Instance = nullptr;
}

void Configurations::Update() {
    if (Instance != this) return;
    TapTap();
    if (!feverMode) return;

    elapsTime -= engine().time().deltaTime();
    // Whole seconds of the minute: the panel has room for two digits only.
    const int seconds = static_cast<int>(std::floor(std::fmod(elapsTime, 60.f)));
    if (feverTimerText) feverTimerText->text = std::to_string(seconds);
    SetFill(feverBar, Share(static_cast<float>(seconds), feverTime));
    if (elapsTime <= 1.f) ResetFeverMode();
}

void Configurations::CanBuyFeverMode() {
    if (!feverModeButton) return;
    engine::KeyValueStore& store = engine().store();
    const bool available = SaveSystem::ReadOnBoardingPlayed(store) == 1 &&
                           store.GetString(kCanBuyFeverKey, "") == "true";
    if (!available) {
        feverModeButton->gameObject().SetActive(false);
        return;
    }
    feverModeButton->gameObject().SetActive(true);
    if (UIManager::Instance)
        UIManager::Instance->AnimateInTheAdButton(Enums::AdButtonType::FeverModeButton);
}

void Configurations::ActivateFeverModeOnWatchVideo() {
    if (CashMultiplierRuns() || SpeedBoostRuns()) return;
    if (!UIManager::Instance) {
        engine::Log::Warning("Configurations: no UIManager to ask for the fever video");
        return;
    }
    // The video takes a while: by its end the multiplier may run, so the grant
    // goes through the HUD controller, which starts it once nothing runs.
    UIManager::Instance->RequestRewardedVideo(
        ZorbelSdkManager::RewardedPlacementName::SpeedBoost, [] {
            if (UIManager::Instance)
                UIManager::Instance->GrantBoost(Enums::AdButtonType::FeverModeButton);
        });
}

void Configurations::ActivateFeverModeOnClaim() {
    if (CashMultiplierRuns() || SpeedBoostRuns()) {
        // A video was watched for it: fever starts when the running boost ends.
        if (UIManager::Instance)
            UIManager::Instance->GrantBoost(Enums::AdButtonType::FeverModeButton);
        return;
    }
    FeverModeOnWatchVideo();
}

void Configurations::FeverModeOnWatchVideo() {
    ActivateFeverMode(Enums::BuyingMethod::BoughtByWatchingAds);
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}

void Configurations::TapTap() {
    // Fever mode owns the speed; taps wait until it is over.
    if (feverMode) return;

    if (engine().input().GetMouseButtonDown(0)) {
        if (SaveSystem::ReadOnBoardingPlayed(engine().store()) == 0 && UIManager::Instance)
            UIManager::Instance->TapTapClicked();
        if (!CashMultiplierRuns() && !SpeedBoostRuns()) ++currentNoOfTaps;
        WriteTapsText();
        ++clickCount;

        const float fill = std::clamp(
            Share(static_cast<float>(currentNoOfTaps), static_cast<float>(totalNoOfTaps)), 0.f,
            1.f);
        SetFill(tapFillBar, fill);
        if (fill >= kFullBar && currentNoOfTaps >= totalNoOfTaps && !CashMultiplierRuns()) {
            ActivateFeverMode(Enums::BuyingMethod::BoughtByCurrency);
            return;
        }
        if (clickCount >= kTapsForBoost) {
            currentTime = 0;
            canCountTime = true;
            moveSpeed = fastSpeed;
            canPlayTrail = true;
        }
    }

    if (!canCountTime) return;
    currentTime += engine().time().deltaTime();
    if (currentTime >= maximumTime) {
        clickCount = 0;
        canCountTime = false;
        currentTime = 0;
        moveSpeed = normalSpeed;
        canPlayTrail = false;
    }
}

void Configurations::ActivateFeverMode(Enums::BuyingMethod buyingMethod) {
    if (buyingMethod == Enums::BuyingMethod::BoughtByWatchingAds && UIManager::Instance)
        UIManager::Instance->RewardGranted();
    SetSpeedBoostFlag(true);
    feverModeBuyingMethod = buyingMethod;
    tempTaps = currentNoOfTaps;
    StartCoroutine(PlayCockSound());
    SetShown(FeverTimer, true);
    SetShown(tapProgressBar, false);
    if (feverTimerText)
        feverTimerText->text = engine::FormatGeneral(feverTime, MoneyConverter::DecimalSeparator());
    SetFill(feverBar, Share(elapsTime, feverTime));
    feverMode = true;
    canPlayTrail = true;
    moveSpeed = fastSpeed;
}

void Configurations::ResetFeverMode() {
    SetSpeedBoostFlag(false);
    SetShown(FeverTimer, false);
    SetShown(tapProgressBar, true);
    if (feverModeBuyingMethod == Enums::BuyingMethod::BoughtByCurrency) {
        currentNoOfTaps = 0;
        SetFill(tapFillBar, 0.f);
    } else {
        // The taps gathered before the video are the player's own; give them back.
        currentNoOfTaps = tempTaps;
        SetFill(tapFillBar, Share(static_cast<float>(tempTaps), static_cast<float>(totalNoOfTaps)));
    }
    WriteTapsText();
    feverMode = false;
    moveSpeed = normalSpeed;
    elapsTime = feverTime;
    // canPlayTrail stays on: the tap boost's timer switches the trails off.

    engine::KeyValueStore& store = engine().store();
    if (store.GetString(kCanBuyFeverKey, "") != "true") {
        store.SetString(kCanBuyFeverKey, "true");
        StartCoroutine(EnableAdsFeverMode());
    }
}

void Configurations::WriteTapsText() {
    if (!currentTapsText) return;
    currentTapsText->text = std::to_string(currentNoOfTaps) + "/" + std::to_string(totalNoOfTaps);
}

engine::Routine Configurations::PlayCockSound() {
    for (int i = 0; static_cast<float>(i) < feverTime - 2.f; ++i) {
        co_await engine::WaitForSeconds{1.f};
        if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::ClockTick, 1);
    }
}

engine::Routine Configurations::EnableAdsFeverMode() {
    co_await engine::WaitForSeconds{kFeverPopupDelay};
    if (UIManager::Instance) UIManager::Instance->ShowPopup(Enums::PopupType::FeverModePopup);
}
