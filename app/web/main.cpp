// The game in a phone's browser. The browser drives the frames (one call per animation
// frame; nothing here blocks), the data folder lives in the page's IndexedDB, and the
// page's query string carries the flags (?logs&seed=3 is --logs --seed 3).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdl/DriverTime.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/store/SqliteStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "platform/web/Page.h"
#include "platform/web/PersistentFolder.h"

namespace {

constexpr const char* kDataFolder = "/loopway";
constexpr const char* kAssetsFolder = "/assets";
constexpr double kLongestFrame = 0.1;
constexpr std::size_t kFrameSamples = 600;

// Frame timing over the last ten seconds or so, for the page's diagnostics: the interval
// between frames, our own work in a frame, and the time inside the renderer's calls.
struct FrameTimes {
    std::vector<double> intervalMs, workMs, driverMs;
    std::size_t next = 0;
    long long frames = 0;

    void Add(double interval, double work, double driver) {
        if (intervalMs.size() < kFrameSamples) {
            intervalMs.push_back(interval);
            workMs.push_back(work);
            driverMs.push_back(driver);
        } else {
            intervalMs[next] = interval;
            workMs[next] = work;
            driverMs[next] = driver;
        }
        next = (next + 1) % kFrameSamples;
        ++frames;
    }
    static double Quantile(std::vector<double> v, double q) {
        if (v.empty()) return 0;
        const auto at = static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
        std::nth_element(v.begin(), v.begin() + at, v.end());
        return v[static_cast<std::size_t>(at)];
    }
};

struct WebGame {
    GameOptions options;
    engine::web::PersistentFolder folder{kDataFolder};
    std::unique_ptr<GameSession> session;
    std::unique_ptr<engine::SdlBackend> backend;
    std::string storeFile;
    bool failed = false;
    bool hidden = false;
    double lastFrameMs = 0;
    int framesInGameScene = 0;
    FrameTimes times;
};

WebGame* game = nullptr;

void Fail(const std::string& problem) {
    game->failed = true;
    engine::web::ShowProblem(problem);
    emscripten_cancel_main_loop();
}

void OnVisibility(bool hidden) {
    game->hidden = hidden;
    engine::web::SuspendSound(hidden);
    if (hidden) {
        // The tab may never come back: copy out what is unsaved now.
        game->folder.Urgent();
        game->folder.Pump();
    }
    game->lastFrameMs = 0;
}

void StartSession() {
    std::string error;
    game->session = GameSession::Start(game->options, &error);
    if (!game->session) return Fail(error);
    engine::Engine& engine = game->session->engine();

    // The store's commits are copied out to IndexedDB by the frame loop; what opening the
    // store itself wrote goes with the first copy.
    game->storeFile = (game->options.dataDir / "progress.db").string();
    if (auto* store = dynamic_cast<engine::SqliteStore*>(&engine.store())) {
        store->onCommit = [] { game->folder.Committed(game->storeFile); };
        game->folder.Committed(game->storeFile);
    }
    // Copied out before the window opens, which takes the main thread a while: the copy's
    // transaction is committed once this frame returns.
    game->folder.Pump();
}

void OpenWindow() {
    engine::Engine& engine = game->session->engine();
    engine::SdlOptions window;
    window.highDpi = true;
    window.resizable = true;  // the page's layout sizes the canvas
    window.frameTexture = false;
    std::string reason;
    game->backend = engine::SdlBackend::Create(window, &reason);
    if (!game->backend) return Fail("The game cannot draw in this browser: " + reason);
    std::string audio;
    engine::InstallSdlAudio(engine, &audio);
    engine.SetBackend(game->backend.get());
    // After the window: SDL recreates it for its renderer, and that drops every visibility
    // listener of the page.
    engine::web::WatchVisibility(OnVisibility);
    engine::web::StartSoundOnTouch();
    game->hidden = engine::web::PageHidden();
    if (game->hidden) engine::web::SuspendSound(true);
}

void Frame() {
    if (game->failed) return;
    game->folder.Pump();
    if (!game->session) {
        if (game->folder.loaded()) StartSession();
        return;
    }
    if (!game->backend) return OpenWindow();
    if (game->hidden) return;  // the game stands still while the tab is in the background
    engine::Engine& engine = game->session->engine();

    const double now = engine::web::NowMs();
    const bool first = game->lastFrameMs <= 0;
    double elapsed = first ? 1.0 / 60 : (now - game->lastFrameMs) / 1000.0;
    // A display faster than the game's rate skips animation frames rather than waiting in
    // one: skip until at least half a frame of the target has passed.
    const int target = engine.time().targetFrameRate();
    if (!first && target > 0 && elapsed < 0.5 / target) return;
    game->lastFrameMs = now;

    game->backend->PumpEvents(engine);
    engine::DriverTime::Take();
    engine.Tick(static_cast<float>(std::min(elapsed, kLongestFrame)));
    const double driver = 1000.0 * engine::DriverTime::Take();
    if (!first) game->times.Add(1000.0 * elapsed, engine::web::NowMs() - now - driver, driver);
    game->folder.Pump();
    // The first frames build the window and the scenes and are long; a commit made then
    // waits for them. The wait measured from here on is the one of play.
    constexpr int kStartUpFramesInGameScene = 30;
    if (engine.activeSceneIndex() == GameSession::kGameScene &&
        ++game->framesInGameScene == kStartUpFramesInGameScene)
        game->folder.EndStartUp();
    if (engine.quitRequested()) {
        game->folder.Urgent();
        game->folder.Pump();
        emscripten_cancel_main_loop();
    }
}

std::string& Answer() {
    static std::string text;
    return text;
}

}  // namespace

// What the page (and the browser test) can ask the running game.
extern "C" {

// The persisted store and the managers' public state, as the scenario dump prints them.
EMSCRIPTEN_KEEPALIVE const char* loopway_dump() {
    if (!game || !game->session) return "null";
    engine::Engine& engine = game->session->engine();
    engine::Json dump = {{"time", engine.time().time()},
                         {"scene", engine.activeSceneIndex()},
                         {"store", DumpStore(engine)},
                         {"state", DumpState(engine)}};
    Answer() = dump.dump();
    return Answer().c_str();
}

// The centre, in the 720 x 1280 frame, of the topmost button of that name a finger could
// press now, or null.
EMSCRIPTEN_KEEPALIVE const char* loopway_button(const char* name) {
    if (!game || !game->session) return "null";
    engine::Engine& engine = game->session->engine();
    for (engine::Button* b : engine.FindObjectsOfType<engine::Button>()) {
        if (b->gameObject().name != name || !b->CanBePressed()) continue;
        const engine::Rect rect = engine::ScreenRectOf(b->gameObject());
        const glm::vec2 centre{rect.x + 0.5f * rect.width, rect.y + 0.5f * rect.height};
        if (engine.ui().ButtonAt(centre) != b) continue;
        Answer() = engine::Json{{"x", centre.x}, {"y", centre.y}}.dump();
        return Answer().c_str();
    }
    return "null";
}

// How saving to the browser's storage goes: the longest a committed write waited for a copy
// to hold it is the most progress a killed tab can lose.
EMSCRIPTEN_KEEPALIVE const char* loopway_persistence() {
    if (!game) return "null";
    const engine::FlushPacer& pacer = game->folder.pacer();
    const auto& s = pacer.stats();
    const double now = engine::web::NowMs();
    Answer() = engine::Json{{"commits", s.commits},
                            {"flushes", s.flushes},
                            {"failures", s.failures},
                            {"worstWaitMs", s.worstWaitMs},
                            {"lastWaitMs", s.lastWaitMs},
                            {"worstFlushMs", s.worstFlushMs},
                            {"startUpWorstWaitMs", s.startUpWorstWaitMs},
                            {"exposureMs", pacer.ExposureMs(now)},
                            {"idle", pacer.idle()},
                            {"problem", game->folder.lastProblem()}}
                   .dump();
    return Answer().c_str();
}

// Frame times over the last 600 frames.
EMSCRIPTEN_KEEPALIVE const char* loopway_frames() {
    if (!game) return "null";
    const FrameTimes& t = game->times;
    const double interval = FrameTimes::Quantile(t.intervalMs, 0.5);
    Answer() = engine::Json{{"frames", t.frames},
                            {"fps", interval > 0 ? 1000.0 / interval : 0},
                            {"medianIntervalMs", interval},
                            {"medianWorkMs", FrameTimes::Quantile(t.workMs, 0.5)},
                            {"p95WorkMs", FrameTimes::Quantile(t.workMs, 0.95)},
                            {"medianDriverMs", FrameTimes::Quantile(t.driverMs, 0.5)},
                            {"renderer", game->backend ? game->backend->rendererName() : ""}}
                   .dump();
    return Answer().c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    std::string error;
    auto cl = CommandLine::Parse(argc, argv, &error);
    static WebGame instance;
    game = &instance;
    if (!cl) {
        Fail(error);
        return 0;
    }
    if (cl->exitNow) std::printf("%s", cl->output.c_str());  // ?help or ?version: and play on
    GameOptions& options = game->options;
    options.seed = cl->seed;
    options.offline = cl->offline;
    options.logs = cl->logs;
    options.ads = cl->ads;
    options.platform = cl->platform;
    options.assetsDir = kAssetsFolder;
    options.dataDir = kDataFolder;
    options.sound = true;  // a page is heard; without threads its sounds are made as the game opens

    game->folder.Mount([](bool ok, const std::string& problem) {
        if (!ok) engine::Log::Error("Progress will not outlive this page: " + problem);
    });
    // The browser calls Frame on each animation frame; main returns and the page lives on.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
