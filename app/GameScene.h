#pragma once
#include <functional>
#include <string>

#include "app/LevelData.h"
#include "game/presentation/SoundBank.h"

namespace engine {
class Engine;
}

// Layers of the game's objects.
constexpr int kCarLayer = 8;
constexpr int kStationLayer = 9;

// Where the game's sounds come from when its scene is built: made elsewhere
// (on a thread during the splash, or silent for a game nobody hears); without
// one they are synthesised there and then.
using SoundSupply = std::function<std::shared_ptr<const SoundBank::Clips>()>;

// What a scene may leave out. In simulation (the balance simulator) nothing
// is heard or drawn, so no sound is synthesised and the floating money texts
// carry no label: their pool and timing stay as in the game.
struct SceneOptions {
    bool simulation = false;
    SoundSupply sounds;
};

// Builds the game scene's objects and links from the level data. Call inside
// the scene's builder (or an Engine::BuildScope) so every field is set before
// any component wakes. Number texts use `decimalSeparator`, the player's.
void BuildGameScene(engine::Engine& engine, const LevelData& level, char decimalSeparator = '.',
                    const SceneOptions& options = {});

// Makes the car template of one level.
engine::Prefab MakeCarPrefab(const CarLevelDef& def);

// Opens the first `count` roads as a bought road would: shows the road and its
// two paths and opens one outgoing path at each end station, without paying,
// saving or the unlock's camera move. Tests and the scenario command
// `open-roads` set a map up with it faster than buying each road.
void OpenRoadsForTesting(engine::Engine& engine, int count);
