// The kill harness's judgement: what the file must hold, from the game's journal of its writes.
#include "tools/kill_harness/StoreCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/store/SqliteStore.h"

namespace killharness {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

Value Int(std::int64_t i) {
    Value v;
    v.kind = 'i';
    v.i = i;
    return v;
}

Value Float(double f) {
    Value v;
    v.kind = 'f';
    v.f = f;
    return v;
}

// A text that does not parse fails the test through EXPECT_TRUE but still hands back what was
// read, so the comparisons after it run too.
Journal Read(const std::string& text) {
    Journal journal;
    std::string error;
    EXPECT_TRUE(ReadJournal(text, &journal, &error)) << error;
    return journal;
}

// "Money" is 4d6f6e6579 in hex, "car1x" 6361723178.
TEST(StoreCheck, AcknowledgedWritesMustAllBeInTheFile) {
    const Journal journal = Read(
        "w 4d6f6e6579 f 120\nc\n"
        "w 6361723178 i 3\nc\n"
        "w 4d6f6e6579 f 95\nc\n");
    const Entries before = {{"Money", Float(100)}, {"NumOfCars", Int(1)}};
    EXPECT_THAT(
        Compare(before, journal, {{"Money", Float(95)}, {"NumOfCars", Int(1)}, {"car1x", Int(3)}}),
        IsEmpty());
    // 120 was acknowledged as well, but a later commit replaced it; a file still at 120 has lost
    // the third commit.
    EXPECT_THAT(
        Compare(before, journal, {{"Money", Float(120)}, {"NumOfCars", Int(1)}, {"car1x", Int(3)}}),
        ElementsAre(AllOf(HasSubstr("\"Money\""), HasSubstr("told 95"), HasSubstr("holds 120"))));
    EXPECT_THAT(Compare(before, journal, {{"Money", Float(95)}, {"NumOfCars", Int(1)}}),
                ElementsAre(HasSubstr("holds nothing")));
    // NumOfCars is in no commit, only in the starting entries: what the journal does not touch
    // must survive too.
    EXPECT_THAT(Compare(before, journal, {{"Money", Float(95)}, {"car1x", Int(3)}}),
                ElementsAre(HasSubstr("\"NumOfCars\"")));
}

TEST(StoreCheck, ACommitUnderWayIsInTheFileWholeOrNotAtAll) {
    const Journal journal = Read(
        "w 4d6f6e6579 f 120\nc\n"
        "w 4d6f6e6579 f 80\nw 6361723178 i 4\n");  // killed before "c"
    const Entries none = {{"Money", Float(120)}};
    const Entries whole = {{"Money", Float(80)}, {"car1x", Int(4)}};
    // car1x comes from the second commit while Money keeps the value of the first. Money alone
    // matches, so the single report is for car1x, with its value 4 named as under way.
    const Entries part = {{"Money", Float(120)}, {"car1x", Int(4)}};
    EXPECT_THAT(Compare({}, journal, none), IsEmpty());
    EXPECT_THAT(Compare({}, journal, whole), IsEmpty());
    EXPECT_THAT(Compare({}, journal, part), ElementsAre(HasSubstr("under way")));
}

TEST(StoreCheck, ARefusedCommitNeedNotBeThere) {
    // The "x" drops the Money write before it, so Money is not expected in the file, and the "c"
    // after it commits car1x alone.
    const Journal journal = Read("w 4d6f6e6579 f 120\nx\nw 6361723178 i 1\nc\n");
    EXPECT_EQ(journal.refused, 1);
    EXPECT_THAT(Compare({}, journal, {{"car1x", Int(1)}}), IsEmpty());
}

TEST(StoreCheck, AJournalWithAForeignLineIsRefused) {
    Journal journal;
    std::string error;
    EXPECT_FALSE(ReadJournal("w 4d6f6e6579 f 1\nc\nhello\nc\n", &journal, &error));
    EXPECT_THAT(error, HasSubstr("line 3"));
}

// The store's own journal and file, read back by the harness's own reader.
TEST(StoreCheck, WhatTheStoreJournalsIsWhatItsFileHolds) {
    std::string pattern = (fs::temp_directory_path() / "loopway-check-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "progress.db";
    {
        // The inner block destroys the store before its journal and file are read back.
        std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file);
        ASSERT_TRUE(store);
        std::string reason;
        ASSERT_TRUE(store->StartJournal(dir / "journal", &reason)) << reason;
        store->SetFloat("Money", 0.1f);
        store->SetInt("car1x", -7);
        store->SetString("isRewardActive", "true");
        // Bytes that break text handling: 0xff is not valid UTF-8, and the value has a zero in the
        // middle. Its length, 4 + 1 + 4 = 9, is given because a plain literal would end at the
        // zero.
        store->SetString("odd key \xff", std::string("zero\0byte", 9));
        store->SetFloat("Money", 1e30f);
    }
    std::ifstream in(dir / "journal");
    const Journal journal =
        Read(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // Each set call is its own commit, which makes five; Money is set twice, so four keys remain.
    EXPECT_EQ(journal.commits.size(), 5u);
    FileState state = ReadStoreFile(file);
    EXPECT_TRUE(state.intact) << state.problem;
    EXPECT_EQ(state.entries.size(), 4u);
    EXPECT_THAT(Compare({}, journal, state.entries), IsEmpty());

    {
        // Removes one acknowledged key behind the journal's back, to show that Compare notices a
        // real loss in a real file.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "DELETE FROM entries WHERE key = 'car1x'", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state = ReadStoreFile(file);
    EXPECT_THAT(Compare({}, journal, state.entries), ElementsAre(HasSubstr("\"car1x\"")));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace killharness
