#pragma once
#include "platform/routines/Routine.h"

class UIManager;

// The x3 cash boost: offered once the tutorial is over, then 30 s of station
// earnings counted three times, with its clock on the HUD.
class CashMultiplier {
public:
    explicit CashMultiplier(UIManager& hud) : hud_(hud) {}

    void OnBoardingCompleted();
    void CheckAvailability();
    void StartByWatchingVideo();
    void StartByClaim();
    void Run();
    engine::Routine Timer();

private:
    UIManager& hud_;
};
