#pragma once
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "platform/sdl/Shapes.h"

namespace engine {

SDL_Color ToSdlColor(const glm::vec4& color);

// Untextured triangles collected in draw order and handed to the renderer in
// as few SDL_RenderGeometry calls as the order allows. Runs of opaque
// triangles are drawn without blending, which the software renderer fills
// nearly twice as fast; a switch between opaque and translucent starts a new
// call.
class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* renderer) : renderer_(renderer) {}

    void AddTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, SDL_Color color);
    // A convex polygon as a fan around its first vertex.
    void AddConvex(const Polygon& polygon, SDL_Color color);
    // Draws what was added; the renderer is left blending.
    void Flush();

    bool empty() const { return vertices_.empty(); }
    size_t triangleCount() const { return vertices_.size() / 3; }
    // Calls made since the last ResetStats.
    int drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

private:
    SDL_Renderer* renderer_;
    std::vector<SDL_Vertex> vertices_;
    bool opaque_ = true;  // of what is queued
    int drawCalls_ = 0;
};

}  // namespace engine
