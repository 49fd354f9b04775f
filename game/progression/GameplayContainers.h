#pragma once
#include <string>
#include <vector>

#include "platform/core/Object.h"

class CarMechanics;

// The cars of one level that have been enabled since the scene started.
struct GameplayContainers {
    std::string containerLevel;  // the level as decimal text: "1", "10"
    // Cars of the level counted as free to merge; a merge takes 3 off at the tap.
    int totalInGameplay = 0;
    // In the order they were enabled; a merge takes the first three free ones.
    std::vector<engine::Ref<CarMechanics>> containers;
};
