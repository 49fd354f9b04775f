#include "app/GameSession.h"

#include "app/GameScene.h"
#include "game/presentation/Splash.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/network/Network.h"
#include "platform/resources/Resources.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

std::unique_ptr<GameSession> GameSession::Start(const GameOptions& options, std::string* error) {
    std::unique_ptr<GameSession> session(new GameSession());
    session->options_ = options;
    auto resources = options.assetsDir.empty()
                         ? std::make_unique<engine::Resources>()
                         : std::make_unique<engine::Resources>(options.assetsDir);
    auto level = LoadLevel(*resources, "levels/level1", error);
    if (!level) return nullptr;
    session->level_ = std::move(*level);

    engine::Random::InitState(options.seed);
    session->engine_ = std::make_unique<engine::Engine>();
    session->engine_->SetResources(std::move(resources));
    if (options.offline)
        session->engine_->network().SetOverride(engine::NetworkReachability::NotReachable);
    session->OpenStore();
    session->RegisterScenes();
    session->engine_->LoadScene(kBootScene);
    return session;
}

void GameSession::OpenStore() {
    if (options_.dataDir.empty()) return;  // the engine's in-memory store
    const auto file = options_.dataDir / "progress.db";
    std::string message;
    auto store = engine::SqliteStore::Open(file, &message);
    if (!store) {
        storeMessage_ = message;
        engine::Log::Error("Progress cannot be saved: " + message);
        return;
    }
    if (!message.empty()) {
        storeMessage_ = message;
        engine::Log::Warning(message);
    }
    store->onError = [](const std::string& problem) { engine::Log::Error(problem); };
    engine_->SetStore(std::move(store));
}

void GameSession::RegisterScenes() {
    const float delay = options_.splashDelay;
    engine_->RegisterScene(kBootScene, "Splash",
                           [delay](engine::Engine& e) { BuildBootScene(e, delay); });
    engine_->RegisterScene(kGameScene, "Game",
                           [this](engine::Engine& e) { BuildGameScene(e, level_); });
}

void BuildBootScene(engine::Engine& e, float splashDelay) {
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

    auto& splash = e.CreateObject("Splash").AddComponent<Splash>();
    splash.delay = splashDelay;
    splash.fillBar = &fill;
}
