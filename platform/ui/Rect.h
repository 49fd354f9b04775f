#pragma once
#include <glm/glm.hpp>

namespace engine {

// An axis-aligned rectangle in screen space: 720 x 1280 reference pixels,
// origin top left, y down. Half-open, so an empty rectangle holds no point.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Rect() = default;
    Rect(float left, float top, float w, float h) : x(left), y(top), width(w), height(h) {}
    Rect(glm::vec2 position, glm::vec2 size) : Rect(position.x, position.y, size.x, size.y) {}

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace engine
