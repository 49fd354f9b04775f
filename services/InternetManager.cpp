/*
 * Adds up frame time while the network is unreachable and puts up the panel once the limit is
 * passed. `isAvailable` links the two sides: PutUpPanel clears it, which stops Update and so
 * prevents a second panel, and a successful OnRetry sets it again.
 */
#include "services/InternetManager.h"

#include "platform/core/Engine.h"
#include "platform/network/Network.h"
#include "platform/resources/Resources.h"
#include "services/NoInternetPanel.h"

bool InternetManager::Reachable() const {
    const auto state = engine().network().internetReachability();
    return state == engine::NetworkReachability::ReachableViaCarrierDataNetwork ||
           state == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void InternetManager::Update() {
    if (!isAvailable) return;
    if (Reachable()) {
        // Outage time adds up over separate outages; only the panel resets it.
        m_ReachabilityText = ":* Connected";
        return;
    }
    timer += engine().time().deltaTime();
    // Two outages of 2 s and 1.5 s make 3.5 s and bring up the panel.
    if (timer > kOfflineSeconds) PutUpPanel();
}

void InternetManager::PutUpPanel() {
    m_ReachabilityText = ":* Not Reachable";
    isAvailable = false;
    timer = 0;
    engine::GameObject& panel = engine().Instantiate(NoInternetPanel::Ensure(engine().resources()));
    engine().DontDestroyOnLoad(panel);
}

bool InternetManager::OnRetry() {
    if (!Reachable()) return false;
    isAvailable = true;
    return true;
}
