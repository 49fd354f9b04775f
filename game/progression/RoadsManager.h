#pragma once
#include <vector>

#include "game/Enums.h"
#include "game/traffic/RoadsData.h"
#include "platform/core/Component.h"

class PathCreator;
class StationData;

// The road list in purchase order and how many of its leading roads are
// bought. Buying, restoring and the road button come with road unlocking.
class RoadsManager : public engine::Component {
public:
    static RoadsManager* Instance;

    StationData* station1 = nullptr;
    StationData* station2 = nullptr;
    int noOfUnlockedRoads = 0;
    bool isRoadsMax = false;
    std::vector<RoadsData> roads;
    Enums::ButtonValidationState state = Enums::ButtonValidationState::NoImplementationPossible;

    void Awake() override;
    void OnDestroy() override;

    // Start path of a new car: the going path of a random bought road, or
    // none when no road is bought or the drawn road's path is not shown.
    PathCreator* GetRandomPath();
};
