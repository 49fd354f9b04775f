/*
 * Moves the committed frames of a WAL database into its main file on a background thread, then
 * makes the small commit that lets the log begin again. Start prepares the connection and launches
 * Loop, which sleeps until Request sets a flag, repeats checkpoint passes, and restarts the log if
 * every frame was copied. One mutex serialises the thread's use of the connection, one covers the
 * request and stop flags, and one covers the queued errors. Where two are held together, the
 * connection's lock is taken before the error lock.
 */
#include "platform/store/WalCheckpointer.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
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
    // Like the setters' connection: commits wait for no disk sync but the checkpoint's own.
    sqlite3_exec(db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    std::unique_ptr<WalCheckpointer> checkpointer(
        new WalCheckpointer(std::move(db), path.filename().string()));
    // The session's first commit, made here while the game loads.
    checkpointer->RestartLog();
    checkpointer->restarts_.store(0, std::memory_order_relaxed);
    try {
        // Started last, so Loop sees a finished object. The raw pointer holds because the
        // destructor joins the thread before any member goes; if the thread cannot be made,
        // thread_ stays unjoinable and the join is skipped.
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
        // Set under the lock, or Loop could test its condition, miss the change and then sleep
        // through the notify.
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
        // A flag, not a count: requests made during a checkpoint merge into one further round.
        requested_ = true;
    }
    signal_.notify_one();
}

std::vector<std::string> WalCheckpointer::TakeErrors() {
    std::lock_guard lock(errorMutex_);
    hasErrors_.store(false, std::memory_order_relaxed);
    return std::exchange(errors_, {});
}

WalCheckpointer::Frames WalCheckpointer::Pass() {
    std::lock_guard lock(checkpointMutex_);
    Frames frames;
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &frames.log, &frames.copied);
    if (rc == SQLITE_OK) return frames;
    // Busy only means another connection is checkpointing right now.
    if (rc != SQLITE_BUSY) Report("checkpoint of " + fileName_ + " failed");
    return {};
}

void WalCheckpointer::Report(const std::string& what) {
    std::lock_guard errorLock(errorMutex_);
    errors_.push_back(what + ": " + sqlite3_errmsg(db_.get()));
    hasErrors_.store(true, std::memory_order_relaxed);
}

bool WalCheckpointer::RestartLog() {
    std::lock_guard lock(checkpointMutex_);
    sqlite3* db = db_.get();
    // No busy wait: a setter that holds the lock now starts the WAL over itself.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    // The write lock is already held here, so no other connection can change the version between
    // this read and the write below.
    sqlite3_stmt* read = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
        version = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const std::string write = "PRAGMA user_version = " + std::to_string(version);
    // A version of -1 means the read failed, and then nothing is written.
    if (version < 0 || sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Reported before the rollback, whose own result would replace the message that
        // sqlite3_errmsg returns.
        Report("restarting the WAL of " + fileName_ + " failed");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    restarts_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool WalCheckpointer::Stopping() {
    std::lock_guard lock(signalMutex_);
    return stopping_;
}

// Each pass reports the log's length, and two equal lengths in a row end the loop: 120, 150, 150
// stops after the third pass. A failed or busy pass gives -1, which also ends it and returns
// false. An empty log returns false too, as it needs no restart.
bool WalCheckpointer::PassUntilCaughtUp() {
    Frames frames = Pass();
    for (int pass = 1; pass < kMaxPasses && frames.log >= 0 && !Stopping(); ++pass) {
        const Frames next = Pass();
        if (next.log == frames.log) {
            frames = next;
            break;  // nothing was committed meanwhile
        }
        frames = next;
    }
    return frames.log > 0 && frames.copied == frames.log;
}

void WalCheckpointer::Loop() {
    std::unique_lock lock(signalMutex_);
    while (!stopping_) {
        signal_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) return;
        requested_ = false;
        // Unlocked during the disk work: Request must not wait for it, and Stopping takes this
        // same mutex.
        lock.unlock();
        if (PassUntilCaughtUp() && !Stopping()) RestartLog();
        lock.lock();
    }
}

}  // namespace engine
