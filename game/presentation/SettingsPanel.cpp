/*
 * Keeps two switches, music and sound, in step across the saved settings, the audio manager and
 * the label texts. Start reads the saved values and wires the buttons; each later press flips one
 * switch through its setter, which saves, applies and redraws it.
 */
#include "game/presentation/SettingsPanel.h"

#include "game/presentation/AudioManager.h"
#include "game/state/SaveSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

void SettingsPanel::Start() {
    // Without a save system both switches keep their header default, on.
    if (SaveSystem::Instance) {
        musicOn_ = SaveSystem::Instance->GetMusic();
        soundOn_ = SaveSystem::Instance->GetSFX();
    } else {
        engine::Log::Warning("SettingsPanel: no SaveSystem; the switches will not be saved");
    }
    // Toggle flips the current active state, so hiding the panel here makes the first press open
    // it.
    if (panel) panel->SetActive(false);
    if (openButton) openButton->onClick.AddListener([this] { Toggle(); });
    if (closeButton) closeButton->onClick.AddListener([this] { Toggle(); });
    if (musicButton) musicButton->onClick.AddListener([this] { SetMusic(!musicOn_); });
    if (soundButton) soundButton->onClick.AddListener([this] { SetSound(!soundOn_); });
    WriteLabels();
}

void SettingsPanel::Toggle() {
    if (panel) panel->SetActive(!panel->activeSelf());
}

void SettingsPanel::SetMusic(bool on) {
    musicOn_ = on;
    // The setting is stored as 1 or 0.
    if (SaveSystem::Instance) SaveSystem::Instance->SetMusic(on ? 1 : 0);
    if (AudioManager::Instance) AudioManager::Instance->SetMusicSetting(on);
    WriteLabels();
}

void SettingsPanel::SetSound(bool on) {
    soundOn_ = on;
    if (SaveSystem::Instance) SaveSystem::Instance->SetSFX(on ? 1 : 0);
    if (AudioManager::Instance) AudioManager::Instance->SetSFXSetting(on);
    WriteLabels();
}

void SettingsPanel::WriteLabels() {
    if (musicLabel) musicLabel->text = musicOn_ ? "Music: On" : "Music: Off";
    if (soundLabel) soundLabel->text = soundOn_ ? "Sound: On" : "Sound: Off";
}
