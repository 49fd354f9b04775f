// One traffic frame on a large generated map, per car: physics step, every
// car's look-ahead ray and path step, tweens and routines. The map is a grid
// of circular loops, each cut into three paths by three stations; cars drive
// in platoons whose gaps alternate inside and outside the look-ahead, so some
// follow a leader and most see an empty road. Cars that reach a station pay
// and take the next path there. The part benchmarks time the frame's pieces
// alone on the same map, so the rest of the frame is what they leave over.
// Run: build/release/bench/bench_traffic
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/GameScene.h"
#include "app/LevelData.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/StationData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/path/BezierPath.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using engine::Engine;
using engine::GameObject;

constexpr float kFrame = 1.f / 60.f;
constexpr int kLoopsPerSide = 10;
constexpr int kLoops = kLoopsPerSide * kLoopsPerSide;
constexpr int kStationsPerLoop = 3;
// A loop of radius 100 is about 628 long: room for 100 cars at the gaps below.
constexpr float kRadius = 100.f;
// Loops far enough apart that no ray reaches a neighbour.
constexpr float kPitch = 2.f * kRadius + 40.f;
// The look-ahead reaches 4.4 ahead of a car's centre and a car is 2.4 long:
// at the short gap the follower sees its leader, at the long one it does not.
constexpr float kShortGap = 4.5f;
constexpr float kLongGap = 7.5f;
constexpr float kFirstCarAt = 8.f;  // clear of the first station's volume
constexpr float kWarmUpSeconds = 2.f;

glm::vec3 OnCircle(glm::vec3 centre, float angle) {
    return centre + kRadius * glm::vec3(std::cos(angle), 0.f, std::sin(angle));
}

glm::vec3 Tangent(float angle) {
    return {-std::sin(angle), 0.f, std::cos(angle)};
}

// A circular arc of increasing angle as cubic beziers of at most 30 degrees.
engine::BezierPath Arc(glm::vec3 centre, float from, float to) {
    const int pieces = static_cast<int>(std::ceil((to - from) / (std::numbers::pi_v<float> / 6.f)));
    const float step = (to - from) / static_cast<float>(pieces);
    const float reach = kRadius * 4.f / 3.f * std::tan(step / 4.f);
    std::vector<glm::vec3> points{OnCircle(centre, from)};
    for (int i = 0; i < pieces; ++i) {
        const float a0 = from + step * static_cast<float>(i);
        const float a1 = a0 + step;
        points.push_back(OnCircle(centre, a0) + reach * Tangent(a0));
        points.push_back(OnCircle(centre, a1) - reach * Tangent(a1));
        points.push_back(OnCircle(centre, a1));
    }
    return engine::BezierPath(std::move(points));
}

struct TrafficMap {
    Engine engine;
    std::vector<std::vector<PathCreator*>> loops;  // each loop's paths, in driving order
    std::vector<CarMechanics*> cars;
    int stations = 0;

    explicit TrafficMap(int carCount) {
        engine::Log::SetEchoToStderr(false);
        {
            Engine::BuildScope scope(engine);
            engine.CreateObject("SaveSystem").AddComponent<SaveSystem>();
            engine.CreateObject("UIManager").AddComponent<UIManager>();
            auto& config = engine.CreateObject("Configurations").AddComponent<Configurations>();
            config.normalSpeed = 6;
            config.fastSpeed = 12;
            config.deltaSpeed = 3;
            for (int l = 0; l < kLoops; ++l) BuildLoop(l);
            for (int l = 0; l < kLoops; ++l)
                AddPlatoon(loops[static_cast<size_t>(l)],
                           carCount / kLoops + (l < carCount % kLoops));
        }
        // Starts run, and every car may trigger before timing begins.
        const int frames = static_cast<int>(kWarmUpSeconds / kFrame);
        for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    }

    void BuildLoop(int index) {
        const glm::vec3 centre{static_cast<float>(index % kLoopsPerSide) * kPitch, 0.f,
                               static_cast<float>(index / kLoopsPerSide) * kPitch};
        const float third = 2.f * std::numbers::pi_v<float> / kStationsPerLoop;
        std::vector<PathCreator*>& paths = loops.emplace_back();
        for (int k = 0; k < kStationsPerLoop; ++k) {
            auto& path = engine.CreateObject("Path").AddComponent<PathCreator>();
            path.SetPath(
                Arc(centre, third * static_cast<float>(k), third * static_cast<float>(k + 1)));
            paths.push_back(&path);
        }
        // Station k sits where path k starts and path k - 1 ends, and sends cars on along path k.
        for (int k = 0; k < kStationsPerLoop; ++k) {
            GameObject& obj = engine.CreateObject("Station");
            obj.tag = "Station";
            obj.layer = kStationLayer;
            obj.transform().SetPosition(OnCircle(centre, third * static_cast<float>(k)));
            auto& trigger = obj.AddComponent<engine::BoxCollider>();
            trigger.isTrigger = true;
            trigger.size = {5.f, 4.f, 5.f};
            trigger.center = {0, 1.f, 0};
            auto& station = obj.AddComponent<StationData>();
            station.stationID = static_cast<Enums::ID>(stations++ % 26);
            station.stationState = Enums::State::unlocked;
            ConnectedStations next;
            next.GoingPoints = paths[static_cast<size_t>(k)];
            station._connectedPaths.push_back(next);
            station.UnlockPath();
        }
    }

    void AddPlatoon(const std::vector<PathCreator*>& paths, int count) {
        float along = kFirstCarAt;  // measured around the whole loop
        for (int i = 0; i < count; ++i) {
            CarLevelSpec def;
            def.level = 1 + i % 5;
            def.money = static_cast<float>(def.level);
            GameObject& obj = engine.Instantiate(MakeCarPrefab(def));
            auto* car = obj.GetComponent<CarMechanics>();
            float d = along;
            size_t k = 0;
            while (k + 1 < paths.size() && d >= paths[k]->path().length())
                d -= paths[k++]->path().length();
            car->SetPathInfo(d, paths[k]);
            obj.transform().SetPosition(paths[k]->path().GetPointAtDistance(d));
            obj.transform().SetRotation(paths[k]->path().GetRotationAtDistance(d));
            cars.push_back(car);
            along += i % 2 == 0 ? kShortGap : kLongGap;
        }
    }

    // Untimed: what the cars do over two seconds, as shares of car-frames:
    // clear (full speed), following (slowed behind a car), standing (at a
    // station or shrinking into it), and how many take a new path a frame.
    void ReportTraffic(benchmark::State& state) {
        const int frames = static_cast<int>(2.f / kFrame);
        const float free = Configurations::Instance->moveSpeed * kFrame;
        const float slow = Configurations::Instance->deltaSpeed * kFrame;
        double clear = 0, following = 0, standing = 0, rerouted = 0;
        std::vector<float> before(cars.size());
        for (int f = 0; f < frames; ++f) {
            for (size_t i = 0; i < cars.size(); ++i) before[i] = cars[i]->distanceTravelled;
            engine.Tick(kFrame);
            for (size_t i = 0; i < cars.size(); ++i) {
                const float moved = cars[i]->distanceTravelled - before[i];
                if (moved < 0.f)
                    ++rerouted;
                else if (std::abs(moved - free) < 1e-4f)
                    ++clear;
                else if (std::abs(moved - slow) < 1e-4f)
                    ++following;
                else
                    ++standing;
            }
        }
        const double total = static_cast<double>(frames) * static_cast<double>(cars.size());
        state.counters["clear"] = clear / total;
        state.counters["following"] = following / total;
        state.counters["standing"] = standing / total;
        state.counters["reroutes_per_frame"] = rerouted / frames;
    }
};

// Seconds per car per frame, shown with an SI prefix: "90n" is 90 ns.
void SetPerCar(benchmark::State& state, size_t cars) {
    state.counters["per_car"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(cars),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TrafficFrame(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    for (auto _ : state) map.engine.Tick(kFrame);
    SetPerCar(state, map.cars.size());
    map.ReportTraffic(state);
}
BENCHMARK(BM_TrafficFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The frame's pieces alone, on the same map frozen after its warm-up.
void BM_PhysicsStep(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    for (auto _ : state) map.engine.physics().Step();
    SetPerCar(state, map.cars.size());
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LookAheadRays(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    // Cars moved after the frame's step; without this every follower would
    // see its leader 0.1 closer than it does inside a frame.
    map.engine.physics().SyncTransforms();
    const engine::PhysicsWorld& physics = map.engine.physics();
    int hits = 0;
    for (auto _ : state) {
        for (const CarMechanics* car : map.cars) {
            const engine::Transform& eye = *car->RaycastPoint;
            hits +=
                physics.Raycast(eye.position(), eye.forward(), CarMechanics::kLookAhead, car->layer)
                    .has_value();
        }
    }
    SetPerCar(state, map.cars.size());
    state.counters["hit_share"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * map.cars.size());
}
BENCHMARK(BM_LookAheadRays)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same rays with each car's own box left out, which its eye sits in.
void BM_LookAheadRaysIgnoringSelf(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    map.engine.physics().SyncTransforms();
    const engine::PhysicsWorld& physics = map.engine.physics();
    std::vector<const engine::Collider*> own;
    for (const CarMechanics* car : map.cars)
        own.push_back(car->gameObject().GetComponent<engine::Collider>());
    int hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < map.cars.size(); ++i) {
            const engine::Transform& eye = *map.cars[i]->RaycastPoint;
            hits += physics
                        .Raycast(eye.position(), eye.forward(), CarMechanics::kLookAhead,
                                 map.cars[i]->layer, false, own[i])
                        .has_value();
        }
    }
    SetPerCar(state, map.cars.size());
    state.counters["hit_share"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * map.cars.size());
}
BENCHMARK(BM_LookAheadRaysIgnoringSelf)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

void BM_PathSteps(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (CarMechanics* car : map.cars) {
            const auto [distance, path] = car->GetPathInfo();
            if (!path) continue;
            car->transform().SetPosition(path->path().GetPointAtDistance(distance));
            car->transform().SetRotation(path->path().GetRotationAtDistance(distance));
        }
    }
    SetPerCar(state, map.cars.size());
}
BENCHMARK(BM_PathSteps)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
