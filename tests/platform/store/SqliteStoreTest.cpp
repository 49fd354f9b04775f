#include "platform/store/SqliteStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::TempDir;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Built with += : g++ 12 at -O3 warns falsely about "literal" + std::string.
std::string NumberedKey(int n) {
    std::string key = "key";
    key += std::to_string(n);
    return key;
}

// A closed store file holding `count` keys of 200 bytes each.
void WriteKeys(const fs::path& file, int count) {
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(file);
    ASSERT_TRUE(store);
    for (int n = 0; n < count; ++n) store->SetString(NumberedKey(n), std::string(200, 'v'));
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(dir)) files.push_back(item.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

// Main files moved aside from "progress.db", without their -wal and -shm companions.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> moved;
    for (const fs::path& name : FilesIn(dir)) {
        const std::string text = name.string();
        if (text.starts_with("progress.db.corrupt-") && !text.ends_with("-wal") &&
            !text.ends_with("-shm"))
            moved.push_back(dir / name);
    }
    return moved;
}

// A raw connection, for what the game itself never does to its file.
class RawDatabase {
public:
    explicit RawDatabase(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    std::string Text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        std::string text;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return text;
    }
    int UserVersion() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr);
        sqlite3_step(statement);
        const int version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return version;
    }

private:
    sqlite3* db_ = nullptr;
};

class SqliteStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteStore> Open(std::string* message = nullptr,
                                      const SqliteStoreOptions& options = {}) {
        std::string ignored;
        std::unique_ptr<SqliteStore> store =
            SqliteStore::Open(file_, message ? message : &ignored, options);
        if (store) store->onError = [this](const std::string& e) { errors_.push_back(e); };
        return store;
    }

    TempDir dir_;
    fs::path file_ = dir_ / "progress.db";
    std::vector<std::string> errors_;
};

// What a damaged store file looks like, and what must happen: the file is kept under a new
// name with every byte it had, the player is told which file and where it went, and a fresh
// store opens in its place.
struct DamagedFile {
    const char* name;
    std::string (*make)(const fs::path& file);  // writes the file, returns its bytes
};

void PrintTo(const DamagedFile& damage, std::ostream* os) {
    *os << damage.name;
}

class DamagedStoreFileTest : public SqliteStoreTest,
                             public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedStoreFileTest, IsMovedAsideAndAFreshStoreOpens) {
    const std::string original = GetParam().make(file_);
    ASSERT_FALSE(HasFailure());
    WriteBytes(dir_ / "progress.db-wal", "wal bytes");

    std::string message;
    std::unique_ptr<SqliteStore> store = Open(&message);
    ASSERT_TRUE(store) << message;

    const std::vector<fs::path> movedFiles = MovedAside(dir_.path());
    ASSERT_EQ(movedFiles.size(), 1u) << ::testing::PrintToString(FilesIn(dir_.path()));
    const fs::path& moved = movedFiles[0];
    EXPECT_TRUE(ReadBytes(moved) == original) << "the moved file is not the damaged file";
    fs::path movedWal = moved;
    movedWal += "-wal";
    EXPECT_EQ(ReadBytes(movedWal), "wal bytes");
    EXPECT_THAT(message, AllOf(HasSubstr(file_.string()), HasSubstr("not a readable database"),
                               HasSubstr(moved.string())));

    EXPECT_THAT(store->AllEntries(), IsEmpty());
    store->SetFloat("Money", 10.f);
    store.reset();
    store = Open(&message);
    ASSERT_TRUE(store);
    EXPECT_EQ(message, "");
    EXPECT_EQ(store->GetFloat("Money"), 10.f);
    EXPECT_THAT(errors_, IsEmpty());
}

std::string GarbageBytes(const fs::path& file) {
    std::string bytes;
    for (int n = 0; n < 8192; ++n) bytes += static_cast<char>((n * 7919) % 251);
    WriteBytes(file, bytes);
    return bytes;
}

std::string TruncatedHeader(const fs::path& file) {
    WriteKeys(file, 1);
    const std::string bytes = ReadBytes(file).substr(0, 60);
    WriteBytes(file, bytes);
    return bytes;
}

std::string CutShort(const fs::path& file) {
    WriteKeys(file, 500);
    std::string bytes = ReadBytes(file);
    bytes.resize(bytes.size() / 2);
    WriteBytes(file, bytes);
    return bytes;
}

std::string DamagedPage(const fs::path& file) {
    WriteKeys(file, 500);
    std::string bytes = ReadBytes(file);
    // The page size is the big-endian 16-bit number at offset 16 of the header.
    const size_t pageSize =
        static_cast<unsigned char>(bytes[16]) * 256u + static_cast<unsigned char>(bytes[17]);
    // Overwrite the start of the third page: a b-tree page header.
    for (size_t n = 0; n < 200; ++n) bytes[2 * pageSize + n] = static_cast<char>(0xA5);
    WriteBytes(file, bytes);
    return bytes;
}

// The test gives every damaged file a WAL, which here may hold everything.
std::string EmptyFile(const fs::path& file) {
    WriteBytes(file, "");
    return "";
}

std::string ForeignEntriesTable(const fs::path& file) {
    {
        RawDatabase raw(file);
        raw.Exec("CREATE TABLE entries (id INTEGER PRIMARY KEY, payload BLOB)");
        raw.Exec("INSERT INTO entries (payload) VALUES (x'0102')");
    }
    return ReadBytes(file);
}

// Byte 18 of the header is the file format's write version: a reader that does not know
// 0xFE may read the file but must not write it, so every write fails.
std::string WriteVersionFE(const fs::path& file) {
    WriteKeys(file, 3);
    std::string bytes = ReadBytes(file);
    bytes[18] = static_cast<char>(0xFE);
    WriteBytes(file, bytes);
    return bytes;
}

// Two keys of one page swap places, so the page's keys are no longer in order: every page
// still reads, so quick_check passes, but a lookup can miss a key that is there.
std::string KeysOutOfOrder(const fs::path& file) {
    {
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file);
        for (int n = 0; n < 10; ++n) store->SetInt(NumberedKey(n), n);
    }
    std::string bytes = ReadBytes(file);
    const size_t three = bytes.find("key3int");
    const size_t seven = bytes.find("key7int");
    EXPECT_NE(three, std::string::npos);
    EXPECT_NE(seven, std::string::npos);
    if (three == std::string::npos || seven == std::string::npos) return bytes;
    std::swap(bytes[three + 3], bytes[seven + 3]);
    WriteBytes(file, bytes);
    RawDatabase raw(file);
    EXPECT_EQ(raw.Text("PRAGMA quick_check"), "ok") << "not the damage this case is about";
    return bytes;
}

// The header's schema version (user_version) is a signed number; the store writes 0 and up.
std::string NegativeSchemaVersion(const fs::path& file) {
    WriteKeys(file, 3);
    RawDatabase(file).Exec("PRAGMA user_version = -100728819");
    return ReadBytes(file);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreFileTest,
    ::testing::Values(DamagedFile{"GarbageBytes", GarbageBytes},
                      DamagedFile{"TruncatedHeader", TruncatedHeader},
                      DamagedFile{"CutShort", CutShort}, DamagedFile{"DamagedPage", DamagedPage},
                      DamagedFile{"EmptyFileWithAWal", EmptyFile},
                      DamagedFile{"ForeignEntriesTable", ForeignEntriesTable},
                      DamagedFile{"WriteVersionFE", WriteVersionFE},
                      DamagedFile{"KeysOutOfOrder", KeysOutOfOrder},
                      DamagedFile{"NegativeSchemaVersion", NegativeSchemaVersion}),
    [](const auto& test) { return test.param.name; });

TEST_F(SqliteStoreTest, DamageTwiceInOneSecondKeepsBothMovedFiles) {
    std::string message;
    WriteBytes(file_, "first damaged file");
    ASSERT_TRUE(Open(&message)) << message;
    WriteBytes(file_, "second damaged file");
    ASSERT_TRUE(Open(&message)) << message;

    std::vector<std::string> moved;
    for (const fs::path& file : MovedAside(dir_.path())) moved.push_back(ReadBytes(file));
    std::sort(moved.begin(), moved.end());
    EXPECT_THAT(moved, ElementsAre("first damaged file", "second damaged file"));
}

TEST_F(SqliteStoreTest, NoStoreWhereNoFileCanBeMade) {
    WriteBytes(dir_ / "a file", "not a folder");
    fs::create_directory(dir_ / "a folder");
    const fs::path places[] = {dir_ / "a file" / "progress.db", dir_ / "a folder"};
    for (const fs::path& place : places) {
        SCOPED_TRACE(place);
        std::string message;
        EXPECT_EQ(SqliteStore::Open(place, &message), nullptr);
        EXPECT_THAT(message, HasSubstr(place.string()));
    }
    EXPECT_THAT(FilesIn(dir_.path()), ElementsAre("a file", "a folder"));
    EXPECT_EQ(ReadBytes(dir_ / "a file"), "not a folder");
}

TEST_F(SqliteStoreTest, FileFromANewerVersionKeepsItsValuesAndVersion) {
    Open()->SetInt("car1x", 3);
    RawDatabase(file_).Exec("PRAGMA user_version = 7");

    std::string message;
    std::unique_ptr<SqliteStore> store = Open(&message);
    ASSERT_TRUE(store);
    EXPECT_THAT(message, AllOf(HasSubstr(file_.string()), HasSubstr("newer version")));
    EXPECT_EQ(store->GetInt("car1x"), 3);
    store->SetInt("car1x", 4);
    store.reset();
    EXPECT_EQ(RawDatabase(file_).UserVersion(), 7);
}

TEST_F(SqliteStoreTest, ValuesEditedByHandReadAsDefaultAndAreReportedOnce) {
    Open()->SetInt("placeholder", 0);
    struct Case {
        const char* key;
        const char* kindAndValue;
    };
    const Case cases[] = {
        {"NumOfCars", "'int', 'three'"},
        {"car1x", "'int', 4294967296"},
        {"Money", "'float', x'3f'"},
        {"CurrentCarPrice", "'float', 'cheap'"},
        {"canBuyFeverMode", "'string', x'74'"},
        {"sfx", "'int', 1.5"},
    };
    {
        RawDatabase raw(file_);
        for (const Case& c : cases) {
            raw.Exec(std::string("INSERT INTO entries VALUES ('") + c.key + "', " + c.kindAndValue +
                     ")");
        }
    }
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(store->GetInt("NumOfCars", -1), -1);
        EXPECT_EQ(store->GetInt("car1x", -1), -1);
        EXPECT_EQ(store->GetFloat("Money", -1.f), -1.f);
        EXPECT_EQ(store->GetFloat("CurrentCarPrice", -1.f), -1.f);
        EXPECT_EQ(store->GetString("canBuyFeverMode", "no"), "no");
        EXPECT_EQ(store->GetInt("sfx", -1), -1);
    }
    ASSERT_EQ(errors_.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        EXPECT_THAT(errors_[n], AllOf(HasSubstr(std::string("\"") + cases[n].key + "\""),
                                      HasSubstr(file_.string())));
    }
    // The dump skips them too, and writing a key makes it good again.
    EXPECT_EQ(store->AllEntries().size(), 1u);
    store->SetInt("NumOfCars", 2);
    EXPECT_EQ(store->GetInt("NumOfCars", -1), 2);
    EXPECT_EQ(errors_.size(), std::size(cases));
}

TEST_F(SqliteStoreTest, WritesRefusedByAnotherWriterAreKeptAndSavedOnceItLetsGo) {
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    store->retryInterval = std::chrono::milliseconds(0);
    store->SetFloat("Money", 1.f);
    {
        // Another copy of the game holding the file's write lock.
        RawDatabase other(file_);
        other.Exec("BEGIN IMMEDIATE");
        store->SetFloat("Money", 2.f);
        store->SetFloat("Money", 3.f);
        EXPECT_THAT(store->SaveProblem(), HasSubstr("Another program"));
        EXPECT_EQ(store->GetFloat("Money"), 3.f);
        store->Poll();  // a retry while the lock is still held
        store->FinishRetry();
        EXPECT_THAT(store->SaveProblem(), HasSubstr("Another program"));
        other.Exec("ROLLBACK");
    }
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], AllOf(HasSubstr("\"Money\""), HasSubstr(file_.string())));
    EXPECT_EQ(RawDatabase(file_).Text("SELECT value FROM entries WHERE key = 'Money'"), "1.0");

    store->Poll();
    store->FinishRetry();
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_EQ(RawDatabase(file_).Text("SELECT value FROM entries WHERE key = 'Money'"), "3.0");
    store->SetFloat("Money", 4.f);
    store.reset();
    EXPECT_EQ(Open()->GetFloat("Money"), 4.f);
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(SqliteStoreTest, AWriteWaitsOutAnotherWritersShortLockAndIsSaved) {
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    std::promise<void> locked;
    std::thread other([&] {
        // The checkpoint thread's short write, seen from the game's connection.
        RawDatabase db(file_);
        db.Exec("BEGIN IMMEDIATE");
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        db.Exec("ROLLBACK");
    });
    locked.get_future().wait();
    store->SetInt("NumOfCars", 7);
    other.join();
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(RawDatabase(file_).Text("SELECT value FROM entries WHERE key = 'NumOfCars'"), "7");
}

TEST_F(SqliteStoreTest, TheJournalTellsWhichWritesWereCommitted) {
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    std::string reason;
    ASSERT_TRUE(store->StartJournal(dir_ / "journal", &reason)) << reason;
    store->SetInt("NumOfCars", 3);
    store->SetString("isRewardActive", "true");
    store->SetFloat("Money", 2.5f);
    {
        RawDatabase other(file_);
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("car1x", 1);  // refused: the journal says so
        store->SetInt("car2x", 1);  // kept in memory, not tried
        other.Exec("ROLLBACK");
    }
    store->retryInterval = std::chrono::milliseconds(0);
    store->Poll();
    store->FinishRetry();
    // "NumOfCars" and "isRewardActive" in hex; the waiting writes go in one commit.
    EXPECT_EQ(ReadBytes(dir_ / "journal"),
              "w 4e756d4f6643617273 i 3\nc\n"
              "w 6973526577617264416374697665 s 74727565\nc\n"
              "w 4d6f6e6579 f 2.5\nc\n"
              "w 6361723178 i 1\nx\n"
              "w 6361723178 i 1\nw 6361723278 i 1\nc\n");
}

// A copy of the main file alone shows what a checkpoint has moved out of the WAL.
int KeysInMainFileCopy(const fs::path& file, const fs::path& copy) {
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(copy);
    return store ? static_cast<int>(store->AllEntries().size()) : -1;
}

TEST_F(SqliteStoreTest, WritesReachTheMainFileOnlyThroughCheckpoints) {
    Open()->SetInt("from last session", 1);  // closing checkpoints everything
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    const int fewerThanAnAutomaticCheckpoint = SqliteStore::kCommitsPerCheckpoint / 2;
    for (int n = 0; n < fewerThanAnAutomaticCheckpoint; ++n) store->SetInt(NumberedKey(n), n);

    fs::create_directory(dir_ / "copy");
    const fs::path copy = dir_ / "copy" / "progress.db";
    EXPECT_EQ(KeysInMainFileCopy(file_, copy), 1);
    store->Checkpoint();
    EXPECT_EQ(KeysInMainFileCopy(file_, copy), 1 + fewerThanAnAutomaticCheckpoint);
    EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(SqliteStoreTest, CheckpointsFromAnotherThreadWhileWriting) {
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    std::atomic<bool> done{false};
    std::thread checkpointing([&] {
        while (!done) store->Checkpoint();
    });
    const int writes = 3 * SqliteStore::kCommitsPerCheckpoint;
    for (int n = 0; n < writes; ++n) store->SetInt(NumberedKey(n), n);
    done = true;
    checkpointing.join();

    store.reset();
    store = Open();
    for (int n = 0; n < writes; ++n) ASSERT_EQ(store->GetInt(NumberedKey(n), -1), n);
    EXPECT_THAT(errors_, IsEmpty());
}

// Without threads (the browser) there is no WAL: the page's storage copies whole files at
// moments of its own choosing, so between writes the main file alone must be the whole store.
class RollbackStoreTest : public SqliteStoreTest {
protected:
    std::unique_ptr<SqliteStore> OpenRollback(std::string* message = nullptr) {
        SqliteStoreOptions options;
        options.wal = false;
        return Open(message, options);
    }
};

TEST_F(RollbackStoreTest, EveryCommitLeavesTheMainFileWholeAndNoJournalBesideIt) {
    Open()->SetInt("written with a WAL", 1);  // a file from a build with threads converts
    std::unique_ptr<SqliteStore> store = OpenRollback();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->usesWal());
    int commits = 0;
    store->onCommit = [&commits] { ++commits; };
    fs::create_directory(dir_ / "copy");
    const fs::path copy = dir_ / "copy" / "progress.db";
    for (int n = 0; n < 4; ++n) {
        store->SetInt(NumberedKey(n), n);
        EXPECT_THAT(FilesIn(dir_.path()), ElementsAre("copy", "progress.db")) << "write " << n;
        EXPECT_EQ(KeysInMainFileCopy(file_, copy), 2 + n);
    }
    store->Checkpoint();  // nothing to do, and no harm
    EXPECT_EQ(commits, 4);

    {
        // A write that does not commit asks for no flush.
        RawDatabase other(file_);
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("refused", 1);
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(commits, 4);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr("\"refused\""));
}

TEST_F(RollbackStoreTest, ABatchReportsOneCommitWhenItCommits) {
    std::unique_ptr<SqliteStore> store = OpenRollback();
    ASSERT_TRUE(store);
    int commits = 0;
    store->onCommit = [&commits] { ++commits; };
    {
        StoreBatch batch(*store);
        store->SetInt("NumOfRoadsUnlocked", 2);
        {
            StoreBatch inner(*store);
            store->SetFloat("Money", 10.0);
        }
        EXPECT_EQ(commits, 0) << "nothing is committed before the batch ends";
    }
    EXPECT_EQ(commits, 1);
    EXPECT_THAT(FilesIn(dir_.path()), ElementsAre("progress.db"));
}

TEST_F(RollbackStoreTest, ADamagedFileIsMovedAsideAsWithAWal) {
    WriteBytes(file_, "not a database at all, only text that fills more than a header would");
    std::string message;
    std::unique_ptr<SqliteStore> store = OpenRollback(&message);
    ASSERT_TRUE(store) << message;
    EXPECT_THAT(message, AllOf(HasSubstr("not a readable database"), HasSubstr("moved it to")));
    ASSERT_EQ(MovedAside(dir_.path()).size(), 1u);
    store->SetInt("fresh", 1);
    store.reset();
    EXPECT_EQ(OpenRollback()->GetInt("fresh"), 1);
}

// The WAL's salts, in its header: a commit that starts the WAL over writes new ones.
std::string WalSalts(const fs::path& file) {
    std::ifstream wal(file.string() + "-wal", std::ios::binary);
    std::string header(32, '\0');
    if (!wal.read(header.data(), 32)) return "";
    return header.substr(16, 8);
}

// The frame thread's setters never start the WAL over: the store's own thread does it after
// every checkpoint that caught up, and once as the store opens, while the game is loading.
TEST_F(SqliteStoreTest, TheSettersNeverStartTheWalOverThemselves) {
    Open()->SetInt("from last session", 1);
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    const std::string opened = WalSalts(file_);
    EXPECT_FALSE(opened.empty()) << "the WAL is there before the first setter";
    store->SetInt("first of this session", 1);
    EXPECT_EQ(WalSalts(file_), opened);

    for (int round = 0; round < 3; ++round) {
        const std::string before = WalSalts(file_);
        // One commit of this session is already counted, so the last of these asks for the
        // checkpoint: nothing is written while it runs. (A pass that runs while commits go on
        // may leave the WAL as it is and the next one catches up, which would make this test
        // depend on timing.)
        for (int n = 0; n < SqliteStore::kCommitsPerCheckpoint - 1; ++n)
            store->SetInt(NumberedKey(n), round);
        // The checkpoint thread catches up and starts the WAL over on its own.
        std::string after = before;
        for (int wait = 0; wait < 400 && after == before; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            after = WalSalts(file_);
        }
        ASSERT_NE(after, before) << "round " << round;
        store->SetInt("after the checkpoint", round);
        EXPECT_EQ(WalSalts(file_), after) << "round " << round;
    }
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("after the checkpoint", -1), 2);
    EXPECT_EQ(store->GetInt(NumberedKey(7), -1), 2);
    EXPECT_THAT(errors_, IsEmpty());
}

}  // namespace
}  // namespace engine
