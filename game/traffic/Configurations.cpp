#include "game/traffic/Configurations.h"

#include "platform/core/Engine.h"

Configurations* Configurations::Instance = nullptr;

void Configurations::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void Configurations::Start() { moveSpeed = normalSpeed; }

void Configurations::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// PLACEHOLDER: the fever mode below is replaced in this change.
void Configurations::Update() {}
void Configurations::CanBuyFeverMode() {}
void Configurations::ActivateFeverModeOnWatchVideo() {}
void Configurations::ActivateFeverModeOnClaim() {}
void Configurations::TapTap() {}
void Configurations::ActivateFeverMode(Enums::BuyingMethod) {}
void Configurations::ResetFeverMode() {}
void Configurations::FeverModeOnWatchVideo() {}
void Configurations::WriteTapsText() {}
engine::Routine Configurations::PlayCockSound() { co_return; }
engine::Routine Configurations::EnableAdsFeverMode() { co_return; }
