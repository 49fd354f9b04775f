#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteHandles.h"

namespace engine {

class WalCheckpointer;

struct SqliteStoreOptions {
    // WAL, checkpointed on a thread of the store's own. Without threads: a rollback journal
    // (DELETE), so that after every commit the main file alone holds everything and no
    // journal is left; a file system that copies whole files at moments of its own choosing
    // (the browser's) then always copies a consistent database.
    bool wal = kThreadsAvailable;
};
namespace sqlite {
struct Check;
}

// The persisted store: one SQLite file in WAL mode. Every setter is its own committed write,
// so a process killed at any moment keeps everything a setter returned from while
// SaveProblem() was empty. Checkpoints run on a thread of the store's own, never inside a
// setter.
//
// A file is only written to once it has passed a full integrity check and a test write read
// back through a second connection. When the file cannot be written (a read-only folder, a
// full disk, another program holding the lock), the store reads what the file has, keeps
// every later write in memory, says why in SaveProblem(), and tries again from Poll() every
// `retryInterval` on a thread of its own; the first attempt that succeeds writes everything
// that was kept, in one transaction.
class SqliteStore : public KeyValueStore {
public:
    static constexpr int kSchemaVersion = 1;
    // The WAL grows by about a page (1 KB) per commit; this keeps it near a quarter megabyte.
    static constexpr int kCommitsPerCheckpoint = 256;
    // The key of the test write at open; it never outlives the open and is never listed.
    static constexpr const char* kProbeKey = "\x01store-open-check";

    // Opens (creating) the database file at `path`. Never throws. A file that is not a readable
    // store, or that does not keep a test write, is moved aside (see MoveAside) and a fresh
    // store is opened; a file that can be read but not written opens read-only with
    // SaveProblem() set; *message then says so. Returns null only when no store can be made
    // there, with the reason in *message. Without `message`, whatever would go there is
    // printed on stderr.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path,
                                             std::string* message = nullptr,
                                             const SqliteStoreOptions& options = {});
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) override;
    double GetFloat(const std::string& key, double defaultValue = 0) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, double value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    std::vector<Entry> AllEntries() override;
    // One SQLite transaction per outermost batch; while writes are not kept, a batch's
    // writes wait in memory with the others and are retried in one transaction.
    void BeginBatch() override;
    void EndBatch() override;
    std::string SaveProblem() const override { return problem_; }
    void Poll() override;

    // Blocks until a retry that is under way has finished, and takes its outcome.
    void FinishRetry();
    // How many writes are held in memory, waiting for the file to take them.
    size_t UnsavedCount() const { return unsaved_.size(); }
    std::chrono::milliseconds retryInterval{2000};

    // Passive WAL checkpoint on the calling thread; safe to call from any thread.
    void Checkpoint();
    // Asks the store's thread for a checkpoint and returns at once (an idle moment, a pause).
    void RequestCheckpoint();

    const std::filesystem::path& Path() const { return path_; }

    // Appends a line per write to `file` before it is committed ("w HEXKEY i|f|s VALUE", a
    // string in hex) and one after the commit: "c" when it returned done, "x" when it failed.
    // A harness that kills the game reads from it what the game was told was kept; the lines
    // of a commit that was under way have neither. False with the reason on failure.
    bool StartJournal(const std::filesystem::path& file, std::string* reason);

    // How long commits (a setter's own, or a batch's) took on the calling thread, for a run's
    // timing report.
    struct WriteTimes {
        static constexpr int kBuckets = 100;  // 10 us wide, up to 1 ms; longer ones are `slow`
        uint64_t count = 0;
        uint64_t slow = 0;  // over 1 ms
        double longestSeconds = 0;
        uint64_t buckets[kBuckets] = {};
        // The commit time below which the share p (0 to 1) of commits took, in seconds; an
        // upper bound at the bucket's width, and the longest commit when p falls among the slow.
        double Percentile(double p) const;
    };
    const WriteTimes& writeTimes() const { return writeTimes_; }

    // Failed reads and writes, and values in the file that are not what their kind says.
    // Called on the thread that calls the getters and setters, never from the checkpoint
    // thread; each problem is reported once until it changes.
    std::function<void(const std::string&)> onError = PrintError;
    // After each committed write (a batch: once, when it commits; a retry that saved the
    // waiting writes), on the writing thread (the browser build's flush to storage).
    std::function<void()> onCommit;
    bool usesWal() const { return checkpointer_ != nullptr; }
    // Saving works again after a failure; on the same thread as onError.
    std::function<void(const std::string&)> onNotice = PrintError;

private:
    struct Attempt;
    struct Retry;
    static Attempt TryOpen(const std::filesystem::path& path, const SqliteStoreOptions& options);
    static Attempt OpenReadOnly(const std::filesystem::path& path, int rc,
                                const SqliteStoreOptions& options);
    static void RunRetry(Retry& retry);
    static void PrintError(const std::string& text);

    explicit SqliteStore(std::filesystem::path path);
    bool PrepareStatements();
    sqlite::Check Load(sqlite3* db);
    sqlite::Check LoadReadOnly(const std::filesystem::path& path, std::string* warning);
    bool LoadAll(sqlite3* db, int* rc, std::string* reason);
    bool Fetch(const std::string& key, Entry* entry);
    bool Decode(sqlite3_stmt* row, Entry* entry);
    static bool DecodeRow(sqlite3_stmt* row, Entry* entry, std::string* problem);
    void Write(const Entry& entry);
    void AfterCommit();
    void FailBatch(int rc, const Entry& failed);
    bool CommitAll(const std::map<std::string, Entry>& entries, int* rc);
    void Journal(const std::string& line) const;
    void KeepUnsaved(const Entry& entry);
    void StopSaving(int rc);
    void StartRetry();
    void TakeRetry();
    void AdoptWriter(SqliteStore& fresh);
    void ReportFailure(int rc, const std::string& what);
    void ReportBadValue(const std::string& key, const std::string& problem);
    void DeliverCheckpointErrors();
    void RecordWriteTime(std::chrono::steady_clock::duration took);

    std::filesystem::path path_;
    sqlite::Database db_;  // the writer; null while the file can only be read
    sqlite::Statement select_;
    sqlite::Statement upsert_;
    sqlite::Statement selectAll_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    int commitsSinceCheckpoint_ = 0;
    int lastFailure_ = 0;  // result code last reported, so a failing disk is not a flood
    std::set<std::string> badKeysReported_;

    // Writes the file has not taken, newest value per key; read before the file.
    std::map<std::string, Entry> unsaved_;
    // While there is no writer: what the file held, read whole at open, so that no connection
    // of ours holds the file (or its -shm, read-only) when a retry opens a writer.
    struct Loaded {
        Entry entry;
        std::string problem;  // the value is not what its kind says
    };
    std::map<std::string, Loaded> loaded_;
    std::string problem_;  // why writes are not kept; empty while they are
    bool mayRetry_ = true;
    // The file is there but nothing was read from it (damaged, or out of reach): the game's
    // writes never go over it; a retry may only move a damaged one aside and start afresh.
    bool unreadFile_ = false;
    std::chrono::steady_clock::time_point lastTry_{};  // of the last failed write or retry
    std::unique_ptr<Retry> retry_;
    int journal_ = -1;  // file descriptor of the write journal, if any
    SqliteStoreOptions options_;
    int batchDepth_ = 0;
    bool batchOpen_ = false;           // the outermost batch's transaction began
    std::vector<Entry> batchEntries_;  // written in the open batch, not yet committed

    WriteTimes writeTimes_;
};

}  // namespace engine
