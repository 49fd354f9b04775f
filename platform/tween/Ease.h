#pragma once

namespace engine {

// Easing curves of the tweens: E(u) maps the elapsed fraction u of a tween to
// the fraction of the way from start to end. Not clamped outside [0, 1], so a
// curve that overshoots keeps its shape.
enum class Ease {
    Linear,
    OutQuad,
    OutBack,
    OutBounce,
    Flash,
    InOutSine,
    InQuad,
    OutCubic,
    InOutQuad
};

// The ease of a tween that was not given one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// E(0) is exactly 0 and E(1) exactly 1 for every ease.
float Evaluate(Ease ease, float u);

// 3u^2 - 2u^3 on u clamped to [0, 1]: the ease-in-out of camera blends.
float SmoothStep01(float u);

}  // namespace engine
