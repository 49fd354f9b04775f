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
