// Committed writes to the persisted store, as the game makes them: one key per call, each its
// own transaction. Besides throughput, each write is timed on its own: a frame is 16 ms, and
// the store's budget is a median under 25 us with no single write over 1 ms, checkpoints
// included. Counters: p50_us, p99_us, max_us per write, writes_over_1ms, wal_max_kb.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/store/SqliteStore.h"

namespace {

class BenchDir {
public:
    BenchDir() {
        std::string pattern = std::filesystem::temp_directory_path() / "loopway-bench-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::vector<std::string>& GameKeys() {
    static const std::vector<std::string> keys = {"Money",
                                                  "CurrentCarPrice",
                                                  "CurrentMergePrice",
                                                  "NumOfRoadsUnlocked",
                                                  "NumOfStatesUnlocked",
                                                  "NumOfCars",
                                                  "car1x",
                                                  "car2x",
                                                  "car3x",
                                                  "car4x",
                                                  "camerapos"};
    return keys;
}

void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["writes_over_1ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}

long FileKilobytes(const std::filesystem::path& file) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<long>(bytes / 1024);
}

// Times each write on its own. With a pause, writes come at a steady rate instead of back to
// back; the WAL's largest size shows whether checkpoints keep up with that rate.
template <class WriteOne>
void TimedWrites(benchmark::State& state, std::chrono::microseconds pause, WriteOne writeOne) {
    BenchDir dir;
    const std::filesystem::path file = dir.path() / "progress.db";
    std::string message;
    std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file, &message);
    if (!store) {
        state.SkipWithError(message.c_str());
        return;
    }
    std::filesystem::path wal = file;
    wal += "-wal";
    std::vector<double> micros;
    micros.reserve(1 << 20);
    long walKilobytes = 0;
    const std::vector<std::string>& keys = GameKeys();
    size_t n = 0;
    for (auto _ : state) {
        const std::string& key = keys[n % keys.size()];
        const auto start = std::chrono::steady_clock::now();
        writeOne(*store, key, n);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        if (++n % 1024 == 0) walKilobytes = std::max(walKilobytes, FileKilobytes(wal));
    }
    state.counters["wal_max_kb"] = static_cast<double>(walKilobytes);
    ReportLatencies(state, micros);
}

void SetFloat(engine::SqliteStore& store, const std::string& key, size_t n) {
    store.SetFloat(key, static_cast<float>(n) * 1.5f);
}

void BM_SetFloat(benchmark::State& state) {
    TimedWrites(state, std::chrono::microseconds(0), SetFloat);
}

void BM_SetInt(benchmark::State& state) {
    TimedWrites(state, std::chrono::microseconds(0),
                [](engine::SqliteStore& store, const std::string& key, size_t n) {
                    store.SetInt(key, static_cast<int>(n));
                });
}

// A thousand writes a second, far more than the game makes, but spread out as the game spreads
// them.
void BM_SetFloatEveryMillisecond(benchmark::State& state) {
    TimedWrites(state, std::chrono::microseconds(1000), SetFloat);
}

// The purchase buttons read the balance on every check.
void BM_GetFloat(benchmark::State& state) {
    BenchDir dir;
    std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(dir.path() / "p.db");
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (const std::string& key : GameKeys()) store->SetFloat(key, 12.5f);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetFloat("Money"));
    state.SetItemsProcessed(state.iterations());
}

// Opening a saved game: the integrity check of every page and b-tree, the test write read
// back through a second connection, the checkpoint thread; the game's first write, which
// starts the WAL over and syncs it unless the test write did; and closing, which checkpoints.
void BM_OpenSavedGame(benchmark::State& state) {
    BenchDir dir;
    const std::filesystem::path file = dir.path() / "p.db";
    {
        std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file);
        if (!store) {
            state.SkipWithError("cannot open the store");
            return;
        }
        for (const std::string& key : GameKeys()) store->SetFloat(key, 12.5f);
    }
    for (auto _ : state) {
        std::string message;
        std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file, &message);
        if (!store || !message.empty()) {
            state.SkipWithError("the saved game did not open cleanly");
            break;
        }
        store->SetFloat("Money", 13.5f);
    }
}

}  // namespace

BENCHMARK(BM_OpenSavedGame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetFloat)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SetInt)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SetFloatEveryMillisecond)->UseRealTime()->Iterations(5000);
BENCHMARK(BM_GetFloat);

BENCHMARK_MAIN();
