#pragma once
#include <functional>

namespace engine {
class Label;
}

// The player's balance: kept equal to the stored "Money" after every
// operation and shown in the money label.
class Wallet {
public:
    double money = 0;  // a double: every coin counts at any balance
    engine::Label* moneyText = nullptr;
    // True while the cash multiplier runs: station earnings count three times.
    bool canMultiply = false;
    // Called after a change the purchase buttons must see.
    std::function<void()> changed;

    void Load();
    // Credits station earnings (times the multiplier); returns what was added.
    double Add(double amount);
    // Debits a purchase; callers check affordability first. 0 just refreshes.
    void Subtract(double amount);
    // Credits a cash reward straight to the stored balance; no change is announced.
    void Reward(double amount);
    int MultiplierResult() const;

private:
    void Persist();
    void WriteLabel();
};
