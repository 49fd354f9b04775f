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

int SteppedSize(float pixelSize) {
    if (pixelSize <= 16.f) return RoundedSize(pixelSize);
    const float step = std::round(std::log(pixelSize) / std::log(kSizeStep));
    return RoundedSize(std::pow(kSizeStep, step));
}

std::string KeyOf(const std::string& text, int size, bool bold, int wrap, int align) {
    std::string key;
    key.reserve(text.size() + 24);
    key += std::to_string(size);
    key += bold ? 'b' : 'r';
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
    const int i = static_cast<int>(a);
    return {0.5f * static_cast<float>(i % 3), 0.5f * static_cast<float>(i / 3)};
}

// Said once a run, however many renderers come and go.
void WarnOnce(const std::string& text) {
    static bool told = false;
    if (!told) Log::Warning(text);
    told = true;
}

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
    Clear();
    bold_.reset();  // fonts close before SDL_ttf stops
    regular_.reset();
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextRenderer::FontFor(bool bold, int pixelSize) {
    TTF_Font* font = bold && bold_ ? bold_.get() : regular_.get();
    if (font && TTF_SetFontSize(font, pixelSize) != 0) return nullptr;
    return font;
}

void TextRenderer::DrawInBox(const std::string& text, const SDL_FRect& box, float pixelSize,
                             bool bold, const glm::vec4& color, Alignment alignment) {
    if (!available() || text.empty() || color.w <= 0.f || pixelSize < 1.f) return;
    const int size = RoundedSize(pixelSize);
    const bool breaks = text.find('\n') != std::string::npos;
    int wrap = breaks ? 0 : -1;
    const int align = WrappedAlign(alignment);
    const Entry* entry = Get(text, size, bold, wrap, breaks ? align : 0);
    if (entry && box.w >= 1.f && static_cast<float>(entry->width) > box.w + 0.5f) {
        wrap = static_cast<int>(box.w);
        entry = Get(text, size, bold, wrap, align);
    }
    if (!entry || !entry->texture) return;
    const glm::vec2 spare{box.w - static_cast<float>(entry->width),
                          box.h - static_cast<float>(entry->height)};
    const glm::vec2 at = glm::vec2(box.x, box.y) + spare * AlignmentWeights(alignment);
    Draw(*entry,
         {std::round(at.x), std::round(at.y), static_cast<float>(entry->width),
          static_cast<float>(entry->height)},
         color);
}

void TextRenderer::DrawCentered(const std::string& text, glm::vec2 center, float pixelSize,
                                bool bold, const glm::vec4& color) {
    if (!available() || text.empty() || color.w <= 0.f || pixelSize < 1.f) return;
    const int size = SteppedSize(pixelSize);
    const Entry* entry = Get(text, size, bold, text.find('\n') != std::string::npos ? 0 : -1,
                             TTF_WRAPPED_ALIGN_CENTER);
    if (!entry || !entry->texture) return;
    const float stretch =
        std::min(pixelSize, static_cast<float>(kLargestPixelSize)) / static_cast<float>(size);
    const float w = static_cast<float>(entry->width) * stretch;
    const float h = static_cast<float>(entry->height) * stretch;
    Draw(*entry, {center.x - 0.5f * w, center.y - 0.5f * h, w, h}, color);
}

glm::vec2 TextRenderer::Measure(const std::string& text, float pixelSize, bool bold) {
    if (!available() || text.empty()) return {0.f, 0.f};
    const Entry* entry =
        Get(text, RoundedSize(pixelSize), bold, text.find('\n') != std::string::npos ? 0 : -1, 0);
    if (!entry) return {0.f, 0.f};
    return {static_cast<float>(entry->width), static_cast<float>(entry->height)};
}

const TextRenderer::Entry* TextRenderer::Get(const std::string& text, int pixelSize, bool bold,
                                             int wrapWidth, int align) {
    std::string key = KeyOf(text, pixelSize, bold, wrapWidth, align);
    if (auto found = cache_.find(key); found != cache_.end()) {
        ages_.splice(ages_.begin(), ages_, found->second.age);
        return &found->second;
    }
    Entry entry = Render(text, pixelSize, bold, wrapWidth, align);
    while (cache_.size() >= kMaxCached) EvictOldest();
    ages_.push_front(key);
    entry.age = ages_.begin();
    return &cache_.emplace(std::move(key), std::move(entry)).first->second;
}

TextRenderer::Entry TextRenderer::Render(const std::string& text, int pixelSize, bool bold,
                                         int wrapWidth, int align) {
    Entry entry;
    TTF_Font* font = FontFor(bold, pixelSize);
    if (!font) return entry;
    const SDL_Color white{255, 255, 255, 255};
    SdlPtr<SDL_Surface> surface;
    if (wrapWidth < 0) {
        surface.reset(TTF_RenderUTF8_Blended(font, text.c_str(), white));
    } else {
        TTF_SetFontWrappedAlign(font, align);
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                     static_cast<Uint32>(wrapWidth)));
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
    SDL_SetTextureColorMod(entry.texture.get(), static_cast<Uint8>(c.x), static_cast<Uint8>(c.y),
                           static_cast<Uint8>(c.z));
    SDL_SetTextureAlphaMod(entry.texture.get(), static_cast<Uint8>(c.w));
    DriverTime::Scope driver;
    SDL_RenderCopyF(renderer_, entry.texture.get(), nullptr, &target);
}

void TextRenderer::EvictOldest() {
    if (ages_.empty()) return;
    cache_.erase(ages_.back());
    ages_.pop_back();
}

void TextRenderer::Clear() {
    cache_.clear();
    ages_.clear();
}

}  // namespace engine
