#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/Enums.h"
#include "game/presentation/SFX.h"
#include "game/progression/GameplayContainers.h"
#include "game/progression/PurchaseButton.h"
#include "game/state/CarLevels.h"
#include "game/traffic/MergeBookkeeping.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

class CarMechanics;
class PathCreator;
namespace engine {
class Button;
class GameObject;
class Label;
class Transform;
}  // namespace engine

// Keeps a record of the cars of every level, offers a merge of three cars of
// one level into one car of the next, keeps the merge button in step and
// plays the merge: the three cars meet at the centre point, hop into one, and
// the new car drives on from where the third car stood.
class MergeManager : public engine::Component {
public:
    static constexpr int kCarsPerMerge = CarLevels::kCarsPerMerge;
    // The merge button offers levels up to this one.
    static constexpr int kTopOfferedLevel = 3;

    static MergeManager* Instance;

    int maxLevel = 4;
    std::string newObjectName;
    int mergeAmount = kCarsPerMerge;
    engine::Transform* centreMergePoint = nullptr;
    engine::Transform* leftMergePoint = nullptr;
    engine::Transform* rightMergePoint = nullptr;
    double currentMergePrice = 0;
    double incrementalPrice = 0;
    float mergeAnimationDuration = 0.5f;
    std::string currentCarName;
    engine::Button* mergeCarButton = nullptr;
    engine::Label* priceText = nullptr;
    std::string activeSprite;
    std::string disactiveSprite;
    engine::GameObject* watchAdButton = nullptr;
    std::vector<GameplayContainers> containers;
    std::vector<std::string> containerLevels;
    Enums::ButtonValidationState state = Enums::ButtonValidationState::NoCurrency;

    MergeManager();
    ~MergeManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Counts an enabled car into the record of its level.
    void AddContainer(CarMechanics& container);
    // Shows the merge button when some record can be merged, and gives it the
    // look and state the balance calls for.
    Enums::ButtonValidationState CheckMergeValidation();
    // Affordability, button face, watch-advert badge and price label.
    Enums::ButtonValidationState ChechkButtonValidation();
    // Performs one merge.
    void OnClickMerge(Enums::BuyingMethod buyingMethod);

    // Merges that have been accepted and not yet handed their new car its road.
    int RunningMerges() const { return static_cast<int>(runs_.size()); }

private:
    struct MergeRun;
    class Bookkeeping;
    // What the button can offer: nothing, a merge the next level's pool has no
    // room for, or a merge.
    enum class Offer { None, PoolFull, Possible };

    Offer CurrentOffer();
    // Both checks end here, so the state never says "affordable" when it is not.
    Enums::ButtonValidationState Validate();
    // Sets the face, badge and interactivity for the balance; true when affordable.

    // The first record that may be merged now, with its level below `bound`.
    GameplayContainers* FindMergeable(int bound, bool inclusive);
    bool CanMerge(const GameplayContainers& record) const;
    static std::vector<CarMechanics*> FreeCars(const GameplayContainers& record, int count);

    void ApplyMergeEffect(const std::shared_ptr<MergeRun>& run);
    void JumpFirstCar(const std::shared_ptr<MergeRun>& run);
    void JumpSecondCar(const std::shared_ptr<MergeRun>& run);
    void PlaceNewCar(const std::shared_ptr<MergeRun>& run);
    void FinishMerge(const std::shared_ptr<MergeRun>& run);
    void PutBackObjectsInPool(CarMechanics& car, const std::shared_ptr<MergeRun>& run);
    engine::Routine PlaySoundWithDelay(SFX type, float delay);
    void UpdateCarCount();
    void SetButtonShown(bool value);
    PurchaseButton PurchaseView() const;

    std::unique_ptr<Bookkeeping> bookkeeping_;
    std::vector<std::shared_ptr<MergeRun>> runs_;
};
