// The number texts a frame may write: the balance label ("$4.35M", two fixed
// decimals of a float), a price ("$950", the general form) and the earnings
// log line's amount. Each car that pays at a station writes the balance and
// re-checks the buttons' price labels, so these run many times a second.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/NumberFormat.h"

namespace {

// Balances as a growing game sees them: whole dollars from small to millions.
std::vector<float> Amounts() {
    std::vector<float> amounts;
    for (double v = 5; v < 5e7; v *= 1.37) amounts.push_back(static_cast<float>(v));
    return amounts;
}

void BM_BalanceText(benchmark::State& state) {
    const std::vector<float> amounts = Amounts();
    size_t i = 0;
    for (auto _ : state) {
        const float v = amounts[i++ % amounts.size()];
        benchmark::DoNotOptimize(engine::FormatFixed2(v >= 1e6f ? v / 1e6f : v / 1e3f));
    }
}
BENCHMARK(BM_BalanceText);

void BM_PriceText(benchmark::State& state) {
    const std::vector<float> amounts = Amounts();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::FormatGeneral(amounts[i++ % amounts.size()]));
}
BENCHMARK(BM_PriceText);

}  // namespace

BENCHMARK_MAIN();
