/*
 * Turns strings into cached SDL textures and copies them to the renderer, tinted and placed. Both
 * draw calls pick a whole font size and ask Get for the plain text, which gives the layout, then
 * ask again for a baked version if there is an outline; the plain one is the fallback. Get looks
 * in cache_ and calls Render on a miss. cache_ and ages_ must hold the same keys at all times, and
 * the renderer must outlive this object because the textures belong to it.
 */
#include "platform/sdl/TextRenderer.h"

#include "platform/sdl/DriverTime.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr int kLargestPixelSize = 512;
// World text is rendered at sizes 8% apart and stretched in between.
constexpr float kSizeStep = 1.08f;

int RoundedSize(float pixelSize) {
    return std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kLargestPixelSize);
}

// Rounds to the nearest power of 1.08, so nearby sizes share a texture: 42 to 45 pixels all give
// step 49, which is 43.4 and becomes 43. At 16 pixels and below a step would be little more than a
// pixel at most, so whole sizes are used directly.
int SteppedSize(float pixelSize) {
    if (pixelSize <= 16.f) return RoundedSize(pixelSize);
    const float step = std::round(std::log(pixelSize) / std::log(kSizeStep));
    return RoundedSize(std::pow(kSizeStep, step));
}

// Names all that shapes the pixels: "Play" in bold 24 on one line gives "24b-1:0|Play". The colour
// of plain text is left out because it is applied when drawing; baked colours are in the pixels
// and so must be in the key. The text comes last, so its own characters cannot be taken for the
// fields before it.
std::string KeyOf(const std::string& text, int size, bool bold, int wrap, int align,
                  const SDL_Color* bake, int outline) {
    std::string key;
    key.reserve(text.size() + 40);
    key += std::to_string(size);
    key += bold ? 'b' : 'r';
    if (bake) {
        key += 'o';
        key += std::to_string(outline);
        for (int i = 0; i < 2; ++i) {
            key += ',';
            key += std::to_string((bake[i].r << 24) | (bake[i].g << 16) | (bake[i].b << 8) |
                                  bake[i].a);
        }
    }
    key += std::to_string(wrap);
    key += ':';
    key += std::to_string(align);
    key += '|';
    key += text;
    return key;
}

int WrappedAlign(Alignment a) {
    switch (a) {
        case Alignment::UpperLeft:
        case Alignment::MiddleLeft:
        case Alignment::LowerLeft:
            return TTF_WRAPPED_ALIGN_LEFT;
        case Alignment::UpperRight:
        case Alignment::MiddleRight:
        case Alignment::LowerRight:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_CENTER;
    }
}

// Where a w x h block sits in the box: 0, 0.5 or 1 of the spare room.
glm::vec2 AlignmentWeights(Alignment a) {
    // Relies on Alignment counting left to right, then top to bottom, in rows of three: value 5
    // gives (1, 0.5), the right edge at middle height.
    const int i = static_cast<int>(a);
    return {0.5f * static_cast<float>(i % 3), 0.5f * static_cast<float>(i / 3)};
}

// Said once a run, however many renderers come and go.
void WarnOnce(const std::string& text) {
    static bool told = false;
    if (!told) Log::Warning(text);
    told = true;
}

// The size given here is provisional: FontFor sets the real one before text is rendered.
SdlPtr<TTF_Font> OpenFont(const std::string& path) {
    return SdlPtr<TTF_Font>(TTF_OpenFont(path.c_str(), 24));
}

}  // namespace

std::string TextRenderer::FindFont(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef LOOPWAY_INSTALLED_FONTS
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path() / LOOPWAY_INSTALLED_FONTS / file;
        if (fs::is_regular_file(installed, ec)) return installed.lexically_normal().string();
    }
#endif
    // This path is not checked for existence; a missing file shows up when the constructor opens
    // the font.
    return (fs::path("/usr/share/fonts/truetype/dejavu") / file).string();
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, const std::string& regularFont,
                           const std::string& boldFont)
    : renderer_(renderer) {
    if (TTF_Init() != 0) {
        WarnOnce(std::string("text: SDL_ttf did not start (") + TTF_GetError() +
                 "); no text will be drawn");
        return;
    }
    // Set before the fonts are opened, so that the destructor matches TTF_Init with TTF_Quit even
    // when the regular font fails.
    ttfStarted_ = true;
    regular_ = OpenFont(regularFont);
    if (!regular_) {
        WarnOnce("text: cannot open font " + regularFont + " (" + TTF_GetError() +
                 "); no text will be drawn (the font comes with fonts-dejavu-core)");
        return;
    }
    bold_ = OpenFont(boldFont);  // without it bold text is drawn regular
}

TextRenderer::~TextRenderer() {
    // Textures go first, while the renderer still exists: destroying an SDL renderer also destroys
    // its textures.
    Clear();
    bold_.reset();  // fonts close before SDL_ttf stops
    regular_.reset();
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextRenderer::FontFor(bool bold, int pixelSize) {
    TTF_Font* font = bold && bold_ ? bold_.get() : regular_.get();
    // The size is set on the shared font object, so a returned font keeps it only until the next
    // call for the same font.
    if (font && TTF_SetFontSize(font, pixelSize) != 0) return nullptr;
    return font;
}

std::optional<TextRenderer::Baked> TextRenderer::BakeOf(const Outline& outline,
                                                        const glm::vec4& color, int pixelSize) {
    if (!(outline.width > 0.f) || outline.color.w <= 0.f) return std::nullopt;
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    Baked baked;
    // A width of 0.08 at size 40 is 3.2 and gives 3 pixels; 0.01 at size 24 would round to 0, so
    // at least one pixel is kept.
    baked.pixels =
        std::max(1, static_cast<int>(std::lround(outline.width * static_cast<float>(pixelSize))));
    // The text's own alpha stays out of the bake and is applied in Draw, so a fade reuses one
    // texture instead of adding an entry for each alpha.
    baked.fill = {byte(color.x), byte(color.y), byte(color.z), 255};
    baked.edge = {byte(outline.color.x), byte(outline.color.y), byte(outline.color.z),
                  byte(outline.color.w)};
    return baked;
}

void TextRenderer::DrawInBox(const std::string& text, const SDL_FRect& box, float pixelSize,
                             bool bold, const glm::vec4& color, Alignment alignment,
                             const Outline& outline) {
    if (!available() || text.empty() || color.w <= 0.f || pixelSize < 1.f) return;
    const int size = RoundedSize(pixelSize);
    const bool breaks = text.find('\n') != std::string::npos;
    int wrap = breaks ? 0 : -1;
    const int align = WrappedAlign(alignment);
    // A single line looks the same under every alignment, so it is asked for with 0 and all
    // alignments share one entry.
    const Entry* entry = Get(text, size, bold, wrap, breaks ? align : 0);
    // The half pixel of slack keeps a line that just fits from being wrapped. A box narrower than
    // one pixel is left alone, since its width would become 0, which means no wrapping by width.
    if (entry && box.w >= 1.f && static_cast<float>(entry->width) > box.w + 0.5f) {
        wrap = static_cast<int>(box.w);
        entry = Get(text, size, bold, wrap, align);
    }
    if (!entry || !entry->texture) return;
    // Negative when the text is larger than the box; centred text then spills over both sides
    // equally, and left-aligned text over the right.
    const glm::vec2 spare{box.w - static_cast<float>(entry->width),
                          box.h - static_cast<float>(entry->height)};
    const glm::vec2 at = glm::vec2(box.x, box.y) + spare * AlignmentWeights(alignment);
    SDL_FRect target{std::round(at.x), std::round(at.y), static_cast<float>(entry->width),
                     static_cast<float>(entry->height)};
    if (const auto baked = BakeOf(outline, color, size)) {
        // `entry` stays valid across this call: Get has just put it at the front of ages_, so
        // making room evicts another entry, and unordered_map keeps its elements in place when it
        // rehashes.
        const Entry* outlined = Get(text, size, bold, wrap, wrap == -1 ? 0 : align, baked);
        if (outlined && outlined->texture) {
            // The position came from the plain text, so moving out by the outline's width leaves
            // the letters where they would be without it.
            const auto grow = static_cast<float>(baked->pixels);
            target = {target.x - grow, target.y - grow, static_cast<float>(outlined->width),
                      static_cast<float>(outlined->height)};
            Draw(*outlined, target, {1.f, 1.f, 1.f, color.w});
            return;
        }
    }
    Draw(*entry, target, color);
}

void TextRenderer::DrawCentered(const std::string& text, glm::vec2 center, float pixelSize,
                                bool bold, const glm::vec4& color, const Outline& outline) {
    if (!available() || text.empty() || color.w <= 0.f || pixelSize < 1.f) return;
    const int size = SteppedSize(pixelSize);
    const int wrap = text.find('\n') != std::string::npos ? 0 : -1;
    const Entry* entry = Get(text, size, bold, wrap, TTF_WRAPPED_ALIGN_CENTER);
    if (!entry || !entry->texture) return;
    // A size of 42 is rendered at 43 and drawn at 42/43 of its width and height. Capping the
    // wanted size as well means text stops growing at kLargestPixelSize.
    const float stretch =
        std::min(pixelSize, static_cast<float>(kLargestPixelSize)) / static_cast<float>(size);
    const float w = static_cast<float>(entry->width) * stretch;
    const float h = static_cast<float>(entry->height) * stretch;
    if (const auto baked = BakeOf(outline, color, size)) {
        const Entry* outlined = Get(text, size, bold, wrap, TTF_WRAPPED_ALIGN_CENTER, baked);
        if (outlined && outlined->texture) {
            const float ow = static_cast<float>(outlined->width) * stretch;
            const float oh = static_cast<float>(outlined->height) * stretch;
            Draw(*outlined, {center.x - 0.5f * ow, center.y - 0.5f * oh, ow, oh},
                 {1.f, 1.f, 1.f, color.w});
            return;
        }
    }
    Draw(*entry, {center.x - 0.5f * w, center.y - 0.5f * h, w, h}, color);
}

glm::vec2 TextRenderer::Measure(const std::string& text, float pixelSize, bool bold) {
    if (!available() || text.empty()) return {0.f, 0.f};
    // Measuring renders the text and caches it. For a single line the key is the one DrawInBox
    // uses, so drawing it afterwards at that size costs no second render.
    const Entry* entry =
        Get(text, RoundedSize(pixelSize), bold, text.find('\n') != std::string::npos ? 0 : -1, 0);
    if (!entry) return {0.f, 0.f};
    return {static_cast<float>(entry->width), static_cast<float>(entry->height)};
}

const TextRenderer::Entry* TextRenderer::Get(const std::string& text, int pixelSize, bool bold,
                                             int wrapWidth, int align,
                                             const std::optional<Baked>& baked) {
    const SDL_Color colours[2] = {baked ? baked->fill : SDL_Color{},
                                  baked ? baked->edge : SDL_Color{}};
    std::string key = KeyOf(text, pixelSize, bold, wrapWidth, align, baked ? colours : nullptr,
                            baked ? baked->pixels : 0);
    if (auto found = cache_.find(key); found != cache_.end()) {
        // Splicing moves the list node without copying it, so the stored iterator remains valid.
        ages_.splice(ages_.begin(), ages_, found->second.age);
        return &found->second;
    }
    // A failed render is cached too, as an entry without a texture, so callers must check for
    // that. The loop below ends only because each cached entry has its key in ages_. The pointer
    // returned is good until the entry is evicted or Clear is called.
    Entry entry = Render(text, pixelSize, bold, wrapWidth, align, baked);
    while (cache_.size() >= kMaxCached) EvictOldest();
    ages_.push_front(key);
    entry.age = ages_.begin();
    return &cache_.emplace(std::move(key), std::move(entry)).first->second;
}

SdlPtr<SDL_Surface> TextRenderer::RenderSurface(TTF_Font* font, const std::string& text,
                                                int wrapWidth, int align) {
    // White, because tinting multiplies: white times a colour is that colour.
    const SDL_Color white{255, 255, 255, 255};
    if (wrapWidth < 0)
        return SdlPtr<SDL_Surface>(TTF_RenderUTF8_Blended(font, text.c_str(), white));
    TTF_SetFontWrappedAlign(font, align);
    return SdlPtr<SDL_Surface>(
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth)));
}

TextRenderer::Entry TextRenderer::Render(const std::string& text, int pixelSize, bool bold,
                                         int wrapWidth, int align,
                                         const std::optional<Baked>& baked) {
    Entry entry;
    TTF_Font* font = FontFor(bold, pixelSize);
    if (!font) return entry;
    SdlPtr<SDL_Surface> surface = RenderSurface(font, text, wrapWidth, align);
    if (surface && baked) {
        // The outline is the letters drawn fatter; the plain letters go on top of it.
        TTF_SetFontOutline(font, baked->pixels);
        SdlPtr<SDL_Surface> fat = RenderSurface(font, text, wrapWidth, align);
        // The font is shared by later texts, which would come out fat if the outline stayed set.
        TTF_SetFontOutline(font, 0);
        SdlPtr<SDL_Surface> both;
        if (fat)
            both.reset(
                SDL_CreateRGBSurfaceWithFormat(0, fat->w, fat->h, 32, SDL_PIXELFORMAT_ARGB8888));
        // Without a bake the entry stays empty, and the draw calls fall back to the plain text.
        if (!both) return entry;
        SDL_SetSurfaceBlendMode(fat.get(), SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(fat.get(), baked->edge.r, baked->edge.g, baked->edge.b);
        SDL_SetSurfaceAlphaMod(fat.get(), baked->edge.a);
        SDL_BlitSurface(fat.get(), nullptr, both.get(), nullptr);
        SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(surface.get(), baked->fill.r, baked->fill.g, baked->fill.b);
        // The fat letters reach out by the outline's width on each side, so the plain ones are
        // shifted by as much to sit in their middle.
        SDL_Rect at{baked->pixels, baked->pixels, surface->w, surface->h};
        SDL_BlitSurface(surface.get(), nullptr, both.get(), &at);
        surface = std::move(both);
    }
    if (!surface) return entry;  // remembered as unrenderable: no retry every frame
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    entry.width = surface->w;
    entry.height = surface->h;
    if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
    }
    return entry;
}

void TextRenderer::Draw(const Entry& entry, const SDL_FRect& target, const glm::vec4& color) {
    const glm::vec4 c = glm::clamp(color, 0.f, 1.f) * 255.f;
    // The tint stays on the texture, which other draws of the same text share, so it is set anew
    // before each copy.
    SDL_SetTextureColorMod(entry.texture.get(), static_cast<Uint8>(c.x), static_cast<Uint8>(c.y),
                           static_cast<Uint8>(c.z));
    SDL_SetTextureAlphaMod(entry.texture.get(), static_cast<Uint8>(c.w));
    DriverTime::Scope driver;
    SDL_RenderCopyF(renderer_, entry.texture.get(), nullptr, &target);
}

void TextRenderer::EvictOldest() {
    if (ages_.empty()) return;
    // The map entry goes first, because the key passed to erase is the string that pop_back
    // destroys.
    cache_.erase(ages_.back());
    ages_.pop_back();
}

void TextRenderer::Clear() {
    cache_.clear();
    ages_.clear();
}

}  // namespace engine
