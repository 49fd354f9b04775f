#pragma once

// An allowed range of one world axis.
struct Clamp {
    float min = 0.f;
    float max = 0.f;
};
