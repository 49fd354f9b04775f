/*
 * Replays scripted input instead of reading a device. Queued steps wait in one deque; RunFrames
 * pumps one step, then ticks the engine, which calls back into Render, so a step's effect is
 * visible to the frame that follows it.
 */
#include "platform/backend/HeadlessBackend.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace engine {

bool HeadlessBackend::PumpEvents(Engine& engine) {
    if (!queue_.empty()) {
        auto action = std::move(queue_.front());
        queue_.pop_front();
        if (action) action(engine);
    }
    return !engine.quitRequested();
}

void HeadlessBackend::Render(Engine&) {
    ++rendered_;
}

void HeadlessBackend::QueueTap(glm::vec2 p) {
    queue_.push_back([p](Engine& e) {
        e.input().SetPointerPosition(p);
        e.input().PressButton(0);
    });
    queue_.push_back([](Engine& e) { e.input().ReleaseButton(0); });
}

// Fills frames + 2 queue slots. From x = 0 to x = 100 over 4 frames: press at 0, moves to 25, 50,
// 75 and 100, then a release, six frames in all. A count below 1 becomes 1, which also avoids
// dividing by zero.
void HeadlessBackend::QueueDrag(glm::vec2 from, glm::vec2 to, int frames) {
    if (frames < 1) frames = 1;
    queue_.push_back([from](Engine& e) {
        e.input().SetPointerPosition(from);
        e.input().PressButton(0);
    });
    for (int i = 1; i <= frames; ++i) {
        const glm::vec2 p =
            from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
        queue_.push_back([p](Engine& e) { e.input().SetPointerPosition(p); });
    }
    queue_.push_back([](Engine& e) { e.input().ReleaseButton(0); });
}

int RunFrames(Engine& engine, Backend& backend, int frames) {
    Backend* previous = engine.backend();
    engine.SetBackend(&backend);
    int ran = 0;
    for (; ran < frames; ++ran) {
        // A step that asks to quit ends the run before its own tick, so that frame is not counted.
        if (!backend.PumpEvents(engine) || engine.quitRequested()) break;
        engine.Tick(backend.NextFrameTime(engine));
    }
    engine.SetBackend(previous);
    return ran;
}

int RunSeconds(Engine& engine, Backend& backend, double seconds) {
    const float dt = backend.NextFrameTime(engine);
    // Rounds to the nearest whole frame: 1.1 s at 0.25 s per frame is 4.4, so 4 frames run. A zero
    // or negative frame time runs none.
    const int frames = dt > 0 ? static_cast<int>(std::llround(seconds / dt)) : 0;
    return RunFrames(engine, backend, frames);
}

}  // namespace engine
