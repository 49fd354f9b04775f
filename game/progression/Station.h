#pragma once
#include <string>

class StationData;
namespace engine {
class SpriteRenderer;
}

// One unlockable station in the station list: the station, the lock sign
// drawn over it while it is locked, and its price.
struct Station {
    StationData* station = nullptr;
    engine::SpriteRenderer* lockImage = nullptr;
    double stationPrice = 0;
    std::string _stationNum;

    void SetRoadNum(const std::string& label) { _stationNum = label; }
};
