#pragma once
#include <vector>

#include "game/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class PathCreator;

// One entry of a station's outgoing paths.
struct ConnectedStations {
    engine::Ref<PathCreator> GoingPoints;
    Enums::State PathState = Enums::State::locked;
};

// A station: its letter, whether it is bought, and the paths that leave it in
// the order in which its roads are bought. Its object carries the trigger
// volume that cars drive into (tagged "Station").
class StationData : public engine::Component {
public:
    Enums::ID stationID = Enums::ID::A;
    Enums::State stationState = Enums::State::locked;
    std::vector<ConnectedStations> _connectedPaths;
    int noOfUnlockedPaths = 0;
    int carCount = 0;

    // Opens the next outgoing path.
    void UnlockPath();
    // The path a car leaves on after arriving here; the argument has no effect.
    PathCreator* GetRandomPath(int carPathCounter);
};
