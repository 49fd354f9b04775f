#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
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

// The persisted store: one SQLite file in WAL mode. Every setter is its own committed write,
// so a process killed at any moment keeps everything a setter returned from. Checkpoints run
// on a thread of the store's own, never inside a setter.
class SqliteStore : public KeyValueStore {
public:
    static constexpr int kSchemaVersion = 1;
    // The WAL grows by about a page (1 KB) per commit; this keeps it near a quarter megabyte.
    static constexpr int kCommitsPerCheckpoint = 256;

    // Opens (creating) the database file at `path`. Never throws. A file that is not a readable
    // store is moved aside (see MoveAside) and a fresh store is opened; *message then says so.
    // Returns null only when no store can be made there, with the reason in *message. Without
    // `message`, whatever would go there is printed on stderr.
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
    // One SQLite transaction per outermost batch.
    void BeginBatch() override;
    void EndBatch() override;

    // Passive WAL checkpoint on the calling thread; safe to call from any thread. Without a
    // WAL there is nothing to do.
    void Checkpoint();
    // Asks the store's thread for a checkpoint and returns at once (an idle moment, a pause).
    void RequestCheckpoint();

    const std::filesystem::path& Path() const { return path_; }

    // Failed reads and writes, and values in the file that are not what their kind says.
    // Called on the thread that calls the getters and setters, never from the checkpoint
    // thread; each problem is reported once until it changes.
    std::function<void(const std::string&)> onError = PrintError;
    // After each committed write (a batch: once, when it commits), on the writing thread (the
    // browser build's flush to storage that outlives the page).
    std::function<void()> onCommit;
    bool usesWal() const { return checkpointer_ != nullptr; }

private:
    struct Attempt;
    static Attempt TryOpen(const std::filesystem::path& path, const SqliteStoreOptions& options);
    static void PrintError(const std::string& text);

    explicit SqliteStore(std::filesystem::path path);
    bool PrepareStatements();
    bool Fetch(const std::string& key, Entry* entry);
    bool Decode(sqlite3_stmt* row, Entry* entry);
    template <class BindValue>
    void Write(const std::string& key, const char* kind, BindValue bindValue);
    void ReportFailure(int rc, const std::string& what);
    void ReportBadValue(const std::string& key, const std::string& problem);
    void DeliverCheckpointErrors();

    std::filesystem::path path_;
    sqlite::Database db_;
    sqlite::Statement select_;
    sqlite::Statement upsert_;
    sqlite::Statement selectAll_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    int commitsSinceCheckpoint_ = 0;
    int lastFailure_ = 0;  // result code last reported, so a failing disk is not a flood
    std::set<std::string> badKeysReported_;
    int batchDepth_ = 0;
    bool batchOpen_ = false;  // the outermost batch's transaction began
};

}  // namespace engine
