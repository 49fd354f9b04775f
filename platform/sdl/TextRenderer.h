#pragma once
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include "platform/sdl/SdlHandles.h"
#include "platform/ui/Alignment.h"

namespace engine {

// An outline round the letters, its width a share of the text's size. An
// outlined text is baked in its two colours into one texture, so it fades as
// one piece (a dark outline under fading letters would show through them).
struct TextOutline {
    float width = 0.f;  // 0: none
    glm::vec4 color{0.f, 0.f, 0.f, 1.f};
};

// Draws text with SDL_ttf. Each distinct text is rendered once, in white, to
// a texture that is then tinted with the colour it is drawn in, so fades and
// colour changes cost nothing. The texture cache is bounded: the least
// recently drawn texts go first.
class TextRenderer {
public:
    static constexpr size_t kMaxCached = 384;

    // A font file by name: the copy installed beside the game
    // (../share/loopway/fonts) when there is one, else the system's DejaVu folder.
    static std::string FindFont(const std::string& file);

    // Without the regular font it says so once and draws nothing.
    explicit TextRenderer(SDL_Renderer* renderer,
                          const std::string& regularFont = FindFont("DejaVuSans.ttf"),
                          const std::string& boldFont = FindFont("DejaVuSans-Bold.ttf"));
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool available() const { return static_cast<bool>(regular_); }

    // Places the text inside `box` (output pixels) by `alignment`, wrapping it
    // at the box's width when one line would not fit.
    using Outline = TextOutline;

    void DrawInBox(const std::string& text, const SDL_FRect& box, float pixelSize, bool bold,
                   const glm::vec4& color, Alignment alignment, const Outline& outline = {});
    // Centres the text on a point. For text whose size changes smoothly (text
    // in the world, scaled by distance): sizes are rendered in steps and the
    // texture stretched to the exact size, so a moving camera does not fill
    // the cache.
    void DrawCentered(const std::string& text, glm::vec2 center, float pixelSize, bool bold,
                      const glm::vec4& color, const Outline& outline = {});
    // Width and height of one line (or of the lines of a text with line breaks).
    glm::vec2 Measure(const std::string& text, float pixelSize, bool bold);

    // Drops every cached texture (the renderer lost them, say).
    void Clear();
    size_t cachedCount() const { return cache_.size(); }

private:
    struct Entry {
        SdlPtr<SDL_Texture> texture;  // null: this text cannot be rendered
        int width = 0;
        int height = 0;
        std::list<std::string>::iterator age;
    };

    TTF_Font* FontFor(bool bold, int pixelSize);
    // Letters in `fill` over an outline `pixels` wide in `edge`: the texture
    // is that many pixels larger on every side than the plain text's.
    struct Baked {
        int pixels = 0;
        SDL_Color fill{255, 255, 255, 255};
        SDL_Color edge{0, 0, 0, 255};
    };
    // The bake of an outline for this text size, or null for none.
    static std::optional<Baked> BakeOf(const Outline& outline, const glm::vec4& color,
                                       int pixelSize);

    // wrapWidth 0: break at line breaks only, -1: one line.
    const Entry* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align,
                     const std::optional<Baked>& baked = std::nullopt);
    Entry Render(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align,
                 const std::optional<Baked>& baked);
    SdlPtr<SDL_Surface> RenderSurface(TTF_Font* font, const std::string& text, int wrapWidth,
                                      int align);
    void Draw(const Entry& entry, const SDL_FRect& target, const glm::vec4& color);
    void EvictOldest();

    SDL_Renderer* renderer_;
    bool ttfStarted_ = false;
    SdlPtr<TTF_Font> regular_;
    SdlPtr<TTF_Font> bold_;
    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> ages_;  // most recently drawn first
};

}  // namespace engine
