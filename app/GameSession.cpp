#include "app/GameSession.h"

#include "app/GameScene.h"

#include <cmath>
#include <cstdlib>

#include "app/HudWidgets.h"
#include "app/SaveNotice.h"
#include "app/SdkOverlays.h"
#include "game/presentation/Splash.h"
#include "game/progression/ProgressionAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/network/Network.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/SdkHub.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "services/LogsSetting.h"
#include "services/ServiceSdks.h"
#include "services/ZB_AnalyticsManager.h"
#include "services/ZorbelSdkManager.h"

std::unique_ptr<GameSession> GameSession::Start(const GameOptions& options, std::string* error) {
    std::unique_ptr<GameSession> session(new GameSession());
    session->options_ = options;
    auto resources = options.assetsDir.empty()
                         ? std::make_unique<engine::Resources>()
                         : std::make_unique<engine::Resources>(options.assetsDir);
    auto level = LoadLevel(*resources, "levels/level1", error);
    if (!level) return nullptr;
    session->level_ = std::move(*level);

    engine::sdk::SdkHubOptions sdkOptions;
    if (auto ads = engine::sdk::AdsOptions::Parse(options.ads, error)) {
        sdkOptions.ads = *ads;
    } else {
        return nullptr;
    }
    // The network draws from the game's seed unless --ads names one of its own.
    if (!sdkOptions.ads.seedGiven) sdkOptions.ads.seed = options.seed;
    sdkOptions.dataFolder = options.dataDir;
    ServiceSdks::Install(std::make_shared<engine::sdk::SdkHub>(sdkOptions));
    ZorbelSdkManager::platformName = options.platform;
    // Station and road unlocks reach the analytics service.
    ProgressionAnalytics::sink = [](Enums::AnalyticsTypes type, int number) {
        if (auto* analytics = ZB_AnalyticsManager::Agent())
            analytics->GameStartAnalytics(
                static_cast<ZB_AnalyticsManager::AnalyticsTypes>(static_cast<int>(type)), number);
    };

    // The sounds take a good part of a second of work: made meanwhile, off the frames.
    if (options.sound && !options.simulation) session->sounds_ = SoundBank::MakeAllInBackground();
    engine::Random::InitState(options.seed);
    session->engine_ = std::make_unique<engine::Engine>();
    session->engine_->SetResources(std::move(resources));
    session->engine_->SetRunInBackground(options.keepRunning);
    if (options.offline)
        session->engine_->network().SetOverride(engine::NetworkReachability::NotReachable);
    session->OpenStore();
    session->RegisterScenes();
    GameSession* raw = session.get();
    session->engine_->onSceneLoaded = [raw](int index) {
        // Once, after the first scene has loaded: the diagnostics when logging is on.
        if (index == kBootScene && !raw->bootLoaded_) {
            raw->bootLoaded_ = true;
            LogsSetting::OnAfterSceneLoadRuntimeMethod();
        }
    };
    session->engine_->LoadScene(kBootScene);
    return session;
}

GameSession::~GameSession() {
    engine_.reset();  // every scene object first, then the SDKs they talk to
    ProgressionAnalytics::sink = nullptr;
    ServiceSdks::Reset();
}

void GameSession::OpenStore() {
    if (options_.dataDir.empty()) return;  // the engine's in-memory store
    const auto file = options_.dataDir / "progress.db";
    std::string message;
    auto store = engine::SqliteStore::Open(file, &message);
    if (!store) {
        storeMessage_ = message;
        engine::Log::Error("Progress cannot be saved: " + message);
        // The game runs on in memory, and the player sees why nothing is kept.
        auto memory = std::make_unique<engine::MemoryStore>();
        memory->SetSaveProblem(message + " Nothing of this game is saved.");
        engine_->SetStore(std::move(memory));
        return;
    }
    if (!message.empty()) {
        storeMessage_ = message;
        engine::Log::Warning(message);
    }
    store->onError = [](const std::string& problem) { engine::Log::Error(problem); };
    store->onNotice = [](const std::string& notice) { engine::Log::Info(notice); };
    // For the kill harness: every write the game was told is kept, line by line.
    if (const char* journal = std::getenv("LOOPWAY_STORE_JOURNAL"); journal && *journal) {
        std::string reason;
        if (!store->StartJournal(journal, &reason)) engine::Log::Error(reason);
    }
    engine_->SetStore(std::move(store));
}

void GameSession::RegisterScenes() {
    engine_->RegisterScene(kBootScene, "Splash",
                           [this](engine::Engine& e) { BuildBootScene(e, options_); });
    engine_->RegisterScene(kGameScene, "Game", [this](engine::Engine& e) {
        SceneOptions scene;
        scene.simulation = options_.simulation;
        scene.sounds = [this] {
            // Ready long before the splash has filled.
            return sounds_.valid() ? sounds_.get()
                                   : std::make_shared<const SoundBank::Clips>(SoundBank::Silent());
        };
        BuildGameScene(e, level_, options_.decimalSeparator, scene);
    });
}

namespace {

// The splash: the game's name under its emblem, a ring road with a car on it,
// and the loading bar. Name and emblem sit in the top third, clear of the
// advert question that a first start shows over the middle.
engine::Image& BuildSplashPicture(engine::Engine& e, engine::Transform& canvas) {
    const glm::vec4 sky{0.16f, 0.55f, 0.78f, 1.f};
    const glm::vec4 ink{0.06f, 0.16f, 0.30f, 1.f};
    const glm::vec4 grass{0.55f, 0.78f, 0.45f, 1.f};
    const glm::vec4 tarmac{0.27f, 0.29f, 0.33f, 1.f};
    const glm::vec4 line{0.97f, 0.97f, 0.94f, 1.f};
    const glm::vec4 gold{1.f, 0.82f, 0.25f, 1.f};
    hud::Picture(e, canvas, "Backdrop", {0, 0}, {720, 1280}, "plain", sky);

    // The emblem: a ring road round a green, its centre line dotted, a car on top.
    const glm::vec2 centre{0, -500};
    hud::Picture(e, canvas, "Verge", centre, {232, 232}, "circle", grass);
    hud::Picture(e, canvas, "Ring", centre, {212, 212}, "circle", tarmac);
    hud::Picture(e, canvas, "Green", centre, {124, 124}, "circle", grass);
    constexpr int kDots = 16;
    for (int i = 0; i < kDots; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kDots;
        hud::Picture(e, canvas, "Dash", centre + 84.f * glm::vec2(std::cos(a), std::sin(a)),
                     {10, 10}, "circle", line);
    }
    const glm::vec2 car = centre + glm::vec2(0, -84);
    hud::Picture(e, canvas, "CarBody", car, {80, 44}, "round-car", gold);
    hud::Picture(e, canvas, "CarCabin", car + glm::vec2(-5, -2), {40, 26}, "round-glass",
                 {0.62f, 0.78f, 0.90f, 1.f});
    hud::Picture(e, canvas, "Badge", car + glm::vec2(32, -26), {34, 34}, "circle", ink);
    hud::Text(e, canvas, "BadgeLevel", car + glm::vec2(32, -26), {34, 34}, "1", 22, {1, 1, 1, 1},
              true);

    engine::Label& title =
        hud::Text(e, canvas, "Title", {0, -318}, {680, 120}, "Loopway", 100, {1, 1, 1, 1}, true);
    title.outlineWidth = 0.07f;
    title.outlineColor = ink;
    hud::Text(e, canvas, "Tagline", {0, 330}, {680, 60}, "Build roads. Merge cars. Earn.", 34,
              {1, 1, 1, 0.92f}, true);

    engine::GameObject& frame = hud::Panel(e, canvas, "BarFrame", {0, 440}, {480, 36});
    hud::Picture(e, frame.transform(), "Track", {0, 0}, {480, 36}, "round-bar",
                 {0.08f, 0.25f, 0.4f, 1.f});
    engine::Image& fill =
        hud::Picture(e, frame.transform(), "FillBar", {0, 0}, {468, 24}, "round-bar", gold);
    fill.fillMethod = engine::FillMethod::Horizontal;
    return fill;
}

}  // namespace

void BuildBootScene(engine::Engine& e, const GameOptions& options) {
    auto& facade = e.CreateObject("ZorbelSdkManager").AddComponent<ZorbelSdkManager>();
    facade.enableLogs = options.logs;
    // The advert SDK's key is a setting of the machine, never part of the code.
    if (const char* key = std::getenv("LOOPWAY_ADS_SDK_KEY"); key && *key) facade.sdkKey = key;

    auto& overlays = e.CreateObject("SdkOverlays").AddComponent<SdkOverlays>();
    overlays.hub = &ServiceSdks::Hub();
    overlays.needsConsent = [] {
        auto* sdk = ZorbelSdkManager::Agent();
        return sdk && sdk->NeedsConsentAnswer();
    };
    overlays.answerConsent = [](bool yes) {
        if (auto* sdk = ZorbelSdkManager::Agent()) sdk->AnswerConsent(yes);
    };

    engine::GameObject& canvas = e.CreateObject("SplashCanvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
    canvas.transform().SetLocalPosition({360, 640, 0});
    engine::Image& fill = BuildSplashPicture(e, canvas.transform());

    // Kept across scene loads, over everything, for as long as progress is not being saved.
    e.CreateObject("SaveNotice").AddComponent<SaveNotice>();

    auto& splash = e.CreateObject("Splash").AddComponent<Splash>();
    splash.delay = options.splashDelay;
    splash.fillBar = &fill;
}
