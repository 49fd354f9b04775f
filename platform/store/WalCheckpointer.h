#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/SqliteHandles.h"

namespace engine {

// Copies a WAL database's committed frames back into its main file, on a thread of its own
// and through a connection of its own, so that the writer never waits for it. SQLite's own
// automatic checkpoint would run inside a commit and stall the frame for 10 ms or more.
//
// The WAL only starts over from its beginning when a commit finds every frame copied, so one
// checkpoint is not enough while the game keeps writing: frames committed during its disk
// syncs are left over. The thread therefore repeats the checkpoint until a pass finds nothing
// new, at most kMaxPasses in a row. Under a sustained burst of writes faster than one per
// pass (a few milliseconds, two disk syncs) the WAL keeps growing until the burst ends.
//
// The first commit after a checkpoint that copied every frame starts the WAL over: it writes
// and syncs a new WAL header, a millisecond or several. So the thread makes that commit itself,
// a write that changes nothing (the schema version written back), right after such a
// checkpoint; and once as it starts, while the game is loading, so that the first write of a
// session does not pay for the WAL's first header either. The setters' commits stay plain
// appends. If a setter holds the write lock at that moment, the thread leaves the restart to it.
class WalCheckpointer {
public:
    static constexpr int kMaxPasses = 8;

    // Null, with the reason, if the connection or the thread cannot be made.
    static std::unique_ptr<WalCheckpointer> Start(const std::filesystem::path& path,
                                                  std::string* reason);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Wakes the thread; never blocks on a running checkpoint.
    void Request();
    // Runs one passive checkpoint on the calling thread (after any that is running).
    void RunNow() { Pass(); }
    // Commits that started the WAL over on this thread (not counting the one at start).
    int restarts() const { return restarts_.load(std::memory_order_relaxed); }
    // Failures since the last call. The thread never reports on its own, so that the owner
    // can deliver them on its thread.
    std::vector<std::string> TakeErrors();
    bool HasErrors() const { return hasErrors_.load(std::memory_order_relaxed); }

private:
    WalCheckpointer(sqlite::Database db, std::string fileName);
    void Loop();
    // Whether the last pass found every frame copied.
    bool PassUntilCaughtUp();
    struct Frames {
        int log = -1;  // in the WAL, or -1 on failure
        int copied = -1;
    };
    Frames Pass();
    // The do-nothing commit that starts the WAL over; false if it could not take the lock.
    bool RestartLog();
    void Report(const std::string& what);
    bool Stopping();

    sqlite::Database db_;
    std::string fileName_;

    std::mutex checkpointMutex_;  // guards db_

    std::mutex signalMutex_;  // guards requested_, stopping_
    std::condition_variable signal_;
    bool requested_ = false;
    bool stopping_ = false;

    std::mutex errorMutex_;
    std::vector<std::string> errors_;
    std::atomic<bool> hasErrors_{false};
    std::atomic<int> restarts_{0};

    std::thread thread_;
};

}  // namespace engine
