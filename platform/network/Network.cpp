#include "platform/network/Network.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifndef __EMSCRIPTEN__
namespace {

// One per process: every engine sees the same network, and a frame only reads
// what the thread last found.
class Watcher {
public:
    static Watcher& Instance() {
        static Watcher watcher;
        return watcher;
    }

    NetworkReachability last() const { return last_.load(std::memory_order_relaxed); }
    unsigned long reads() const { return reads_.load(std::memory_order_relaxed); }

    ~Watcher() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    Watcher() {
        Read();  // the first answer before anyone asks, off every frame
        try {
            thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            // Without a thread the first answer stays: better than asking in a frame.
        }
    }

    void Read() {
        last_.store(Network::ReadFromSystem(), std::memory_order_relaxed);
        reads_.fetch_add(1, std::memory_order_relaxed);
    }

    void Loop() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(Network::kPollMilliseconds),
                               [this] { return stopping_; })) {
            lock.unlock();
            Read();
            lock.lock();
        }
    }

    std::atomic<NetworkReachability> last_{NetworkReachability::ReachableViaLocalAreaNetwork};
    std::atomic<unsigned long> reads_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

Network::Network() {
    Watcher::Instance();
}

NetworkReachability Network::LastFromSystem() {
    return Watcher::Instance().last();
}

unsigned long Network::SystemReads() {
    return Watcher::Instance().reads();
}
#else
// A page has no threads to poll on, and its online flag costs nothing to read.
Network::Network() = default;

NetworkReachability Network::LastFromSystem() {
    return ReadFromSystem();
}

unsigned long Network::SystemReads() {
    return 0;
}
#endif

NetworkReachability Network::internetReachability() const {
    return override_ ? *override_ : LastFromSystem();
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
