/*
 * Turns a price and a balance into the look of a purchase button: face sprite, advert badge,
 * interactivity and price label. Validate drives the small writers, which callers can also use
 * singly, as the merge button does for its MAX state. The static functions go through UIManager
 * and SaveSystem and cope with either being absent.
 */
#include "game/progression/PurchaseButton.h"

#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

Enums::ButtonValidationState PurchaseButton::Validate(double cost, double balance,
                                                      engine::KeyValueStore& store) const {
    // A balance equal to the cost is enough: 50 against 50 gives ImplementationPossible, 51
    // against 50 gives NoCurrency.
    const bool affordable = cost <= balance;
    if (affordable) {
        ShowBadge(false);
        if (button) button->interactable = true;
    } else {
        // Before the tutorial is over an unaffordable purchase cannot be had for an advert.
        const bool adsOffered = IsOnBoardingPlayed(store);
        if (adsOffered) ShowBadge(true);
        // Once adverts are offered the button stays pressable without the money, so only the
        // returned state tells whether coins suffice.
        if (button) button->interactable = adsOffered;
    }
    ShowFace(affordable);
    WritePrice(cost);
    return affordable ? Enums::ButtonValidationState::ImplementationPossible
                      : Enums::ButtonValidationState::NoCurrency;
}

void PurchaseButton::ShowFace(bool active) const {
    if (!button) return;
    if (engine::Image* face = button->face())
        face->sprite = active ? activeSprite : disactiveSprite;
}

void PurchaseButton::ShowBadge(bool shown) const {
    if (badge) badge->SetActive(shown);
}

void PurchaseButton::WritePrice(double cost) const {
    if (MoneyConverter::Instance) MoneyConverter::Instance->ConvertMoneyToString(cost, price);
}

void PurchaseButton::WriteMax() const {
    if (price) price->text = "MAX";
}

void PurchaseButton::RegisterCheck(const void* owner, std::function<void()> check, int rank,
                                   const char* warning) {
    if (UIManager::Instance)
        UIManager::Instance->RegisterButtonValidator(owner, std::move(check), rank);
    else
        engine::Log::Warning(warning);
}

void PurchaseButton::UnregisterCheck(const void* owner) {
    if (UIManager::Instance) UIManager::Instance->UnregisterButtonValidator(owner);
}

// The saved balance wins; UIManager's figure is read only without a SaveSystem, and the result is
// 0 when neither exists.
double PurchaseButton::Balance() {
    if (SaveSystem::Instance) return SaveSystem::Instance->GetMoney();
    return UIManager::Instance ? UIManager::Instance->money : 0.f;
}
