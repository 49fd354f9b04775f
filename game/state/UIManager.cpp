#include "game/state/UIManager.h"

#include <cmath>

#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Label.h"

UIManager* UIManager::Instance = nullptr;

namespace {
constexpr int kCashMultiplier = 3;

// A NaN or infinite amount would spoil the stored balance for good.
bool IsUsableAmount(float amount, const char* operation) {
    if (std::isfinite(amount)) return true;
    engine::Log::Warning(std::string("UIManager.") + operation + " ignored the amount " +
                         engine::FormatGeneral(amount));
    return false;
}
}  // namespace

void UIManager::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void UIManager::Start() {
    if (Instance != this) return;
    LoadMoney();
    // The HUD's start: the purchase buttons show their state from the saved progress.
    CheckAllButtonValidations();
}

void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------- wallet

void UIManager::LoadMoney() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to load the balance from");
        return;
    }
    if (!_moneyText) engine::Log::Warning("UIManager: no money label to show the balance");
    money = SaveSystem::Instance->GetMoney();
    WriteMoneyLabel();
}

float UIManager::AddMoney(float amount) {
    if (!IsUsableAmount(amount, "AddMoney")) return 0;
    const float added = static_cast<float>(MultiplierResult()) * amount;
    money += added;
    Persist();
    WriteMoneyLabel();
    CheckAllButtonValidations();
    return added;
}

void UIManager::SubtractMoney(float ammount) {
    if (!IsUsableAmount(ammount, "SubtractMoney")) return;
    money -= ammount;
    Persist();
    WriteMoneyLabel();
    CheckAllButtonValidations();
}

void UIManager::RewardMoney(float amount) {
    if (!IsUsableAmount(amount, "RewardMoney")) return;
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("UIManager: no SaveSystem to credit the reward to");
        return;
    }
    save->SetMoney(save->GetMoney() + amount);
    money = save->GetMoney();
    WriteMoneyLabel();
}

int UIManager::MultiplierResult() {
    return canMultiply ? kCashMultiplier : 1;
}

void UIManager::Persist() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to store the balance in");
        return;
    }
    SaveSystem::Instance->SetMoney(money);
}

void UIManager::WriteMoneyLabel() {
    if (MoneyConverter::Instance) {
        MoneyConverter::Instance->ConvertMoneyToString(money, _moneyText);
    } else if (_moneyText) {
        _moneyText->text = MoneyConverter::ToText(money);
    }
}

// ---------------------------------------------------------------- purchase buttons

void UIManager::CheckAllButtonValidations() {
    ++validationCount;
    buttonValidators_.Invoke();
}

void UIManager::RegisterButtonValidator(const void* owner, std::function<void()> validate) {
    if (!owner || !validate) {
        engine::Log::Warning("UIManager: ignored a button validator without owner or check");
        return;
    }
    buttonValidators_.Add(owner, std::move(validate));
}

void UIManager::UnregisterButtonValidator(const void* owner) {
    buttonValidators_.Remove(owner);
}
