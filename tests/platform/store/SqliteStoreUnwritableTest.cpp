// A store whose file cannot take writes (a full disk, a folder or file that cannot be written)
// reads what the file holds, keeps the game's writes in memory, says why, and writes them all
// as soon as the file takes writes again. It never writes over progress it could not read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing_support::BindingPermissions;
using testing_support::FullDisk;
using testing_support::ReadOnly;
using testing_support::TempDir;

// Opens in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, so a before-and-after comparison proves something only if the first read worked.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends to the file name itself, where operator/ would add a path component: "progress.db" with
// "-wal" becomes "progress.db-wal". An empty suffix gives the file back, which lets loops treat
// the main file and its SQLite companions alike.
fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path named = file;
    named += suffix;
    return named;
}

// Shared fixture. The callbacks that Open installs capture this fixture, so a store must be gone
// before it; the tests keep their stores in locals or temporaries, which die first.
class UnwritableStoreTest : public ::testing::Test {
protected:
    // The callbacks are attached only after the store has opened, so trouble met while opening
    // reaches a test through message and not through errors_. Null comes back when the store gives
    // none, which callers check with ASSERT_TRUE. The zero retry interval lets Retry run without
    // sleeping.
    std::unique_ptr<SqliteStore> Open(std::string* message = nullptr) {
        std::string ignored;
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file_, message ? message : &ignored);
        if (!store) return store;
        store->onError = [this](const std::string& e) { errors_.push_back(e); };
        store->onNotice = [this](const std::string& n) { notices_.push_back(n); };
        store->retryInterval = std::chrono::milliseconds(0);
        return store;
    }
    // One retry, start to end.
    static void Retry(SqliteStore& store) {
        // Poll alone may leave the attempt under way; FinishRetry brings it to its end, so the
        // checks that follow see its outcome.
        store.Poll();
        store.FinishRetry();
    }
    // A closed file holding a game in progress.
    void SaveAGame() {
        // The store is a local, so the file is closed on return. ASSERT_TRUE leaves only this
        // helper on failure, not the test that called it.
        std::unique_ptr<SqliteStore> store = Open();
        ASSERT_TRUE(store);
        store->SetFloat("Money", 250.f);
        store->SetInt("car1x", 3);
    }
    // What the file holds now, read through a copy (with its WAL) by a connection of the
    // test's own: whatever the folder allows, the store's file is never touched.
    std::map<std::string, std::string> InTheFile() {
        const fs::path copy = scratch_ / "copy.db";
        std::error_code ec;
        // Committed changes may still sit only in the WAL, so the main file alone could show old
        // values while a store is open. The -shm is left out because SQLite can rebuild it from
        // the WAL.
        for (const char* suffix : {"", "-wal"}) {
            // Clears what an earlier call left. copy_file refuses to replace an existing file
            // without an option, and an old WAL must not be paired with a newer main file.
            fs::remove(WithSuffix(copy, suffix), ec);
            if (fs::exists(WithSuffix(file_, suffix)))
                fs::copy_file(WithSuffix(file_, suffix), WithSuffix(copy, suffix), ec);
        }
        std::map<std::string, std::string> values;
        sqlite3* db = nullptr;
        sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // If the open or the prepare fails, rows stays null: the loop is skipped, finalizing null
        // does nothing, and the empty map makes the caller's expectation fail.
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &rows, nullptr);
        while (rows && sqlite3_step(rows) == SQLITE_ROW) {
            // SQLite owns the returned text only until the next step, so it is copied into strings
            // here. Numbers come back as text too, hence expectations such as "100.0" and "2".
            values[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        return values;
    }

    // Members are built in this order, and the paths below are derived from the two folders, so
    // these must stay first. The scratch folder is separate so that locking the save's folder does
    // not stop InTheFile from making its copies.
    TempDir dir_;
    TempDir scratchDir_;
    fs::path folder_ = dir_ / "save";
    fs::path file_ = folder_ / "progress.db";
    fs::path scratch_ = scratchDir_.path();
    std::vector<std::string> errors_;
    std::vector<std::string> notices_;
};

class FullDiskTest : public UnwritableStoreTest {
protected:
    FullDisk disk_;  // before any store, so every store is on it
};

TEST_F(FullDiskTest, MidGameTheGameKeepsItsProgressAndItIsSavedOnceThereIsRoom) {
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    store->SetFloat("Money", 100.f);
    store->SetInt("car1x", 2);

    disk_.full = true;
    // Two values for one key and one new key, all while nothing can be written. The last value of
    // "Money" must win, so the file later gets 175 and not 150.
    store->SetFloat("Money", 150.f);
    store->SetInt("car2x", 1);
    store->SetFloat("Money", 175.f);
    EXPECT_THAT(store->SaveProblem(), AllOf(HasSubstr("disk is full"), HasSubstr(file_.string())));
    EXPECT_EQ(store->GetFloat("Money"), 175.f);
    EXPECT_EQ(store->GetInt("car2x"), 1);
    EXPECT_TRUE(store->HasKey("car2x"));
    // The listing has to merge saved and waiting entries: car2x is not in the file yet but
    // appears, and Money appears once although it is in both. ElementsAre also fixes the order, by
    // key.
    std::vector<std::string> keys;
    for (const auto& entry : store->AllEntries()) keys.push_back(entry.key);
    EXPECT_THAT(keys, ElementsAre("Money", "car1x", "car2x"));
    for (int n = 0; n < 3; ++n) Retry(*store);                  // still full
    EXPECT_THAT(errors_, ElementsAre(HasSubstr("\"Money\"")));  // one line, not one a write
    EXPECT_THAT(InTheFile(), ElementsAre(Pair("Money", "100.0"), Pair("car1x", "2")));

    disk_.full = false;
    // A single retry must bring over everything that waits, not one entry per try.
    Retry(*store);
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_EQ(store->UnsavedCount(), 0u);
    EXPECT_THAT(notices_, ElementsAre(HasSubstr("saved again")));
    EXPECT_THAT(InTheFile(),
                ElementsAre(Pair("Money", "175.0"), Pair("car1x", "2"), Pair("car2x", "1")));
    store->SetInt("car2x", 2);  // straight to the file again
    // Read while the store is still open, which is why InTheFile has to take the WAL along.
    EXPECT_EQ(InTheFile()["car2x"], "2");
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(FullDiskTest, AtStartTheSavedGameIsReadAndLaterWritesWaitForRoom) {
    SaveAGame();
    disk_.full = true;
    std::string message;
    std::unique_ptr<SqliteStore> store = Open(&message);
    ASSERT_TRUE(store);
    EXPECT_THAT(message, AllOf(HasSubstr(file_.string()), HasSubstr("cannot be written")));
    EXPECT_THAT(store->SaveProblem(), HasSubstr("disk is full"));
    EXPECT_EQ(store->GetFloat("Money"), 250.f);
    EXPECT_EQ(store->GetInt("car1x"), 3);
    store->SetFloat("Money", 260.f);
    Retry(*store);
    EXPECT_THAT(store->SaveProblem(), HasSubstr("disk is full"));

    disk_.full = false;
    Retry(*store);
    EXPECT_EQ(store->SaveProblem(), "");
    // The old store is closed first. With a plain assignment, the new store would open the file
    // before the old one was destroyed.
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetFloat("Money"), 260.f);
    EXPECT_EQ(store->GetInt("car1x"), 3);
    // The problem was told through message at the opening, so neither the waiting write nor the
    // failed retry reports it again.
    EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(FullDiskTest, WritesStillWaitingAtTheEndAreTriedOnceMore) {
    std::unique_ptr<SqliteStore> store = Open();
    ASSERT_TRUE(store);
    store->retryInterval = std::chrono::hours(1);  // no retry of its own before the end
    disk_.full = true;
    store->SetFloat("Money", 42.f);
    // There is room again, but nothing has polled the store, so 42 is still only in memory. The
    // destructor has to write it.
    disk_.full = false;
    store.reset();
    EXPECT_EQ(Open()->GetFloat("Money"), 42.f);
}

// Read-only places. These need file permissions that bind (see FilePermissions.h).
struct Place {
    // Ends the generated test's name, so it must be unique among the places and hold only letters,
    // digits and underscores.
    const char* name;
    // Called with the save's folder and file once a game is saved; takes write permission away.
    void (*lock)(const fs::path& folder, const fs::path& file,
                 std::vector<std::unique_ptr<ReadOnly>>& locks);
};

// GoogleTest finds this by argument-dependent lookup and prints the place's name in messages
// instead of the struct's raw bytes.
void PrintTo(const Place& place, std::ostream* os) {
    *os << place.name;
}

class ReadOnlyPlaceTest : public UnwritableStoreTest, public ::testing::WithParamInterface<Place> {
protected:
    // A skip in SetUp keeps the test body from running. Where permissions are not enforced, as for
    // a superuser, the locks would stop nothing and the expectations would fail for no fault of
    // the store.
    void SetUp() override {
        if (!BindingPermissions::PermissionsBind(scratch_))
            GTEST_SKIP() << "file permissions do not bind here";
    }
    BindingPermissions binding_;
};

TEST_P(ReadOnlyPlaceTest, TheSavedGameIsReadAndWritesWaitUntilThePlaceCanBeWritten) {
    SaveAGame();
    std::vector<std::unique_ptr<ReadOnly>> locks;
    GetParam().lock(folder_, file_, locks);
    // Taken after the lock, because LockAllAfterAKill rewrites the file while it sets up its
    // place.
    const std::string before = ReadBytes(file_);

    std::string message;
    std::unique_ptr<SqliteStore> store = Open(&message);
    ASSERT_TRUE(store) << message;
    EXPECT_THAT(message, AllOf(HasSubstr(file_.string()), HasSubstr("cannot be written")));
    EXPECT_THAT(store->SaveProblem(), HasSubstr("cannot be written"));
    EXPECT_EQ(store->GetFloat("Money"), 250.f);
    EXPECT_EQ(store->GetInt("car1x"), 3);
    store->SetFloat("Money", 300.f);
    store->SetInt("car2x", 1);
    EXPECT_EQ(store->GetFloat("Money"), 300.f);
    Retry(*store);
    EXPECT_THAT(store->SaveProblem(), HasSubstr("cannot be written"));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two binary
    // files.
    EXPECT_TRUE(ReadBytes(file_) == before) << "the file changed";

    // Destroying the ReadOnly objects gives the write permission back.
    locks.clear();
    Retry(*store);
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_THAT(notices_, ElementsAre(HasSubstr("saved again")));
    store->SetInt("car1x", 4);
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetFloat("Money"), 300.f);
    EXPECT_EQ(store->GetInt("car1x"), 4);
    EXPECT_EQ(store->GetInt("car2x"), 1);
    EXPECT_THAT(errors_, IsEmpty());
}

// The file itself stays writable, but SQLite cannot create its journal or WAL files beside it.
void LockFolder(const fs::path& folder, const fs::path&,
                std::vector<std::unique_ptr<ReadOnly>>& locks) {
    locks.push_back(std::make_unique<ReadOnly>(folder));
}

// The reverse case: the folder takes new files, but the database file cannot be changed.
void LockFile(const fs::path&, const fs::path& file,
              std::vector<std::unique_ptr<ReadOnly>>& locks) {
    locks.push_back(std::make_unique<ReadOnly>(file));
}

// A killed game leaves its WAL, with the latest changes, and its -shm behind; then the whole
// folder turns read-only (a read-only mount). The main file alone still says Money is 1.
void LockAllAfterAKill(const fs::path& folder, const fs::path& file,
                       std::vector<std::unique_ptr<ReadOnly>>& locks) {
    // A sibling of the save's folder, so the copies neither mix with the store's files nor get
    // locked with them.
    const fs::path running = folder.parent_path() / "running";
    fs::create_directory(running);
    // The temporary store closes at the end of this statement, which moves its change out of the
    // WAL into the main file.
    SqliteStore::Open(file)->SetFloat("Money", 1.f);
    {
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file);
        store->SetFloat("Money", 250.f);
        // Copied while the store is open: a clean close would fold the WAL into the main file and
        // remove it, and the 250 would no longer depend on the WAL.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::copy_file(WithSuffix(file, suffix), WithSuffix(running / "progress.db", suffix));
    }
    // The store has closed by now, so the copies go back over its tidy file to restore the state
    // of a killed game.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::copy_file(WithSuffix(running / "progress.db", suffix), WithSuffix(file, suffix),
                      fs::copy_options::overwrite_existing);
        locks.push_back(std::make_unique<ReadOnly>(WithSuffix(file, suffix)));
    }
    // Locked last, since the -wal and -shm could not be created in a read-only folder.
    locks.push_back(std::make_unique<ReadOnly>(folder));
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyPlaceTest,
                         ::testing::Values(Place{"Folder", LockFolder}, Place{"File", LockFile},
                                           Place{"AllAfterAKill", LockAllAfterAKill}),
                         [](const auto& test) { return test.param.name; });

class PermissionsTest : public UnwritableStoreTest {
protected:
    void SetUp() override {
        if (!BindingPermissions::PermissionsBind(scratch_))
            GTEST_SKIP() << "file permissions do not bind here";
    }
    BindingPermissions binding_;
};

TEST_F(PermissionsTest, ProgressThatCannotBeReadIsNeverWrittenOver) {
    SaveAGame();
    const std::string before = ReadBytes(file_);
    std::error_code ec;
    fs::permissions(file_, fs::perms::none, ec);

    std::string message;
    std::unique_ptr<SqliteStore> store = Open(&message);
    ASSERT_TRUE(store) << message;
    EXPECT_THAT(message, HasSubstr("Nothing of this game is saved"));
    EXPECT_THAT(store->SaveProblem(), HasSubstr("cannot be read"));
    // The fallback comes back because nothing could be read; the 250 in the file must not be
    // reported as absent from it, only SaveProblem tells why.
    EXPECT_EQ(store->GetFloat("Money", -1.f), -1.f);
    store->SetFloat("Money", 5.f);
    EXPECT_EQ(store->GetFloat("Money"), 5.f);

    Retry(*store);
    EXPECT_THAT(store->SaveProblem(), HasSubstr("cannot be read"));

    // Readable again, but this game started without it: it is never written over.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, ec);
    Retry(*store);
    EXPECT_THAT(store->SaveProblem(), HasSubstr("start the game again"));
    Retry(*store);
    // Closing tries waiting writes once more, so the comparison below covers that path as well as
    // the retries.
    store.reset();
    EXPECT_TRUE(ReadBytes(file_) == before) << "the player's progress was written over";
    EXPECT_EQ(Open()->GetFloat("Money"), 250.f);
}

TEST_F(PermissionsTest, ADamagedFileInAReadOnlyFolderIsMovedAsideOnceItCanBe) {
    fs::create_directories(folder_);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the folder is locked.
    std::ofstream(file_) << "not a database, and the folder is read-only";
    auto lock = std::make_unique<ReadOnly>(folder_);

    std::string message;
    std::unique_ptr<SqliteStore> store = Open(&message);
    ASSERT_TRUE(store) << message;
    EXPECT_THAT(message,
                AllOf(HasSubstr("not a readable database"), HasSubstr("cannot be moved aside")));
    EXPECT_THAT(store->AllEntries(), IsEmpty());
    store->SetFloat("Money", 7.f);
    Retry(*store);
    EXPECT_FALSE(store->SaveProblem().empty());

    lock.reset();
    Retry(*store);
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_THAT(notices_, ElementsAre(HasSubstr("saved again")));
    // The move happens during a retry, after the callbacks were attached, so it is reported
    // through errors_ and not through message.
    EXPECT_THAT(errors_, ElementsAre(HasSubstr("moved it to")));
    store.reset();
    EXPECT_EQ(Open()->GetFloat("Money"), 7.f);
    int moved = 0;
    for (const auto& item : fs::directory_iterator(folder_))
        if (item.path().filename().string().starts_with("progress.db.corrupt-")) ++moved;
    // Exactly one: the damaged file was kept, and the failed tries left no extra copies.
    EXPECT_EQ(moved, 1);
}

}  // namespace
}  // namespace engine
