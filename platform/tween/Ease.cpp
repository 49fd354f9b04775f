#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kBounceScale = 7.5625f;
constexpr float kBounceSpan = 2.75f;

float OutQuad(float u) {
    return u * (2.0f - u);
}

float OutBack(float u) {
    const float v = u - 1.0f;
    return v * v * ((kBackOvershoot + 1.0f) * v + kBackOvershoot) + 1.0f;
}

// Four parabolic hops, each smaller than the last, landing on 1.
float OutBounce(float u) {
    if (u < 1.0f / kBounceSpan) return kBounceScale * u * u;
    if (u < 2.0f / kBounceSpan) {
        const float v = u - 1.5f / kBounceSpan;
        return kBounceScale * v * v + 0.75f;
    }
    if (u < 2.5f / kBounceSpan) {
        const float v = u - 2.25f / kBounceSpan;
        return kBounceScale * v * v + 0.9375f;
    }
    const float v = u - 2.625f / kBounceSpan;
    return kBounceScale * v * v + 0.984375f;
}

float InOutSine(float u) {
    return -(std::cos(std::numbers::pi_v<float> * u) - 1.0f) * 0.5f;
}

float OutCubic(float u) {
    const float v = 1.0f - u;
    return 1.0f - v * v * v;
}

float InOutQuad(float u) {
    if (u < 0.5f) return 2.0f * u * u;
    const float v = 2.0f - 2.0f * u;
    return 1.0f - v * v * 0.5f;
}

}  // namespace

float Evaluate(Ease ease, float u) {
    // A finished tween must land exactly on its end value, whatever rounding or
    // fused multiply-adds the compiler gives the curves' float arithmetic.
    if (u == 0.0f) return 0.0f;
    if (u == 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return u;
        case Ease::OutQuad:
            return OutQuad(u);
        case Ease::OutBack:
            return OutBack(u);
        case Ease::OutBounce:
            return OutBounce(u);
        // One flash with no period is a single rise over the whole tween.
        case Ease::Flash:
            return u;
        case Ease::InOutSine:
            return InOutSine(u);
        case Ease::InQuad:
            return u * u;
        case Ease::OutCubic:
            return OutCubic(u);
        case Ease::InOutQuad:
            return InOutQuad(u);
    }
    return OutQuad(u);
}

float SmoothStep01(float u) {
    // Written so that NaN, like anything before the start, gives the start.
    if (!(u > 0.0f)) return 0.0f;
    if (u >= 1.0f) return 1.0f;
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace engine
