#pragma once
#include "game/presentation/Clamp.h"
#include "platform/core/Component.h"

// Pans its object (the player's camera) with the finger's drag and keeps it
// over the map.
class CameraMovement : public engine::Component {
public:
    Clamp clpamX;
    Clamp clpamZ;

    void Update() override;

private:
    bool warnedNoInput_ = false;
};
