/*
 * Turns the scene, as one camera pose sees it, into screen triangles and texts, handed out so that
 * later ones cover earlier ones. Build takes the pose, walks the enabled components and gives each
 * supported kind to its own Add method. Shapes end in AddPolygon, which clips, projects and
 * numbers them, while texts are projected where they are found. Sort then orders both lists and
 * Paint merges them. Paint sorts nothing itself, so it shows what the last Build left.
 */
#include "platform/sdl/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/BadgeRenderer.h"
#include "platform/render/BoxRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/RibbonRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Text on a box's top face is about half as tall as the face is narrow.
constexpr float kBoxLabelHeight = 0.55f;
// In reference pixels. Box, badge and sprite texts smaller than this are dropped, and larger ones
// are held at the cap below; world labels use neither.
constexpr float kSmallestText = 5.f;
constexpr float kLargestText = 220.f;

// The corners run so that (corner 1 - corner 0) x (corner 3 - corner 0) points along the normal;
// AddCuboid computes its world normal from the same three corners.
struct Face {
    glm::vec3 normal;
    glm::vec3 corners[4];  // unit cube, -0.5..0.5
};

constexpr Face kFaces[6] = {
    {{1, 0, 0}, {{.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {.5f, .5f, .5f}, {.5f, -.5f, .5f}}},
    {{-1, 0, 0}, {{-.5f, -.5f, .5f}, {-.5f, .5f, .5f}, {-.5f, .5f, -.5f}, {-.5f, -.5f, -.5f}}},
    {{0, 1, 0}, {{-.5f, .5f, -.5f}, {-.5f, .5f, .5f}, {.5f, .5f, .5f}, {.5f, .5f, -.5f}}},
    {{0, -1, 0}, {{-.5f, -.5f, .5f}, {-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f}}},
    {{0, 0, 1}, {{.5f, -.5f, .5f}, {.5f, .5f, .5f}, {-.5f, .5f, .5f}, {-.5f, -.5f, .5f}}},
    {{0, 0, -1}, {{-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f}, {.5f, .5f, -.5f}, {.5f, -.5f, -.5f}}},
};
// Index of the +y entry in kFaces, so it must follow any reordering of the table.
constexpr int kTopFace = 2;

// A box no taller than a quarter of its narrower side, with its top near the
// ground, lies flat: a road piece or a station pad. Without a depth buffer,
// sorting its faces among the cars on it goes wrong (a road piece just in
// front of a car is nearer than the car's top and would cover its front), so
// flat boxes are drawn first, in bands by height.
constexpr float kFlatRatio = 0.25f;
constexpr float kGroundTop = 1.5f;
constexpr float kBandHeight = 0.05f;

// Lengths are measured after the transform, so scale counts. A box 4 wide, 10 long and 0.2 high
// with its top at 0.1 is flat (0.2 is at most 0.25 * 4) and gets band 2; at 1.2 high it would
// stand. A top below zero can give a negative band, drawn earlier still.
int BandOf(const glm::mat3& linear, const glm::vec3& size, float topY) {
    const float height = glm::length(linear[1] * size.y);
    const float narrow = std::min(glm::length(linear[0] * size.x), glm::length(linear[2] * size.z));
    if (topY > kGroundTop || height > kFlatRatio * narrow) return WorldRenderer::kStandingBand;
    return static_cast<int>(std::lround(topY / kBandHeight));
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.f));
}

// The padlock, in unit coordinates (v up): a grey shackle over a gold body
// with a dark keyhole.
struct GlyphPart {
    Polygon shape;
    glm::vec4 color;
};

// The parts share one depth when drawn, so their order here is the painting order: the body covers
// the lower ends of the shackle's legs, and the keyhole comes last.
std::vector<GlyphPart> MakeLockGlyph() {
    const glm::vec4 steel{0.78f, 0.80f, 0.84f, 1.f};
    const glm::vec4 gold{0.98f, 0.76f, 0.22f, 1.f};
    const glm::vec4 hole{0.28f, 0.20f, 0.12f, 1.f};
    std::vector<GlyphPart> parts;
    for (Polygon& strip : shapes::Arc({0.f, 0.08f}, 0.16f, 0.27f, 0.f, kPi, 10))
        parts.push_back({std::move(strip), steel});
    parts.push_back({shapes::Rectangle({-0.27f, -0.05f}, {-0.16f, 0.08f}), steel});
    parts.push_back({shapes::Rectangle({0.16f, -0.05f}, {0.27f, 0.08f}), steel});
    parts.push_back({shapes::RoundedRectangle({-0.36f, -0.48f}, {0.36f, -0.02f}, 0.08f, 4), gold});
    parts.push_back({shapes::Ellipse({0.f, -0.2f}, {0.07f, 0.07f}, 12), hole});
    parts.push_back(
        {{{-0.035f, -0.22f}, {0.035f, -0.22f}, {0.05f, -0.37f}, {-0.05f, -0.37f}}, hole});
    return parts;
}

const std::vector<GlyphPart>& LockGlyph() {
    static const std::vector<GlyphPart> glyph = MakeLockGlyph();
    return glyph;
}

// A badge's shape in unit coordinates (about -0.5..0.5, v up), as convex pieces.
std::vector<Polygon> MakeBadgeShape(BadgeRenderer::Shape shape) {
    using Shape = BadgeRenderer::Shape;
    switch (shape) {
        case Shape::Circle:
            return {shapes::Ellipse({0.f, 0.f}, {0.5f, 0.5f}, 20)};
        case Shape::Square:
            return {shapes::RoundedRectangle({-0.46f, -0.46f}, {0.46f, 0.46f}, 0.12f, 3)};
        case Shape::Diamond:
            return {{{0.f, -0.58f}, {0.52f, 0.f}, {0.f, 0.58f}, {-0.52f, 0.f}}};
        case Shape::Hexagon: {
            Polygon hex;
            for (int i = 0; i < 6; ++i) {
                const float a = kPi / 2.f + static_cast<float>(i) * kPi / 3.f;
                hex.push_back(0.54f * glm::vec2(std::cos(a), std::sin(a)));
            }
            return {hex};
        }
        case Shape::Star: {
            // Five kites round the centre, each convex.
            std::vector<Polygon> kites;
            constexpr float outer = 0.62f, inner = 0.3f;
            // Tips lie 72 degrees apart and each kite reaches 36 degrees to either side, so
            // neighbours share an inner corner and leave no gap.
            for (int i = 0; i < 5; ++i) {
                const float tip = kPi / 2.f + static_cast<float>(i) * 2.f * kPi / 5.f;
                const float step = kPi / 5.f;
                auto at = [](float a, float r) { return r * glm::vec2(std::cos(a), std::sin(a)); };
                kites.push_back(
                    {{0.f, 0.f}, at(tip - step, inner), at(tip, outer), at(tip + step, inner)});
            }
            return kites;
        }
    }
    return {};
}

// Built once, on the first call. The enum value is the index, so this list must keep the enum's
// order, and a new shape needs an entry here as well as a case above.
const std::vector<Polygon>& BadgeShape(BadgeRenderer::Shape shape) {
    static const std::vector<Polygon> cache[] = {
        MakeBadgeShape(BadgeRenderer::Shape::Circle), MakeBadgeShape(BadgeRenderer::Shape::Square),
        MakeBadgeShape(BadgeRenderer::Shape::Diamond),
        MakeBadgeShape(BadgeRenderer::Shape::Hexagon), MakeBadgeShape(BadgeRenderer::Shape::Star)};
    return cache[static_cast<int>(shape)];
}

Polygon Scaled(const Polygon& shape, float k) {
    Polygon out(shape);
    for (glm::vec2& p : out) p *= k;
    return out;
}

}  // namespace

// A normal facing away from the sun keeps the ambient half. Straight up gives a dot product of
// about 0.81, so light is about 0.91. As the two constants add up to 1, light does not exceed 1
// for a unit normal.
glm::vec4 WorldRenderer::Shade(const glm::vec4& color, const glm::vec3& normal) {
    static const glm::vec3 sun = glm::normalize(kTowardsSun);
    const float light = kAmbient + kDiffuse * std::max(0.f, glm::dot(normal, sun));
    return {glm::vec3(color) * light, color.w};
}

void WorldRenderer::Build(Engine& engine) {
    view_ = ViewProjection(engine.cameras().OutputPose());
    triangles_.clear();
    texts_.clear();
    order_ = 0;
    for (Component* c : engine.FindObjectsOfType<Component>()) {
        if (!c->enabled()) continue;
        if (auto* box = dynamic_cast<BoxRenderer*>(c)) {
            AddBox(*box);
        } else if (auto* model = dynamic_cast<ModelRenderer*>(c)) {
            AddModel(*model);
        } else if (auto* badge = dynamic_cast<BadgeRenderer*>(c)) {
            AddBadge(*badge);
        } else if (auto* ribbon = dynamic_cast<RibbonRenderer*>(c)) {
            AddRibbon(*ribbon);
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(c)) {
            AddSprite(*sprite);
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(c)) {
            AddParticles(*particles);
        } else if (auto* label = dynamic_cast<Label*>(c)) {
            AddWorldLabel(*label);
        }
    }
    Sort();
}

void WorldRenderer::AddBox(const BoxRenderer& box) {
    if (box.color.w <= 0.f) return;
    const glm::mat4 toWorld = box.transform().localToWorldMatrix();
    const float topY = Apply(toWorld, box.center + glm::vec3(0.f, 0.5f * box.size.y, 0.f)).y;
    const int band = BandOf(glm::mat3(toWorld), box.size, topY);
    const glm::vec3 topNormal = AddCuboid(toWorld, box.center, box.size, box.color, band, nullptr);
    if (!box.label.empty() && topNormal != glm::vec3(0.f)) AddBoxLabel(box, toWorld, topNormal);
}

// Parts are painted in list order, all at the depth of the object's own position, so their order
// in the model decides which covers which. Two models at different depths then cover each other
// whole instead of mixing their parts.
void WorldRenderer::AddModel(const ModelRenderer& model) {
    const glm::mat4 toWorld = model.transform().localToWorldMatrix();
    const float depth = view_.ToView(model.transform().position()).z;
    for (const ModelRenderer::Part& part : model.parts)
        if (part.color.w > 0.f)
            AddCuboid(toWorld, part.center, part.size, part.color, kStandingBand, &depth);
}

glm::vec3 WorldRenderer::AddCuboid(const glm::mat4& toWorld, const glm::vec3& center,
                                   const glm::vec3& size, const glm::vec4& color, int band,
                                   const float* sharedDepth) {
    const glm::mat3 linear(toWorld);
    const glm::vec3 eye = view_.pose().position;
    glm::vec3 topNormal{0.f};
    for (int f = 0; f < 6; ++f) {
        const Face& face = kFaces[f];
        glm::vec3 world[4];
        for (int i = 0; i < 4; ++i) world[i] = Apply(toWorld, center + size * face.corners[i]);
        // Taken from the transformed corners, so it stays perpendicular to the face under uneven
        // scale, where transforming the stored normal might not.
        glm::vec3 normal = glm::cross(world[1] - world[0], world[3] - world[0]);
        const float length = glm::length(normal);
        // Written as a negated test so that a NaN length is skipped too, before the division.
        if (!(length > 1e-9f)) continue;  // a flat box has no sides
        normal /= length;
        // A mirroring scale reverses the way the corners turn, and the cross product then points
        // inwards.
        if (glm::dot(normal, linear * face.normal) < 0.f) normal = -normal;
        // Kept before the back-face test, so the caller gets it even when the top is out of sight;
        // AddBoxLabel makes that test itself.
        if (f == kTopFace) topNormal = normal;
        if (glm::dot(normal, world[0] - eye) >= 0.f) continue;  // faces away
        glm::vec3 view[4];
        float depth = 0.f;
        for (int i = 0; i < 4; ++i) {
            view[i] = view_.ToView(world[i]);
            // The mean of all four corners, taken before near clipping, so cutting the face does
            // not change its place in the order.
            depth += 0.25f * view[i].z;
        }
        AddPolygon(view, 4, Shade(color, normal), sharedDepth ? *sharedDepth : depth, band);
    }
    return topNormal;
}

void WorldRenderer::AddBadge(const BadgeRenderer& badge) {
    if (badge.color.w <= 0.f) return;
    const glm::vec3 scale = badge.transform().lossyScale();
    const float k = std::abs(scale.x);
    if (k <= 0.f) return;
    const glm::vec3 center = view_.ToView(badge.transform().position() + badge.offset * k);
    if (center.z < ViewProjection::kNear) return;
    const float perUnit = view_.PixelsPerUnit(center.z);
    // The pixel minimum becomes world units at this depth: with worldSize 1, a minimum of 30 and
    // 20 pixels per unit, 30 / 20 = 1.5 wins over 1. The object's scale then applies to either.
    const float across = std::max(badge.worldSize, badge.minimumPixels / perUnit) * k;
    // The outline takes its share from both sides: 0.1 leaves an inner shape 0.8 as large, and 0.5
    // or more leaves none.
    const float inner = std::max(0.f, 1.f - 2.f * badge.outline);
    // The outline is the full shape with the smaller one painted over it; at equal depth the
    // polygon added later comes later.
    for (const Polygon& piece : BadgeShape(badge.shape))
        AddBillboard(center, across, piece, badge.outlineColor);
    for (const Polygon& piece : BadgeShape(badge.shape))
        AddBillboard(center, across, Scaled(piece, inner), badge.color);
    if (badge.text.empty()) return;
    const float textSize = badge.textSize * across * perUnit;
    if (textSize < kSmallestText) return;
    texts_.push_back({badge.text, view_.ViewToScreen(center), std::min(textSize, kLargestText),
                      badge.textColor, true, center.z, 0.1f, badge.outlineColor});
}

// There is no back-face test, so a quad is drawn whichever way its corners turn. The colour is
// used as given; AddRibbon shades it beforehand.
void WorldRenderer::AddGroundQuad(const glm::vec3 (&world)[4], const glm::vec4& color, int band) {
    glm::vec3 view[4];
    float depth = 0.f;
    for (int i = 0; i < 4; ++i) {
        view[i] = view_.ToView(world[i]);
        depth += 0.25f * view[i].z;
    }
    AddPolygon(view, 4, color, depth, band);
}

void WorldRenderer::AddRibbon(const RibbonRenderer& ribbon) {
    const size_t n = std::min(ribbon.points.size(), ribbon.sides.size());
    if (n < 2 || ribbon.color.w <= 0.f) return;
    const glm::mat4 toWorld = ribbon.transform().localToWorldMatrix();
    const glm::mat3 linear(toWorld);
    std::vector<glm::vec3> centre(n), side(n);
    std::vector<float> along(n, 0.f);
    float highest = -1e30f;
    for (size_t i = 0; i < n; ++i) {
        centre[i] = Apply(toWorld, ribbon.points[i]);
        side[i] = linear * ribbon.sides[i];  // scaled with the object, as the width is
        highest = std::max(highest, centre[i].y);
        // Running length in world units, carried across segments so that the dashes do not restart
        // at each point.
        if (i > 0) along[i] = along[i - 1] + glm::distance(centre[i - 1], centre[i]);
    }
    // On the ground it lies in the bands under everything standing; while it
    // falls into place it stands among the rest.
    const bool flat = highest <= kGroundTop;
    // On the ground, a highest point of 0.1 gives band 2 and puts edges and dashes in band 3, over
    // the surface whatever their depths.
    const int band = flat ? static_cast<int>(std::lround(highest / kBandHeight)) : kStandingBand;
    const int marks = flat ? band + 1 : kStandingBand;
    const glm::vec3 up{0.f, 1.f, 0.f};
    const glm::vec4 surface = Shade(ribbon.color, up);
    const glm::vec4 edge = Shade(ribbon.edgeColor, up);
    const glm::vec4 dash = Shade(ribbon.dashColor, up);
    auto strip = [&](size_t i, float from, float to, const glm::vec4& color, int inBand) {
        const glm::vec3 quad[4] = {centre[i] + side[i] * from, centre[i + 1] + side[i + 1] * from,
                                   centre[i + 1] + side[i + 1] * to, centre[i] + side[i] * to};
        AddGroundQuad(quad, color, inBand);
    };
    const float half = 0.5f * ribbon.width;
    const float e = std::min(ribbon.edgeWidth, half);
    for (size_t i = 0; i + 1 < n; ++i) strip(i, -half, half, surface, band);
    if (e > 0.f && ribbon.edgeColor.w > 0.f)
        for (size_t i = 0; i + 1 < n; ++i) {
            strip(i, -half, -half + e, edge, marks);
            strip(i, half - e, half, edge, marks);
        }
    const float period = ribbon.dashLength + ribbon.dashGap;
    // A period of zero or less would keep the dash loop from advancing. The negated tests also
    // turn away NaN.
    if (!(ribbon.dashWidth > 0.f) || !(ribbon.dashLength > 0.f) || !(period > 0.f) ||
        ribbon.dashColor.w <= 0.f)
        return;
    const float w = 0.5f * ribbon.dashWidth;
    // Dashes begin where distance plus phase is a multiple of the period. With dash 2, gap 1 and
    // phase 0, a segment from 4 to 8 starts at 4 - fmod(4, 3) = 3 and gets the pieces 4 to 5 and 6
    // to 8.
    for (size_t i = 0; i + 1 < n; ++i) {
        const float u0 = along[i], u1 = along[i + 1];
        if (!(u1 > u0)) continue;
        // Each dash that overlaps this segment, cut to it.
        float start = u0 - std::fmod(u0 + ribbon.dashPhase, period);
        // fmod keeps the sign of its first argument: at u0 = 0 with phase -1 and period 3 it gives
        // -1, so start is 1, past the segment's beginning. Taking off one period gives -2.
        if (u0 + ribbon.dashPhase < 0.f) start -= period;
        for (; start < u1; start += period) {
            const float a = std::max(start, u0), b = std::min(start + ribbon.dashLength, u1);
            if (!(b > a)) continue;
            // Points and sides are blended by the same fraction, so a dash follows the ribbon
            // where it turns or changes width.
            const float ta = (a - u0) / (u1 - u0), tb = (b - u0) / (u1 - u0);
            const glm::vec3 pa = glm::mix(centre[i], centre[i + 1], ta);
            const glm::vec3 pb = glm::mix(centre[i], centre[i + 1], tb);
            const glm::vec3 sa = glm::mix(side[i], side[i + 1], ta);
            const glm::vec3 sb = glm::mix(side[i], side[i + 1], tb);
            const glm::vec3 quad[4] = {pa - sa * w, pb - sb * w, pb + sb * w, pa + sa * w};
            AddGroundQuad(quad, dash, marks);
        }
    }
}

void WorldRenderer::AddBoxLabel(const BoxRenderer& box, const glm::mat4& toWorld,
                                const glm::vec3& topNormal) {
    const glm::vec3 top = Apply(toWorld, box.center + glm::vec3(0.f, 0.5f * box.size.y, 0.f));
    if (glm::dot(topNormal, top - view_.pose().position) >= 0.f) return;  // seen from below
    const glm::vec3 v = view_.ToView(top);
    if (v.z < ViewProjection::kNear) return;
    const glm::mat3 linear(toWorld);
    const float across =
        std::min(glm::length(linear[0] * box.size.x), glm::length(linear[2] * box.size.z));
    const float size = kBoxLabelHeight * across * view_.PixelsPerUnit(v.z);
    if (size < kSmallestText) return;
    texts_.push_back({box.label, view_.ViewToScreen(v), std::min(size, kLargestText),
                      box.labelColor, true, v.z, box.labelOutline, box.labelOutlineColor});
}

void WorldRenderer::AddSprite(const SpriteRenderer& sprite) {
    const glm::vec4 tint = sprite.drawColor();
    if (tint.w <= 0.f) return;
    if (PlaceUnderCanvases(sprite.gameObject()).sortingCanvas) return;  // on the HUD
    const glm::vec3 center = view_.ToView(sprite.transform().position());
    const float size = sprite.worldSize * std::abs(sprite.transform().lossyScale().x);
    if (center.z < ViewProjection::kNear || size <= 0.f) return;
    if (sprite.sprite == "lock") {
        AddLockGlyph(center, size, tint);
        return;
    }
    AddBillboard(center, size, shapes::RoundedRectangle({-0.5f, -0.5f}, {0.5f, 0.5f}, 0.12f, 3),
                 tint);
    if (sprite.sprite.empty()) return;
    const float textSize = 0.2f * size * view_.PixelsPerUnit(center.z);
    if (textSize < kSmallestText) return;
    texts_.push_back({sprite.sprite,
                      view_.ViewToScreen(center),
                      std::min(textSize, kLargestText),
                      {0.1f, 0.1f, 0.1f, tint.w},
                      false,
                      center.z});
}

void WorldRenderer::AddLockGlyph(const glm::vec3& center, float size, const glm::vec4& tint) {
    for (const GlyphPart& part : LockGlyph())
        AddBillboard(center, size, part.shape, part.color * tint);
}

// All points share the centre's z, which makes the shape face the camera and lets one depth stand
// for all of it. Points beyond kMax are left out, so the fixed array is not overrun.
void WorldRenderer::AddBillboard(const glm::vec3& center, float size, const Polygon& shape,
                                 const glm::vec4& color) {
    constexpr int kMax = ViewProjection::kMaxVertices;
    glm::vec3 view[kMax];
    const int count = std::min(static_cast<int>(shape.size()), kMax);
    for (int i = 0; i < count; ++i)
        view[i] = center + glm::vec3(shape[static_cast<size_t>(i)] * size, 0.f);
    AddPolygon(view, count, color, center.z);
}

void WorldRenderer::AddParticles(const ParticleSystem& system) {
    static const Polygon quad = shapes::Rectangle({-0.5f, -0.5f}, {0.5f, 0.5f});
    if (system.particleCount() == 0) return;
    if (PlaceUnderCanvases(system.gameObject()).sortingCanvas) return;  // the HUD draws it
    for (const Particle& p : system.particles()) {
        if (p.color.w <= 0.f || p.size <= 0.f) continue;
        const glm::vec3 center = view_.ToView(p.position);
        if (center.z < ViewProjection::kNear) continue;
        AddBillboard(center, p.size, quad, p.color);
    }
}

void WorldRenderer::AddWorldLabel(const Label& label) {
    if (label.text.empty() || label.color.w <= 0.f) return;
    if (PlaceUnderCanvases(label.gameObject()).sortingCanvas) return;  // the HUD draws it
    const glm::vec3 v = view_.ToView(label.transform().position());
    if (v.z < ViewProjection::kNear) return;
    // Already in reference pixels, so distance does not shrink it: fontSize 30 at scale 0.5 is 15
    // at any depth.
    const float size = label.fontSize * std::abs(label.transform().lossyScale().y);
    if (size <= 0.f) return;
    texts_.push_back({label.text, view_.ViewToScreen(v), size, label.color, label.bold, v.z,
                      label.outlineWidth, label.outlineColor});
}

void WorldRenderer::AddPolygon(const glm::vec3* view, int count, const glm::vec4& color,
                               float depth, int band) {
    constexpr int kMax = ViewProjection::kMaxVertices;
    if (count < 3 || count > kMax) return;
    glm::vec3 clipped[kMax];
    const glm::vec3* points = view;
    bool inFront = true;
    for (int i = 0; i < count; ++i) inFront = inFront && view[i].z >= ViewProjection::kNear;
    if (!inFront) {
        // Clipping has to come before projection, which is meant only for points in front of the
        // near plane.
        count = ViewProjection::ClipNear(view, count, clipped, kMax);
        points = clipped;
        if (count < 3) return;
    }
    glm::vec2 screen[kMax];
    for (int i = 0; i < count; ++i) screen[i] = view_.ViewToScreen(points[i]);
    if (!view_.MayBeOnScreen(screen, count)) return;
    // One number for the whole polygon, used up only if it is drawn. Its triangles tie in band,
    // depth and order, so the sort may swap them, but they only share edges and do not overlap.
    const uint32_t order = order_++;
    // A fan from point 0: five points give 0-1-2, 0-2-3 and 0-3-4. It matches the outline only
    // because the polygon is convex.
    for (int i = 1; i + 1 < count; ++i)
        triangles_.push_back({{screen[0], screen[i], screen[i + 1]}, color, band, depth, order});
}

void WorldRenderer::Paint(const std::function<void(const WorldTriangle&)>& triangle,
                          const std::function<void(const WorldText&)>& text) const {
    size_t next = 0;
    for (const WorldTriangle& t : triangles_) {
        // Ground bands release no text, so a road piece cannot cover a label. Among standing
        // triangles, a text at depth 10 counts as 9.95: a roof at 10 goes first, while a sign at 8
        // has to wait for the text.
        if (t.band == kStandingBand)
            for (; next < texts_.size() && texts_[next].depth - kTextLift > t.depth; ++next)
                text(texts_[next]);
        triangle(t);
    }
    // What is left is nearer than the last standing triangle, or is every text if nothing stands.
    for (; next < texts_.size(); ++next) text(texts_[next]);
}

void WorldRenderer::Sort() {
    // std::sort does not keep equal items in place, so order settles ties; without it, overlapping
    // parts of one sprite could change places.
    std::sort(triangles_.begin(), triangles_.end(),
              [](const WorldTriangle& a, const WorldTriangle& b) {
                  if (a.band != b.band) return a.band < b.band;
                  if (a.depth != b.depth) return a.depth > b.depth;
                  return a.order < b.order;
              });
    // Texts carry no order number, so the stable sort keeps those at equal depth as they were
    // added.
    std::stable_sort(texts_.begin(), texts_.end(),
                     [](const WorldText& a, const WorldText& b) { return a.depth > b.depth; });
}

}  // namespace engine
