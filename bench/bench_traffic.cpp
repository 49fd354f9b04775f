// The traffic of N cars on a generated map that grows with them, per car: a
// grid of circular loops of 30 cars each, every loop cut into six short roads
// by six stations, as the first level's roads are short. Cars pay and stop at
// every station, so queues form behind the cars that wait there. At 30 cars a
// loop (one every 4.2 units) about 22% of the moving cars of a frame follow
// another one, the first level's own share (bench_game reports it there; the
// "following" counters report it here). At 20 a loop the gaps open beyond the
// look-ahead's reach and almost no car follows: the cost of a following
// car's exact test went unmeasured.
//
// BM_TrafficFrame: one whole engine frame; BM_TrafficFrameDrawn: the same with
// every car's placement read, as drawing does. BM_LookAhead: the traffic's first
// half alone (every moving car decides), on a frame of the running map.
// BM_PhysicsStep: the physics step of a moving map (station contacts
// included), timed inside each whole frame. BM_Placement: the second half's
// path look-ups alone.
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
#include "game/traffic/Traffic.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/path/BezierPath.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using engine::Engine;
using engine::GameObject;

constexpr float kFrame = 1.f / 60.f;
constexpr int kCarsPerLoop = 30;
constexpr int kStationsPerLoop = 6;
constexpr float kRadius = 20.f;  // about 126 around: roads of 21 between stations
// Loops far enough apart that no ray reaches a neighbour.
constexpr float kPitch = 2.f * kRadius + 20.f;
constexpr float kWarmUpSeconds = 20.f;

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
    std::vector<CarMechanics*> cars;
    int stations = 0;

    explicit TrafficMap(int carCount) {
        engine::Log::SetEchoToStderr(false);
        engine::Random::InitState(1);
        const int loops = (carCount + kCarsPerLoop - 1) / kCarsPerLoop;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(loops))));
        {
            Engine::BuildScope scope(engine);
            engine.CreateObject("SaveSystem").AddComponent<SaveSystem>();
            engine.CreateObject("UIManager").AddComponent<UIManager>();
            auto& config = engine.CreateObject("Configurations").AddComponent<Configurations>();
            config.normalSpeed = 6;
            config.fastSpeed = 12;
            config.deltaSpeed = 3;
            for (int l = 0; l < loops; ++l) {
                const std::vector<PathCreator*> paths = BuildLoop(l, side);
                AddCars(paths, std::min(kCarsPerLoop, carCount - l * kCarsPerLoop));
            }
        }
        // Starts run, and the stops at the stations have mixed the cars.
        const int frames = static_cast<int>(kWarmUpSeconds / kFrame);
        for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    }

    std::vector<PathCreator*> BuildLoop(int index, int side) {
        const glm::vec3 centre{static_cast<float>(index % side) * kPitch, 0.f,
                               static_cast<float>(index / side) * kPitch};
        const float arc = 2.f * std::numbers::pi_v<float> / kStationsPerLoop;
        std::vector<PathCreator*> paths;
        for (int k = 0; k < kStationsPerLoop; ++k) {
            auto& path = engine.CreateObject("Path").AddComponent<PathCreator>();
            path.SetPath(Arc(centre, arc * static_cast<float>(k), arc * static_cast<float>(k + 1)));
            paths.push_back(&path);
        }
        // Station k sits where path k starts and path k - 1 ends, and sends cars on along path k.
        for (int k = 0; k < kStationsPerLoop; ++k) {
            GameObject& obj = engine.CreateObject("Station");
            obj.tag = "Station";
            obj.layer = kStationLayer;
            obj.transform().SetPosition(OnCircle(centre, arc * static_cast<float>(k)));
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
        return paths;
    }

    // Evenly round the loop, each car on the road of its stretch, clear of the stations.
    void AddCars(const std::vector<PathCreator*>& paths, int count) {
        const float road = paths.front()->path().length();
        for (int i = 0; i < count; ++i) {
            CarLevelDef def;
            def.level = 1 + i % 4;
            def.money = static_cast<float>(def.level);
            GameObject& obj = engine.Instantiate(MakeCarPrefab(def));
            auto* car = obj.GetComponent<CarMechanics>();
            const float along = static_cast<float>(i) * road *
                                static_cast<float>(kStationsPerLoop) / static_cast<float>(count);
            const auto k = static_cast<size_t>(along / road);
            const float d = std::fmod(along, road) + 4.f;
            car->SetPathInfo(d, paths[k]);
            obj.transform().SetPosition(paths[k]->path().GetPointAtDistance(d));
            obj.transform().SetRotation(paths[k]->path().GetRotationAtDistance(d));
            cars.push_back(car);
        }
    }

    Traffic& traffic() { return Traffic::Of(engine); }
};

// Seconds per car per frame, shown with an SI prefix: "90n" is 90 ns.
void SetPerCar(benchmark::State& state, size_t cars) {
    state.counters["per_car"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(cars),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// How the moving cars drove over the timed frames, as shares of moving cars,
// and the share of all cars halted at a station.
struct Shares {
    double moving = 0, following = 0, standing = 0, cars = 0;
    void Add(const Traffic& traffic) {
        const Traffic::FrameCounts& c = traffic.lastFrame();
        moving += c.moving;
        following += c.following;
        standing += c.standing;
        cars += static_cast<double>(traffic.carCount());
    }
    void Report(benchmark::State& state) const {
        state.counters["following"] = moving > 0 ? following / moving : 0;
        state.counters["standing"] = moving > 0 ? standing / moving : 0;
        state.counters["halted"] = cars > 0 ? 1.0 - moving / cars : 0;
    }
};

void BM_TrafficFrame(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    Shares shares;
    for (auto _ : state) {
        map.engine.Tick(kFrame);
        shares.Add(map.traffic());
    }
    SetPerCar(state, map.cars.size());
    shares.Report(state);
}
BENCHMARK(BM_TrafficFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same frame as the game draws it: every car's placement is read, as the
// renderer reads each car's model, so the positions and rotations are written.
void BM_TrafficFrameDrawn(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        map.engine.Tick(kFrame);
        for (CarMechanics* car : map.cars)
            benchmark::DoNotOptimize(car->transform().localToWorldMatrix());
    }
    SetPerCar(state, map.cars.size());
}
BENCHMARK(BM_TrafficFrameDrawn)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same decisions again and again on one frame of the running map.
void BM_LookAhead(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    Shares shares;
    for (auto _ : state) {
        map.traffic().LookAheadAll();
        shares.Add(map.traffic());
    }
    SetPerCar(state, map.cars.size());
    shares.Report(state);
}
BENCHMARK(BM_LookAhead)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The physics step of each whole frame while the cars drive.
void BM_PhysicsStep(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    map.engine.physics().SetTimeSteps(true);
    for (auto _ : state) {
        map.engine.Tick(kFrame);
        state.SetIterationTime(map.engine.physics().lastStepSeconds());
    }
    SetPerCar(state, map.cars.size());
    state.counters["colliders"] = static_cast<double>(map.engine.physics().colliderCount());
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Where every car stands along its path: the look-up the move makes.
void BM_Placement(benchmark::State& state) {
    TrafficMap map(static_cast<int>(state.range(0)));
    std::vector<std::pair<const engine::VertexPath*, float>> at;
    for (const CarMechanics* car : map.cars) {
        const auto [distance, path] = car->GetPathInfo();
        if (path) at.push_back({&path->path(), distance});
    }
    glm::vec3 sum{0.f};
    for (auto _ : state) {
        for (auto& [path, distance] : at) {
            distance += 0.1f;
            sum += path->PointAt(path->Locate(distance));
        }
        benchmark::DoNotOptimize(sum);
    }
    SetPerCar(state, at.size());
}
BENCHMARK(BM_Placement)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
