/*
 * Opens a window or an off-screen picture, draws the engine's world and HUD into it, passes window
 * events on and paces the frames. Both ways of creation fill one Impl, which holds the SDL
 * objects, the current letterbox and the focus flags. Render measures the output, fits a frame
 * texture to it, draws the world and then the HUD, and copies the texture between the bars;
 * without a texture it draws straight to the output. Screenshots read that texture, so a frame
 * must have been rendered first. Events update the same layout and focus state between frames.
 */
#include "platform/sdl/SdlBackend.h"

#include "platform/sdl/DriverTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/sdl/GeometryBatch.h"
#include "platform/sdl/HudRenderer.h"
#include "platform/sdl/PointerRouter.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/WorldRenderer.h"

namespace engine {

namespace {

const glm::vec4 kGround{0.62f, 0.74f, 0.55f, 1.f};
const SDL_Color kBars{18, 20, 26, 255};
// The longest step handed to the game, in seconds: after a stall of 2 s it moves on by 0.1 s.
constexpr float kLongestFrame = 0.1f;
// Stands in for a measured time when there is no earlier frame to measure from.
constexpr float kFirstFrame = 1.f / 60.f;

std::string SdlError(const std::string& what) {
    return what + ": " + SDL_GetError();
}

// The index is the one SDL_CreateRenderer takes. There -1 means the first driver that meets the
// flags, so a name not found must not be passed on as if it were a choice.
int DriverIndex(const char* wanted) {
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == wanted) return i;
    }
    return -1;
}

// OpenGL where there is one, whatever SDL prefers next, software last. A
// driver named in SDL_RENDER_DRIVER wins over our preference.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool vsync) {
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const Uint32 accelerated = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | sync;
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // An empty hint counts as none. With a driver named, gl stays -1 and the general call below
    // lets SDL follow the hint.
    const int gl = chosen && *chosen ? -1 : DriverIndex("opengl");
    if (gl >= 0)
        if (SDL_Renderer* r = SDL_CreateRenderer(window, gl, accelerated)) return r;
    // Also reached when OpenGL is listed but its renderer cannot be created on this window.
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, accelerated)) return r;
    return SDL_CreateRenderer(window, -1,
                              SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE | sync);
}

// SDL video starts with the first window and stays up, with the OpenGL
// library loaded, for the rest of the process: unloading Mesa's driver leaks
// its allocations (and quitting SDL with it loaded leaks SDL's), which fails
// every sanitizer run that ever opened a window.
bool StartVideoOnce(std::string* error) {
    // Set only when everything below has succeeded, so a failed start can be tried again with the
    // next window.
    static bool started = false;
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SdlError("SDL video did not start");
        return false;
    }
    // When no window system answers, SDL settles on its invisible offscreen
    // driver. Unless that was asked for (tests do), it means there is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        // Undoes the start above; `started` stays false, and the next call starts the subsystem
        // again.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *error = "no window system answered";
        return false;
    }
    SDL_GL_LoadLibrary(nullptr);  // may fail: without OpenGL the software renderer draws
    started = true;
    return true;
}

// The size asked for, or the reference frame fitted to the first screen.
glm::ivec2 WindowSize(const SdlOptions& options) {
    // Both sides must be positive; a width given without a height is ignored.
    if (options.width > 0 && options.height > 0) return {options.width, options.height};
    SDL_Rect usable{0, 0, 0, 0};
    // After a failure FitWindow is given a plain 0 x 0 and not a half-filled rectangle.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    return FitWindow(
        {static_cast<int>(Letterbox::kReference.x), static_cast<int>(Letterbox::kReference.y)},
        {usable.w, usable.h});
}

}  // namespace

// Holds either a window (Create) or a picture (CreateOffscreen), not both; methods tell the two
// cases apart by testing `window`. The renderer, text and batch exist once Prepare has run.
struct SdlBackend::Impl {
    // Declared in the order they depend on each other, so they go in reverse.
    SdlPtr<SDL_Surface> picture;  // what an off-screen renderer draws into
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Renderer> renderer;
    SdlPtr<SDL_Texture> frameTexture;  // the reference frame, at the window's scale
    std::unique_ptr<TextRenderer> text;
    std::optional<GeometryBatch> batch;
    // The size of frameTexture in pixels, 0 x 0 while there is no texture.
    glm::ivec2 frameSize{0};
    bool canTarget = true;  // the renderer can draw into a texture
    // True while frameTexture holds a finished frame; replacing or losing the texture clears it.
    bool hasFrame = false;
    // Set by a quit or close event and not cleared again, so PumpEvents keeps returning false.
    bool closed = false;
    // What the window system last said; the player has the game when it has
    // the focus, is not minimised and the app is not in the background.
    bool hasFocus = true;
    bool minimised = false;
    bool background = false;

    WorldRenderer world;
    PointerRouter pointer;
    Letterbox windowBox;
    SdlFrameStats stats;
    // The performance counter at the last frame. 0 means there is nothing to measure from, and
    // NextFrameTime then returns kFirstFrame.
    Uint64 lastCounter = 0;

    // Mouse and finger positions are mapped with this size. An off-screen picture has one point
    // per pixel.
    glm::vec2 WindowPoints() const {
        int w = 0, h = 0;
        if (window) {
            SDL_GetWindowSize(window.get(), &w, &h);
        } else if (picture) {
            w = picture->w;
            h = picture->h;
        }
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    // Pixels and points are read together, so drawing and pointer mapping agree. A 360 x 640 point
    // window with 720 x 1280 pixels has scale 1, and a click at (180, 320) lands at (360, 640) in
    // the reference frame.
    void UpdateLayout() {
        int w = 0, h = 0;
        // If the size cannot be read, the last known box stays in use.
        if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0) return;
        windowBox = Letterbox({static_cast<float>(w), static_cast<float>(h)}, WindowPoints());
    }

    // A texture of the frame's size in pixels; null when the renderer cannot
    // draw into textures, and then the frame goes straight to the window.
    void EnsureFrameTexture() {
        if (!canTarget) return;
        const glm::vec2 size = windowBox.size();
        // An output of 500 x 800 has scale 0.625 and needs a 450 x 800 texture. The lower bound of
        // 1 is there because a texture cannot have an empty side.
        const glm::ivec2 wanted{std::max(1, static_cast<int>(std::lround(size.x))),
                                std::max(1, static_cast<int>(std::lround(size.y)))};
        // The texture is kept from frame to frame and made anew only when the rounded size
        // changes.
        if (frameTexture && wanted == frameSize) return;
        frameTexture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, wanted.x, wanted.y));
        frameSize = frameTexture ? wanted : glm::ivec2(0);
        hasFrame = false;
        if (!frameTexture) {
            // Not tried again after one failure: later frames go straight to the window, and
            // SaveScreenshot refuses.
            canTarget = false;
            Log::Warning(SdlError("render: no frame texture, drawing straight to the window"));
        }
    }

    // Where the reference frame is drawn in the current render target.
    Letterbox FrameBox() const {
        // The texture is the frame without its bars, so its box starts at the corner: for a 450 x
        // 800 texture the scale is 0.625 and the origin (0, 0), while in a 500 x 800 window the
        // frame starts at x = 25.
        if (!frameTexture) return windowBox;
        const glm::vec2 size{static_cast<float>(frameSize.x), static_cast<float>(frameSize.y)};
        return Letterbox(size, size);
    }

    // Drawing straight to the window, the whole output gets the bar colour and then the frame's
    // area the ground colour. With a texture only the ground is needed here, as ShowFrame paints
    // the bars.
    void ClearFrame(const Letterbox& box) {
        const SDL_Color ground = ToSdlColor(kGround);
        if (!frameTexture) {
            SDL_SetRenderDrawColor(renderer.get(), kBars.r, kBars.g, kBars.b, kBars.a);
            SDL_RenderClear(renderer.get());
            const SDL_FRect area{box.origin().x, box.origin().y, box.size().x, box.size().y};
            SDL_SetRenderDrawColor(renderer.get(), ground.r, ground.g, ground.b, 255);
            SDL_RenderFillRectF(renderer.get(), &area);
            return;
        }
        SDL_SetRenderDrawColor(renderer.get(), ground.r, ground.g, ground.b, 255);
        SDL_RenderClear(renderer.get());
    }

    void DrawWorld(Engine& engine, const Letterbox& box) {
        world.Build(engine);
        world.Paint(
            [&](const WorldTriangle& t) {
                batch->AddTriangle(box.ReferenceToPixel(t.points[0]),
                                   box.ReferenceToPixel(t.points[1]),
                                   box.ReferenceToPixel(t.points[2]), ToSdlColor(t.color));
            },
            [&](const WorldText& t) {
                // Text does not go through the batch. Triangles queued so far must be drawn first,
                // or they would later cover a text that belongs on top of them.
                batch->Flush();
                // Font sizes are in reference units: 32 at scale 0.625 is drawn at 20 pixels.
                text->DrawCentered(t.text, box.ReferenceToPixel(t.position),
                                   t.fontSize * box.scale(), t.bold, t.color,
                                   {t.outlineWidth, t.outlineColor});
            });
        // Triangles painted after the last text are still queued and have to be out before the HUD
        // is drawn over them.
        batch->Flush();
        stats.worldTriangles = static_cast<int>(world.triangles().size());
        stats.worldTexts = static_cast<int>(world.texts().size());
    }

    void ShowFrame() {
        if (!frameTexture) return;
        // The target must be the window again before the bars, the copy and the present.
        SDL_SetRenderTarget(renderer.get(), nullptr);
        SDL_SetRenderDrawColor(renderer.get(), kBars.r, kBars.g, kBars.b, kBars.a);
        SDL_RenderClear(renderer.get());
        // The area has exactly the texture's size, so pixels are copied one to one and not
        // resampled. Only the corner needs rounding.
        const SDL_Rect area{static_cast<int>(std::lround(windowBox.origin().x)),
                            static_cast<int>(std::lround(windowBox.origin().y)), frameSize.x,
                            frameSize.y};
        SDL_RenderCopy(renderer.get(), frameTexture.get(), nullptr, &area);
    }

    void Render(Engine& engine) {
        // Layout, texture and box depend on each other in this order: the texture takes its size
        // from the layout, and the box depends on whether there is a texture.
        UpdateLayout();
        EnsureFrameTexture();
        if (frameTexture) SDL_SetRenderTarget(renderer.get(), frameTexture.get());
        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
        const Letterbox box = FrameBox();
        batch->ResetStats();
        {
            // The inner block ends this scope before the world is drawn, so it covers the clear
            // alone.
            DriverTime::Scope driver;
            ClearFrame(box);
        }
        DrawWorld(engine, box);
        HudRenderer(*text, *batch).Draw(engine, box);
        // Read after the HUD, which shares the batch, so the count covers both.
        stats.geometryCalls = batch->drawCalls();
        {
            DriverTime::Scope driver;
            ShowFrame();
            SDL_RenderPresent(renderer.get());
        }
        // Without a texture there is nothing to read back later, since a window's contents are not
        // dependable after a present.
        hasFrame = frameTexture != nullptr;
    }

    // What every renderer needs once it exists: PNG saving, text, the batch.
    // `frameTextureAllowed`: the frame may be drawn into a texture first (the
    // browser's renderer is faster without).
    void Prepare(bool frameTextureAllowed) {
        // A failure costs only the screenshots, so it is logged and the game starts anyway.
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
            Log::Warning(std::string("screenshots: PNG support did not start: ") + IMG_GetError());
        canTarget = frameTextureAllowed;
        SDL_RendererInfo info;
        // If the renderer gives no information, the wish stands, and EnsureFrameTexture finds out
        // by trying.
        if (canTarget && SDL_GetRendererInfo(renderer.get(), &info) == 0)
            canTarget = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        text = std::make_unique<TextRenderer>(renderer.get());
        batch.emplace(renderer.get());
        // Pointer events can arrive before the first Render and need the real size by then.
        UpdateLayout();
    }

    // The renderer may lose its textures (a device reset on some drivers).
    void HandleRenderReset(Uint32 type) {
        // The next Render makes a new texture, as it finds none.
        frameTexture.reset();
        frameSize = glm::ivec2(0);
        hasFrame = false;
        // A targets reset spoils only textures that are drawn into. A device reset takes the
        // ordinary ones too, so the text renderer has to start over.
        if (type == SDL_RENDER_DEVICE_RESET) text->Clear();
    }

    // Minimising can bring a focus event and a minimise event together. Comparing the engine's
    // state before and after lets the log line and the clock reset happen once, on the real
    // change.
    void ReportFocus(Engine& engine) {
        const bool wasPaused = engine.suspended();
        engine.SetFocused(hasFocus && !minimised && !background);
        if (engine.suspended() == wasPaused) return;
        lastCounter = 0;  // the first frame back is a normal one, not the pause
        Log::Info(engine.suspended() ? "window: in the background, the game pauses"
                                     : "window: focus back, the game goes on");
    }

    void HandleWindowEvent(const SDL_WindowEvent& w, Engine& engine) {
        switch (w.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                hasFocus = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                hasFocus = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised = true;
                break;
            // Maximising a minimised window also brings it back. Focus is tracked apart, so a
            // window restored without focus is still reported as unfocused.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised = false;
                break;
            default:
                return;
        }
        ReportFocus(engine);
    }

    // Returns false when the window should close; the caller records that in `closed`.
    bool HandleEvent(const SDL_Event& e, Engine& engine) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                // Events of another window in the same process are dropped without ending the
                // loop.
                if (e.window.windowID != SDL_GetWindowID(window.get())) return true;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                // Done at once and not left to Render, so pointer events later in the same queue
                // are mapped with the new size.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateLayout();
                HandleWindowEvent(e.window, engine);
                return true;
            // A phone's app switcher.
            case SDL_APP_WILLENTERBACKGROUND:
            // Either event is enough; the second of the pair finds nothing changed and is not
            // logged.
            case SDL_APP_DIDENTERBACKGROUND:
                background = true;
                ReportFocus(engine);
                return true;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                background = false;
                ReportFocus(engine);
                return true;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                HandleRenderReset(e.type);
                return true;
            default:
                pointer.Route(e, engine.input(), windowBox, WindowPoints());
                return true;
        }
    }
};

// Each failure returns early, and the half-filled Impl then releases what it already holds.
std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error) *error = reason;
        return std::unique_ptr<SdlBackend>();
    };
    std::string reason;
    if (!StartVideoOnce(&reason)) return fail(reason);
    auto impl = std::make_unique<Impl>();
    // SDL reads this hint when a texture is created, so it has to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The click that brings the window to the front also reaches the game and is not swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The software renderer shows its frame straight through the window
    // system; SDL would otherwise pass it through an OpenGL texture, about a
    // fifth slower under Xvfb.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    Uint32 flags = options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    const glm::ivec2 size = WindowSize(options);
    impl->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.x, size.y, flags));
    if (!impl->window) return fail(SdlError("cannot open a window"));
    // A quarter of the 720 x 1280 reference frame, so the smallest window has the same aspect.
    SDL_SetWindowMinimumSize(impl->window.get(), 180, 320);

    impl->renderer.reset(CreateRenderer(impl->window.get(), options.vsync));
    if (!impl->renderer) return fail(SdlError("cannot create a renderer"));
    impl->Prepare(options.frameTexture);

    auto backend = std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
    Log::Info("window: " + std::string(SDL_GetCurrentVideoDriver()) + " video, " +
              backend->rendererName() + " renderer");
    return backend;
}

// SDL video is not started here: a software renderer on a surface needs neither a window nor a
// display.
std::unique_ptr<SdlBackend> SdlBackend::CreateOffscreen(glm::ivec2 size, std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error) *error = reason;
        return std::unique_ptr<SdlBackend>();
    };
    if (size.x < 1 || size.y < 1) return fail("an off-screen picture needs a size");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    auto impl = std::make_unique<Impl>();
    impl->picture.reset(
        SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!impl->picture) return fail(SdlError("no memory for an off-screen picture"));
    impl->renderer.reset(SDL_CreateSoftwareRenderer(impl->picture.get()));
    if (!impl->renderer) return fail(SdlError("cannot create the software renderer"));
    // The frame texture is asked for here because SaveScreenshot reads the frame from it.
    impl->Prepare(true);
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined in this file because the unique_ptr can only destroy Impl where its full type is known.
SdlBackend::~SdlBackend() = default;

bool SdlBackend::PumpEvents(Engine& engine) {
    if (!impl_->window) return !engine.quitRequested();  // off-screen: no events
    // Asked on every call with a window, since a touch device may turn up while the game runs.
    engine.input().SetTouchSupported(SDL_GetNumTouchDevices() > 0);
    impl_->pointer.BeginFrame(engine.input());
    SDL_Event e;
    // The queue is emptied even after a close event, so `closed` is checked only at the end.
    while (SDL_PollEvent(&e))
        if (!impl_->HandleEvent(e, engine)) impl_->closed = true;
#ifndef __EMSCRIPTEN__
    // Suspended, sleep until the window system says something (or a while has
    // passed) instead of spinning through empty frames. (A browser's frame
    // loop must never block; the page calls it only when it draws anyway.)
    constexpr int kSuspendedWaitMs = 100;
    // The wait takes one event off the queue, so it has to be handled here or it would be lost.
    // Others that came with it stay for the next call.
    if (engine.suspended() && !impl_->closed && SDL_WaitEventTimeout(&e, kSuspendedWaitMs))
        if (!impl_->HandleEvent(e, engine)) impl_->closed = true;
#endif
    return !impl_->closed && !engine.quitRequested();
}

void SdlBackend::Render(Engine& engine) {
    impl_->Render(engine);
}

// Returns the seconds the game should advance, sleeping first if the last frame was quicker than
// the target rate allows.
float SdlBackend::NextFrameTime(Engine& engine) {
    if (engine.suspended()) {
        // Forgetting the last frame keeps the suspended time out of the first step afterwards.
        impl_->lastCounter = 0;
        return 0.f;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 now = SDL_GetPerformanceCounter();
    if (impl_->lastCounter == 0) {
        impl_->lastCounter = now;
        return kFirstFrame;
    }
    const int target = engine.time().targetFrameRate();
    if (target > 0) {
        const double wanted = 1.0 / target;
        double elapsed = static_cast<double>(now - impl_->lastCounter) / frequency;
        if (elapsed < wanted) {
            // At a target of 60 a frame has 16.7 ms; when 10 ms have passed, 6.7 ms remain and are
            // cut to a 6 ms sleep.
            SDL_Delay(static_cast<Uint32>((wanted - elapsed) * 1000.0));
            // Read again so that the time slept counts in the step returned.
            now = SDL_GetPerformanceCounter();
        }
    }
    const double elapsed = static_cast<double>(now - impl_->lastCounter) / frequency;
    // The true time is stored, not the capped one, so what the cap below cuts off is dropped and
    // not made up in later frames.
    impl_->lastCounter = now;
    return std::min(static_cast<float>(elapsed), kLongestFrame);
}

bool SdlBackend::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        Log::Warning("screenshot: " + reason);
        return false;
    };
    Impl& s = *impl_;
    if (!s.canTarget) return fail("this renderer keeps no copy of the frame");
    // Also the case just after a resize or a renderer reset, until the next Render has filled the
    // new texture.
    if (!s.hasFrame) return fail("no frame has been drawn yet");
    SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormat(0, s.frameSize.x, s.frameSize.y, 32,
                                                               SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return fail(SdlError("no memory for the picture"));
    SDL_Renderer* renderer = s.renderer.get();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    // Pixels are read from the current target, so the texture is made the target for the read.
    SDL_SetRenderTarget(renderer, s.frameTexture.get());
    const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                          surface->pixels, surface->pitch);
    // Restored before the result is checked, so a failed read does not leave later drawing going
    // into the texture.
    SDL_SetRenderTarget(renderer, previous);
    if (read != 0) return fail(SdlError("cannot read the frame back"));
    if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
        return fail("cannot write " + file.string() + ": " + IMG_GetError());
    return true;
}

// Off-screen gives 0, which is not a valid SDL window id.
uint32_t SdlBackend::windowId() const {
    return impl_->window ? SDL_GetWindowID(impl_->window.get()) : 0;
}

bool SdlBackend::offscreen() const {
    return !impl_->window;
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl_->renderer.get(), &info) != 0) return "unknown";
    return info.name;
}

Letterbox SdlBackend::letterbox() const {
    // Measured afresh because the window may have changed since the last frame. This also updates
    // the box used for pointer events.
    impl_->UpdateLayout();
    return impl_->windowBox;
}

// The reference stays valid as long as the backend, and its numbers change with the next Render.
const SdlFrameStats& SdlBackend::lastFrame() const {
    return impl_->stats;
}

}  // namespace engine
