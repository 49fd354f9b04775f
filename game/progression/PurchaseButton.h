#pragma once
#include <functional>
#include <string>

#include "game/Enums.h"

namespace engine {
class Button;
class GameObject;
class KeyValueStore;
class Label;
}  // namespace engine

// What the four HUD purchase buttons (road, station, car, merge) share: the
// face, the price label and the advert badge that offers the purchase for a
// video once the tutorial is over. Each manager keeps its own fields and
// looks through one of these at them.
struct PurchaseButton {
    engine::Button* button = nullptr;
    engine::GameObject* badge = nullptr;
    engine::Label* price = nullptr;
    const std::string& activeSprite;
    const std::string& disactiveSprite;

    // Shows the button against the balance and returns what a press does:
    // buy with coins, or (short of coins) ask for a video; during the
    // tutorial a short balance disables the button and leaves the badge be.
    Enums::ButtonValidationState Validate(double cost, double balance,
                                          engine::KeyValueStore& store) const;
    void ShowFace(bool active) const;
    void ShowBadge(bool shown) const;
    void WritePrice(double cost) const;
    void WriteMax() const;

    // The stored balance; the wallet's when no SaveSystem is in the scene.
    static double Balance();

    // A manager's check joins the HUD's button checks at `rank`; without a
    // HUD the warning is logged instead.
    static void RegisterCheck(const void* owner, std::function<void()> check, int rank,
                              const char* warning);
    static void UnregisterCheck(const void* owner);
};
