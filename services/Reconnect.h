#pragma once
#include "platform/core/Component.h"

// On the root of the "No Internet" panel: its retry button closes the panel once the
// network is back.
class Reconnect : public engine::Component {
public:
    void Retry();
};
