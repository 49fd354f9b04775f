// Physics cost per collider per frame on a flat map: every car moves, casts
// its 3.1-unit look-ahead ray, and the trigger step runs over car and station
// volumes. Run: build/release/bench/bench_physics
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

namespace {

std::atomic<size_t> gAllocations{0};

}  // namespace

// Counts heap allocations so the bench can show the frame path makes none.
// GCC inlines these pairs and then sees malloc'd memory going to free as a
// new/delete mismatch, which it is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

constexpr int kCarLayer = 8;
constexpr float kSpacing = 3.f;
constexpr float kLookAhead = 3.1f;

class EntryCounter : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++entries; }
    int entries = 0;
};

struct Car {
    Transform* transform;
    float speed;
};

struct Map {
    Engine engine;
    std::vector<Car> cars;
    float side = 0.f;

    explicit Map(int count) {
        Log::SetEchoToStderr(false);
        const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        side = static_cast<float>(perRow) * kSpacing;
        Engine::BuildScope scope(engine);
        for (int i = 0; i < count; ++i) {
            const int row = i / perRow;
            const int col = i % perRow;
            GameObject& car = engine.CreateObject("car");
            car.tag = "Car";
            car.layer = kCarLayer;
            car.transform().SetPosition(
                {static_cast<float>(col) * kSpacing, 0.5f, static_cast<float>(row) * kSpacing});
            // Rows drive in turns left and right; speeds differ so cars close up.
            const bool right = row % 2 == 0;
            car.transform().SetEulerAngles({0, right ? 90.f : 270.f, 0});
            car.AddComponent<BoxCollider>().size = {1, 1, 2};
            car.AddComponent<EntryCounter>();
            cars.push_back({&car.transform(),
                            (right ? 1.f : -1.f) * (0.05f + 0.01f * static_cast<float>(i % 7))});
        }
        // One station trigger per 20 cars, between the lanes.
        for (int i = 0; i < count / 20 + 1; ++i) {
            GameObject& station = engine.CreateObject("station");
            station.tag = "Station";
            station.transform().SetPosition(
                {std::fmod(static_cast<float>(i) * 7.3f * kSpacing, side), 0.5f,
                 std::fmod(static_cast<float>(i) * 3.1f * kSpacing, side)});
            auto& volume = station.AddComponent<SphereCollider>();
            volume.radius = 1.5f;
            volume.isTrigger = true;
        }
    }

    void Frame(int mask, int& hits) {
        for (Car& car : cars) {
            glm::vec3 p = car.transform->localPosition();
            p.x += car.speed;
            if (p.x > side) p.x -= side;
            if (p.x < 0.f) p.x += side;
            car.transform->SetLocalPosition(p);
        }
        PhysicsWorld& physics = engine.physics();
        physics.Step();
        for (const Car& car : cars) {
            const glm::vec3 forward = car.transform->forward();
            const glm::vec3 nose = car.transform->position() + forward * 1.05f;
            if (physics.Raycast(nose, forward, kLookAhead, mask)) ++hits;
        }
    }
};

void BM_PhysicsFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Map map(count);
    const int mask = LayerMask::GetMask({kCarLayer});
    int hits = 0;
    for (int i = 0; i < 10; ++i) map.Frame(mask, hits);  // grow every buffer first

    const size_t allocationsBefore = gAllocations.load();
    int64_t frames = 0;
    hits = 0;
    for (auto _ : state) {
        map.Frame(mask, hits);
        ++frames;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * count);
    // Shown in seconds with an SI prefix: "400n" is 400 ns per collider per frame.
    state.counters["time_per_collider"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - allocationsBefore) / static_cast<double>(frames);
    state.counters["ray_hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(frames);
}

BENCHMARK(BM_PhysicsFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
