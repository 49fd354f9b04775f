#pragma once
#include "platform/core/Engine.h"

// The game's components that exist once: the first claims the instance, a
// later copy removes its own object. Kept ones also survive scene loads.
enum class Lifetime { Scene, KeptAcrossLoads };

template <class T>
bool ClaimInstance(T*& instance, T& self, Lifetime lifetime = Lifetime::Scene) {
    if (instance && instance != &self) {
        self.engine().Destroy(self.gameObject());
        return false;
    }
    instance = &self;
    if (lifetime == Lifetime::KeptAcrossLoads) self.engine().DontDestroyOnLoad(self.gameObject());
    return true;
}

template <class T>
void ReleaseInstance(T*& instance, T& self) {
    if (instance == &self) instance = nullptr;
}
