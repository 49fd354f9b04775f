#include "platform/network/Network.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace engine {

NetworkReachability Network::internetReachability() const {
    return override_ ? *override_ : ReadFromSystem();
}

// A desktop counts as reachable through its local network when any interface
// other than loopback is up. Phones would ask their connectivity service.
NetworkReachability Network::ReadFromSystem() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path net("/sys/class/net");
    if (!fs::exists(net, ec)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    for (const auto& entry : fs::directory_iterator(net, ec)) {
        if (entry.path().filename() == "lo") continue;
        std::ifstream state(entry.path() / "operstate");
        std::string s;
        if (state >> s && (s == "up" || s == "unknown"))
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

}  // namespace engine
