// Cost of placing a car on its road each frame: the point and the rotation at a
// distance on a vertex path of about 500 vertices.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/path/VertexPath.h"

namespace {

engine::VertexPath MakeRoad() {
    // A winding loop about 50 units long, sampled every 0.1.
    const std::vector<glm::vec3> anchors = {{0, 0, 0},   {10, 0, 1}, {16, 0, 8},
                                            {12, 0, 16}, {3, 0, 15}, {-2, 0, 8}};
    return engine::VertexPath(engine::BezierPath::Through(anchors), 0.1f);
}

// Distances spread over several laps so that the search starts cold each time.
std::vector<float> Distances(float length) {
    std::vector<float> d(1024);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = length * 3.0f * static_cast<float>(i) / 1024.0f + 0.01f;
    return d;
}

void BM_PointAtDistance(benchmark::State& state) {
    const engine::VertexPath path = MakeRoad();
    const std::vector<float> d = Distances(path.length());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d[i++ & 1023]));
    }
    state.counters["vertices"] = static_cast<double>(path.NumPoints());
}
BENCHMARK(BM_PointAtDistance);

void BM_RotationAtDistance(benchmark::State& state) {
    const engine::VertexPath path = MakeRoad();
    const std::vector<float> d = Distances(path.length());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetRotationAtDistance(d[i++ & 1023]));
    }
}
BENCHMARK(BM_RotationAtDistance);

// What a car does each frame: both lookups at the same distance.
void BM_PointAndRotationAtDistance(benchmark::State& state) {
    const engine::VertexPath path = MakeRoad();
    const std::vector<float> d = Distances(path.length());
    size_t i = 0;
    for (auto _ : state) {
        const float distance = d[i++ & 1023];
        benchmark::DoNotOptimize(path.GetPointAtDistance(distance));
        benchmark::DoNotOptimize(path.GetRotationAtDistance(distance));
    }
}
BENCHMARK(BM_PointAndRotationAtDistance);

void BM_BuildVertexPath(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeRoad().NumPoints());
}
BENCHMARK(BM_BuildVertexPath);

}  // namespace

BENCHMARK_MAIN();
