#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/Enums.h"
#include "game/progression/PurchaseButton.h"
#include "game/progression/Station.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

class CameraManager;
namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

// Unlocks the stations one at a time in the order of `_stations`, restores
// the bought ones when the scene starts and keeps the station button in step
// with the balance.
class StationManager : public engine::Component {
public:
    static StationManager* Instance;

    CameraManager* cameraManager = nullptr;
    int noOfUnlockedStations = 2;
    engine::Button* addStationBtn = nullptr;
    engine::Label* priceText = nullptr;
    std::string activeSprite;
    std::string disactiveSprite;
    engine::GameObject* watchAdButton = nullptr;
    std::vector<Station> _stations;
    Enums::ButtonValidationState state = Enums::ButtonValidationState::NoImplementationPossible;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Unlocks the next station: the camera flies there, the station grows out
    // of the ground, the camera flies back and the wallet is charged.
    engine::Routine OnClickUnlockNewStation(Enums::BuyingMethod buyingMethod);
    Enums::ButtonValidationState CheckButtonValidation();
    // Editor helper: labels every record "Station N".
    void SetNames();

    // From the accepted request until the camera has handed the HUD back.
    bool isUnlocking() const { return unlocking_; }

private:
    void RestoreStations();
    int ReadStoredCount() const;
    void PersistCount() const;
    // The lock fades, the station grows, the camera returns, the wallet pays.
    engine::Routine ApplyStationUnlockEffect(int index);
    // Where the station unlock camera waits once this unlock is over.
    glm::vec3 NextCameraTarget() const;
    PurchaseButton PurchaseView() const;
    // The count, the charge and the rig's new height, as one change of the store.
    void CommitPurchase(double price);

    bool unlocking_ = false;
};
