#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The engine's random source: one seedable generator for the whole game so a
// seeded run replays exactly.
class Random {
public:
    static void InitState(uint32_t seed);
    // Integer range [min, max): max is excluded; returns min when max <= min.
    static int Range(int min, int max);
    // Float range [min, max]: both ends included.
    static float Range(float min, float max);
    // A float in [0, 1].
    static float value();

private:
    static std::mt19937& Generator();
};

}  // namespace engine
