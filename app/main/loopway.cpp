// The game: a portrait window on SDL2, or headless when there is no display,
// --headless is given or a scenario script runs.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/ScenarioRunner.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/store/DataDir.h"

namespace {

int RunScript(const CommandLine& cl, const GameOptions& options) {
    std::ifstream in(cl.script);
    if (!in) {
        std::cerr << "cannot read the script " << cl.script << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScenarioRunner runner(options, std::cout, std::cerr);
    return runner.Run(text.str(), cl.script);
}

int RunGame(const CommandLine& cl, const GameOptions& options) {
    std::string error;
    auto session = GameSession::Start(options, &error);
    if (!session) {
        std::cerr << error << "\n";
        return 1;
    }
    engine::Engine& engine = session->engine();

    std::unique_ptr<engine::Backend> backend;
    if (!cl.headless) {
        engine::SdlOptions sdl;
        std::string reason;
        auto window = engine::SdlBackend::Create(sdl, &reason);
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

    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (backend->PumpEvents(engine) && !engine.quitRequested()) {
        const float dt = backend->NextFrameTime(engine);
        engine.Tick(dt);
        if (cl.seconds >= 0 && engine.time().time() + 1e-6 >= cl.seconds) break;
        if (headless) {
            // Headless runs at real time, or `--speed` times faster.
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(dt / cl.speed));
            std::this_thread::sleep_until(next);
        }
    }
    int status = 0;
    if (!cl.screenshot.empty()) {
        std::string reason;
        if (!backend->SaveScreenshot(cl.screenshot, &reason)) {
            std::cerr << "no screenshot written: " << reason << "\n";
            status = 1;
        }
    }
    engine.SetBackend(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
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
    GameOptions options;
    options.seed = cl->seed;
    options.offline = cl->offline;
    options.logs = cl->logs;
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
