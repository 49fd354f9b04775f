/*
 * Draws numbers from one shared generator, so each draw shifts the sequence for later callers; an
 * empty range consumes no draw.
 */
#include "platform/core/Random.h"

namespace engine {

std::mt19937& Random::Generator() {
    static std::mt19937 generator(5489u);
    return generator;
}

void Random::InitState(uint32_t seed) {
    Generator().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // max - 1 cannot overflow, since max is above min here; Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // Draw on the closed interval: scale a 32-bit draw by 1 / (2^32 - 1).
    const double u = static_cast<double>(Generator()()) / 4294967295.0;
    return static_cast<float>(min + (max - min) * u);
}

float Random::value() {
    return Range(0.f, 1.f);
}

}  // namespace engine
