#include "platform/network/Network.h"

#include <filesystem>
#include <fstream>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

NetworkReachability Network::internetReachability() const {
    return override_ ? *override_ : ReadFromSystem();
}

#ifdef __EMSCRIPTEN__
// In a browser the page's own online flag says it, and reading it costs next to nothing
// (the page has no /sys to look in).
NetworkReachability Network::ReadFromSystem() {
    const int online = EM_ASM_INT({ return navigator.onLine ? 1 : 0; });
    return online ? NetworkReachability::ReachableViaLocalAreaNetwork
                  : NetworkReachability::NotReachable;
}
#else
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
#endif

}  // namespace engine
