#pragma once
#include <optional>

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// What the game sees of the network: the operating system's answer, asked on
// a thread of its own at most once a second so that no frame waits for it,
// unless a test, the scenario runner or --offline overrides it.
class Network {
public:
    // Starts the process's watcher, which asks the system once at once.
    Network();

    NetworkReachability internetReachability() const;
    void SetOverride(NetworkReachability value) { override_ = value; }
    void ClearOverride() { override_.reset(); }
    bool overridden() const { return override_.has_value(); }

    // What the system says now: reads the system's network interfaces.
    static NetworkReachability ReadFromSystem();
    // The watcher's latest answer, and how many times it has asked.
    static NetworkReachability LastFromSystem();
    static unsigned long SystemReads();

    static constexpr int kPollMilliseconds = 1000;

private:
    std::optional<NetworkReachability> override_;
};

}  // namespace engine
