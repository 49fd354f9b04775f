/*
 * Publishes the station registry through a static pointer and releases it on destruction.
 */
#include "game/traffic/Stations.h"

#include "game/state/Singleton.h"
#include "platform/core/Engine.h"

Stations* Stations::Instance = nullptr;

void Stations::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void Stations::OnDestroy() {
    ReleaseInstance(Instance, *this);
}
