#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlOptions.h"

namespace engine {

// Frame statistics of the latest Render, for diagnostics and tests.
struct SdlFrameStats {
    int worldTriangles = 0;
    int worldTexts = 0;
    int geometryCalls = 0;  // SDL_RenderGeometry calls
};

// A real window: an SDL2 window and renderer, text with SDL2_ttf, screenshots
// with SDL2_image. The world is projected with the live camera and drawn with
// the renderer's triangle call, far to near; the HUD goes on top. The frame
// is drawn at the reference aspect into a texture, which is letterboxed into
// the window, so the last frame can still be saved after it was shown.
class SdlBackend : public Backend {
public:
    // Null, with the reason in `error`, when no window can be opened (no
    // display, say): the caller runs headless instead.
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string* error);
    // No window at all: SDL's software renderer draws into a picture in memory
    // of `size` pixels, so a run without a display can still save its frame.
    // Needs neither a display nor SDL's video; null with the reason when even
    // that fails.
    static std::unique_ptr<SdlBackend> CreateOffscreen(glm::ivec2 size, std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* name() const override { return "sdl"; }
    bool PumpEvents(Engine& engine) override;
    void Render(Engine& engine) override;
    // Real time since the previous frame, at most 0.1 s; paces the loop to
    // the engine's target frame rate when one is set.
    float NextFrameTime(Engine& engine) override;
    // A PNG of the last rendered frame, the reference frame without the bars.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error) override;

    bool offscreen() const;
    // SDL's id of the window, 0 off-screen.
    uint32_t windowId() const;
    // The SDL render driver in use ("opengl", "software", ...).
    std::string rendererName() const;
    // How the reference frame sits in the window as it is now.
    Letterbox letterbox() const;
    const SdlFrameStats& lastFrame() const;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
