#pragma once
#include "platform/core/Component.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

// Tells the player when an advert was asked for and no video is ready: a
// short line over the HUD for a moment. Nothing else changes: the popup stays
// open and the badged buttons stay as they are, to be tried again.
class NoVideoNotice : public engine::Component {
public:
    static constexpr const char* kText = "No video right now, try again in a moment";
    static constexpr float kShownSeconds = 2.5f;

    engine::GameObject* panel = nullptr;  // shown while the notice is up
    engine::Label* label = nullptr;

    // The scene's notice shows itself (again from the start if it is up).
    static void Tell();
    bool shown() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static NoVideoNotice* current_;
    float secondsLeft_ = 0;
};
