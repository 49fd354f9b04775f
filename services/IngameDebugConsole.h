#pragma once
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

// The debug console's manager: while it lives, the log reaches the console the window draws.
class IngameDebugConsole : public engine::Component {
public:
    static constexpr const char* kTemplateName = "IngameDebugConsole";

    bool showOnStart = true;

    static engine::Prefab Template();
    static const engine::Prefab& Ensure(engine::Resources& resources);

    void Awake() override;
    void OnDestroy() override;

private:
    bool attachedHere_ = false;
};
