#pragma once

// The tutorial's steps, which are also the notices the HUD sends it.
// Stands in for the tutorial component until it exists; that one takes the enum over.
struct OnBoarding {
    enum class choices { addroad = 0, addcar = 1, mergecars = 2, taptap = 3 };
};
