#pragma once
#include <string>

#include "game/Enums.h"
#include "platform/core/Object.h"

class PathCreator;
namespace engine {
class GameObject;
}

// One buildable road: its body, its two one-way paths and their end stations.
struct RoadsData {
    engine::GameObject* Road = nullptr;
    PathCreator* GoingRoad = nullptr;
    Enums::ID GoingStationID = Enums::ID::A;
    PathCreator* CommingRoad = nullptr;
    Enums::ID CommingStationID = Enums::ID::B;
    double PriceForNewRoad = 0;
    std::string _roadNum;

    void SetRoadNum(const std::string& label) { _roadNum = label; }
};
