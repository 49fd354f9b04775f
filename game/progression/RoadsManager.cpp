#include "game/progression/RoadsManager.h"

#include "game/traffic/PathCreator.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

RoadsManager* RoadsManager::Instance = nullptr;

void RoadsManager::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void RoadsManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

PathCreator* RoadsManager::GetRandomPath() {
    if (noOfUnlockedRoads < 1 || roads.empty()) return nullptr;
    const int count = std::min<int>(noOfUnlockedRoads, static_cast<int>(roads.size()));
    const int index = engine::Random::Range(0, 16324) % count;
    PathCreator* path = roads[static_cast<size_t>(index)].GoingRoad;
    if (path && path->gameObject().activeSelf()) return path;
    return nullptr;
}
