// One engine frame with N objects, each carrying a per-frame component and a
// running tween: the cost the frame loop itself adds to every scene object.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenManager.h"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0;
    void Update() override {
        angle += 90.f * engine().time().deltaTime();
        transform().SetLocalPosition({std::cos(angle), 0.f, std::sin(angle)});
    }
};

void BM_FrameWithTickingTweenedObjects(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& obj = engine.CreateObject("obj");
        obj.AddComponent<Spinner>();
        engine.tweens().Scale(obj.transform(), 2.f, 1e6f);  // runs for the whole benchmark
    }
    engine.Tick(1.f / 60.f);  // starts every component
    for (auto _ : state) engine.Tick(1.f / 60.f);
    // Seconds per object per frame (shown with an SI prefix, e.g. 52n).
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithTickingTweenedObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
