/*
 * Opens the offer popups over a shared backdrop and flies in the advert buttons, working on
 * widgets held by UIManager. Activating a popup triggers its own OnEnable, which binds its buttons
 * and grows it. The end of a fly-in is announced through UIManager::buttonAnimated, which a Popup
 * normally waits for before granting a watched reward.
 */
#include "game/boosts/OfferPopups.h"

#include "game/boosts/ParticleButton.h"
#include "game/boosts/Popup.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {
constexpr float kFlyInTime = 0.4f;
// About 0.6 opacity, so the scene stays visible behind the offer.
constexpr float kBackdropAlpha = 154.f / 255.f;
}  // namespace

void OfferPopups::Show(Enums::PopupType popupType) {
    ShowParent();
    Popup* popup = nullptr;
    switch (popupType) {
        case Enums::PopupType::FeverModePopup:
            popup = hud_.feverModePopUp;
            break;
        case Enums::PopupType::CashMultiplierPopup:
            popup = hud_.cashMultiplierPopup;
            break;
        case Enums::PopupType::RewardCashPopup:
            engine::Log::Info("enable reward pop up");
            popup = hud_.cashRewardPopup;
            break;
    }
    if (!popup) return;
    popup->transform().SetAsLastSibling();  // over any popup already open
    popup->gameObject().SetActive(true);
}

// A dimmed backdrop also catches presses, so nothing behind an open offer
// can be bought; a clear one lets every press through.
void OfferPopups::ShowParent() {
    if (!hud_.popupBg) return;
    hud_.popupBg->color.w = kBackdropAlpha;
    hud_.popupBg->raycastTarget = true;
}

void OfferPopups::HideParent() {
    if (!hud_.popupBg) return;
    hud_.popupBg->color.w = 0.f;
    hud_.popupBg->raycastTarget = false;
}

// Null covers both an unset HUD button and a type outside the three cases, so callers must test
// for it.
engine::Button* OfferPopups::AdButtonOf(Enums::AdButtonType type) const {
    switch (type) {
        case Enums::AdButtonType::FeverModeButton:
            return hud_.feverModeButton;
        case Enums::AdButtonType::CashMultiplierButton:
            return hud_.cashMultiplierButton;
        case Enums::AdButtonType::RewardCashButton:
            return hud_.cashRewardButton;
    }
    return nullptr;
}

ParticleButton* OfferPopups::ParticleOf(Enums::AdButtonType type) const {
    switch (type) {
        case Enums::AdButtonType::FeverModeButton:
            return hud_.feverModeParticleButton;
        case Enums::AdButtonType::CashMultiplierButton:
            return hud_.cashMultiplierParticleButton;
        case Enums::AdButtonType::RewardCashButton:
            return hud_.cashRewardParticleButton;
    }
    return nullptr;
}

void OfferPopups::AnimateIn(Enums::AdButtonType adButton) {
    const int value = static_cast<int>(adButton);
    // A number outside the enum is dropped silently; without this it would reach Animate as a null
    // button and log a warning.
    if (value < 0 || value > static_cast<int>(Enums::AdButtonType::RewardCashButton)) return;
    Animate(AdButtonOf(adButton), adButton);
}

void OfferPopups::Animate(engine::Button* button, Enums::AdButtonType adButton) {
    if (!button) {
        engine::Log::Warning("UIManager: no advert button to fly in");
        return;
    }
    button->gameObject().SetActive(true);
    ParticleButton* particle = ParticleOf(adButton);
    if (particle) particle->PlayParticle();
    // Grows from whatever scale the button has now, and OutBack passes 1 slightly before settling.
    hud_.engine()
        .tweens()
        .Scale(button->transform(), 1.f, kFlyInTime)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([adButton] {
            engine::Log::Info("button animated");
            // After a watched video Popup::ClaimButtonAnimationCompleteCallback listens here and
            // grants the reward. It ignores other types, so the event must carry the type that was
            // asked for.
            if (UIManager::buttonAnimated.Count() > 0) UIManager::buttonAnimated.Invoke(adButton);
        });
}
