#pragma once
#include <functional>
#include <string>

namespace engine::web {

// The page around the game.

// Calls `changed(hidden)` whenever the tab is hidden or shown again.
void WatchVisibility(std::function<void(bool hidden)> changed);
bool PageHidden();
// Browsers let a page's sound (its audio context) start only inside a touch, a click or a
// key press. This starts it on each of those until it runs, while the tab is shown.
void StartSoundOnTouch();
// Suspends or resumes the page's sound, as a phone does for an app in the background.
void SuspendSound(bool suspended);
// Shows a problem that stops the game over the canvas, and on the console.
void ShowProblem(const std::string& text);

}  // namespace engine::web
