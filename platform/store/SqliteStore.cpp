#include "platform/store/SqliteStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/store/MoveAside.h"
#include "platform/store/WalCheckpointer.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 250;

// Each step moves the file up one schema version, in its own transaction. Never edit a
// released step; add the next one.
struct Migration {
    int toVersion;
    const char* sql;
};
constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS entries ("
     "  key TEXT PRIMARY KEY NOT NULL,"
     // Spelt out, not IN (...): an IN list builds a temporary table on every write.
     "  kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
     "  value"  // no declared type, so no affinity: kept exactly as bound
     ") WITHOUT ROWID;"
     "PRAGMA user_version = 1;"},
};
static_assert(kMigrations[std::size(kMigrations) - 1].toVersion == SqliteStore::kSchemaVersion);

constexpr const char* kSelectSql = "SELECT key, kind, value FROM entries WHERE key = ?1";
constexpr const char* kSelectAllSql = "SELECT key, kind, value FROM entries ORDER BY key";
constexpr const char* kUpsertSql =
    "INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?1, ?2, ?3)";

constexpr const char* kIntKind = "int";
constexpr const char* kFloatKind = "float";
constexpr const char* kStringKind = "string";

bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The result of stepping a statement that returns at most one text or integer of interest.
struct Step {
    int rc = SQLITE_OK;
    std::string text;
    std::int64_t number = 0;
};

Step StepFirstRow(sqlite3* db, const char* sql) {
    Step result;
    sqlite::Statement statement = sqlite::Prepare(db, sql);
    if (!statement) {
        result.rc = sqlite3_extended_errcode(db);
        result.text = sqlite3_errmsg(db);
        return result;
    }
    result.rc = sqlite3_step(statement.get());
    if (result.rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        result.text = text ? reinterpret_cast<const char*>(text) : "";
        result.number = sqlite3_column_int64(statement.get(), 0);
    } else if (result.rc != SQLITE_DONE) {
        result.text = sqlite3_errmsg(db);
    }
    return result;
}

bool Failed(const Step& step) {
    return step.rc != SQLITE_ROW && step.rc != SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql, std::string* reason) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (reason) *reason = sqlite3_errmsg(db);
    return false;
}

fs::path WalPath(const fs::path& file) {
    fs::path wal = file;
    wal += "-wal";
    return wal;
}

std::uintmax_t FileSize(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

struct SqliteStore::Attempt {
    std::unique_ptr<SqliteStore> store;
    bool unreadable = false;  // the file is there but is not a store we can read
    std::string reason;
    std::string warning;

    static Attempt Fail(std::string why, bool unreadable = false) {
        Attempt attempt;
        attempt.reason = std::move(why);
        attempt.unreadable = unreadable;
        return attempt;
    }
};

namespace {

// Reads every page once; a store is a few dozen keys, so this is cheap and it finds a damaged
// file at start-up rather than in the middle of a game.
bool CheckReadable(sqlite3* db, std::string* reason, bool* unreadable) {
    const Step check = StepFirstRow(db, "PRAGMA quick_check(1)");
    if (Failed(check)) {
        *reason = check.text;
        *unreadable = IsUnreadable(check.rc);
        return false;
    }
    if (check.text != "ok") {
        *reason = "integrity check failed: " + check.text;
        *unreadable = true;
        return false;
    }
    return true;
}

// Reads the schema version without writing anything. A file with version 0 is one we never
// wrote to: fine when empty, not ours when it already has an entries table.
bool ReadSchemaVersion(sqlite3* db, std::int64_t* version, std::string* reason, bool* unreadable) {
    const Step step = StepFirstRow(db, "PRAGMA user_version");
    if (Failed(step)) {
        *reason = step.text;
        *unreadable = IsUnreadable(step.rc);
        return false;
    }
    *version = step.number;
    if (*version != 0) return true;
    const Step table = StepFirstRow(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
    if (Failed(table)) {
        *reason = table.text;
        *unreadable = IsUnreadable(table.rc);
        return false;
    }
    if (table.number != 0) {
        *reason = "it holds an entries table that is not a key-value store's";
        *unreadable = true;
        return false;
    }
    return true;
}

bool Migrate(sqlite3* db, std::int64_t version, std::string* reason) {
    for (const Migration& migration : kMigrations) {
        if (migration.toVersion <= version) continue;
        if (!Exec(db, "BEGIN IMMEDIATE", reason)) return false;
        if (!Exec(db, migration.sql, reason) || !Exec(db, "COMMIT", reason)) {
            Exec(db, "ROLLBACK", nullptr);
            return false;
        }
    }
    return true;
}

bool ConfigureRollback(sqlite3* db, std::string* reason) {
    const Step journal = StepFirstRow(db, "PRAGMA journal_mode = DELETE");
    if (Failed(journal)) {
        *reason = journal.text;
        return false;
    }
    if (journal.text != "delete") {
        *reason = "its journal cannot be a rollback journal here (" + journal.text + ")";
        return false;
    }
    // FULL: the journal is synced before the main file is touched, so a commit cut short by
    // the machine going down rolls back whole.
    return Exec(db, "PRAGMA synchronous = FULL", reason);
}

bool Configure(sqlite3* db, bool wal, std::string* reason, std::string* warning) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Small pages for a small table: each commit appends one page to the WAL, so this makes
    // commits cheaper and the WAL four times smaller. Only a new file takes it.
    if (!Exec(db, "PRAGMA page_size = 1024", reason)) return false;
    if (!wal) return ConfigureRollback(db, reason);
    const Step journal = StepFirstRow(db, "PRAGMA journal_mode = WAL");
    if (Failed(journal)) {
        *reason = journal.text;
        return false;
    }
    if (journal.text != "wal") {
        if (!warning->empty()) *warning += "; ";
        *warning += "its journal cannot be a WAL here (" + journal.text + "), so writes are slower";
    }
    // Commits do not wait for the disk; a commit is lost only if the machine itself goes down,
    // never when the process is killed. wal_autocheckpoint = 0: the checkpoint thread does it.
    // No journal_size_limit either: it truncates a grown WAL inside a commit.
    return Exec(db, "PRAGMA synchronous = NORMAL", reason) &&
           Exec(db, "PRAGMA wal_autocheckpoint = 0", reason);
}

}  // namespace

SqliteStore::SqliteStore(fs::path path) : path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
    // Join the checkpoint thread before the writer's connection closes; closing the last
    // connection checkpoints whatever is left and removes the WAL.
    checkpointer_.reset();
}

void SqliteStore::PrintError(const std::string& text) {
    std::fprintf(stderr, "store: %s\n", text.c_str());
}

SqliteStore::Attempt SqliteStore::TryOpen(const fs::path& path, const SqliteStoreOptions& options) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Attempt::Fail("it is not a file");
    // SQLite deletes the WAL of an empty file unread; what may be in it is kept instead.
    if (fs::exists(status) && FileSize(path) == 0 && FileSize(WalPath(path)) > 0) {
        return Attempt::Fail("it is empty while its WAL is not", true);
    }
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Attempt::Fail("cannot create its folder: " + ec.message());
    }

    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    std::string reason;
    store->db_ = sqlite::OpenConnection(path, &reason);
    if (!store->db_) return Attempt::Fail(reason);
    sqlite3* db = store->db_.get();
    if (sqlite3_db_readonly(db, "main") == 1) return Attempt::Fail("it cannot be written");

    // Until the file has proved readable, closing must not checkpoint: that would write into a
    // damaged file and delete its WAL before either could be moved aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool unreadable = false;
    std::int64_t version = 0;
    if (!CheckReadable(db, &reason, &unreadable) ||
        !ReadSchemaVersion(db, &version, &reason, &unreadable)) {
        return Attempt::Fail(reason, unreadable);
    }
    // A file written before must fit our statements before anything is written to it.
    if (version > 0 && !store->PrepareStatements()) {
        return Attempt::Fail(std::string("it is not a key-value store: ") + sqlite3_errmsg(db),
                             true);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    Attempt attempt;
    if (version > kSchemaVersion) {
        attempt.warning = "it was written by a newer version (schema " + std::to_string(version) +
                          "); reading it as schema " + std::to_string(kSchemaVersion);
    }
    if (!Configure(db, options.wal, &reason, &attempt.warning) || !Migrate(db, version, &reason)) {
        return Attempt::Fail(reason);
    }
    if (version == 0 && !store->PrepareStatements()) {
        return Attempt::Fail(std::string("cannot prepare its statements: ") + sqlite3_errmsg(db));
    }

    if (options.wal) {
        store->checkpointer_ = WalCheckpointer::Start(path, &reason);
        if (!store->checkpointer_) return Attempt::Fail(reason);
    }
    attempt.store = std::move(store);
    return attempt;
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& path, std::string* message,
                                               const SqliteStoreOptions& options) {
    std::string ignored;
    std::string& out = message ? *message : ignored;
    out.clear();
    const std::string name = path.string();

    Attempt first = TryOpen(path, options);
    if (first.store) {
        if (!first.warning.empty()) out = "Store file " + name + ": " + first.warning + ".";
    } else if (!first.unreadable) {
        out = "Cannot open store file " + name + ": " + first.reason + ".";
    } else {
        first.store.reset();
        std::string moveReason;
        const std::optional<fs::path> moved = MoveAside(path, &moveReason);
        if (!moved) {
            out = "Store file " + name + " is not a readable database (" + first.reason +
                  ") and cannot be moved aside: " + moveReason + ".";
        } else {
            out = "Store file " + name + " is not a readable database (" + first.reason +
                  "); moved it to " + moved->string() + " and started a fresh store.";
            Attempt fresh = TryOpen(path, options);
            if (!fresh.store) out += " But the fresh store cannot be made: " + fresh.reason + ".";
            first = std::move(fresh);
        }
    }
    if (!message && !out.empty()) PrintError(out);
    return std::move(first.store);
}

bool SqliteStore::PrepareStatements() {
    select_ = sqlite::Prepare(db_.get(), kSelectSql);
    selectAll_ = sqlite::Prepare(db_.get(), kSelectAllSql);
    upsert_ = sqlite::Prepare(db_.get(), kUpsertSql);
    return select_ && selectAll_ && upsert_;
}

void SqliteStore::DeliverCheckpointErrors() {
    if (!checkpointer_ || !checkpointer_->HasErrors()) return;
    for (const std::string& error : checkpointer_->TakeErrors()) onError(error);
}

void SqliteStore::ReportFailure(int rc, const std::string& what) {
    if (rc == lastFailure_) return;
    lastFailure_ = rc;
    onError(what + " in " + path_.string() + ": " + sqlite3_errmsg(db_.get()));
}

void SqliteStore::ReportBadValue(const std::string& key, const std::string& problem) {
    if (!badKeysReported_.insert(key).second) return;
    onError("key \"" + key + "\" in " + path_.string() + " " + problem +
            "; reading the caller's default");
}

bool SqliteStore::Decode(sqlite3_stmt* row, Entry* entry) {
    const auto* keyText = static_cast<const char*>(sqlite3_column_blob(row, 0));
    entry->key.assign(keyText ? keyText : "", sqlite3_column_bytes(row, 0));
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const std::string kind = kindText ? kindText : "";
    const int type = sqlite3_column_type(row, 2);

    if (kind == kIntKind && type == SQLITE_INTEGER) {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            ReportBadValue(entry->key, "holds " + std::to_string(value) + ", beyond a 32-bit int");
            return false;
        }
        entry->kind = Entry::Kind::Int;
        entry->i = static_cast<int>(value);
        return true;
    }
    if (kind == kFloatKind &&
        (type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL)) {
        // SQLite stores a NaN as NULL.
        entry->kind = Entry::Kind::Float;
        entry->f = type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                       : sqlite3_column_double(row, 2);
        return true;
    }
    if (kind == kStringKind && type == SQLITE_TEXT) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(row, 2));
        entry->kind = Entry::Kind::String;
        entry->s.assign(text ? text : "", sqlite3_column_bytes(row, 2));
        return true;
    }
    static const char* const kTypeNames[] = {"", "an integer", "a real", "text", "a blob", "null"};
    ReportBadValue(entry->key, "is a \"" + kind + "\" holding " + kTypeNames[type]);
    return false;
}

bool SqliteStore::Fetch(const std::string& key, Entry* entry) {
    DeliverCheckpointErrors();
    sqlite::StatementUse use(select_.get());
    BindText(use.get(), 1, key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) {
        lastFailure_ = SQLITE_OK;
        return false;
    }
    if (rc != SQLITE_ROW) {
        ReportFailure(rc, "cannot read key \"" + key + "\"");
        return false;
    }
    lastFailure_ = SQLITE_OK;
    return Decode(use.get(), entry);
}

int SqliteStore::GetInt(const std::string& key, int defaultValue) {
    Entry entry;
    if (!Fetch(key, &entry) || entry.kind != Entry::Kind::Int) return defaultValue;
    return entry.i;
}

double SqliteStore::GetFloat(const std::string& key, double defaultValue) {
    Entry entry;
    if (!Fetch(key, &entry) || entry.kind != Entry::Kind::Float) return defaultValue;
    return entry.f;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) {
    Entry entry;
    if (!Fetch(key, &entry) || entry.kind != Entry::Kind::String) return defaultValue;
    return std::move(entry.s);
}

bool SqliteStore::HasKey(const std::string& key) {
    DeliverCheckpointErrors();
    sqlite::StatementUse use(select_.get());
    BindText(use.get(), 1, key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        lastFailure_ = SQLITE_OK;
        return rc == SQLITE_ROW;
    }
    ReportFailure(rc, "cannot read key \"" + key + "\"");
    return false;
}

std::vector<KeyValueStore::Entry> SqliteStore::AllEntries() {
    DeliverCheckpointErrors();
    std::vector<Entry> all;
    sqlite::StatementUse use(selectAll_.get());
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        Entry entry;
        if (Decode(use.get(), &entry)) all.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) ReportFailure(rc, "cannot list the keys");
    return all;
}

template <class BindValue>
void SqliteStore::Write(const std::string& key, const char* kind, BindValue bindValue) {
    DeliverCheckpointErrors();
    {
        sqlite::StatementUse use(upsert_.get());
        BindText(use.get(), 1, key);
        sqlite3_bind_text(use.get(), 2, kind, -1, SQLITE_STATIC);
        bindValue(use.get());
        const int rc = sqlite3_step(use.get());
        if (rc != SQLITE_DONE) {
            ReportFailure(rc, "cannot write key \"" + key + "\"");
            return;
        }
    }
    lastFailure_ = SQLITE_OK;
    if (!badKeysReported_.empty()) badKeysReported_.erase(key);
    if (checkpointer_ && ++commitsSinceCheckpoint_ >= kCommitsPerCheckpoint) {
        commitsSinceCheckpoint_ = 0;
        checkpointer_->Request();
    }
    // Inside a batch the write commits with the batch.
    if (onCommit && !batchOpen_) onCommit();
}

void SqliteStore::SetInt(const std::string& key, int value) {
    Write(key, kIntKind, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

void SqliteStore::SetFloat(const std::string& key, double value) {
    Write(key, kFloatKind, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    Write(key, kStringKind, [&value](sqlite3_stmt* s) { BindText(s, 3, value); });
}

void SqliteStore::BeginBatch() {
    if (batchDepth_++ > 0) return;
    DeliverCheckpointErrors();
    const int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    batchOpen_ = rc == SQLITE_OK;
    // Without the transaction each write still commits on its own: nothing is lost, the batch
    // is only not atomic.
    if (!batchOpen_) ReportFailure(rc, "cannot begin a batch of writes");
}

void SqliteStore::EndBatch() {
    if (batchDepth_ == 0) {
        onError("a batch of writes in " + path_.string() + " was ended without being begun");
        return;
    }
    if (--batchDepth_ > 0 || !std::exchange(batchOpen_, false)) return;
    const int rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (onCommit) onCommit();
        return;
    }
    ReportFailure(rc, "cannot commit a batch of writes");
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteStore::Checkpoint() {
    if (checkpointer_) checkpointer_->RunNow();
}

void SqliteStore::RequestCheckpoint() {
    if (checkpointer_) checkpointer_->Request();
}

}  // namespace engine
