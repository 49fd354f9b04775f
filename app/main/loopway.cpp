// The game: a portrait window on SDL2, or headless when there is no display
// or --headless is given. A scenario script is drawn in a window too when
// there is a display, and can save screenshots either way.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/ScenarioRunner.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/core/NumberLocale.h"
#include "platform/sdl/DriverTime.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqliteStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// When main began: start-up is measured from here.
Clock::time_point gProcessStart;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The value below which the share p (0 to 1) of the values lie.
double Quantile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

double Median(std::vector<double> v) {
    return Quantile(std::move(v), 0.5);
}

// Frame timing for --frame-stats: the interval between frames, and each
// frame's own work (update plus building what is drawn) apart from the time
// the renderer's driver spends rasterising and presenting; how long start-up
// took to the first frame; and how long the store's writes held the frame.
struct FrameStats {
    std::vector<double> intervals, work, driver;
    double sessionStart = 0;  // level, store, scenes, sounds
    double windowStart = 0;   // window, renderer, fonts, sound device
    double firstFrameAt = 0;  // since main began
    double firstFrameDriver = 0;
    double gameFrameAt = 0;   // the first frame of the game scene, since main began
    double workToGame = 0;    // our own work until then: start-up and every frame's
    double driverToGame = 0;  // the renderer driver's, the same frames
    double wallSeconds = 0;

    void Print(const engine::Engine& engine) const {
        if (intervals.size() < 2) return;
        std::printf("frames %zu: median %.1f fps, our work %.3f ms, driver %.3f ms (medians)\n",
                    intervals.size(), 1.0 / Median(intervals), 1000.0 * Median(work),
                    1000.0 * Median(driver));
        std::printf("our work per frame: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                    1000.0 * Median(work), 1000.0 * Quantile(work, 0.99),
                    1000.0 * Quantile(work, 1.0));
        std::printf(
            "start-up: first frame %.1f ms after start (session %.1f ms, window %.1f ms, "
            "first frame's driver %.1f ms)\n",
            1000.0 * firstFrameAt, 1000.0 * sessionStart, 1000.0 * windowStart,
            1000.0 * firstFrameDriver);
        std::printf(
            "first game frame %.1f ms after start: our own work %.1f ms, the driver's %.1f ms, "
            "the splash waits the rest\n",
            1000.0 * gameFrameAt, 1000.0 * workToGame, 1000.0 * driverToGame);
        std::printf("game time %.1f s in %.2f s of wall time: %.1f game seconds a second\n",
                    engine.time().time(), wallSeconds,
                    wallSeconds > 0 ? engine.time().time() / wallSeconds : 0.0);
    }
};

engine::SdlOptions WindowOptions(const CommandLine& cl) {
    engine::SdlOptions sdl;
    sdl.width = cl.windowWidth;
    sdl.height = cl.windowHeight;
    return sdl;
}

// The picture a run without a window draws its frames into: the --window
// size, else the reference frame.
std::unique_ptr<engine::Backend> MakeOffscreen(const CommandLine& cl, std::string* error) {
    const glm::ivec2 size =
        cl.windowWidth > 0 ? glm::ivec2(cl.windowWidth, cl.windowHeight) : glm::ivec2(720, 1280);
    return engine::SdlBackend::CreateOffscreen(size, error);
}

void PrintStoreTimes(engine::Engine& engine) {
    const auto* store = dynamic_cast<const engine::SqliteStore*>(&engine.store());
    if (!store) return;
    const auto& t = store->writeTimes();
    std::printf(
        "store writes on the frame thread: %llu, over 1 ms: %llu, p99.9 under %.2f ms, "
        "longest %.2f ms\n",
        static_cast<unsigned long long>(t.count), static_cast<unsigned long long>(t.slow),
        1000.0 * t.Percentile(0.999), 1000.0 * t.longestSeconds);
}

int RunScript(const CommandLine& cl, const GameOptions& options) {
    std::error_code ec;
    if (std::filesystem::is_directory(cl.script, ec)) {
        std::cerr << "the script " << cl.script << " is a folder, not a file\n";
        return 2;
    }
    std::ifstream in(cl.script);
    if (!in) {
        std::cerr << "cannot read the script " << cl.script << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScenarioRunner runner(options, std::cout, std::cerr);
    // With a display and without --headless, the scenario is also drawn in a
    // window, so its `screenshot` lines have something to save.
    std::unique_ptr<engine::SdlBackend> window;
    if (!cl.headless && std::getenv("DISPLAY")) {
        std::string reason;
        window = engine::SdlBackend::Create(WindowOptions(cl), &reason);
        if (window) runner.SetView(window.get());
    }
    runner.SetPictureMaker([&cl](std::string* error) { return MakeOffscreen(cl, error); });
    return runner.Run(text.str(), cl.script);
}

int RunGame(const CommandLine& cl, const GameOptions& options) {
    FrameStats stats;
    std::string error;
    const auto sessionStart = Clock::now();
    auto session = GameSession::Start(options, &error);
    stats.sessionStart = Seconds(Clock::now() - sessionStart);
    if (!session) {
        std::cerr << error << "\n";
        return 1;
    }
    engine::Engine& engine = session->engine();

    std::unique_ptr<engine::Backend> backend;
    const auto windowStart = Clock::now();
    if (!cl.headless) {
        std::string reason;
        auto window = engine::SdlBackend::Create(WindowOptions(cl), &reason);
        if (window) {
            std::string audio;
            engine::InstallSdlAudio(engine, &audio);
            (void)audio;  // InstallSdlAudio has already logged how sound came up
            backend = std::move(window);
        } else {
            std::printf("No display (%s): running headless.\n", reason.c_str());
        }
    }
    const bool headless = !backend;
    if (headless) backend = std::make_unique<engine::HeadlessBackend>();
    engine.SetBackend(backend.get());
    stats.windowStart = Seconds(Clock::now() - windowStart);

    const auto loopStart = Clock::now();
    auto next = loopStart;
    engine::DriverTime::Take();
    while (backend->PumpEvents(engine) && !engine.quitRequested()) {
        const float dt = backend->NextFrameTime(engine);
        const auto tickStart = Clock::now();
        engine.Tick(dt);
        if (cl.frameStats && !engine.suspended()) {
            const auto tickEnd = Clock::now();
            const double tick = Seconds(tickEnd - tickStart);
            const double driver = engine::DriverTime::Take();
            if (stats.work.empty()) {
                stats.firstFrameAt = Seconds(tickEnd - gProcessStart);
                stats.firstFrameDriver = driver;
                stats.workToGame = stats.sessionStart + stats.windowStart;
            }
            if (stats.gameFrameAt == 0) {
                stats.workToGame += tick - driver;
                stats.driverToGame += driver;
                if (engine.activeSceneIndex() == GameSession::kGameScene)
                    stats.gameFrameAt = Seconds(tickEnd - gProcessStart);
            }
            stats.intervals.push_back(dt);
            stats.work.push_back(tick - driver);
            stats.driver.push_back(driver);
        }
        if (cl.seconds >= 0 && engine.time().time() + 1e-6 >= cl.seconds) break;
        if (headless) {
            // Headless runs at real time, or `--speed` times faster.
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(dt / cl.speed));
            std::this_thread::sleep_until(next);
        }
    }
    if (cl.frameStats) {
        stats.wallSeconds = Seconds(Clock::now() - loopStart);
        stats.Print(engine);
        PrintStoreTimes(engine);
    }
    int status = 0;
    if (!cl.screenshot.empty()) {
        std::string reason;
        // Headless, the last frame is drawn off-screen now.
        std::unique_ptr<engine::Backend> picture;
        if (headless && (picture = MakeOffscreen(cl, &reason))) picture->Render(engine);
        engine::Backend& camera = picture ? *picture : *backend;
        if (!camera.SaveScreenshot(cl.screenshot, &reason)) {
            std::cerr << "no screenshot written: " << reason << "\n";
            status = 1;
        }
    }
    engine.SetBackend(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    gProcessStart = Clock::now();
    std::string error;
    auto cl = CommandLine::Parse(argc, argv, &error);
    if (!cl) {
        std::cerr << error;
        return 2;
    }
    if (cl->exitNow) {
        std::cout << cl->output;
        return 0;
    }
    // Info lines (an "earned" line per car arrival) reach the terminal only
    // with --logs; warnings and errors always do. Scenario dumps keep them all.
    engine::Log::SetEchoToStderr(false);
    engine::Log::AddStderrSink(cl->logs ? engine::LogLevel::Info : engine::LogLevel::Warning);
    GameOptions options;
    options.seed = cl->seed;
    options.offline = cl->offline;
    options.logs = cl->logs;
    options.ads = cl->ads;
    options.platform = cl->platform;
    // Once, here: the player's number settings shape the HUD's texts and nothing else
    // (no global locale is set, so files and scripts are read with "." always).
    options.decimalSeparator = engine::DecimalSeparatorFromEnvironment();
    options.keepRunning = cl->keepRunning;
    options.sound = cl->script.empty() && !cl->headless;
    if (!cl->dataDir.empty()) {
        options.dataDir = cl->dataDir;
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
    } else {
        options.dataDir = engine::DefaultDataDir("Loopway", "Loopway", &error);
        if (options.dataDir.empty()) std::cerr << "progress will not be saved: " << error << "\n";
    }
    if (!cl->script.empty()) return RunScript(*cl, options);
    return RunGame(*cl, options);
}
