/*
 * Reads pixels back from a drawn surface so that tests can check or count colours. The areas are
 * half open and are not clipped, so they must lie inside the surface.
 */
#pragma once
#include <set>

#include <SDL.h>

namespace engine::testing {

// Reads a 32-bit ARGB surface; tests look at what was drawn.
inline Uint32 PixelAt(const SDL_Surface* s, int x, int y) {
    // pitch is the length of a row in bytes and may include padding, so the row is found with byte
    // arithmetic before x counts whole pixels.
    const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    // Alpha is forced to opaque so that pixels differing only in alpha compare as equal.
    return reinterpret_cast<const Uint32*>(row)[x] | 0xFF000000u;
}

inline SDL_Color ColorAt(const SDL_Surface* s, int x, int y) {
    const Uint32 p = PixelAt(s, x, y);
    return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
}

inline size_t DistinctColors(const SDL_Surface* s, SDL_Rect area) {
    std::set<Uint32> seen;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) seen.insert(PixelAt(s, x, y));
    return seen.size();
}

// Pixels whose every channel is above `level`.
inline int BrightPixels(const SDL_Surface* s, SDL_Rect area, Uint8 level = 200) {
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const SDL_Color c = ColorAt(s, x, y);
            if (c.r > level && c.g > level && c.b > level) ++count;
        }
    return count;
}

}  // namespace engine::testing
