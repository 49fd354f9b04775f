/*
 * Gathers coloured triangles and draws them together when opacity changes or the caller flushes.
 * Polygons are cut into triangles that pass through the same opacity check, so draw order holds
 * across both kinds. The caller must flush after the last shape, and before drawing anything else
 * that belongs on top.
 */
#include "platform/sdl/GeometryBatch.h"

#include "platform/sdl/DriverTime.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {

namespace {
Uint8 Channel(float v) {
    // Clamping first stops out-of-range values from wrapping in eight bits; 0.5 becomes 127.5 and
    // rounds to 128.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

SDL_Color ToSdlColor(const glm::vec4& c) {
    return {Channel(c.x), Channel(c.y), Channel(c.z), Channel(c.w)};
}

void GeometryBatch::AddTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, SDL_Color color) {
    if (color.a == 0) return;
    const bool opaque = color.a == 255;
    if (opaque != opaque_ && !vertices_.empty()) Flush();
    opaque_ = opaque;
    vertices_.push_back({{a.x, a.y}, color, {0.f, 0.f}});
    vertices_.push_back({{b.x, b.y}, color, {0.f, 0.f}});
    vertices_.push_back({{c.x, c.y}, color, {0.f, 0.f}});
}

void GeometryBatch::AddConvex(const Polygon& polygon, SDL_Color color) {
    if (color.a == 0) return;
    // Five points give three triangles; fewer than three points give none.
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        AddTriangle(polygon[0], polygon[i], polygon[i + 1], color);
}

void GeometryBatch::Flush() {
    if (vertices_.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, opaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    DriverTime::Scope driver;
    const int failed = SDL_RenderGeometry(renderer_, nullptr, vertices_.data(),
                                          static_cast<int>(vertices_.size()), nullptr, 0);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (failed != 0) {
        // The flag lasts for the whole run, so a failure that repeats every frame is logged once.
        // The failed triangles are still counted as a call and dropped.
        static bool told = false;
        if (!told)
            Log::Warning(std::string("render: SDL_RenderGeometry failed: ") + SDL_GetError());
        told = true;
    }
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace engine
