#pragma once
#include "platform/store/KeyValueStore.h"

// The tutorial's steps, which are also the notices the HUD sends it.
// Stands in for the tutorial component until it exists; that one takes the enum over.
struct OnBoarding {
    enum class choices { addroad = 0, addcar = 1, mergecars = 2, taptap = 3 };
};

// Whether the tutorial is finished: from then on an unaffordable purchase is
// offered for a rewarded video instead of being disabled.
inline bool IsOnBoardingPlayed(engine::KeyValueStore& store) {
    return store.GetInt("isOnBoardingPlayed", 0) == 1;
}
