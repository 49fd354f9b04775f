#pragma once
#include <list>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/glm.hpp>

#include "platform/sdl/SdlHandles.h"
#include "platform/ui/Alignment.h"

namespace engine {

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
    void DrawInBox(const std::string& text, const SDL_FRect& box, float pixelSize, bool bold,
                   const glm::vec4& color, Alignment alignment);
    // Centres the text on a point. For text whose size changes smoothly (text
    // in the world, scaled by distance): sizes are rendered in steps and the
    // texture stretched to the exact size, so a moving camera does not fill
    // the cache.
    void DrawCentered(const std::string& text, glm::vec2 center, float pixelSize, bool bold,
                      const glm::vec4& color);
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
    // wrapWidth 0: break at line breaks only, -1: one line.
    const Entry* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align);
    Entry Render(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align);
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
