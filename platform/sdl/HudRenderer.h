#pragma once
#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

#include "platform/sdl/GeometryBatch.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/GuiContext.h"

namespace engine {

class Engine;
class Graphic;
class Image;
class Label;

// Draws the HUD over the world: every visible UI graphic in the UI's draw
// order, then the immediate-mode GUI. Shapes queue up in the batch, which is
// flushed before each text so the order on screen stays the draw order.
class HudRenderer {
public:
    HudRenderer(TextRenderer& text, GeometryBatch& batch) : text_(text), batch_(batch) {}

    void Draw(Engine& engine, const Letterbox& frame);

    // The shape an image's sprite name stands for, over a rectangle in pixels.
    static Polygon ShapeOf(const std::string& sprite, glm::vec2 min, glm::vec2 max,
                           bool preserveAspect, float referenceScale);

private:
    void DrawImage(const Image& image);
    void DrawLabel(const Label& label);
    void DrawPlain(const Graphic& graphic);
    // Particle systems placed on the HUD: their positions are screen units.
    void DrawHudParticles(Engine& engine);
    void DrawGui(const GuiCommand& command);
    void DrawText(const std::string& text, const Rect& rect, float fontSize, bool bold,
                  const glm::vec4& color, Alignment alignment,
                  const TextRenderer::Outline& outline = {});
    SDL_FRect ToPixels(const Rect& rect) const;

    TextRenderer& text_;
    GeometryBatch& batch_;
    Letterbox frame_;
};

}  // namespace engine
