/*
 * Brings the HUD to its starting state in a fixed order. The balance is loaded before the advert
 * offers are checked, and the purchase buttons are validated last, when everything before them is
 * in place.
 */
#include "game/presentation/HudStart.h"

#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

void HudStart::Run(UIManager& hud) {
    if (engine::RectTransform* bar = hud.TapTapProgressBar) {
        engine::GameObject& object = bar->gameObject();
        if (IsOnBoardingPlayed(hud.engine().store())) {
            if (hud.point) object.transform().SetPosition(hud.point->position());
            object.SetActive(true);
        } else {
            object.SetActive(false);  // the tutorial shows it at its tap step
        }
    }
    hud.LoadMoney();
    hud.CheckCashMultiplyingAvailability();
    hud.CheckRewardAvailability();
    UIManager* self = &hud;
    // Listeners are added, not replaced, so a second Run on the same HUD would handle each click
    // twice. They hold a plain pointer, so the HUD must outlive its buttons' clicks.
    if (hud.cashMultiplierButton)
        hud.cashMultiplierButton->onClick.AddListener(
            [self] { self->StartX3MultiplierByWatchingVideo(); });
    if (hud.cashRewardButton)
        hud.cashRewardButton->onClick.AddListener([self] { self->GiveReward(); });
    hud.HidePopupParent();
    hud.CheckAllButtonValidations();
}
