#pragma once
#include "platform/core/Engine.h"

// The "No Internet" panel, built from code: a full-screen veil over the game with a message
// and a "Retry" button wired to the panel's Reconnect.
class NoInternetPanel {
public:
    static constexpr const char* kTemplateName = "No Internet";
    static constexpr const char* kRetryButtonName = "Retry";
    static constexpr int kSortingOrder = 900;

    static engine::Prefab Template();
    // The resources' own template of that name, registering the built-in one when absent.
    static const engine::Prefab& Ensure(engine::Resources& resources);
};
