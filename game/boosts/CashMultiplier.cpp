/*
 * Starts and times a temporary cash boost, keeping its running state in the UIManager's flags
 * rather than here. The store remembers that the boost has been offered, and that decides whether
 * its button shows. A claim goes straight to Run, while a video goes through the UIManager's
 * GrantBoost; Run then starts Timer as a coroutine on the UIManager.
 */
#include "game/boosts/CashMultiplier.h"

#include "game/boosts/InterstitialLoader.h"
#include "game/state/MoneyConverter.h"
#include "game/state/StoreKeys.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace {
constexpr float kMultiplierSeconds = 30.f;
constexpr float kMultiplierPopupDelay = 10.f;
}  // namespace

void CashMultiplier::OnBoardingCompleted() {
    engine::Log::Info("came here");
    UIManager& hud = hud_;
    hud.Invoke("ShowCashMultiplierPopup", kMultiplierPopupDelay,
               [&hud] { hud.ShowPopup(Enums::PopupType::CashMultiplierPopup); });
    // Written at once, not when the popup appears, so CheckAvailability shows the button even
    // during the 10 s delay.
    hud.engine().store().SetString(StoreKeys::kCashMultiplierAvailable, "true");
}

void CashMultiplier::CheckAvailability() {
    engine::Button* button = hud_.cashMultiplierButton;
    if (!button) return;
    if (hud_.engine().store().GetString(StoreKeys::kCashMultiplierAvailable, "") == "true") {
        button->gameObject().SetActive(true);
        hud_.Animate(button, Enums::AdButtonType::CashMultiplierButton);
    } else {
        button->gameObject().SetActive(false);
    }
}

void CashMultiplier::StartByWatchingVideo() {
    if (hud_.isSpeedBoostActive || hud_.isCashMultiplierActive) return;
    // The video's answer arrives later, so the callback tests this reference before using the
    // UIManager.
    engine::Ref<UIManager> self(&hud_);
    hud_.RequestRewardedVideo(ZorbelSdkManager::RewardedPlacementName::CashBoost, [self] {
        if (self) self->GrantBoost(Enums::AdButtonType::CashMultiplierButton);
    });
}

void CashMultiplier::StartByClaim() {
    if (hud_.isSpeedBoostActive || hud_.isCashMultiplierActive) return;
    Run();
}

// Run does not test the two active flags itself; StartByClaim does so before calling it.
void CashMultiplier::Run() {
    hud_.RewardGranted();
    hud_.StartCoroutine(Timer());
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}

engine::Routine CashMultiplier::Timer() {
    UIManager& hud = hud_;
    hud.isCashMultiplierActive = true;
    if (hud.cashMultiplierClockObject) hud.cashMultiplierClockObject->SetActive(true);
    float elapsed = 0;
    const float total = kMultiplierSeconds;
    if (hud.TapTapProgressBar) hud.TapTapProgressBar->gameObject().SetActive(false);
    while (elapsed < total) {
        // Counting before drawing makes the first pass show 29 with the bar at 29/30. The 30th
        // shows 0 and still waits its second, so the boost lasts 30 waits.
        elapsed += 1.f;
        if (hud.secondsText)
            hud.secondsText->text =
                engine::FormatGeneral(total - elapsed, MoneyConverter::DecimalSeparator());
        hud.canMultiply = true;
        if (hud.cashMultiplierClockObjectFillBar)
            hud.cashMultiplierClockObjectFillBar->SetFillAmount(1.f - elapsed / total);
        co_await engine::WaitForSeconds{1.f};
    }
    if (hud.cashMultiplierClockObject) hud.cashMultiplierClockObject->SetActive(false);
    hud.canMultiply = false;
    if (hud.TapTapProgressBar) hud.TapTapProgressBar->gameObject().SetActive(true);
    // Cleared last, since both start methods refuse while it is set.
    hud.isCashMultiplierActive = false;
}
