#pragma once
#include <filesystem>
#include <string>

namespace engine {

class Engine;

// What the frame loop needs from a window (or from no window at all). The
// SDL2 backend and the headless backend implement it; game code never sees it.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Feeds this frame's input into the engine; false once the player closed the window.
    virtual bool PumpEvents(Engine& engine) = 0;
    // Draws the frame (called by Engine::Tick after LateUpdate and the camera blend).
    virtual void Render(Engine& engine) = 0;
    // Seconds the next frame lasts (fixed for headless, measured for a window).
    virtual float NextFrameTime(Engine& engine) = 0;
    virtual bool SaveScreenshot(const std::filesystem::path& /*file*/, std::string* error) {
        if (error) *error = "this backend has no picture to save";
        return false;
    }
};

}  // namespace engine
