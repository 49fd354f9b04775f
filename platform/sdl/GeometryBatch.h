#pragma once
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "platform/sdl/Shapes.h"

namespace engine {

SDL_Color ToSdlColor(const glm::vec4& color);

// Untextured triangles collected in draw order and handed to the renderer in
// one SDL_RenderGeometry call.
class GeometryBatch {
public:
    void AddTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, SDL_Color color);
    // A convex polygon as a fan around its first vertex.
    void AddConvex(const Polygon& polygon, SDL_Color color);
    void Flush(SDL_Renderer* renderer);

    bool empty() const { return vertices_.empty(); }
    size_t triangleCount() const { return vertices_.size() / 3; }
    // Calls made since the last ResetStats.
    int drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

private:
    std::vector<SDL_Vertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace engine
