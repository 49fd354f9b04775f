#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace engine {
class Label;
}

// The HUD controller of the game scene.
class UIManager : public engine::Component {
public:
    static UIManager* Instance;

    // ---------------------------------------------------------------- wallet
    // The balance; equal to the stored "Money" after every wallet operation.
    float money = 0;
    engine::Label* _moneyText = nullptr;
    // True while the cash multiplier runs: station earnings count three times.
    bool canMultiply = false;

    // The balance from the store, written into the money label.
    void LoadMoney();
    // Credits station earnings (times the multiplier); returns what was added.
    float AddMoney(float amount);
    // Debits a purchase; callers check affordability first. 0 just refreshes.
    void SubtractMoney(float ammount);
    // Credits a cash reward straight to the stored balance; buttons are not re-validated.
    void RewardMoney(float amount);
    int MultiplierResult();

    // ---------------------------------------------------------------- purchase buttons
    // Re-validates the purchase buttons: each purchase manager registers its
    // check, and the checks run in registration order.
    void CheckAllButtonValidations();
    void RegisterButtonValidator(const void* owner, std::function<void()> validate);
    void UnregisterButtonValidator(const void* owner);
    int validationCount = 0;  // calls of CheckAllButtonValidations

    // ---------------------------------------------------------------- boosts and scene start
    // (the advert buttons, boosts and the rest of the HUD's start join here)

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Writes the balance to the store; a log line instead without a SaveSystem.
    void Persist();
    void WriteMoneyLabel();

    engine::Event<> buttonValidators_;
};
