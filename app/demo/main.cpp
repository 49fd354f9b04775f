// A tiny headless run of the engine layer: a few cars circle a loop, a crate
// drops with a bounce, a sign pulses, and a timed routine reports progress.
// It prints what happened so the play command has something real to run
// until the game itself lands.
#include <cstdio>
#include <string>

#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/path/BezierPath.h"
#include "platform/path/VertexPath.h"
#include "platform/tween/TweenManager.h"

using namespace engine;

namespace {

class LoopDriver : public Component {
public:
    // Borrowed, not owned, and read without a null check, so it has to be set before the first
    // Update; main points every car at its one shared loop.
    const VertexPath* path = nullptr;
    float speed = 6;
    float distance = 0;
    int laps = 0;
    void Update() override {
        const float before = distance;
        distance += speed * engine().time().deltaTime();
        // distance never wraps, so a lap is a rise in the whole number of path lengths: on a path
        // of 60, going from 59.9 to 60.1 takes the quotient from 0 to 1. A car that starts partway
        // round therefore gets its first lap on reaching the path's start, not after a full
        // length.
        if (static_cast<int>(distance / path->length()) >
            static_cast<int>(before / path->length())) {
            ++laps;
            Log::Info(gameObject().name + " finished lap " + std::to_string(laps));
        }
        transform().SetPosition(path->GetPointAtDistance(distance));
        transform().SetRotation(path->GetRotationAtDistance(distance));
    }
};

class Reporter : public Component {
public:
    void Start() override { StartCoroutine(Report()); }
    Routine Report() {
        // The loop has no exit of its own; each co_await hands control back to the engine, and
        // second counts finished waits rather than reading the clock.
        for (int second = 1;; ++second) {
            co_await WaitForSeconds(1.f);
            Log::Info("t = " + std::to_string(second) + " s, " +
                      std::to_string(engine().tweens().ActiveCount()) + " tweens running");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 6;
    // Stopping one short of argc keeps argv[i + 1] valid, so a trailing --seconds with no value is
    // ignored. The last one given wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);

    Log::SetEchoToStderr(false);
    // With the stderr echo off, this sink is what puts the log lines on stdout, beside the closing
    // summary.
    int sink = Log::AddSink([](const LogLine& line) { std::printf("%s\n", line.text.c_str()); });

    Engine engine;
    const VertexPath loop(
        BezierPath::Through({{-10, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0, 0, -10}, {-10, 0, 0}}));
    engine.RegisterScene(0, "Demo", [&](Engine& e) {
        for (int i = 0; i < 3; ++i) {
            auto& car = e.CreateObject("car" + std::to_string(i + 1)).AddComponent<LoopDriver>();
            car.path = &loop;
            // The cars start at 0, 1/3 and 2/3 of the loop, with speeds 6, 7 and 8.
            car.distance = static_cast<float>(i) * loop.length() / 3.f;
            car.speed = 6.f + static_cast<float>(i);
        }
        GameObject& crate = e.CreateObject("crate");
        crate.transform().SetPosition({0, 12, 0});
        e.tweens().Move(crate.transform(), {0, 0, 0}, 1.2f).SetEase(Ease::OutBounce).OnComplete([] {
            Log::Info("crate landed");
        });
        GameObject& sign = e.CreateObject("sign");
        e.tweens().Scale(sign.transform(), 1.5f, 0.5f).SetLoops(4, LoopType::Yoyo).OnComplete([] {
            Log::Info("sign stopped pulsing");
        });
        e.CreateObject("reporter").AddComponent<Reporter>();
    });
    engine.LoadScene(0);
    HeadlessBackend backend;
    const int frames = RunSeconds(engine, backend, seconds);
    std::printf("ran %d frames (%.1f s of game time), %zu objects in the scene\n", frames,
                engine.time().time(), engine.ObjectCount());
    Log::RemoveSink(sink);
    return 0;
}
