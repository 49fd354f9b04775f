/*
 * Turns the UI's draw list, HUD particles and immediate-mode GUI commands into batched shapes and
 * text, in that order, so later ones cover earlier ones. Positions arrive in reference units and
 * become pixels through the letterbox that Draw stores at its start, which the other drawing
 * methods rely on. Having no pictures, it picks an outline from words in the sprite's name. Text
 * bypasses the batch, so queued shapes are flushed before it.
 */
#include "platform/sdl/HudRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UISystem.h"

namespace engine {

namespace {

const glm::vec4 kGuiWindow{0.08f, 0.09f, 0.12f, 0.86f};
const glm::vec4 kGuiTitleBar{0.18f, 0.20f, 0.26f, 0.95f};
const glm::vec4 kGuiButton{0.26f, 0.29f, 0.36f, 0.92f};
const glm::vec4 kGuiButtonHeld{0.42f, 0.48f, 0.60f, 0.96f};
const glm::vec4 kGuiText{0.95f, 0.95f, 0.95f, 1.f};

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool HasAny(const std::string& name, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (name.find(w) != std::string::npos) return true;
    return false;
}

}  // namespace

// Words are matched anywhere in the lowercased name and the first matching group wins, so
// "Circle_White" is an ellipse although "white" also appears in the rectangle group.
Polygon HudRenderer::ShapeOf(const std::string& sprite, glm::vec2 min, glm::vec2 max,
                             bool preserveAspect, float referenceScale) {
    const std::string name = Lower(sprite);
    const glm::vec2 size = max - min;
    if (HasAny(name, {"circle", "dot", "ring"})) {
        glm::vec2 radii = 0.5f * size;
        // In a 100 by 60 box this turns radii of 50 and 30 into 30 and 30: a circle centred in the
        // box rather than a stretched ellipse.
        if (preserveAspect) radii = glm::vec2(std::min(radii.x, radii.y));
        const int segments = shapes::SegmentsFor(std::max(radii.x, radii.y), 6, 24) * 4;
        return shapes::Ellipse(0.5f * (min + max), radii, segments);
    }
    if (name.empty() || HasAny(name, {"square", "rect", "white", "pixel", "plain", "line"})) {
        // A name such as "round_rect" matches "rect" but falls through to the rounded card below.
        // An empty name stays a plain rectangle.
        if (name.find("round") == std::string::npos) return shapes::Rectangle(min, max);
    }
    if (HasAny(name, {"pill"})) {  // a bar with round ends: a badge, a tag
        const float radius = 0.5f * std::min(size.x, size.y);
        return shapes::RoundedRectangle(min, max, radius, shapes::SegmentsFor(radius, 3, 10));
    }
    // Buttons, panels and anything else we have no picture for: a soft rounded card.
    const float radius = std::min(0.2f * std::min(size.x, size.y), 24.f * referenceScale);
    // At scale 1, a 100 by 50 box gets a radius of 10, while a 400 by 200 box would get 40 and is
    // held at 24. The cap grows with the scale, so corners keep their proportions at any window
    // size.
    return shapes::RoundedRectangle(min, max, radius, shapes::SegmentsFor(radius, 2, 8));
}

void HudRenderer::Draw(Engine& engine, const Letterbox& frame) {
    // Kept before anything is drawn, because ToPixels, the text sizes and the corner radii all
    // read it.
    frame_ = frame;
    for (const Graphic* g : engine.ui().DrawList()) {
        // The concrete type decides the drawing: images have a fill and an aspect setting, labels
        // have text, and whatever is neither gets a plain shape.
        if (const auto* image = dynamic_cast<const Image*>(g)) {
            DrawImage(*image);
        } else if (const auto* label = dynamic_cast<const Label*>(g)) {
            DrawLabel(*label);
        } else {
            DrawPlain(*g);
        }
    }
    DrawHudParticles(engine);
    for (const GuiCommand& command : engine.ui().gui().commands()) DrawGui(command);
    // Shapes added after the last text are still queued here and would not appear without this
    // flush.
    batch_.Flush();
}

void HudRenderer::DrawHudParticles(Engine& engine) {
    for (const ParticleSystem* system : engine.FindObjectsOfType<ParticleSystem>()) {
        if (!system->enabled() || system->particleCount() == 0) continue;
        const CanvasPlacement placement = PlaceUnderCanvases(system->gameObject());
        // Systems with no canvas above them are not part of the HUD, so they are passed over along
        // with hidden ones.
        if (!placement.sortingCanvas || placement.hidden) continue;
        for (const Particle& p : system->particles()) {
            if (p.color.w <= 0.f || p.size <= 0.f) continue;
            // Size is the full edge of the square, so half of it goes to each side of the centre;
            // the depth coordinate is ignored.
            const glm::vec2 half{0.5f * p.size, 0.5f * p.size};
            const glm::vec2 centre{p.position.x, p.position.y};
            const glm::vec2 min = frame_.ReferenceToPixel(centre - half);
            const glm::vec2 max = frame_.ReferenceToPixel(centre + half);
            batch_.AddConvex(shapes::Rectangle(min, max), ToSdlColor(p.color));
        }
    }
}

SDL_FRect HudRenderer::ToPixels(const Rect& rect) const {
    const glm::vec2 min = frame_.ReferenceToPixel(rect.position());
    // A size is a distance, so it takes only the scale, while the corner above goes through the
    // full position conversion.
    const glm::vec2 size = rect.size() * frame_.scale();
    return {min.x, min.y, size.x, size.y};
}

void HudRenderer::DrawImage(const Image& image) {
    const glm::vec4 color = image.drawColor();
    const Rect rect = image.screenRect();
    if (color.w <= 0.f || rect.width <= 0.f || rect.height <= 0.f) return;
    const SDL_FRect px = ToPixels(rect);
    const glm::vec2 min{px.x, px.y}, max{px.x + px.w, px.y + px.h};
    const Polygon shape = ShapeOf(image.sprite, min, max, image.preserveAspect, frame_.scale());
    const SDL_Color c = ToSdlColor(color);
    // A fill can cut the shape into several pieces. Each is drawn as its own fan, which is right
    // only for convex outlines. The full box is passed too, so the cut is measured against the
    // whole image.
    for (const Polygon& piece : shapes::Fill(shape, min, max, image.fillMethod, image.fillAmount()))
        batch_.AddConvex(piece, c);
}

void HudRenderer::DrawPlain(const Graphic& graphic) {
    const glm::vec4 color = graphic.drawColor();
    const Rect rect = graphic.screenRect();
    if (color.w <= 0.f || rect.width <= 0.f || rect.height <= 0.f) return;
    const SDL_FRect px = ToPixels(rect);
    const glm::vec2 min{px.x, px.y}, max{px.x + px.w, px.y + px.h};
    const auto* sprite = dynamic_cast<const SpriteRenderer*>(&graphic);
    // A graphic that is not a SpriteRenderer passes an empty name, which ShapeOf turns into a
    // plain rectangle.
    batch_.AddConvex(ShapeOf(sprite ? sprite->sprite : "", min, max, false, frame_.scale()),
                     ToSdlColor(color));
}

void HudRenderer::DrawLabel(const Label& label) {
    // A label mirrored by a negative scale still needs a positive font size: size 30 at a vertical
    // scale of -0.5 gives 15.
    const float scale = std::abs(label.transform().lossyScale().y);
    const glm::vec4 color = label.drawColor();
    DrawText(label.text, label.screenRect(), label.fontSize * scale, label.bold, color,
             label.alignment, {label.outlineWidth, label.outlineColor});
}

void HudRenderer::DrawText(const std::string& text, const Rect& rect, float fontSize, bool bold,
                           const glm::vec4& color, Alignment alignment,
                           const TextRenderer::Outline& outline) {
    if (text.empty() || color.w <= 0.f) return;
    // Text goes straight to the renderer, so shapes queued earlier must be drawn now or they would
    // land on top of it. Empty or invisible text returns before this and does not split the batch.
    batch_.Flush();
    // The font size arrives in reference units and is scaled only here: 40 at a frame scale of 0.5
    // is drawn at 20 pixels.
    text_.DrawInBox(text, ToPixels(rect), fontSize * frame_.scale(), bold, color, alignment,
                    outline);
}

void HudRenderer::DrawGui(const GuiCommand& command) {
    const SDL_FRect px = ToPixels(command.rect);
    const glm::vec2 min{px.x, px.y}, max{px.x + px.w, px.y + px.h};
    const float corner = 6.f * frame_.scale();
    switch (command.kind) {
        case GuiCommand::Kind::Label:
            DrawText(command.text, command.rect, static_cast<float>(command.fontSize), false,
                     command.color, command.alignment);
            break;
        case GuiCommand::Kind::Button:
            batch_.AddConvex(shapes::RoundedRectangle(min, max, corner, 3),
                             ToSdlColor(command.held ? kGuiButtonHeld : kGuiButton));
            DrawText(command.text, command.rect, static_cast<float>(command.fontSize), false,
                     kGuiText, Alignment::MiddleCenter);
            break;
        case GuiCommand::Kind::Window: {
            batch_.AddConvex(shapes::RoundedRectangle(min, max, corner, 3), ToSdlColor(kGuiWindow));
            // The bar is built in reference units from the window's top edge, so its height scales
            // with the window. It is drawn after the background to lie over it, and the title is
            // centred in the bar alone.
            const Rect bar(command.rect.x, command.rect.y, command.rect.width,
                           GuiContext::kTitleBarHeight);
            const SDL_FRect barPx = ToPixels(bar);
            batch_.AddConvex(
                shapes::Rectangle({barPx.x, barPx.y}, {barPx.x + barPx.w, barPx.y + barPx.h}),
                ToSdlColor(kGuiTitleBar));
            DrawText(command.text, bar, 0.75f * GuiContext::kTitleBarHeight, true, kGuiText,
                     Alignment::MiddleCenter);
            break;
        }
    }
}

}  // namespace engine
