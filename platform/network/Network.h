#pragma once
#include <optional>

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// What the game sees of the network. Read from the operating system unless a
// test, the scenario runner or --offline overrides it.
class Network {
public:
    NetworkReachability internetReachability() const;
    void SetOverride(NetworkReachability value) { override_ = value; }
    void ClearOverride() { override_.reset(); }
    bool overridden() const { return override_.has_value(); }

    static NetworkReachability ReadFromSystem();

private:
    std::optional<NetworkReachability> override_;
};

}  // namespace engine
