#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/store/MoveAside.h"
#include "platform/store/WalCheckpointer.h"

namespace engine {

namespace {

int Primary(int rc) {
    return rc & 0xff;
}

bool IsUnreadable(int rc) {
    return Primary(rc) == SQLITE_NOTADB || Primary(rc) == SQLITE_CORRUPT;
}

}  // namespace

namespace sqlite {

// A test of the store at open: any failure says which.
struct Check {
    bool ok = true;
    int rc = SQLITE_OK;
    bool unreadable = false;  // the file's content is at fault, not the disk or the folder
    std::string reason;

    static Check Fail(int rc, std::string reason) {
        return Check{false, rc, IsUnreadable(rc), std::move(reason)};
    }
    static Check Damaged(std::string reason) {
        return Check{false, SQLITE_CORRUPT, true, std::move(reason)};
    }
};

}  // namespace sqlite

using sqlite::Check;

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 250;

// Waits for another connection's write lock (the checkpoint thread starting the WAL over
// holds it for some tens of microseconds) in short steps: SQLite's own busy timeout sleeps a
// whole millisecond at its first try, so each such meeting held the frame over 1 ms. Gives up
// after kBusyTimeoutMs as before.
int WaitForTheLockBriefly(void*, int tries) {
    static constexpr int kFirstStepsUs[] = {10, 20, 50, 100, 200, 500};
    constexpr int kFirstSteps = static_cast<int>(std::size(kFirstStepsUs));
    constexpr long kLaterStepUs = 1000;
    long waitedUs = 0;
    for (int i = 0; i < std::min(tries, kFirstSteps); ++i) waitedUs += kFirstStepsUs[i];
    if (tries > kFirstSteps) waitedUs += (tries - kFirstSteps) * kLaterStepUs;
    if (waitedUs >= kBusyTimeoutMs * 1000L) return 0;
    const long stepUs = tries < kFirstSteps ? kFirstStepsUs[tries] : kLaterStepUs;
    std::this_thread::sleep_for(std::chrono::microseconds(stepUs));
    return 1;
}

void SetBusyWait(sqlite3* db) {
    sqlite3_busy_handler(db, WaitForTheLockBriefly, nullptr);
}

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
constexpr const char* kDeleteSql = "DELETE FROM entries WHERE key = ?1";

constexpr const char* kIntKind = "int";
constexpr const char* kFloatKind = "float";
constexpr const char* kStringKind = "string";

// What stops a write, in words for the player.
std::string Describe(int rc) {
    switch (Primary(rc)) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "the save folder cannot be written";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program is using the save file";
        case SQLITE_IOERR:
            return "the disk reports an error (" + std::string(sqlite3_errstr(rc)) + ")";
        default:
            return sqlite3_errstr(rc);
    }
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
        result.rc = sqlite3_extended_errcode(db);
        result.text = sqlite3_errmsg(db);
    }
    return result;
}

bool Failed(const Step& step) {
    return step.rc != SQLITE_ROW && step.rc != SQLITE_DONE;
}

int Exec(sqlite3* db, const char* sql, std::string* reason) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return SQLITE_OK;
    if (reason) *reason = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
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

const char* KindName(KeyValueStore::Entry::Kind kind) {
    switch (kind) {
        case KeyValueStore::Entry::Kind::Int:
            return kIntKind;
        case KeyValueStore::Entry::Kind::Float:
            return kFloatKind;
        case KeyValueStore::Entry::Kind::String:
            return kStringKind;
    }
    return kStringKind;
}

void BindEntry(sqlite3_stmt* statement, const KeyValueStore::Entry& entry) {
    BindText(statement, 1, entry.key);
    sqlite3_bind_text(statement, 2, KindName(entry.kind), -1, SQLITE_STATIC);
    switch (entry.kind) {
        case KeyValueStore::Entry::Kind::Int:
            sqlite3_bind_int(statement, 3, entry.i);
            break;
        case KeyValueStore::Entry::Kind::Float:
            sqlite3_bind_double(statement, 3, entry.f);
            break;
        case KeyValueStore::Entry::Kind::String:
            BindText(statement, 3, entry.s);
            break;
    }
}

bool SameValue(const KeyValueStore::Entry& a, const KeyValueStore::Entry& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case KeyValueStore::Entry::Kind::Int:
            return a.i == b.i;
        case KeyValueStore::Entry::Kind::Float:
            return a.f == b.f || (std::isnan(a.f) && std::isnan(b.f));
        case KeyValueStore::Entry::Kind::String:
            return a.s == b.s;
    }
    return false;
}

std::string Hex(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::string JournalLine(const KeyValueStore::Entry& entry) {
    std::string line = "w " + Hex(entry.key);
    switch (entry.kind) {
        case KeyValueStore::Entry::Kind::Int:
            line += " i " + std::to_string(entry.i);
            break;
        case KeyValueStore::Entry::Kind::Float: {
            char number[40];
            std::snprintf(number, sizeof number, " f %.17g", static_cast<double>(entry.f));
            line += number;
            break;
        }
        case KeyValueStore::Entry::Kind::String:
            line += " s " + Hex(entry.s);
            break;
    }
    return line + "\n";
}

// "file:" URI of a path, for the query parameters that only a URI can carry.
std::string FileUri(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    std::string uri = "file:";
    for (const char c : (ec ? path : absolute).string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

sqlite::Database OpenReadOnlyConnection(const fs::path& path, bool immutable, std::string* reason) {
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    std::string name = path.string();
    if (immutable) {
        // No locks and no -shm: the only way to read a WAL file in a folder that cannot be
        // written. It reads the main file alone.
        flags |= SQLITE_OPEN_URI;
        name = FileUri(path) + "?immutable=1";
    }
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    sqlite::Database db(raw);
    if (rc != SQLITE_OK) {
        if (reason) *reason = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    SetBusyWait(db.get());
    return db;
}

// Reads every page and checks every b-tree, key order included: a file whose keys are out of
// order passes quick_check, yet takes writes that do not stick. A store is a few dozen keys,
// so this costs some tens of microseconds at start-up.
Check CheckReadable(sqlite3* db) {
    const Step check = StepFirstRow(db, "PRAGMA integrity_check(1)");
    if (Failed(check)) return Check::Fail(check.rc, check.text);
    if (check.text != "ok") return Check::Damaged("integrity check failed: " + check.text);
    return {};
}

// Reads the schema version without writing anything. A file with version 0 is one we never
// wrote to: fine when empty, not ours when it already has an entries table.
Check ReadSchemaVersion(sqlite3* db, std::int64_t* version) {
    const Step step = StepFirstRow(db, "PRAGMA user_version");
    if (Failed(step)) return Check::Fail(step.rc, step.text);
    *version = step.number;
    // user_version is signed; no version of ours writes a negative one.
    if (*version < 0) {
        return Check::Damaged("its schema version " + std::to_string(*version) +
                              " is not one a key-value store writes");
    }
    if (*version != 0) return {};
    const Step table = StepFirstRow(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
    if (Failed(table)) return Check::Fail(table.rc, table.text);
    if (table.number != 0) {
        return Check::Damaged("it holds an entries table that is not a key-value store's");
    }
    return {};
}

Check Migrate(sqlite3* db, std::int64_t version) {
    for (const Migration& migration : kMigrations) {
        if (migration.toVersion <= version) continue;
        std::string reason;
        int rc = Exec(db, "BEGIN IMMEDIATE", &reason);
        if (rc == SQLITE_OK) rc = Exec(db, migration.sql, &reason);
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT", &reason);
        if (rc != SQLITE_OK) {
            Exec(db, "ROLLBACK", nullptr);
            return Check::Fail(rc, reason);
        }
    }
    return {};
}

Check ConfigureRollback(sqlite3* db) {
    const Step journal = StepFirstRow(db, "PRAGMA journal_mode = DELETE");
    if (Failed(journal)) return Check::Fail(journal.rc, journal.text);
    if (journal.text != "delete") {
        return Check::Fail(SQLITE_ERROR,
                           "its journal cannot be a rollback journal here (" + journal.text + ")");
    }
    // FULL: the journal is synced before the main file is touched, so a commit cut short by
    // the machine going down rolls back whole.
    std::string reason;
    if (const int rc = Exec(db, "PRAGMA synchronous = FULL", &reason))
        return Check::Fail(rc, reason);
    return {};
}

Check Configure(sqlite3* db, bool wal, std::string* warning) {
    SetBusyWait(db);
    std::string reason;
    // Small pages for a small table: each commit appends one page to the WAL, so this makes
    // commits cheaper and the WAL four times smaller. Only a new file takes it.
    if (const int rc = Exec(db, "PRAGMA page_size = 1024", &reason)) return Check::Fail(rc, reason);
    if (!wal) return ConfigureRollback(db);
    const Step journal = StepFirstRow(db, "PRAGMA journal_mode = WAL");
    if (Failed(journal)) return Check::Fail(journal.rc, journal.text);
    if (journal.text != "wal") {
        if (!warning->empty()) *warning += "; ";
        *warning += "its journal cannot be a WAL here (" + journal.text + "), so writes are slower";
    }
    // Commits do not wait for the disk; a commit is lost only if the machine itself goes down,
    // never when the process is killed. wal_autocheckpoint = 0: the checkpoint thread does it.
    // No journal_size_limit either: it truncates a grown WAL inside a commit.
    for (const char* sql : {"PRAGMA synchronous = NORMAL", "PRAGMA wal_autocheckpoint = 0"}) {
        if (const int rc = Exec(db, sql, &reason)) return Check::Fail(rc, reason);
    }
    return {};
}

// The file format's write version (byte 18 of the header) when it is one that forbids
// writing, or 0. Read with the disk's own read, so that no -shm is made for it.
int HeaderForbidsWrites(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    unsigned char header[20] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    close(fd);
    if (got != static_cast<ssize_t>(sizeof header)) return 0;
    return header[18] > 2 ? header[18] : 0;
}

// The test write: a value nobody else knows is committed, read back through a connection of
// its own (so from the file, not from this connection's cache) and taken out again. A file
// whose header forbids writes refuses it; a damaged one may take it and lose it.
Check ProbeWrite(sqlite3* db, sqlite3_stmt* upsert, const fs::path& path) {
    const std::string key = SqliteStore::kProbeKey;  // outlives the statements bound to it
    std::random_device random;
    const std::string nonce = std::to_string(random()) + "-" + std::to_string(random());
    {
        sqlite::StatementUse use(upsert);
        BindText(use.get(), 1, key);
        sqlite3_bind_text(use.get(), 2, kStringKind, -1, SQLITE_STATIC);
        BindText(use.get(), 3, nonce);
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            const int rc = sqlite3_extended_errcode(db);
            // A connection that may write, on a file whose header says it may not be written.
            if (rc == SQLITE_READONLY && HeaderForbidsWrites(path)) {
                return Check::Damaged("its header forbids writes (write version " +
                                      std::to_string(HeaderForbidsWrites(path)) + ")");
            }
            return Check::Fail(rc, sqlite3_errmsg(db));
        }
    }
    std::string reason;
    sqlite::Database second = OpenReadOnlyConnection(path, false, &reason);
    if (!second) return Check::Fail(SQLITE_CANTOPEN, reason);
    sqlite::Statement select = sqlite::Prepare(second.get(), kSelectSql);
    if (!select)
        return Check::Fail(sqlite3_extended_errcode(second.get()), sqlite3_errmsg(second.get()));
    {
        sqlite::StatementUse use(select.get());
        BindText(use.get(), 1, key);
        const int rc = sqlite3_step(use.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return Check::Fail(sqlite3_extended_errcode(second.get()),
                               sqlite3_errmsg(second.get()));
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 2));
        if (rc != SQLITE_ROW || !text || nonce != text) {
            return Check::Damaged("a test write did not read back");
        }
    }
    select.reset();
    second.reset();
    sqlite::Statement remove = sqlite::Prepare(db, kDeleteSql);
    if (!remove) return Check::Fail(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    sqlite::StatementUse use(remove.get());
    BindText(use.get(), 1, key);
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
        return Check::Fail(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    }
    return {};
}

KeyValueStore::Entry MakeEntry(const std::string& key, KeyValueStore::Entry::Kind kind) {
    KeyValueStore::Entry entry;
    entry.key = key;
    entry.kind = kind;
    return entry;
}

}  // namespace

struct SqliteStore::Attempt {
    std::unique_ptr<SqliteStore> store;
    bool unreadable = false;  // the file is there but is not a store that reads and keeps writes
    bool refused = false;     // the disk or the folder takes no writes now; it may still be read
    int rc = SQLITE_OK;
    std::string reason;
    std::string warning;

    static Attempt Fail(std::string why, bool unreadable = false) {
        Attempt attempt;
        attempt.reason = std::move(why);
        attempt.unreadable = unreadable;
        return attempt;
    }
    static Attempt From(const Check& check) {
        Attempt attempt = Fail(check.reason, check.unreadable);
        attempt.refused = !check.unreadable;
        attempt.rc = check.rc;
        return attempt;
    }
};

// A retry of the writer, on a thread of its own: open the file as at start-up and write what
// the game set meanwhile, in one transaction.
struct SqliteStore::Retry {
    fs::path path;
    SqliteStoreOptions options;
    std::map<std::string, Entry> snapshot;
    bool unreadFile = false;
    int journal = -1;

    std::unique_ptr<SqliteStore> fresh;  // the writer that took the snapshot, if it did
    bool readableAgain = false;          // an unread file proved readable: nothing was written
    int rc = SQLITE_OK;
    std::string report;  // a file moved aside on the way

    std::atomic<bool> done{false};
    std::thread thread;
};

SqliteStore::SqliteStore(fs::path path) : path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
    // Whoever listens for commits may already be gone; what is written from here on is the
    // last try, and the file itself is what outlives us.
    onCommit = nullptr;
    FinishRetry();
    if (!unsaved_.empty() && mayRetry_) {
        // A last try before the game's changes are gone for good.
        retry_ = std::make_unique<Retry>();
        retry_->path = path_;
        retry_->options = options_;
        retry_->snapshot = unsaved_;
        retry_->unreadFile = unreadFile_;
        retry_->journal = journal_;
        RunRetry(*retry_);
        TakeRetry();
    }
    if (!unsaved_.empty()) {
        onError(std::to_string(unsaved_.size()) +
                " changes of this game were not saved: " + problem_);
    }
    // Join the checkpoint thread before the writer's connection closes; closing the last
    // connection checkpoints whatever is left and removes the WAL.
    checkpointer_.reset();
    if (journal_ >= 0) close(journal_);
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
        if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system) {
            return Attempt::From(
                Check::Fail(SQLITE_CANTOPEN, "cannot create its folder: " + ec.message()));
        }
        if (ec) return Attempt::Fail("cannot create its folder: " + ec.message());
    }

    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    store->options_ = options;
    std::string reason;
    int rc = SQLITE_OK;
    store->db_ = sqlite::OpenConnection(path, &reason, &rc);
    if (!store->db_) return Attempt::From(Check::Fail(rc, reason));
    sqlite3* db = store->db_.get();
    if (sqlite3_db_readonly(db, "main") == 1) {
        return Attempt::From(Check::Fail(SQLITE_READONLY, "it cannot be written"));
    }

    // Until the file has proved readable, closing must not checkpoint: that would write into a
    // damaged file and delete its WAL before either could be moved aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::int64_t version = 0;
    Check check = CheckReadable(db);
    if (check.ok) check = ReadSchemaVersion(db, &version);
    if (!check.ok) return Attempt::From(check);
    // A file written before must fit our statements before anything is written to it.
    if (version > 0 && !store->PrepareStatements()) {
        return Attempt::Fail(std::string("it is not a key-value store: ") + sqlite3_errmsg(db),
                             true);
    }

    Attempt attempt;
    if (version > kSchemaVersion) {
        attempt.warning = "it was written by a newer version (schema " + std::to_string(version) +
                          "); reading it as schema " + std::to_string(kSchemaVersion);
    }
    check = Configure(db, options.wal, &attempt.warning);
    if (check.ok) check = Migrate(db, version);
    if (!check.ok) return Attempt::From(check);
    if (version == 0 && !store->PrepareStatements()) {
        return Attempt::Fail(std::string("cannot prepare its statements: ") + sqlite3_errmsg(db));
    }
    check = ProbeWrite(db, store->upsert_.get(), path);
    if (!check.ok) return Attempt::From(check);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (options.wal) {
        store->checkpointer_ = WalCheckpointer::Start(path, &reason);
        if (!store->checkpointer_) return Attempt::Fail(reason);
    }
    attempt.store = std::move(store);
    return attempt;
}

namespace {

bool CanOpenForWriting(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// A private copy of the file and its WAL, removed with everything in it afterwards.
class PrivateCopy {
public:
    explicit PrivateCopy(const fs::path& file) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "loopway-read-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data())) return;
        folder_ = pattern;
        file_ = folder_ / file.filename();
        fs::copy_file(file, file_, ec);
        if (!ec) fs::copy_file(WalPath(file), WalPath(file_), ec);
        if (ec) file_.clear();
    }
    ~PrivateCopy() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    const fs::path& file() const { return file_; }

private:
    fs::path folder_;
    fs::path file_;
};

}  // namespace

Check SqliteStore::Load(sqlite3* db) {
    Check check = CheckReadable(db);
    std::int64_t version = 0;
    if (check.ok) check = ReadSchemaVersion(db, &version);
    if (!check.ok || version == 0) return check;
    int rc = SQLITE_OK;
    std::string reason;
    if (!LoadAll(db, &rc, &reason)) return Check::Fail(rc, reason);
    return check;
}

// Reads the file whole without leaving anything next to it. A connection on the file itself
// makes a -shm if there is none, with the file's own permissions: one made while the file is
// read-only stays read-only, and every writer after it fails. So a file that cannot be opened
// for writing is read through a private copy when its WAL holds something, or as immutable
// (the main file alone, no -shm) when it does not.
Check SqliteStore::LoadReadOnly(const fs::path& path, std::string* warning) {
    std::string reason;
    if (CanOpenForWriting(path)) {
        sqlite::Database db = OpenReadOnlyConnection(path, false, &reason);
        const Check check = db ? Load(db.get()) : Check::Fail(SQLITE_CANTOPEN, reason);
        if (check.ok || check.unreadable) return check;
        loaded_.clear();
    }
    if (FileSize(WalPath(path)) > 0) {
        PrivateCopy copy(path);
        if (!copy.file().empty()) {
            sqlite::Database db = OpenReadOnlyConnection(copy.file(), false, &reason);
            const Check check = db ? Load(db.get()) : Check::Fail(SQLITE_CANTOPEN, reason);
            if (check.ok || check.unreadable) return check;
            loaded_.clear();
        }
    }
    sqlite::Database db = OpenReadOnlyConnection(path, true, &reason);
    const Check check = db ? Load(db.get()) : Check::Fail(SQLITE_CANTOPEN, reason);
    if (check.ok && FileSize(WalPath(path)) > 0) {
        *warning = "its last changes, in " + WalPath(path).filename().string() +
                   ", cannot be read until the folder can be written";
    }
    return check;
}

// What is left when the file cannot be written: read what it holds, and keep the game's
// writes in memory. `rc` says why writing failed.
SqliteStore::Attempt SqliteStore::OpenReadOnly(const fs::path& path, int rc,
                                               const SqliteStoreOptions& options) {
    Attempt attempt;
    attempt.store.reset(new SqliteStore(path));
    SqliteStore& store = *attempt.store;
    store.options_ = options;
    store.StopSaving(rc);
    std::error_code ec;
    if (!fs::exists(path, ec)) return attempt;  // nothing saved yet: nothing to read

    const Check check = store.LoadReadOnly(path, &attempt.warning);
    if (check.ok) return attempt;
    // Nothing is read from it, so nothing may be written over it: a retry saves only once it
    // has moved a damaged file aside, and asks for a restart if it finds the file readable.
    store.loaded_.clear();
    store.unreadFile_ = true;
    if (check.unreadable) {
        attempt.warning =
            "it is not a readable database (" + check.reason + ") and cannot be moved aside yet";
    } else {
        store.problem_ = "The saved progress in " + path.string() + " cannot be read (" +
                         check.reason + "). Nothing of this game is saved.";
    }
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
    } else if (first.refused) {
        Attempt readOnly = OpenReadOnly(path, first.rc, options);
        out = "Store file " + name + " cannot be written (" + first.reason + ")";
        if (!readOnly.warning.empty()) out += "; " + readOnly.warning;
        out += readOnly.store->unreadFile_
                   ? ". " + readOnly.store->problem_
                   : ": progress is kept in memory and saved as soon as it can be.";
        first = std::move(readOnly);
    } else if (!first.unreadable) {
        out = "Cannot open store file " + name + ": " + first.reason + ".";
    } else {
        first.store.reset();
        std::string moveReason;
        const std::optional<fs::path> moved = MoveAside(path, &moveReason);
        if (!moved) {
            out = "Store file " + name + " is not a readable database (" + first.reason +
                  ") and cannot be moved aside: " + moveReason +
                  "; this game's progress is kept in memory until it can be.";
            first = OpenReadOnly(path, SQLITE_READONLY, options);
        } else {
            out = "Store file " + name + " is not a readable database (" + first.reason +
                  "); moved it to " + moved->string() + " and started a fresh store.";
            Attempt fresh = TryOpen(path, options);
            if (!fresh.store) out += " But the fresh store cannot be made: " + fresh.reason + ".";
            if (fresh.refused) fresh = OpenReadOnly(path, fresh.rc, options);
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

bool SqliteStore::LoadAll(sqlite3* db, int* rc, std::string* reason) {
    sqlite::Statement all = sqlite::Prepare(db, kSelectAllSql);
    if (!all) {
        // Not our table: the file is not a key-value store.
        *rc = SQLITE_CORRUPT;
        *reason = std::string("it is not a key-value store: ") + sqlite3_errmsg(db);
        return false;
    }
    int step;
    while ((step = sqlite3_step(all.get())) == SQLITE_ROW) {
        Loaded loaded;
        DecodeRow(all.get(), &loaded.entry, &loaded.problem);
        if (loaded.entry.key != kProbeKey) loaded_[loaded.entry.key] = std::move(loaded);
    }
    if (step == SQLITE_DONE) return true;
    *rc = sqlite3_extended_errcode(db);
    *reason = sqlite3_errmsg(db);
    return false;
}

bool SqliteStore::StartJournal(const fs::path& file, std::string* reason) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (reason) *reason = "cannot open " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (journal_ >= 0) close(journal_);
    journal_ = fd;
    return true;
}

void SqliteStore::Journal(const std::string& line) const {
    if (journal_ < 0) return;
    // One write per line with O_APPEND: a line is in the file whole or not at all, and it
    // survives the process being killed the moment after.
    const ssize_t written = ::write(journal_, line.data(), line.size());
    (void)written;
}

void SqliteStore::DeliverCheckpointErrors() {
    if (!checkpointer_ || !checkpointer_->HasErrors()) return;
    for (const std::string& error : checkpointer_->TakeErrors()) onError(error);
}

void SqliteStore::ReportFailure(int rc, const std::string& what) {
    if (rc == lastFailure_) return;
    lastFailure_ = rc;
    onError(what + " in " + path_.string() + ": " + sqlite3_errstr(rc));
}

void SqliteStore::ReportBadValue(const std::string& key, const std::string& problem) {
    if (!badKeysReported_.insert(key).second) return;
    onError("key \"" + key + "\" in " + path_.string() + " " + problem +
            "; reading the caller's default");
}

bool SqliteStore::Decode(sqlite3_stmt* row, Entry* entry) {
    std::string problem;
    if (DecodeRow(row, entry, &problem)) return true;
    ReportBadValue(entry->key, problem);
    return false;
}

bool SqliteStore::DecodeRow(sqlite3_stmt* row, Entry* entry, std::string* problem) {
    const auto* keyText = static_cast<const char*>(sqlite3_column_blob(row, 0));
    entry->key.assign(keyText ? keyText : "", sqlite3_column_bytes(row, 0));
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const std::string kind = kindText ? kindText : "";
    const int type = sqlite3_column_type(row, 2);

    if (kind == kIntKind && type == SQLITE_INTEGER) {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            *problem = "holds " + std::to_string(value) + ", beyond a 32-bit int";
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
    *problem = "is a \"" + kind + "\" holding " + kTypeNames[type];
    return false;
}

bool SqliteStore::Fetch(const std::string& key, Entry* entry) {
    DeliverCheckpointErrors();
    if (!unsaved_.empty()) {
        if (auto it = unsaved_.find(key); it != unsaved_.end()) {
            *entry = it->second;
            return true;
        }
    }
    if (!db_) {
        auto it = loaded_.find(key);
        if (it == loaded_.end()) return false;
        if (!it->second.problem.empty()) {
            ReportBadValue(key, it->second.problem);
            return false;
        }
        *entry = it->second.entry;
        return true;
    }
    sqlite::StatementUse use(select_.get());
    BindText(use.get(), 1, key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) {
        lastFailure_ = SQLITE_OK;
        return false;
    }
    if (rc != SQLITE_ROW) {
        ReportFailure(sqlite3_extended_errcode(db_.get()), "cannot read key \"" + key + "\"");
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
    if (unsaved_.contains(key)) return true;
    if (!db_) return loaded_.contains(key);
    sqlite::StatementUse use(select_.get());
    BindText(use.get(), 1, key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        lastFailure_ = SQLITE_OK;
        return rc == SQLITE_ROW;
    }
    ReportFailure(sqlite3_extended_errcode(db_.get()), "cannot read key \"" + key + "\"");
    return false;
}

std::vector<KeyValueStore::Entry> SqliteStore::AllEntries() {
    DeliverCheckpointErrors();
    std::vector<Entry> all;
    if (!db_) {
        for (const auto& [key, loaded] : loaded_) {
            if (loaded.problem.empty())
                all.push_back(loaded.entry);
            else
                ReportBadValue(key, loaded.problem);
        }
    } else {
        sqlite::StatementUse use(selectAll_.get());
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
            Entry entry;
            if (Decode(use.get(), &entry) && entry.key != kProbeKey)
                all.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE)
            ReportFailure(sqlite3_extended_errcode(db_.get()), "cannot list the keys");
    }
    if (unsaved_.empty()) return all;
    std::map<std::string, Entry> merged;
    for (Entry& entry : all) merged[entry.key] = std::move(entry);
    for (const auto& [key, entry] : unsaved_) merged[key] = entry;
    all.clear();
    for (auto& [key, entry] : merged) all.push_back(std::move(entry));
    return all;
}

void SqliteStore::KeepUnsaved(const Entry& entry) {
    unsaved_[entry.key] = entry;
    if (!badKeysReported_.empty()) badKeysReported_.erase(entry.key);
}

void SqliteStore::StopSaving(int rc) {
    std::string cause = Describe(rc);
    cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
    problem_ = cause + " (" + path_.string() +
               "). Progress is kept in memory and saved as soon as it can be; quitting now "
               "loses it.";
    lastTry_ = std::chrono::steady_clock::now();
}

void SqliteStore::Write(const Entry& entry) {
    DeliverCheckpointErrors();
    if (!problem_.empty()) {
        KeepUnsaved(entry);  // Poll tries again (a batch's writes, in one transaction)
        return;
    }
    Journal(JournalLine(entry));
    {
        sqlite::StatementUse use(upsert_.get());
        BindEntry(use.get(), entry);
        const auto started = std::chrono::steady_clock::now();
        const int stepped = sqlite3_step(use.get());
        if (!batchOpen_) RecordWriteTime(std::chrono::steady_clock::now() - started);
        if (stepped != SQLITE_DONE) {
            const int rc = sqlite3_extended_errcode(db_.get());
            if (batchOpen_) {
                FailBatch(rc, entry);
                return;
            }
            Journal("x\n");
            KeepUnsaved(entry);
            ReportFailure(rc, "cannot write key \"" + entry.key + "\"");
            StopSaving(rc);
            return;
        }
    }
    if (batchOpen_) {  // it commits with the batch
        batchEntries_.push_back(entry);
        return;
    }
    Journal("c\n");
    lastFailure_ = SQLITE_OK;
    if (!badKeysReported_.empty()) badKeysReported_.erase(entry.key);
    AfterCommit();
}

void SqliteStore::AfterCommit() {
    if (checkpointer_ && ++commitsSinceCheckpoint_ >= kCommitsPerCheckpoint) {
        commitsSinceCheckpoint_ = 0;
        checkpointer_->Request();
    }
    if (onCommit) onCommit();
}

bool SqliteStore::CommitAll(const std::map<std::string, Entry>& entries, int* rc) {
    sqlite3* db = db_.get();
    if ((*rc = Exec(db, "BEGIN IMMEDIATE", nullptr)) != SQLITE_OK) return false;
    for (const auto& [key, entry] : entries) {
        Journal(JournalLine(entry));
        sqlite::StatementUse use(upsert_.get());
        BindEntry(use.get(), entry);
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            *rc = sqlite3_extended_errcode(db);
            Exec(db, "ROLLBACK", nullptr);
            Journal("x\n");
            return false;
        }
    }
    if ((*rc = Exec(db, "COMMIT", nullptr)) != SQLITE_OK) {
        Exec(db, "ROLLBACK", nullptr);
        Journal("x\n");
        return false;
    }
    Journal("c\n");
    return true;
}

void SqliteStore::RecordWriteTime(std::chrono::steady_clock::duration took) {
    const double seconds = std::chrono::duration<double>(took).count();
    WriteTimes& t = writeTimes_;
    ++t.count;
    t.longestSeconds = std::max(t.longestSeconds, seconds);
    const auto bucket = static_cast<int>(seconds * 1e5);
    if (bucket >= WriteTimes::kBuckets)
        ++t.slow;
    else
        ++t.buckets[std::max(bucket, 0)];
}

double SqliteStore::WriteTimes::Percentile(double p) const {
    if (count == 0) return 0;
    const double wanted = p * static_cast<double>(count);
    double seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += static_cast<double>(buckets[b]);
        if (seen >= wanted) return (b + 1) * 1e-5;
    }
    return longestSeconds;
}

void SqliteStore::SetInt(const std::string& key, int value) {
    Entry entry = MakeEntry(key, Entry::Kind::Int);
    entry.i = value;
    Write(entry);
}

void SqliteStore::SetFloat(const std::string& key, double value) {
    Entry entry = MakeEntry(key, Entry::Kind::Float);
    entry.f = value;
    Write(entry);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    Entry entry = MakeEntry(key, Entry::Kind::String);
    entry.s = value;
    Write(entry);
}

// ---------------------------------------------------------------- retrying

void SqliteStore::Poll() {
    if (retry_) {
        if (retry_->done.load(std::memory_order_acquire)) TakeRetry();
        return;
    }
    if (problem_.empty() || !mayRetry_) return;
    if (std::chrono::steady_clock::now() - lastTry_ < retryInterval) return;
    StartRetry();
}

void SqliteStore::StartRetry() {
    auto retry = std::make_unique<Retry>();
    retry->path = path_;
    retry->options = options_;
    retry->snapshot = unsaved_;
    retry->unreadFile = unreadFile_;
    retry->journal = journal_;
    Retry* raw = retry.get();
    if (!kThreadsAvailable) {  // the browser build: the retry runs here, on the frame
        RunRetry(*raw);
        raw->done.store(true, std::memory_order_release);
        retry_ = std::move(retry);
        TakeRetry();
        return;
    }
    try {
        retry->thread = std::thread([raw] {
            RunRetry(*raw);
            raw->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        lastTry_ = std::chrono::steady_clock::now();
        return;
    }
    retry_ = std::move(retry);
}

void SqliteStore::RunRetry(Retry& retry) {
    if (retry.unreadFile) {
        // Read first, writing nothing: what it holds was never shown, so it is never written
        // over; only a damaged file is moved aside for a fresh one.
        SqliteStore scratch(retry.path);
        std::string warning;
        const Check check = scratch.LoadReadOnly(retry.path, &warning);
        if (check.ok) {
            retry.readableAgain = true;
            return;
        }
        if (!check.unreadable) {
            retry.rc = check.rc;
            return;
        }
    }
    Attempt attempt = TryOpen(retry.path, retry.options);
    if (retry.unreadFile && !attempt.store && attempt.unreadable) {
        std::string reason;
        if (const std::optional<fs::path> moved = MoveAside(retry.path, &reason)) {
            retry.report = "store file " + retry.path.string() + " is not a readable database (" +
                           attempt.reason + "); moved it to " + moved->string() +
                           " and started a fresh store";
            attempt = TryOpen(retry.path, retry.options);
        }
    }
    if (!attempt.store) {
        retry.rc = attempt.refused ? attempt.rc : SQLITE_CANTOPEN;
        return;
    }
    attempt.store->journal_ = retry.journal;  // borrowed for the commit
    const bool saved = attempt.store->CommitAll(retry.snapshot, &retry.rc);
    attempt.store->journal_ = -1;
    if (saved) retry.fresh = std::move(attempt.store);
}

void SqliteStore::FinishRetry() {
    if (retry_) TakeRetry();
}

void SqliteStore::TakeRetry() {
    std::unique_ptr<Retry> retry = std::move(retry_);
    if (retry->thread.joinable()) retry->thread.join();
    if (!retry->report.empty()) onError(retry->report);
    lastTry_ = std::chrono::steady_clock::now();
    if (retry->readableAgain) {
        mayRetry_ = false;
        problem_ =
            "The saved progress in " + path_.string() +
            " can be read now: start the game again to load it. Nothing is saved until then.";
        onError(problem_);
        return;
    }
    if (!retry->fresh) {
        if (unreadFile_) return;  // the reason it was not read stays the reason
        const std::string before = problem_;
        StopSaving(retry->rc);
        if (problem_ != before) onError("Progress is not being saved. " + problem_);
        return;
    }
    AdoptWriter(*retry->fresh);
    if (onCommit) onCommit();
    const size_t written = retry->snapshot.size();
    for (const auto& [key, entry] : retry->snapshot) {
        auto it = unsaved_.find(key);
        if (it != unsaved_.end() && SameValue(it->second, entry)) unsaved_.erase(it);
    }
    problem_.clear();
    lastFailure_ = SQLITE_OK;
    unreadFile_ = false;
    onNotice("progress is saved again in " + path_.string() + " (" + std::to_string(written) +
             " waiting changes written)");
    if (unsaved_.empty()) return;
    // Set while the retry ran.
    int rc = SQLITE_OK;
    if (CommitAll(unsaved_, &rc)) {
        unsaved_.clear();
    } else {
        ReportFailure(rc, "cannot write the waiting changes");
        StopSaving(rc);
    }
}

void SqliteStore::AdoptWriter(SqliteStore& fresh) {
    checkpointer_.reset();
    select_.reset();
    selectAll_.reset();
    upsert_.reset();
    loaded_.clear();
    db_ = std::move(fresh.db_);
    select_ = std::move(fresh.select_);
    selectAll_ = std::move(fresh.selectAll_);
    upsert_ = std::move(fresh.upsert_);
    checkpointer_ = std::move(fresh.checkpointer_);
    commitsSinceCheckpoint_ = 0;
}

// ---------------------------------------------------------------- batches

void SqliteStore::BeginBatch() {
    if (batchDepth_++ > 0) return;
    DeliverCheckpointErrors();
    // While writes are not kept, the batch's writes wait with the others and are retried
    // together in one transaction.
    if (!problem_.empty()) return;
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
    const auto started = std::chrono::steady_clock::now();
    const int rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    RecordWriteTime(std::chrono::steady_clock::now() - started);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        Journal("x\n");
        for (const Entry& entry : batchEntries_) KeepUnsaved(entry);
        batchEntries_.clear();
        ReportFailure(rc, "cannot commit a batch of writes");
        StopSaving(rc);
        return;
    }
    Journal("c\n");
    lastFailure_ = SQLITE_OK;
    for (const Entry& entry : batchEntries_)
        if (!badKeysReported_.empty()) badKeysReported_.erase(entry.key);
    batchEntries_.clear();
    AfterCommit();
}

// A write inside an open batch failed: the batch is rolled back whole, and all of it waits
// in memory to be retried as one transaction, so it still lands whole or not at all.
void SqliteStore::FailBatch(int rc, const Entry& failed) {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    batchOpen_ = false;
    Journal("x\n");
    for (const Entry& entry : batchEntries_) KeepUnsaved(entry);
    batchEntries_.clear();
    KeepUnsaved(failed);
    ReportFailure(rc, "cannot write key \"" + failed.key + "\"");
    StopSaving(rc);
}

void SqliteStore::Checkpoint() {
    if (checkpointer_) checkpointer_->RunNow();
}

void SqliteStore::RequestCheckpoint() {
    if (checkpointer_) checkpointer_->Request();
}

}  // namespace engine
