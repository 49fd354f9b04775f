#pragma once
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/LevelData.h"
#include "game/presentation/SoundBank.h"
#include "platform/core/Engine.h"

struct GameOptions {
    std::filesystem::path dataDir;    // where progress.db lives; empty: an in-memory store
    std::filesystem::path assetsDir;  // empty: found next to the executable
    unsigned seed = 1;
    bool offline = false;
    bool logs = false;
    float splashDelay = 1.0f;
    std::string ads;                   // the simulated advert network, as for --ads
    std::string platform = "Android";  // which record of GameIdsFile the desktop build uses
    char decimalSeparator = '.';       // of the player's numbers, from the locale at start
    bool keepRunning = false;          // play on while the window is unfocused (scenarios do)
    // The balance simulator's mode: what only a player's eyes and ears need
    // (sound, particles, HUD animation, drawing) is left out; every rule runs.
    bool simulation = false;
    // Someone may hear the game: its sounds are made on a thread while the splash
    // shows. Without, the game gets silent stand-ins and makes none.
    bool sound = false;
};

// One run of the game: the engine with its store and assets, the boot scene
// (splash) and the game scene built from the level. A restart is a new
// session on the same data folder, as a killed and reopened game would be.
class GameSession {
public:
    static constexpr int kBootScene = 0;
    static constexpr int kGameScene = 1;

    // Null with the file, field and reason when the level cannot be loaded.
    static std::unique_ptr<GameSession> Start(const GameOptions& options, std::string* error);
    ~GameSession();

    engine::Engine& engine() { return *engine_; }
    const LevelData& level() const { return level_; }
    const GameOptions& options() const { return options_; }
    // What opening the store had to say (a damaged file moved aside), or empty.
    const std::string& storeMessage() const { return storeMessage_; }

private:
    GameSession() = default;
    void OpenStore();
    void RegisterScenes();

    GameOptions options_;
    LevelData level_;
    std::string storeMessage_;
    std::shared_future<std::shared_ptr<const SoundBank::Clips>> sounds_;
    std::unique_ptr<engine::Engine> engine_;
    bool bootLoaded_ = false;
};

// The boot scene: the SDK facade, the SDK overlays, a title and the splash
// bar. Whichever of the splash and the facade's ready report comes first
// loads the game scene; the facade only loads it while scene 0 is still on.
void BuildBootScene(engine::Engine& engine, const GameOptions& options);
