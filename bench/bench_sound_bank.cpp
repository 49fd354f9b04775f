/*
 * Times, in milliseconds, the making of the music loop, of the effects, and of both in turn.
 */
#include <benchmark/benchmark.h>

#include "game/presentation/SoundBank.h"

// Everything is made at start-up, so this is time the player waits.
static void BM_MusicLoop(benchmark::State& state) {
    // DoNotOptimize counts as a use of the result, so the compiler cannot discard the work being
    // timed.
    for (auto _ : state) benchmark::DoNotOptimize(SoundBank::MakeMusicLoop());
}
BENCHMARK(BM_MusicLoop)->Unit(benchmark::kMillisecond);

static void BM_AllEffects(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SoundBank::MakeAllEffects());
}
BENCHMARK(BM_AllEffects)->Unit(benchmark::kMillisecond);

static void BM_WholeBank(benchmark::State& state) {
    // One iteration makes both, so the time reported is their sum.
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoundBank::MakeMusicLoop());
        benchmark::DoNotOptimize(SoundBank::MakeAllEffects());
    }
}
BENCHMARK(BM_WholeBank)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
