#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Image.h"

namespace engine {

// Flat shapes for the HUD and for sprites standing in the world, as convex
// polygons the renderer fans into triangles. Coordinates are whatever the
// caller works in; nothing here knows which way y points.
using Polygon = std::vector<glm::vec2>;

namespace shapes {

Polygon Rectangle(glm::vec2 min, glm::vec2 max);
// Corners rounded with `radius` (capped at half the shorter side).
Polygon RoundedRectangle(glm::vec2 min, glm::vec2 max, float radius, int cornerSegments);
Polygon Ellipse(glm::vec2 center, glm::vec2 radii, int segments);
// A band between two radii from angle a0 to a1 (radians, counter-clockwise
// from +x in the caller's axes), as one convex quad per segment.
std::vector<Polygon> Arc(glm::vec2 center, float innerRadius, float outerRadius, float a0, float a1,
                         int segments);

// Keeps the part where a*x + b*y + c >= 0.
Polygon ClipHalfPlane(const Polygon& polygon, glm::vec3 plane);

// The part of a shape an image's fill amount shows, in screen axes (y down)
// over the image's rectangle: horizontal fills from the left, vertical from
// the bottom, radial clockwise from twelve o'clock. Convex pieces.
std::vector<Polygon> Fill(const Polygon& shape, glm::vec2 min, glm::vec2 max, FillMethod method,
                          float amount);

float Area(const Polygon& polygon);

// Segments that keep a curve of this radius (in pixels) smooth.
int SegmentsFor(float radiusPixels, int least, int most);

}  // namespace shapes
}  // namespace engine
