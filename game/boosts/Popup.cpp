#include "game/boosts/Popup.h"

#include <functional>
#include <optional>
#include <string>

#include "game/boosts/InterstitialLoader.h"
#include "game/state/StoreKeys.h"
#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"

engine::Event<> Popup::FevermodeClaim;

namespace {
constexpr float kShowTime = 0.4f;
constexpr float kFirstShrinkScale = 0.75f;
constexpr float kFirstShrinkTime = 0.25f;
constexpr float kFlightScale = 0.15f;
constexpr float kFlightShrinkTime = 0.15f;
constexpr float kFlightTime = 0.25f;
constexpr float kVanishTime = 0.1f;
using Placement = ZorbelSdkManager::RewardedPlacementName;
using AdButton = Enums::AdButtonType;

std::optional<Placement> PlacementOf(AdButton type) {
    switch (type) {
        case AdButton::FeverModeButton:
            return Placement::SpeedBoost;
        case AdButton::CashMultiplierButton:
            return Placement::CashBoost;
        case AdButton::RewardCashButton:
            return Placement::CashReward;
    }
    return std::nullopt;
}

void RaiseFevermodeClaim() {
    if (Popup::FevermodeClaim.Count() > 0) Popup::FevermodeClaim.Invoke();
}

// Takes the previous listener off whatever button it was added to, so a popup
// shown many times still answers each press once.
void Rebind(engine::Button* button, engine::Ref<engine::Button>& bound, int& listener,
            std::function<void()> handler, const std::string& what) {
    if (engine::Button* previous = bound.get()) previous->onClick.RemoveListener(listener);
    bound.reset();
    listener = 0;
    if (!button) {
        engine::Log::Warning("Popup: no " + what + " button to bind");
        return;
    }
    listener = button->onClick.AddListener(std::move(handler));
    bound = button;
}
}  // namespace

void Popup::OnEnable() {
    engine::Ref<Popup> self(this);
    Rebind(
        ClaimButton, boundClaimButton_, claimListener_,
        [self] {
            if (self) self->ClaimReward();
        },
        "Claim");
    Rebind(
        noThanksButton, boundNoThanksButton_, noThanksListener_,
        [self] {
            if (self) self->HidePopup();
        },
        "No thanks");
    closing_ = false;
    // A close leaves the popup small at its advert button; shown again, it
    // grows whole in its own place instead of half off the screen there.
    engine().tweens().Kill(transform());
    if (!homeKnown_) {
        home_ = transform().localPosition();
        homeKnown_ = true;
    } else {
        transform().SetLocalPosition(home_);
        transform().SetLocalScale(glm::vec3(0.f));
    }
    ShowPopup();
}

void Popup::OnDisable() {
    waitingForFlyIn_ = false;
    UIManager::buttonAnimated.Remove(this);
    ClearBackdrop();
}

void Popup::ClearBackdrop() {
    // Another offer still open keeps the screen dimmed behind it.
    for (const Popup* other : engine().FindObjectsOfType<Popup>())
        if (other != this && other->isActiveAndEnabled()) return;
    if (UIManager::Instance) UIManager::Instance->HidePopupParent();
}

void Popup::ShowPopup() {
    engine().tweens().Scale(transform(), 1.f, kShowTime).SetEase(engine::Ease::OutBack);
}

void Popup::ClaimReward() {
    if (closing_) return;
    const std::optional<Placement> placement = PlacementOf(adButtonType);
    if (!placement) {
        engine::Log::Warning("Popup " + name() + ": no boost of type " +
                             std::to_string(static_cast<int>(adButtonType)) + " to claim");
        return;
    }
    if (UIManager::Instance) {
        engine::Ref<Popup> self(this);
        UIManager::Instance->RequestRewardedVideo(*placement, [self] {
            if (self) self->HidePopupAfterAd();
        });
    } else {
        engine::Log::Error("Popup: no UIManager to ask for a rewarded video");
    }
    // The fever answer does not wait for the video: the reward popup follows either way.
    if (adButtonType == AdButton::FeverModeButton) RaiseFevermodeClaim();
}

void Popup::HidePopup() {
    if (closing_) return;  // a second press of No thanks, or one after the video
    closing_ = true;
    engine::Ref<Popup> self(this);
    engine().tweens().Scale(transform(), kFirstShrinkScale, kFirstShrinkTime).OnComplete([self] {
        if (self) self->FlyToTarget(&Popup::ArriveDeclined);
    });
}

void Popup::HidePopupAfterAd() {
    closing_ = true;
    engine::Ref<Popup> self(this);
    // Once only, however many video callbacks arrive.
    UIManager::buttonAnimated.Remove(this);
    UIManager::buttonAnimated.Add(this, [self](AdButton type) {
        if (self) self->ClaimButtonAnimationCompleteCallback(type);
    });
    waitingForFlyIn_ = true;
    engine().tweens().Scale(transform(), kFirstShrinkScale, kFirstShrinkTime).OnComplete([self] {
        if (self) self->FlyToTarget(&Popup::ArriveAfterAd);
    });
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}

void Popup::FlyToTarget(void (Popup::*arrived)()) {
    glm::vec3 target = transform().position();
    if (targetButton) {
        target = targetButton->position();
    } else {
        engine::Log::Warning("Popup " + name() + ": no target button to fly to");
    }
    engine::TweenManager& tweens = engine().tweens();
    tweens.Scale(transform(), kFlightScale, kFlightShrinkTime);
    engine::Ref<Popup> self(this);
    tweens.Move(transform(), target, kFlightTime).OnComplete([self, arrived] {
        if (self) (self.get()->*arrived)();
    });
}

void Popup::ArriveDeclined() {
    UIManager* ui = UIManager::Instance;
    if (ui) {
        ui->AnimateInTheAdButton(adButtonType);
    } else {
        engine::Log::Warning("Popup: no UIManager to fly the advert button in");
    }
    engine().tweens().Scale(transform(), 0.f, kVanishTime).SetEase(engine::Ease::OutBack);
    ClearBackdrop();
    gameObject().SetActive(false);
    if (adButtonType == AdButton::FeverModeButton) RaiseFevermodeClaim();
}

void Popup::ArriveAfterAd() {
    engine().tweens().Scale(transform(), 0.f, kVanishTime);
    UIManager* ui = UIManager::Instance;
    if (!ui) {
        engine::Log::Warning("Popup: no UIManager to fly the advert button in");
        gameObject().SetActive(false);
        return;
    }
    if (!ui->AdButtonOf(adButtonType)) {
        // No fly-in will ever report back: grant now rather than keep the
        // screen dimmed for good after the player watched the video.
        engine::Log::Warning("Popup " + name() + ": no advert button to fly in; granting at once");
        if (waitingForFlyIn_) ClaimButtonAnimationCompleteCallback(adButtonType);
        return;
    }
    ui->AnimateInTheAdButton(adButtonType);
}

void Popup::ClaimButtonAnimationCompleteCallback(Enums::AdButtonType type) {
    // Another advert button's fly-in (one flying in at the scene start, or a
    // declined offer's) used to close this popup without its grant after a
    // watched video; it waits for its own button instead.
    if (type != adButtonType) return;
    waitingForFlyIn_ = false;
    // Also when already inactive, where OnDisable would not run again.
    UIManager::buttonAnimated.Remove(this);
    Grant();
    gameObject().SetActive(false);
}

void Popup::Grant() {
    UIManager* ui = UIManager::Instance;
    switch (adButtonType) {
        case AdButton::FeverModeButton:
            if (Configurations::Instance) {
                Configurations::Instance->ActivateFeverModeOnClaim();
            } else {
                engine::Log::Warning("Popup: no Configurations to start fever mode");
            }
            break;
        case AdButton::CashMultiplierButton:
            // While fever mode runs it starts once fever is over.
            if (ui) {
                ui->GrantBoost(AdButton::CashMultiplierButton);
            } else {
                engine::Log::Warning("Popup: no UIManager to start the cash multiplier");
            }
            break;
        case AdButton::RewardCashButton:
            engine::Log::Info("claim button clicked");
            engine().store().SetString(StoreKeys::kRewardActive, "true");
            if (ui) {
                ui->CashRewardFunction();
            } else {
                engine::Log::Warning("Popup: no UIManager to credit the cash reward");
            }
            break;
    }
}
