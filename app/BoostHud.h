#pragma once

namespace engine {
class Engine;
class Transform;
}  // namespace engine
struct LevelData;
class Configurations;
class UIManager;

// The HUD pieces for the boosts and the tutorial: the tap bar and fever
// countdown, the three advert buttons and their offer popups over a dimmed
// backdrop, the multiplier clock, the drone, the tutorial's pointing hints,
// the settings panel and the tap effect. Wires them into the HUD controller,
// the speed settings, the tutorial and the reward sum, all made here or
// before. Call after the purchase buttons exist, inside the scene's build.
// Number texts are written with the player's decimal separator.
void BuildBoostHud(engine::Engine& e, const LevelData& level, engine::Transform& canvas,
                   UIManager& ui, Configurations& config, char decimalSeparator = '.');
