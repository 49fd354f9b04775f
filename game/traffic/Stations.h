#pragma once
#include <vector>

#include "platform/core/Component.h"

class StationData;

// Registry of every station in the scene, locked or not.
class Stations : public engine::Component {
public:
    static Stations* Instance;
    std::vector<StationData*> _stations;

    void Awake() override;
    void OnDestroy() override;
    const std::vector<StationData*>& GetStations() const { return _stations; }
};
