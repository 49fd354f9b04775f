#pragma once
#include <map>
#include <string>

#include "game/Enums.h"
#include "game/progression/PurchaseButton.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

// Sells level-1 cars, caps the cars on the map by the bought roads, rebuilds
// the saved cars of every level when the scene starts and keeps the add-car
// button in step with the balance.
class SaveSystem;

class CarSpawnerManager : public engine::Component {
public:
    static constexpr float kRespawnStep = 0.8f;

    static CarSpawnerManager* Instance;

    // Running total of the respawn waits handed out at scene start.
    float currentTime = 0;
    engine::Button* addCarButton = nullptr;
    engine::Label* priceText = nullptr;
    std::string activeSprite;
    std::string disactiveSprite;
    engine::GameObject* watchAdsButton = nullptr;
    double currentCarPrice = 0;
    double incrementalPrice = 0;
    int maxCarsInGame = 0;  // per bought road
    int maxCarsCount = 0;
    int currentNoOfCars = 0;
    bool isCarsMax = false;
    Enums::ButtonValidationState state = Enums::ButtonValidationState::NoCurrency;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Buys one car of the pool `carName` on a random bought road.
    void OnClickAddCar(const std::string& carName, Enums::BuyingMethod buyingMethod);
    // Refreshes the button against the balance.
    Enums::ButtonValidationState ChechkButtonValidation();
    // Refreshes the button against the cap.
    void ValidateNumOfCars();
    // Saved cars of a pool still waiting for their turn to be placed.
    int PendingRespawns(const std::string& carName) const;

private:
    class PendingRespawn;
    void RespawnSavedCars();
    int HoldableCount(int level, SaveSystem& save);
    engine::Routine SpawnCarsOnStart(std::string carName);
    PurchaseButton PurchaseView() const;

    int heldAbove_ = 0;  // saved cars of higher levels already respawning
    std::map<std::string, int> pendingRespawns_;
};
