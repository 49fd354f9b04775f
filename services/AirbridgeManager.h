#pragma once
#include "platform/core/Component.h"

// Starts install attribution. Its app name and token come from the SDK's own configuration.
class AirbridgeManager : public engine::Component {
public:
    static AirbridgeManager* Agent();
    // The stored instance or null; never creates one (for the state dump).
    static AirbridgeManager* Current() { return _instance; }

    void Initialize();

    void Awake() override;
    void OnDestroy() override;

private:
    static AirbridgeManager* _instance;
};
