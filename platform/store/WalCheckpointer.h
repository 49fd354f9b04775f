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
    // Failures since the last call. The thread never reports on its own, so that the owner
    // can deliver them on its thread.
    std::vector<std::string> TakeErrors();
    bool HasErrors() const { return hasErrors_.load(std::memory_order_relaxed); }

private:
    WalCheckpointer(sqlite::Database db, std::string fileName);
    void Loop();
    void PassUntilCaughtUp();
    // Frames in the WAL as this pass found them, or -1 on failure.
    int Pass();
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

    std::thread thread_;
};

}  // namespace engine
