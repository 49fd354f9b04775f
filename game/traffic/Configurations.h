#pragma once
#include "game/Enums.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

// Holder of the traffic speeds every car reads each frame, and the two
// speed-ups the player drives by tapping: the tap boost (three taps) and
// fever mode (a full tap bar, or a rewarded video).
class Configurations : public engine::Component {
public:
    static Configurations* Instance;

    float normalSpeed = 0;
    float fastSpeed = 0;
    float deltaSpeed = 0;
    float moveSpeed = 0;
    bool canPlayTrail = false;

    // ---------------------------------------------------------------- tap boost
    bool canCountTime = false;
    float currentTime = 0;
    float maximumTime = 0;
    int clickCount = 0;

    // ---------------------------------------------------------------- fever mode
    bool feverMode = false;
    engine::Image* tapFillBar = nullptr;
    engine::GameObject* FeverTimer = nullptr;
    engine::GameObject* tapProgressBar = nullptr;
    engine::Image* feverBar = nullptr;
    float feverTime = 0;
    engine::Label* feverTimerText = nullptr;
    int currentNoOfTaps = 0;
    engine::Label* currentTapsText = nullptr;
    float elapsTime = 0;
    int totalNoOfTaps = 0;
    int tempTaps = 0;
    engine::Button* feverModeButton = nullptr;
    Enums::BuyingMethod feverModeBuyingMethod = Enums::BuyingMethod::BoughtByCurrency;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the fever button once the tutorial is done and a fever has been had.
    void CanBuyFeverMode();
    // The fever button: fever mode for a rewarded video.
    void ActivateFeverModeOnWatchVideo();
    // The fever popup's claim, after its video.
    void ActivateFeverModeOnClaim();

private:
    // Fever mode lives with the other boosts (game/boosts/FeverMode.cpp),
    // which also defines the fever members above and these two.
    friend class FeverMode;
    void StartFever();
    void TickFever();
    void TapTap();
    void ActivateFeverMode(Enums::BuyingMethod buyingMethod);
    void WriteTapsText();
    engine::Routine PlayCockSound();
    engine::Routine EnableAdsFeverMode();

    // The fever button's listener, removed again if the button outlives us.
    engine::Ref<engine::Button> listenedButton_;
    int feverButtonListener_ = 0;
};
