#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/network/Network.h"

namespace engine {
namespace {

// A frame asks for reachability every time; the system is asked on the
// watcher's own thread, at most once a second.
TEST(Network, AskingNeverReadsTheSystemItselfAndTheWatcherPollsOnceASecond) {
    Network network;
    const unsigned long first = Network::SystemReads();
    EXPECT_GE(first, 1u);  // the watcher asked once as it started
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; ++i)
        EXPECT_EQ(network.internetReachability(), Network::LastFromSystem());
    std::this_thread::sleep_for(std::chrono::milliseconds(Network::kPollMilliseconds + 300));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned long reads = Network::SystemReads() - first;
    EXPECT_GE(reads, 1u);                                       // it keeps watching...
    EXPECT_LE(reads, static_cast<unsigned long>(seconds) + 1);  // ...once a second at most
    EXPECT_EQ(Network::LastFromSystem(), Network::ReadFromSystem());
}

TEST(Network, AnOverrideIsWhatTheGameSeesUntilCleared) {
    Network network;
    network.SetOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(network.internetReachability(), NetworkReachability::NotReachable);
    network.ClearOverride();
    EXPECT_EQ(network.internetReachability(), Network::LastFromSystem());
}

}  // namespace
}  // namespace engine
