#include "platform/store/WalCheckpointer.h"

#include <sqlite3.h>

#include <cstdio>
#include <system_error>
#include <utility>

namespace engine {

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::filesystem::path& path,
                                                        std::string* reason) {
    sqlite::Database db = sqlite::OpenConnection(path, reason);
    if (!db) return nullptr;
    // A connection finds the WAL only once it has read the file; until then it would report
    // every checkpoint done without copying a page.
    if (sqlite3_exec(db.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (reason) *reason = sqlite3_errmsg(db.get());
        return nullptr;
    }
    std::unique_ptr<WalCheckpointer> checkpointer(
        new WalCheckpointer(std::move(db), path.filename().string()));
    try {
        checkpointer->thread_ = std::thread([raw = checkpointer.get()] { raw->Loop(); });
    } catch (const std::system_error& e) {
        if (reason) *reason = std::string("cannot start the checkpoint thread: ") + e.what();
        return nullptr;
    }
    return checkpointer;
}

WalCheckpointer::WalCheckpointer(sqlite::Database db, std::string fileName)
    : db_(std::move(db)), fileName_(std::move(fileName)) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(signalMutex_);
        stopping_ = true;
    }
    signal_.notify_one();
    if (thread_.joinable()) thread_.join();
    // Nobody is left to deliver these to.
    for (const std::string& error : errors_) std::fprintf(stderr, "store: %s\n", error.c_str());
}

void WalCheckpointer::Request() {
    {
        std::lock_guard lock(signalMutex_);
        requested_ = true;
    }
    signal_.notify_one();
}

std::vector<std::string> WalCheckpointer::TakeErrors() {
    std::lock_guard lock(errorMutex_);
    hasErrors_.store(false, std::memory_order_relaxed);
    return std::exchange(errors_, {});
}

int WalCheckpointer::Pass() {
    std::lock_guard lock(checkpointMutex_);
    int logFrames = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logFrames, nullptr);
    if (rc == SQLITE_OK) return logFrames;
    // Busy only means another connection is checkpointing right now.
    if (rc == SQLITE_BUSY) return -1;
    std::lock_guard errorLock(errorMutex_);
    errors_.push_back("checkpoint of " + fileName_ + " failed: " + sqlite3_errmsg(db_.get()));
    hasErrors_.store(true, std::memory_order_relaxed);
    return -1;
}

bool WalCheckpointer::Stopping() {
    std::lock_guard lock(signalMutex_);
    return stopping_;
}

void WalCheckpointer::PassUntilCaughtUp() {
    int frames = Pass();
    for (int pass = 1; pass < kMaxPasses && frames >= 0 && !Stopping(); ++pass) {
        const int next = Pass();
        if (next == frames) return;  // nothing was committed meanwhile
        frames = next;
    }
}

void WalCheckpointer::Loop() {
    std::unique_lock lock(signalMutex_);
    while (!stopping_) {
        signal_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) return;
        requested_ = false;
        lock.unlock();
        PassUntilCaughtUp();
        lock.lock();
    }
}

}  // namespace engine
