#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Label;
namespace sdk {
class SdkHub;
}
}  // namespace engine

// What the outside SDKs put on screen, drawn as HUD objects above the game:
// the full-screen advert with its countdown and close button, the advert
// consent question, the store review dialog and the debug console. No press on
// the advert or on a dialog reaches the game under it. Set `hub`
// (and the consent hooks) before the object wakes; it keeps itself across
// scene loads with the facade that owns the hub.
class SdkOverlays : public engine::Component {
public:
    // Under the advert's countdown. True to what happens: the game grants a
    // rewarded video when its advert closes, whether early or at the end.
    static constexpr const char* kAdvertNote = "Close at any time: you keep the reward";
    // Real seconds after an advert has gone in which presses still go nowhere.
    static constexpr float kAfterAdvertSeconds = 0.5f;

    engine::sdk::SdkHub* hub = nullptr;
    std::function<bool()> needsConsent;       // the question is shown while this says so
    std::function<void(bool)> answerConsent;  // ConsentYes / ConsentNo

    void Awake() override;
    void Update() override;

private:
    engine::GameObject& Panel(const char* name, glm::vec2 size, glm::vec4 colour);
    engine::Label& Text(engine::GameObject& parent, const char* name, glm::vec2 at, float size);
    engine::Button& ButtonIn(engine::GameObject& parent, const char* name, const char* text,
                             glm::vec2 at, std::function<void()> onClick);
    void SyncAdvert();
    void SyncReview();
    void SyncConsent();
    void SyncConsole();

    engine::GameObject* advert_ = nullptr;
    engine::Label* advertTitle_ = nullptr;
    engine::Label* advertCountdown_ = nullptr;
    engine::Button* advertClose_ = nullptr;
    engine::GameObject* afterAdvert_ = nullptr;
    float afterAdvertLeft_ = 0.f;
    engine::GameObject* review_ = nullptr;
    engine::Label* reviewTitle_ = nullptr;
    engine::GameObject* consent_ = nullptr;
    engine::GameObject* console_ = nullptr;
    std::vector<engine::Label*> consoleLines_;
};
