#pragma once
#include "platform/core/Component.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

// The small settings panel: a gear opens it, and the music and sound
// switches take effect at once and are saved for the next start.
class SettingsPanel : public engine::Component {
public:
    engine::Button* openButton = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Button* musicButton = nullptr;
    engine::Label* musicLabel = nullptr;
    engine::Button* soundButton = nullptr;
    engine::Label* soundLabel = nullptr;
    engine::Button* closeButton = nullptr;

    void Start() override;

    void Toggle();
    void SetMusic(bool on);
    void SetSound(bool on);
    bool musicOn() const { return musicOn_; }
    bool soundOn() const { return soundOn_; }

private:
    void WriteLabels();
    bool musicOn_ = true;
    bool soundOn_ = true;
};
