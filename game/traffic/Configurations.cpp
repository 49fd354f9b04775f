/*
 * Turns taps into two speed-ups while no fever runs. Update hands the frame to TapTap, where a tap
 * counts twice over: clickCount leads to the short boost, which is timed here, and currentNoOfTaps
 * fills the bar that starts fever mode. Once feverMode is set, TapTap steps aside and TickFever
 * takes the frame. The object held in Instance does this work; a duplicate stays idle.
 */
#include "game/traffic/Configurations.h"

#include <algorithm>
#include <string>

#include "game/state/SaveSystem.h"
#include "game/state/Singleton.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

Configurations* Configurations::Instance = nullptr;

namespace {
constexpr int kTapsForBoost = 3;
constexpr float kFullBar = 0.99f;

// A bar's share; an unset (zero) denominator reads as empty rather than NaN.
float Share(float part, float whole) {
    return whole > 0.f ? part / whole : 0.f;
}

void SetFill(engine::Image* bar, float amount) {
    if (bar) bar->SetFillAmount(amount);
}

bool CashMultiplierRuns() {
    return UIManager::Instance && UIManager::Instance->isCashMultiplierActive;
}

bool SpeedBoostRuns() {
    return UIManager::Instance && UIManager::Instance->isSpeedBoostActive;
}
}  // namespace

void Configurations::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void Configurations::Start() {
    // A duplicate is on its way out; it must not wire the HUD a second time.
    if (Instance != this) return;
    StartFever();
}

void Configurations::OnDestroy() {
    // The reference is empty if the button was destroyed first, and then there is no listener left
    // to remove.
    if (engine::Button* button = listenedButton_.get())
        button->onClick.RemoveListener(feverButtonListener_);
    listenedButton_.reset();
    ReleaseInstance(Instance, *this);
}

void Configurations::Update() {
    if (Instance != this) return;
    TapTap();
    if (feverMode) TickFever();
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
        // The tap count is tested as well because 199 of 200 taps already give a fill of 0.995.
        // With a total of 0 Share yields 0, so taps cannot start fever while the total is unset.
        if (fill >= kFullBar && currentNoOfTaps >= totalNoOfTaps && !CashMultiplierRuns()) {
            ActivateFeverMode(Enums::BuyingMethod::BoughtByCurrency);
            return;
        }
        // Nothing here clears clickCount until the boost runs out, so a fourth tap sets the time
        // back to 0 and the boost lasts another maximumTime.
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

void Configurations::WriteTapsText() {
    if (!currentTapsText) return;
    currentTapsText->text = std::to_string(currentNoOfTaps) + "/" + std::to_string(totalNoOfTaps);
}
