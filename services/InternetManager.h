#pragma once
#include <string>

#include "platform/core/Component.h"

// Watches the network and, after more than 3 s without it, puts up the "No Internet" panel.
class InternetManager : public engine::Component {
public:
    static constexpr float kOfflineSeconds = 3.f;

    std::string m_ReachabilityText;
    bool isAvailable = true;
    float timer = 0;

    // Whether the network is back; if so, watching starts again.
    bool OnRetry();

    void Update() override;

private:
    bool Reachable() const;
    void PutUpPanel();
};
