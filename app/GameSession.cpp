#include "app/GameSession.h"

#include "app/GameScene.h"

#include <cstdlib>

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
    sdkOptions.ads.seed = options.seed;
    sdkOptions.dataFolder = options.dataDir;
    ServiceSdks::Install(std::make_shared<engine::sdk::SdkHub>(sdkOptions));
    ZorbelSdkManager::platformName = options.platform;
    // Station and road unlocks reach the analytics service.
    ProgressionAnalytics::sink = [](Enums::AnalyticsTypes type, int number) {
        if (auto* analytics = ZB_AnalyticsManager::Agent())
            analytics->GameStartAnalytics(
                static_cast<ZB_AnalyticsManager::AnalyticsTypes>(static_cast<int>(type)), number);
    };

    engine::Random::InitState(options.seed);
    session->engine_ = std::make_unique<engine::Engine>();
    session->engine_->SetResources(std::move(resources));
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
    engine_->RegisterScene(kGameScene, "Game",
                           [this](engine::Engine& e) { BuildGameScene(e, level_); });
}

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

    engine::GameObject& backdrop = e.CreateObject("Backdrop", &canvas.transform());
    backdrop.AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
    backdrop.AddComponent<engine::Image>().color = {0.16f, 0.55f, 0.78f, 1.f};

    engine::GameObject& title = e.CreateObject("Title", &canvas.transform());
    title.transform().SetLocalPosition({0, -120, 0});
    title.AddComponent<engine::RectTransform>().sizeDelta = {600, 140};
    auto& label = title.AddComponent<engine::Label>();
    label.text = "Loopway";
    label.fontSize = 110;
    label.bold = true;

    engine::GameObject& frame = e.CreateObject("BarFrame", &canvas.transform());
    frame.transform().SetLocalPosition({0, 220, 0});
    frame.AddComponent<engine::RectTransform>().sizeDelta = {480, 36};
    frame.AddComponent<engine::Image>().color = {0.08f, 0.25f, 0.4f, 1.f};
    engine::GameObject& bar = e.CreateObject("FillBar", &frame.transform());
    bar.AddComponent<engine::RectTransform>().sizeDelta = {470, 26};
    auto& fill = bar.AddComponent<engine::Image>();
    fill.color = {1.f, 0.82f, 0.25f, 1.f};
    fill.fillMethod = engine::FillMethod::Horizontal;

    // Kept across scene loads, over everything, for as long as progress is not being saved.
    e.CreateObject("SaveNotice").AddComponent<SaveNotice>();

    auto& splash = e.CreateObject("Splash").AddComponent<Splash>();
    splash.delay = options.splashDelay;
    splash.fillBar = &fill;
}
