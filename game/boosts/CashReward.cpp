/*
 * Pays the player coins for watching a rewarded video and decides how that offer appears. A stored
 * flag picks between showing the HUD button at once and scheduling a delayed popup, and a second
 * flag on UIManager limits the popup. Both video requests end in the HUD's CashRewardFunction,
 * while Pay credits the sum.
 */
#include "game/boosts/CashReward.h"

#include "game/boosts/AwardCoins.h"
#include "game/state/StoreKeys.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"

namespace {
constexpr float kRewardPopupDelay = 20.f;
using Placement = ZorbelSdkManager::RewardedPlacementName;
}  // namespace

void CashReward::CheckAvailability() {
    engine::KeyValueStore& store = hud_.engine().store();
    engine::Button* button = hud_.cashRewardButton;
    // Popup::Grant stores this flag when a cash popup is claimed, so from then on the check shows
    // the button and starts no popup.
    if (store.GetString(StoreKeys::kRewardActive, "") == "true") {
        if (!button) {
            engine::Log::Warning("UIManager: no cash reward button to show");
            return;
        }
        engine::Log::Info(button->gameObject().name);
        button->gameObject().SetActive(true);
        hud_.Animate(button, Enums::AdButtonType::RewardCashButton);
        return;
    }
    if (button) button->gameObject().SetActive(false);
    if (store.GetString(StoreKeys::kCanBuyFeverMode, "") == "true")
        hud_.StartCoroutine(OfferLater());
}

void CashReward::OnFeverModeClaim() {
    hud_.StartCoroutine(OfferLater());
}

engine::Routine CashReward::OfferLater() {
    // One cash reward offer a scene: every answer of the fever popup (each Claim
    // press, then No thanks) asks for it, and a declined offer must not come back.
    UIManager& hud = hud_;
    if (hud.cashRewardOffered) co_return;
    hud.cashRewardOffered = true;
    engine::Log::Info("Cash Reward activate panel");
    // The flag is set before this wait, so a second request during the 20 seconds ends at once.
    // After the wait only the local reference is used, not this object.
    co_await engine::WaitForSeconds{kRewardPopupDelay};
    engine::Log::Info("Cash Reward activate panel after wait");
    hud.ShowPopup(Enums::PopupType::RewardCashPopup);
}

void CashReward::GiveReward() {
    engine::Log::Info("before ad");
    // The callback runs later, when the HUD may be gone, so it holds a Ref and tests it before
    // use.
    engine::Ref<UIManager> self(&hud_);
    hud_.RequestRewardedVideo(Placement::CashReward, [self] {
        if (self) self->CashRewardFunction();
    });
}

void CashReward::GiveViaDroneButton() {
    engine::Ref<UIManager> self(&hud_);
    hud_.RequestRewardedVideo(Placement::DroneCash, [self] {
        if (self) self->CashRewardFunction();
    });
}

void CashReward::Pay() {
    const double sum = AwardCoins::awardCoinsNumber;
    hud_.RewardGranted();
    engine::Log::Info("rewarding...");
    // Only the log text is narrowed to float; RewardMoney gets the full double.
    engine::Log::Info(engine::FormatGeneral(static_cast<float>(sum)) + "rewadfunction      ");
    hud_.RewardMoney(sum);
    engine::Log::Info(engine::FormatGeneral(static_cast<float>(hud_.money)));
}
