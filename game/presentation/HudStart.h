#pragma once

class UIManager;

// The HUD as the saved progress calls for it when the scene starts: the tap
// bar at its place (or hidden for the tutorial), the balance, the advert
// buttons, a clear backdrop and the purchase buttons validated.
class HudStart {
public:
    static void Run(UIManager& hud);
};
