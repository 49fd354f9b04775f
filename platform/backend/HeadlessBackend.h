#pragma once
#include <deque>
#include <functional>
#include <glm/glm.hpp>

#include "platform/backend/Backend.h"

namespace engine {

// No window and no sound: a fixed frame time and a queue of scripted pointer
// actions, one step consumed per frame. Tests and the scenario runner drive it.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(float frameTime = 1.f / 60.f) : frameTime_(frameTime) {}

    const char* name() const override { return "headless"; }
    bool PumpEvents(Engine& engine) override;
    void Render(Engine& engine) override;
    float NextFrameTime(Engine&) override { return frameTime_; }

    void SetFrameTime(float seconds) { frameTime_ = seconds; }
    float frameTime() const { return frameTime_; }
    // Primary pointer down at p this frame, up the next.
    void QueueTap(glm::vec2 p);
    // Press at `from`, move to `to` over `frames` frames, release.
    void QueueDrag(glm::vec2 from, glm::vec2 to, int frames);
    void QueueAction(std::function<void(Engine&)> action) { queue_.push_back(std::move(action)); }
    bool idle() const { return queue_.empty(); }
    uint64_t framesRendered() const { return rendered_; }

private:
    float frameTime_;
    std::deque<std::function<void(Engine&)>> queue_;
    uint64_t rendered_ = 0;
};

// Runs frames: pump input, tick, until `frames` have run or the game quits.
// Returns the number of frames run.
int RunFrames(Engine& engine, Backend& backend, int frames);
// Runs whole frames until `seconds` of frame time have passed.
int RunSeconds(Engine& engine, Backend& backend, double seconds);

}  // namespace engine
