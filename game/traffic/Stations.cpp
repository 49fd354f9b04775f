#include "game/traffic/Stations.h"

#include "platform/core/Engine.h"

Stations* Stations::Instance = nullptr;

void Stations::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void Stations::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
