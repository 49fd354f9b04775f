#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/sdl/Shapes.h"
#include "platform/sdl/ViewProjection.h"

namespace engine {

class BadgeRenderer;
class BoxRenderer;
class Engine;
class Label;
class ModelRenderer;
class ParticleSystem;
class RibbonRenderer;
class SpriteRenderer;

// One flat-coloured triangle of the world, in reference pixels.
struct WorldTriangle {
    glm::vec2 points[3];
    glm::vec4 color;
    // Drawn in bands: flat boxes lying on the ground (roads, station pads)
    // first, the lowest first, then everything standing; within a band far
    // to near by depth; then in the order added (parts of one sprite).
    int band;
    float depth;  // along the view
    uint32_t order;
};

// Text that stands in the world: a box's label on its top face, a floating
// money text, the name of a sprite we have no picture for.
struct WorldText {
    std::string text;
    glm::vec2 position;  // reference pixels, where the text is centred
    float fontSize;      // reference pixels
    glm::vec4 color;
    bool bold;
    float depth;
    float outlineWidth = 0.f;  // a share of fontSize; 0: none
    glm::vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
};

// Turns the world into what a renderer without a depth buffer can draw:
// boxes, camera-facing sprites and particles projected from the live camera,
// back faces dropped, flat shaded by face direction, sorted far to near.
class WorldRenderer {
public:
    // Fixed sun, as a direction towards it; top faces are brightest.
    static constexpr glm::vec3 kTowardsSun{-0.4f, 1.0f, -0.6f};
    static constexpr float kAmbient = 0.5f;
    static constexpr float kDiffuse = 0.5f;
    static constexpr int kStandingBand = 1 << 20;

    // Text sits this much nearer than what it is drawn on, so a label comes
    // after the top face it stands on.
    static constexpr float kTextLift = 0.05f;

    void Build(Engine& engine);

    const std::vector<WorldTriangle>& triangles() const { return triangles_; }
    const std::vector<WorldText>& texts() const { return texts_; }

    // Hands out what was built in painting order: the ground bands, then
    // standing triangles and texts together far to near, so a sign in front
    // of a label covers it and a car's number is not hidden by its own roof.
    void Paint(const std::function<void(const WorldTriangle&)>& triangle,
               const std::function<void(const WorldText&)>& text) const;

    // A face's colour under the sun, for a unit normal in world space.
    static glm::vec4 Shade(const glm::vec4& color, const glm::vec3& normal);

private:
    void AddBox(const BoxRenderer& box);
    // The seen faces of a box in an object's space. With `sharedDepth` every
    // face sorts at that depth, in the order added (the parts of one model).
    // Returns the top face's world normal (zero for a flat box).
    glm::vec3 AddCuboid(const glm::mat4& toWorld, const glm::vec3& center, const glm::vec3& size,
                        const glm::vec4& color, int band, const float* sharedDepth);
    void AddModel(const ModelRenderer& model);
    void AddBadge(const BadgeRenderer& badge);
    void AddRibbon(const RibbonRenderer& ribbon);
    // A flat quad on the ground, world corners in order round it.
    void AddGroundQuad(const glm::vec3 (&world)[4], const glm::vec4& color, int band);
    void AddBoxLabel(const BoxRenderer& box, const glm::mat4& toWorld, const glm::vec3& topNormal);
    void AddSprite(const SpriteRenderer& sprite);
    void AddLockGlyph(const glm::vec3& center, float size, const glm::vec4& tint);
    void AddParticles(const ParticleSystem& system);
    void AddWorldLabel(const Label& label);
    // A flat polygon in the billboard plane at `center` (view space), unit
    // coordinates scaled by `size`, v up.
    void AddBillboard(const glm::vec3& center, float size, const Polygon& shape,
                      const glm::vec4& color);
    // A convex polygon in camera space: near-clipped, projected, fanned.
    void AddPolygon(const glm::vec3* view, int count, const glm::vec4& color, float depth,
                    int band = kStandingBand);
    void Sort();

    ViewProjection view_{CameraPose{}};
    std::vector<WorldTriangle> triangles_;
    std::vector<WorldText> texts_;
    uint32_t order_ = 0;
};

}  // namespace engine
