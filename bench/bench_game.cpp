// One whole headless frame of the full first level: every station and road
// bought and the car cap of 65 cars (56 of level 1, 9 of level 2, as
// scripts/scenarios/full_map.txt leaves them), after the saved cars have come
// back and a minute of traffic has mixed them. The counters say how the moving
// cars drove: the share that followed another car is the game's own.
// Run: build/release/bench/bench_game
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameSession.h"
#include "game/traffic/Traffic.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

struct FullLevel {
    std::unique_ptr<GameSession> session;
    engine::HeadlessBackend backend;

    FullLevel() {
        engine::Log::SetEchoToStderr(false);
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        std::string error;
        session = GameSession::Start(options, &error);
        if (!session) return;
        engine::KeyValueStore& store = session->engine().store();
        store.SetInt("SchemaVersion", 1);
        store.SetFloat("Money", 9000000.f);
        store.SetInt("NumOfStatesUnlocked", 8);
        store.SetInt("NumOfRoadsUnlocked", 13);
        store.SetInt("NumOfCars", 2);
        store.SetInt("car1x", 56);
        store.SetInt("car2x", 9);
        store.SetInt("isOnBoardingPlayed", 1);
        store.SetInt("AdsConsent", 1);
        engine::RunSeconds(session->engine(), backend, 120.0);
    }
    engine::Engine& engine() { return session->engine(); }
};

void BM_FullLevelFrame(benchmark::State& state) {
    FullLevel level;
    if (!level.session) {
        state.SkipWithError("the game did not start");
        return;
    }
    engine::Engine& e = level.engine();
    e.SetBackend(&level.backend);
    double moving = 0, following = 0, standing = 0;
    for (auto _ : state) {
        e.Tick(kFrame);
        const Traffic::FrameCounts& counts = Traffic::Of(e).lastFrame();
        moving += counts.moving;
        following += counts.following;
        standing += counts.standing;
    }
    e.SetBackend(nullptr);
    state.counters["cars"] = static_cast<double>(Traffic::Of(e).carCount());
    state.counters["following"] = moving > 0 ? following / moving : 0;
    state.counters["standing"] = moving > 0 ? standing / moving : 0;
    state.counters["colliders"] = static_cast<double>(e.physics().colliderCount());
}
BENCHMARK(BM_FullLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
