// The behaviour every store shares, run against the memory store and the SQLite store alike.
// The SQLite store is closed and reopened between writing and reading, so each case also shows
// that what was written survives a restart.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using Kind = KeyValueStore::Entry::Kind;
using testing_support::TempDir;

// Shares the shape of the SQLite maker so that the fixture can use either, but has no use for the
// path or the error list. With kPersists false, Reopen leaves this store in place, as its contents
// would be lost.
struct MemoryStoreMaker {
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path&,
                                               std::vector<std::string>*) {
        return std::make_unique<MemoryStore>();
    }
    static constexpr bool kPersists = false;
};

// The flag selects the journal mode, so one maker gives two store types and each case runs on
// both.
template <bool kWal>
struct SqliteStoreMaker {
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file,
                                               std::vector<std::string>* errors) {
        std::string message;
        SqliteStoreOptions options;
        options.wal = kWal;
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file, &message, options);
        // Only an EXPECT, so a failed open still returns its null store and the fixture's ASSERT
        // stops the test with the message already reported.
        EXPECT_EQ(message, "");
        // The store keeps a pointer to the caller's list, which has to outlive it.
        if (store) store->onError = [errors](const std::string& e) { errors->push_back(e); };
        return store;
    }
    static constexpr bool kPersists = true;
};

template <class Maker>
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = Maker::Open(dir_ / "progress.db", &errors_);
        ASSERT_TRUE(store_);
    }
    // None of these cases is a fault worth reporting.
    void TearDown() override { EXPECT_EQ(errors_, std::vector<std::string>{}); }

    KeyValueStore& store() { return *store_; }
    // For a SQLite store this destroys the object, so a reference taken from store() earlier must
    // not be used afterwards; call store() again.
    void Reopen() {
        if constexpr (!Maker::kPersists) return;
        // The old store is closed before the file is opened again. Assigning directly would open
        // the second store while the first still held the file.
        store_.reset();
        store_ = Maker::Open(dir_ / "progress.db", &errors_);
        ASSERT_TRUE(store_);
    }

private:
    // Members are destroyed in reverse order: the store goes first, while the error list it
    // reports to and the directory holding its file still exist.
    TempDir dir_;
    std::vector<std::string> errors_;
    std::unique_ptr<KeyValueStore> store_;
};

// The rollback-journal store is the one the browser build keeps.
using StoreMakers =
    ::testing::Types<MemoryStoreMaker, SqliteStoreMaker<true>, SqliteStoreMaker<false>>;
// GoogleTest asks this for the name of each store type, so a failing case shows which store it ran
// on instead of a bare index.
class StoreNames {
public:
    template <class T>
    static std::string GetName(int) {
        if (std::is_same_v<T, MemoryStoreMaker>) return "MemoryStore";
        return std::is_same_v<T, SqliteStoreMaker<true>> ? "SqliteStore" : "SqliteRollbackStore";
    }
};
TYPED_TEST_SUITE(KeyValueStoreTest, StoreMakers, StoreNames);

// Sets only the key and kind. Of the value fields, the one belonging to the kind is filled in by
// the helpers below, and comparisons look at no other.
KeyValueStore::Entry MakeEntry(std::string key, Kind kind) {
    KeyValueStore::Entry entry;
    entry.key = std::move(key);
    entry.kind = kind;
    return entry;
}
KeyValueStore::Entry IntEntry(std::string key, int value) {
    KeyValueStore::Entry entry = MakeEntry(std::move(key), Kind::Int);
    entry.i = value;
    return entry;
}
// Takes a single-precision value that is then widened, so 0.1f is expected back as the widened
// float and not as the double 0.1. Balances that need full double precision are therefore written
// directly through SetFloat.
KeyValueStore::Entry FloatEntry(std::string key, float value) {
    KeyValueStore::Entry entry = MakeEntry(std::move(key), Kind::Float);
    entry.f = value;
    return entry;
}
KeyValueStore::Entry StringEntry(std::string key, std::string value) {
    KeyValueStore::Entry entry = MakeEntry(std::move(key), Kind::String);
    entry.s = std::move(value);
    return entry;
}

// Picks the setter from the entry's kind, so a table of mixed entries can be written in one loop.
void Write(KeyValueStore& store, const KeyValueStore::Entry& entry) {
    switch (entry.kind) {
        case Kind::Int:
            store.SetInt(entry.key, entry.i);
            break;
        case Kind::Float:
            store.SetFloat(entry.key, entry.f);
            break;
        case Kind::String:
            store.SetString(entry.key, entry.s);
            break;
    }
}

// Floats (held as doubles) compare bit for bit, so -0 is not 0; any NaN matches any NaN.
bool SameFloat(double a, double b) {
    // NaN never equals itself and its bits may vary, so it is handled before the bit comparison.
    // If just one side is NaN, the two differ.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ExpectSameEntry(const KeyValueStore::Entry& actual, const KeyValueStore::Entry& expected) {
    EXPECT_EQ(actual.key, expected.key);
    // Stops here on a different kind, because the value field compared below would then mean
    // nothing in the actual entry.
    ASSERT_EQ(actual.kind, expected.kind) << expected.key;
    switch (expected.kind) {
        case Kind::Int:
            EXPECT_EQ(actual.i, expected.i) << expected.key;
            break;
        case Kind::Float:
            EXPECT_TRUE(SameFloat(actual.f, expected.f))
                << expected.key << ": " << actual.f << " != " << expected.f;
            break;
        case Kind::String:
            EXPECT_EQ(actual.s, expected.s) << expected.key;
            break;
    }
}

// Reads the entry back through the getter of its kind, with a default it must not return.
void ExpectReadsBack(KeyValueStore& store, const KeyValueStore::Entry& expected) {
    EXPECT_TRUE(store.HasKey(expected.key)) << expected.key;
    // Starts as a copy, so the key and kind agree from the outset and only the value read from the
    // store can make the comparison fail.
    KeyValueStore::Entry actual = expected;
    switch (expected.kind) {
        case Kind::Int:
            // Flipping the lowest bit gives a different number for every int, such as 6 for 7, and
            // cannot overflow, which adding one would do at the largest int.
            actual.i = store.GetInt(expected.key, expected.i ^ 1);
            break;
        case Kind::Float:
            // A value that no entry in these tests holds. Deriving one by arithmetic would fail
            // for infinity and NaN, which stay the same when something is added.
            actual.f = store.GetFloat(expected.key, -12345.f);
            break;
        case Kind::String:
            actual.s = store.GetString(expected.key, expected.s + "?");
            break;
    }
    ExpectSameEntry(actual, expected);
}

TYPED_TEST(KeyValueStoreTest, AbsentKeyReadsCallersDefaultAndStaysAbsent) {
    KeyValueStore& store = this->store();
    EXPECT_EQ(store.GetInt("NumOfStatesUnlocked", 2), 2);
    EXPECT_EQ(store.GetInt("NumOfRoadsUnlocked"), 0);
    EXPECT_EQ(store.GetFloat("camerapos", 63.f), 63.f);
    EXPECT_EQ(store.GetFloat("Money"), 0.f);
    EXPECT_EQ(store.GetString("canBuyFeverMode"), "");
    EXPECT_EQ(store.GetString("isRewardActive", "false"), "false");

    this->Reopen();
    // Asking with a default must not store that default. After reopening, the keys are still
    // missing and the list of entries is empty, so later callers may pass a different default.
    EXPECT_FALSE(this->store().HasKey("NumOfStatesUnlocked"));
    EXPECT_FALSE(this->store().HasKey("camerapos"));
    EXPECT_FALSE(this->store().HasKey("canBuyFeverMode"));
    EXPECT_TRUE(this->store().AllEntries().empty());
}

TYPED_TEST(KeyValueStoreTest, ValuesOfEveryKindReadBackExactly) {
    const std::string longText(100000, 'x');
    // Covers the edges of each kind: both int limits, negative zero, the smallest and largest
    // floats, infinities, NaN, and text that is empty, long, not valid UTF-8 or shaped like SQL.
    // The same holds for keys, including the empty one. Strings with a zero byte are built with an
    // explicit length, 3 and 13, since construction from a plain literal would stop at that byte.
    const std::vector<KeyValueStore::Entry> written = {
        IntEntry("car1x", 7),
        IntEntry("NumOfCars", 0),
        IntEntry("int min", std::numeric_limits<int>::min()),
        IntEntry("int max", std::numeric_limits<int>::max()),
        IntEntry("minus one", -1),
        FloatEntry("Money", 1234567.f),
        FloatEntry("CurrentCarPrice", 0.1f),
        FloatEntry("negative zero", -0.f),
        FloatEntry("smallest subnormal", std::numeric_limits<float>::denorm_min()),
        FloatEntry("float max", std::numeric_limits<float>::max()),
        FloatEntry("float lowest", std::numeric_limits<float>::lowest()),
        FloatEntry("infinity", std::numeric_limits<float>::infinity()),
        FloatEntry("minus infinity", -std::numeric_limits<float>::infinity()),
        FloatEntry("not a number", std::numeric_limits<float>::quiet_NaN()),
        StringEntry("canBuyFeverMode", "true"),
        StringEntry("empty text", ""),
        StringEntry("long text", longText),
        StringEntry("zero byte inside", std::string("a\0b", 3)),
        StringEntry("not utf-8", "\xff\xfe\x80"),
        StringEntry("quote'; DROP TABLE entries; --", "'); DELETE FROM entries; --"),
        StringEntry("", "the empty key"),
        StringEntry(std::string("key\0with zero", 13), "kept whole"),
        StringEntry("\xc3\xa9t\xc3\xa9", "sorts after every ASCII key"),
    };
    // Everything is written before the reopen, so the entries also have to live side by side
    // without disturbing each other.
    for (const auto& entry : written) Write(this->store(), entry);
    this->Reopen();

    for (const auto& entry : written) ExpectReadsBack(this->store(), entry);

    // std::map orders std::string keys by unsigned byte value: the empty key comes first, and one
    // starting with byte 0xC3 follows all ASCII keys. AllEntries has to return exactly this order
    // on every store.
    std::map<std::string, KeyValueStore::Entry> sorted;
    for (const auto& entry : written) sorted[entry.key] = entry;
    const std::vector<KeyValueStore::Entry> all = this->store().AllEntries();
    // Must be an ASSERT: the loop below steps through the map once per returned entry and would
    // run past its end if there were more.
    ASSERT_EQ(all.size(), sorted.size());
    auto expected = sorted.begin();
    for (const auto& entry : all) ExpectSameEntry(entry, (expected++)->second);
}

TYPED_TEST(KeyValueStoreTest, FloatsKeepEveryCoinOfALateGameBalance) {
    // Past 2^24 a single-precision float drops coins; past 2^27 it drops a 5-coin earning.
    const double balances[] = {134217728.0 + 5, 1099511627776.0 + 5, 1e15 + 1};
    // At 2^27 neighbouring floats lie 16 apart, so 134217733 would come back as 134217728 if a
    // store narrowed it. Each balance is below 2^53 and therefore exact as a double, which makes
    // plain equality the right check.
    for (size_t i = 0; i < std::size(balances); ++i)
        this->store().SetFloat("Money" + std::to_string(i), balances[i]);
    this->Reopen();
    for (size_t i = 0; i < std::size(balances); ++i)
        EXPECT_EQ(this->store().GetFloat("Money" + std::to_string(i)), balances[i]);
}

TYPED_TEST(KeyValueStoreTest, LastWriteWins) {
    // The loop writes one key 101 times and ends at 100 * 2.5, which is 250.
    for (int money = 0; money <= 100; ++money)
        this->store().SetFloat("Money", static_cast<float>(money) * 2.5f);
    this->store().SetInt("car1x", 3);
    // Zero is a value like any other: it replaces the 3 and is kept, so the read below gives 0 and
    // not its default of 9.
    this->store().SetInt("car1x", 0);
    this->Reopen();
    EXPECT_EQ(this->store().GetFloat("Money"), 250.f);
    EXPECT_EQ(this->store().GetInt("car1x", 9), 0);
    // Repeated writes replace the entry instead of adding to it, leaving one for each of the two
    // keys.
    EXPECT_EQ(this->store().AllEntries().size(), 2u);
}

TYPED_TEST(KeyValueStoreTest, ABatchReadsItsOwnWritesAndKeepsThemAllWhenItEnds) {
    KeyValueStore& store = this->store();
    store.SetFloat("Money", 900.f);
    {
        // Batches are tied to scope and may nest. While one is open, reads through the same store
        // already see its writes.
        StoreBatch outer(store);
        store.SetInt("NumOfStatesUnlocked", 4);
        {
            StoreBatch inner(store);  // a step of the purchase that batches its own writes
            store.SetFloat("Money", 500.f);
        }
        // The inner batch has ended but the outer one is still open. Its value must be readable
        // now, and the writes that follow still belong to the outer batch.
        EXPECT_EQ(store.GetFloat("Money"), 500.f);
        store.SetFloat("camerapos", 66.f);
        EXPECT_EQ(store.GetInt("NumOfStatesUnlocked", 2), 4);
    }
    // Written after the outer batch has ended, to show that the store is back to keeping single
    // writes without one.
    store.SetString("after", "a write of its own again");
    this->Reopen();
    EXPECT_EQ(this->store().GetInt("NumOfStatesUnlocked", 2), 4);
    EXPECT_EQ(this->store().GetFloat("Money"), 500.f);
    EXPECT_EQ(this->store().GetFloat("camerapos"), 66.f);
    EXPECT_EQ(this->store().GetString("after"), "a write of its own again");
}

TYPED_TEST(KeyValueStoreTest, ReadingAsAnotherKindGivesTheDefaultAndKeepsTheValue) {
    KeyValueStore& store = this->store();
    store.SetInt("an int", 5);
    store.SetFloat("a float", 2.5f);
    // Text that looks like a number, so a store that converted between kinds would be caught
    // returning 17 from GetInt or GetFloat.
    store.SetString("a string", "17");
    this->Reopen();

    struct Case {
        const char* key;
        bool readInt, readFloat, readString;  // which getters should see the value
    };
    const Case cases[] = {
        {"an int", true, false, false},
        {"a float", false, true, false},
        {"a string", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyValueStore& reopened = this->store();
        // The default differs from every stored value, so getting anything else back means the
        // getter saw the entry. For "an int", GetInt gives 5 and the check is true, while GetFloat
        // gives -7 and it is false.
        EXPECT_EQ(reopened.GetInt(c.key, -7) != -7, c.readInt);
        EXPECT_EQ(reopened.GetFloat(c.key, -7.f) != -7.f, c.readFloat);
        EXPECT_EQ(reopened.GetString(c.key, "default") != "default", c.readString);
        EXPECT_TRUE(reopened.HasKey(c.key));
    }
    // The mismatched reads above must not have converted or removed anything, so each value is
    // read once more through its own getter.
    ExpectReadsBack(this->store(), IntEntry("an int", 5));
    ExpectReadsBack(this->store(), FloatEntry("a float", 2.5f));
    ExpectReadsBack(this->store(), StringEntry("a string", "17"));
}

TYPED_TEST(KeyValueStoreTest, SettingAnotherKindReplacesTheValue) {
    // Each step writes the same key with a new kind; only the last one may remain.
    const std::vector<KeyValueStore::Entry> steps = {
        IntEntry("music", 1), FloatEntry("music", 0.5f), StringEntry("music", "on"),
        IntEntry("music", 0), StringEntry("music", "1"), FloatEntry("music", 1.f),
        IntEntry("music", 5),
    };
    for (size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE(n);
        Write(this->store(), steps[n]);
        // Reopening after every step makes each replacement come back from the file for the SQLite
        // stores, not just the last one.
        this->Reopen();
        const std::vector<KeyValueStore::Entry> all = this->store().AllEntries();
        // Exactly one entry shows that the old kind was replaced and not kept beside the new one
        // under the same key.
        ASSERT_EQ(all.size(), 1u);
        ExpectSameEntry(all[0], steps[n]);
        ExpectReadsBack(this->store(), steps[n]);
    }
    // The key now holds the int 5 from the last step. The earlier float and text must not show
    // through, so both getters return their defaults.
    EXPECT_EQ(this->store().GetFloat("music", -1.f), -1.f);
    EXPECT_EQ(this->store().GetString("music", "none"), "none");
}

}  // namespace
}  // namespace engine
