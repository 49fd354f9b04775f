/*
 * Changes to the balance start from the copy in memory: Add and Subtract test the amount, alter
 * money, store it, rewrite the label and then call the listener. Reward goes the other way,
 * raising the stored balance first and copying it back. Load has to run before the first Add or
 * Subtract, because both overwrite the stored balance with the one held here.
 */
#include "game/state/Wallet.h"

#include <cmath>
#include <string>

#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Label.h"

namespace {
constexpr int kCashMultiplier = 3;

// A NaN or infinite amount would spoil the stored balance for good.
bool IsUsableAmount(double amount, const char* operation) {
    if (std::isfinite(amount)) return true;
    engine::Log::Warning(std::string("UIManager.") + operation + " ignored the amount " +
                         engine::FormatGeneral(static_cast<float>(amount)));
    return false;
}
}  // namespace

void Wallet::Load() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to load the balance from");
        return;
    }
    if (!moneyText) engine::Log::Warning("UIManager: no money label to show the balance");
    money = SaveSystem::Instance->GetMoney();
    WriteLabel();
}

double Wallet::Add(double amount) {
    if (!IsUsableAmount(amount, "AddMoney")) return 0;
    // With the multiplier on, an amount of 10 adds and returns 30, so a caller can show what was
    // really paid.
    const double added = MultiplierResult() * amount;
    money += added;
    Persist();
    WriteLabel();
    if (changed) changed();
    return added;
}

void Wallet::Subtract(double amount) {
    if (!IsUsableAmount(amount, "SubtractMoney")) return;
    money -= amount;
    Persist();
    WriteLabel();
    if (changed) changed();
}

void Wallet::Reward(double amount) {
    if (!IsUsableAmount(amount, "RewardMoney")) return;
    SaveSystem* save = SaveSystem::Instance;
    // Without a save system a reward is dropped and the balance stays as it was, whereas Add and
    // Subtract still change money and just log the failed store.
    if (!save) {
        engine::Log::Error("UIManager: no SaveSystem to credit the reward to");
        return;
    }
    save->SetMoney(save->GetMoney() + amount);
    money = save->GetMoney();
    WriteLabel();
}

int Wallet::MultiplierResult() const {
    return canMultiply ? kCashMultiplier : 1;
}

void Wallet::Persist() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to store the balance in");
        return;
    }
    SaveSystem::Instance->SetMoney(money);
}

void Wallet::WriteLabel() {
    if (MoneyConverter::Instance) {
        MoneyConverter::Instance->ConvertMoneyToString(money, moneyText);
    } else if (moneyText) {
        moneyText->text = MoneyConverter::ToText(money);
    }
}
