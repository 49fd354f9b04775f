#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/Enums.h"
#include "game/progression/PurchaseButton.h"
#include "game/traffic/RoadsData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

class CameraManager;
class PathCreator;
class StationData;
namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

// Unlocks the roads one at a time in the order of `roads`, restores the
// bought ones when the scene starts and keeps the road button in step with
// the balance and with the end stations of the next road.
class RoadsManager : public engine::Component {
public:
    static RoadsManager* Instance;

    CameraManager* cameraManager = nullptr;
    engine::Button* addRoadBtn = nullptr;
    engine::Label* priceText = nullptr;
    std::string activeSprite;
    std::string disactiveSprite;
    engine::GameObject* watchAdButton = nullptr;
    StationData* station1 = nullptr;
    StationData* station2 = nullptr;
    int noOfUnlockedRoads = 0;
    bool isRoadsMax = false;
    std::vector<RoadsData> roads;
    Enums::ButtonValidationState state = Enums::ButtonValidationState::NoImplementationPossible;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Unlocks the next road when both its end stations are unlocked.
    void OnClickAddNewRoad(Enums::BuyingMethod buyingMethod);
    Enums::ButtonValidationState CheckButtonValidation();
    // Availability of the next road and the button's base look.
    void ValidateRoads();
    bool IsNextRoadAvailable() const;
    // World position of the next road's body; the first road's once all are bought.
    glm::vec3 GetRoadPosition() const;
    // Start path of a new car: the going path of a random bought road, or
    // none when no road is bought or the drawn road's path is not shown.
    PathCreator* GetRandomPath();
    // Editor helper: labels every record "Road N".
    void SetNames();

    // From the accepted request until the new road's paths are open.
    bool isUnlocking() const { return unlocking_; }

private:
    void RestoreRoads();
    int ReadStoredCount() const;
    void ReopenStationPaths() const;
    static StationData* FindStation(Enums::ID id);
    static void ShowRoad(const RoadsData& road, bool shown);
    PurchaseButton PurchaseView() const;
    engine::Routine ActivateRoads(Enums::BuyingMethod buyingMethod, int index,
                                  engine::Ref<StationData> going, engine::Ref<StationData> comming);
    void GrowCarCap(int roadCount) const;
    // The count and the charge, as one change of the store.
    void CommitPurchase(int roadCount, double price);

    bool unlocking_ = false;
};
