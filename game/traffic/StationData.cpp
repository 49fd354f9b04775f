#include "game/traffic/StationData.h"

#include "game/traffic/PathCreator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

void StationData::UnlockPath() {
    // More roads touching a station than it has entries is a level-data error
    // the loader rules out; guard it anyway rather than write past the list.
    const auto index = static_cast<size_t>(noOfUnlockedPaths);
    if (noOfUnlockedPaths < 0 || index >= _connectedPaths.size()) {
        engine::Log::Error("Station " + IDName(stationID) + " has no outgoing path " +
                           std::to_string(noOfUnlockedPaths) + " to open");
        return;
    }
    _connectedPaths[index].PathState = Enums::State::unlocked;
    ++noOfUnlockedPaths;
}

PathCreator* StationData::GetRandomPath(int /*carPathCounter*/) {
    if (_connectedPaths.empty()) return nullptr;
    if (noOfUnlockedPaths <= 0) return _connectedPaths[0].GoingPoints.get();
    int index = 0;
    for (int attempt = 0; attempt < noOfUnlockedPaths; ++attempt) {
        index = engine::Random::Range(0, 96453) % noOfUnlockedPaths;
        const ConnectedStations& entry = _connectedPaths[static_cast<size_t>(index)];
        PathCreator* path = entry.GoingPoints.get();
        if (entry.PathState == Enums::State::unlocked && path && path->gameObject().activeSelf())
            break;
    }
    return _connectedPaths[static_cast<size_t>(index)].GoingPoints.get();
}
