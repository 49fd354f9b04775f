/*
 * Checks how SaveSystem loads progress from the key-value store, writes it back, and copes with
 * damaged values and duplicate instances. A test fills the store first and then calls
 * AddSaveSystem, because loading happens once, when the component wakes. After that the setters
 * write to the store and to a public member, while the getters read the store again and refresh
 * the member. A damaged value is corrected only in what is read: it is logged once and stays in
 * the store until the game writes that key itself.
 */
#include "game/state/SaveSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/state/StateFixture.h"

namespace {

using loopway::testing::StateFixture;

// Returns key names without values, so comparing two results shows added or removed keys but not
// changed contents.
std::vector<std::string> Keys(engine::KeyValueStore& store) {
    std::vector<std::string> keys;
    for (const auto& e : store.AllEntries()) keys.push_back(e.key);
    return keys;
}

class SaveSystemTest : public StateFixture {};

TEST_F(SaveSystemTest, FirstRunTakesTheConfiguredValuesAndWritesOnlyTheSchemaVersion) {
    SaveSystem& save = AddSaveSystem();

    EXPECT_EQ(SaveSystem::Instance, &save);
    EXPECT_FLOAT_EQ(save.Money, kFirstMoney);
    EXPECT_FLOAT_EQ(save.CurrentCarPrice, kFirstCarPrice);
    EXPECT_FLOAT_EQ(save.CurrentMergePrice, kFirstMergePrice);
    EXPECT_EQ(save.NumOfRoadsUnlocked, 0);
    // The defaults differ: no road is open on a first run, but two stations are.
    EXPECT_EQ(save.NumOfStationsUnlocked, 2);
    EXPECT_TRUE(save.Music);
    EXPECT_TRUE(save.SFX);
    EXPECT_EQ(save.NumOfCars, 0);
    EXPECT_TRUE(save._carInfo.empty());
    EXPECT_FLOAT_EQ(save.GetMoney(), kFirstMoney);
    EXPECT_FLOAT_EQ(save.GetCurrentCarPrice(), kFirstCarPrice);
    EXPECT_FLOAT_EQ(save.GetCurrentMergePrice(), kFirstMergePrice);

    EXPECT_EQ(Keys(store()), std::vector<std::string>{"SchemaVersion"});
    // The fallback of -1 cannot be mistaken for a stored version, so a missing key would fail
    // here.
    EXPECT_EQ(store().GetInt("SchemaVersion", -1), SaveSystem::kSchemaVersion);
}

TEST_F(SaveSystemTest, LoadsWhatAnEarlierRunStored) {
    // With the version already present, loading has no reason to write, which the key comparison
    // at the end relies on.
    store().SetInt("SchemaVersion", 1);
    store().SetFloat("Money", 1234.5f);
    store().SetFloat("CurrentCarPrice", 75.f);
    store().SetFloat("CurrentMergePrice", 310.f);
    store().SetInt("NumOfRoadsUnlocked", 3);
    store().SetInt("NumOfStatesUnlocked", 4);
    store().SetInt("music", 0);
    store().SetInt("sfx", 1);
    // NumOfCars counts car levels, not cars. Here it is 2, so the keys car1x and car2x are read,
    // and they hold 2 and 5 cars.
    store().SetInt("NumOfCars", 2);
    store().SetInt("car1x", 2);
    store().SetInt("car2x", 5);
    const auto before = Keys(store());

    SaveSystem& save = AddSaveSystem();

    EXPECT_FLOAT_EQ(save.Money, 1234.5f);
    EXPECT_FLOAT_EQ(save.CurrentCarPrice, 75.f);
    EXPECT_FLOAT_EQ(save.CurrentMergePrice, 310.f);
    EXPECT_EQ(save.NumOfRoadsUnlocked, 3);
    EXPECT_EQ(save.NumOfStationsUnlocked, 4);
    EXPECT_FALSE(save.Music);
    EXPECT_TRUE(save.SFX);
    ASSERT_EQ(save.NumOfCars, 2);
    ASSERT_EQ(save._carInfo.size(), 2u);
    EXPECT_EQ(save._carInfo[0].Name, "car1x");
    EXPECT_EQ(save._carInfo[0].Count, 2);
    EXPECT_EQ(save._carInfo[1].Name, "car2x");
    EXPECT_EQ(save._carInfo[1].Count, 5);
    EXPECT_EQ(Keys(store()), before) << "loading writes nothing";
}

TEST_F(SaveSystemTest, AStoreFromBeforeTheVersionKeyGetsVersionOne) {
    // One key without SchemaVersion is enough to stand for an older store. The version is added
    // and the balance stays as it was.
    store().SetFloat("Money", 10.f);

    AddSaveSystem();

    EXPECT_EQ(store().GetInt("SchemaVersion", -1), 1);
    EXPECT_FLOAT_EQ(store().GetFloat("Money"), 10.f);
}

TEST_F(SaveSystemTest, BuyingThreeCarsAndMergingThemRegistersTheNextLevel) {
    SaveSystem& save = AddSaveSystem();

    save.SetNumOfCars("car1x");
    EXPECT_EQ(store().GetInt("car1x", -1), 1);
    EXPECT_EQ(store().GetInt("NumOfCars", -1), 1);

    save.SetNumOfCars("car1x");
    save.SetNumOfCars("car1x");
    EXPECT_EQ(store().GetInt("car1x", -1), 3);
    EXPECT_EQ(store().GetInt("NumOfCars", -1), 1) << "a level is counted once";

    // A merge is two calls: the merged level is set to 0, then the next level gains one car.
    save.ResetNumOfCars("car1x");
    save.SetNumOfCars("car2x");

    EXPECT_EQ(store().GetInt("car1x", -1), 0);
    EXPECT_EQ(store().GetInt("car2x", -1), 1);
    // The emptied level stays registered, so the number of levels rises from 1 to 2 even though
    // only one car is left.
    EXPECT_EQ(store().GetInt("NumOfCars", -1), 2);
    EXPECT_EQ(save.NumOfCars, 2);
    ASSERT_EQ(save._carInfo.size(), 2u);
    EXPECT_EQ(save._carInfo[0].Name, "car1x");
    EXPECT_EQ(save._carInfo[0].Count, 0);
    EXPECT_EQ(save._carInfo[1].Name, "car2x");
    EXPECT_EQ(save._carInfo[1].Count, 1);
    EXPECT_EQ(save.GetNumOfCars("car1x"), 0);
    EXPECT_EQ(save.GetNumOfCars("car2x"), 1);
}

TEST_F(SaveSystemTest, CountsContinueFromTheStoredOnesAfterARestart) {
    // The stored 4 must be loaded before the first purchase, which then makes 5. car2x is new, so
    // the number of levels goes from 1 to 2.
    store().SetInt("NumOfCars", 1);
    store().SetInt("car1x", 4);
    SaveSystem& save = AddSaveSystem();

    save.SetNumOfCars("car1x");
    save.SetNumOfCars("car2x");

    EXPECT_EQ(store().GetInt("car1x"), 5);
    EXPECT_EQ(store().GetInt("NumOfCars"), 2);
}

TEST_F(SaveSystemTest, UnknownLevelsReadZeroAndAreNeverWrittenByAMerge) {
    SaveSystem& save = AddSaveSystem();
    save.SetNumOfCars("car1x");
    // A reset that stored a zero for the unknown level would add an entry, and the size check
    // below would catch it.
    const auto before = store().AllEntries();

    EXPECT_EQ(save.GetNumOfCars("car7x"), 0);
    save.ResetNumOfCars("car7x");

    const auto after = store().AllEntries();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].i, before[i].i);
    }
    EXPECT_EQ(save._carInfo.size(), 1u);
}

TEST_F(SaveSystemTest, GetNumOfCarsReadsTheStoreNotTheList) {
    SaveSystem& save = AddSaveSystem();
    // NumOfCars is not raised along with it, so the list has no entry for this level and the 9 can
    // only come from the store.
    store().SetInt("car3x", 9);  // written by no one the list knows of

    EXPECT_EQ(save.GetNumOfCars("car3x"), 9);
}

TEST_F(SaveSystemTest, SettersWriteThroughAndUpdateTheirMirror) {
    SaveSystem& save = AddSaveSystem();

    save.SetMoney(42.5f);
    save.SetCurrentCarPrice(60.f);
    save.SetCurrentMergePrice(250.f);
    save.SetNumOfRoadsUnlocked(2);
    save.SetNumOfStationsUnlocked(3);

    EXPECT_FLOAT_EQ(store().GetFloat("Money"), 42.5f);
    EXPECT_FLOAT_EQ(store().GetFloat("CurrentCarPrice"), 60.f);
    EXPECT_FLOAT_EQ(store().GetFloat("CurrentMergePrice"), 250.f);
    EXPECT_EQ(store().GetInt("NumOfRoadsUnlocked"), 2);
    // The station count is stored under NumOfStatesUnlocked, unlike the member's name. Code that
    // reads or fills the store must use this key.
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked"), 3);
    EXPECT_FLOAT_EQ(save.Money, 42.5f);
    EXPECT_FLOAT_EQ(save.CurrentCarPrice, 60.f);
    EXPECT_FLOAT_EQ(save.CurrentMergePrice, 250.f);
    EXPECT_EQ(save.NumOfRoadsUnlocked, 2);
    EXPECT_EQ(save.NumOfStationsUnlocked, 3);
}

TEST_F(SaveSystemTest, GettersReadTheStoreAtEveryCall) {
    SaveSystem& save = AddSaveSystem();
    // These writes go past SaveSystem after it has loaded, so its members are out of date until a
    // getter runs.
    store().SetFloat("Money", 7.f);
    store().SetInt("NumOfRoadsUnlocked", 5);
    store().SetInt("NumOfStatesUnlocked", 6);
    store().SetFloat("CurrentCarPrice", 80.f);

    EXPECT_FLOAT_EQ(save.GetMoney(), 7.f);
    EXPECT_EQ(save.GetNumOfRoadsUnlocked(), 5);
    EXPECT_EQ(save.GetNumOfStationsUnlocked(), 6);
    EXPECT_FLOAT_EQ(save.GetCurrentCarPrice(), 80.f);
    // Calling the getter also moved the member from 100 to 7, so code that reads the member
    // directly sees the new value from then on.
    EXPECT_FLOAT_EQ(save.Money, 7.f);
    EXPECT_EQ(save.NumOfRoadsUnlocked, 5);
    EXPECT_EQ(save.NumOfStationsUnlocked, 6);
}

// ---------------------------------------------------------------- sound switches

struct SwitchCase {
    const char* name;
    bool hasStored;
    int stored;
    bool before;  // the in-memory switch before reading
    bool expected;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveSystemSwitchTest : public StateFixture,
                             public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SaveSystemSwitchTest, LoadingAndGettersFollowTheStoredSwitch) {
    const SwitchCase& c = GetParam();
    if (c.hasStored) {
        store().SetInt("music", c.stored);
        store().SetInt("sfx", c.stored);
    }

    // The in-memory value is set before the component wakes, so loading either replaces it or
    // leaves it alone.
    SaveSystem& save = AddSaveSystem(c.before, c.before);

    EXPECT_EQ(save.Music, c.expected);
    EXPECT_EQ(save.SFX, c.expected);
    EXPECT_EQ(save.GetMusic(), c.expected);
    EXPECT_EQ(save.GetSFX(), c.expected);
    // -99 is used by no case, so it shows that an absent key was not created by reading.
    EXPECT_EQ(store().GetInt("music", -99), c.hasStored ? c.stored : -99)
        << "reading writes nothing";
}

// A missing flag means on, even when the switch was off in memory. 0 and 1 decide by themselves,
// and any other number keeps what was there: 5 leaves true as true and false as false.
INSTANTIATE_TEST_SUITE_P(Switches, SaveSystemSwitchTest,
                         ::testing::Values(SwitchCase{"AbsentIsOn", false, 0, false, true},
                                           SwitchCase{"ZeroIsOff", true, 0, true, false},
                                           SwitchCase{"OneIsOn", true, 1, false, true},
                                           SwitchCase{"FiveKeepsOn", true, 5, true, true},
                                           SwitchCase{"FiveKeepsOff", true, 5, false, false},
                                           SwitchCase{"MinusOneKeepsOff", true, -1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveSystemTest, SetMusicWritesAnyFlagButOnlyZeroAndOneMoveTheSwitch) {
    SaveSystem& save = AddSaveSystem();

    save.SetMusic(0);
    EXPECT_FALSE(save.Music);
    EXPECT_EQ(store().GetInt("music"), 0);

    // The 5 reaches the store, but the switch keeps the off from the call before. Reading it back
    // through the getter does not turn it on either.
    save.SetMusic(5);
    EXPECT_FALSE(save.Music);
    EXPECT_EQ(store().GetInt("music"), 5);
    EXPECT_FALSE(save.GetMusic());

    save.SetSFX(0);
    save.SetSFX(1);
    EXPECT_TRUE(save.SFX);
    EXPECT_EQ(store().GetInt("sfx"), 1);
    EXPECT_FALSE(save.Music) << "the switches are separate";
}

// ---------------------------------------------------------------- damaged values

TEST_F(SaveSystemTest, AnAbsurdNumOfCarsIsClampedOnceAndLeftInTheStore) {
    // 5000 is cut to the limit of 64 levels, so the list ends at car64x instead of growing to
    // thousands of entries.
    store().SetInt("NumOfCars", 5000);

    SaveSystem& save = AddSaveSystem();

    EXPECT_EQ(save.NumOfCars, SaveSystem::kMaxCarLevels);
    EXPECT_EQ(save._carInfo.size(), static_cast<size_t>(SaveSystem::kMaxCarLevels));
    EXPECT_EQ(save._carInfo.back().Name, "car64x");
    EXPECT_EQ(LinesNaming("NumOfCars"), 1);
    EXPECT_EQ(store().GetInt("NumOfCars"), 5000);

    // A new level is counted from the 64 in memory, so the store gets 65 and not 5001.
    save.SetNumOfCars("car65x");
    EXPECT_EQ(store().GetInt("NumOfCars"), 65) << "the game's own write replaces it";
}

TEST_F(SaveSystemTest, ANegativeNumOfCarsReadsAsNoLevels) {
    store().SetInt("NumOfCars", -3);

    SaveSystem& save = AddSaveSystem();

    EXPECT_EQ(save.NumOfCars, 0);
    EXPECT_TRUE(save._carInfo.empty());
    EXPECT_EQ(LinesNaming("NumOfCars"), 1);
    EXPECT_EQ(store().GetInt("NumOfCars"), -3);

    // Counting starts from the corrected 0, so the first car stores 1 rather than -2.
    save.SetNumOfCars("car1x");
    EXPECT_EQ(store().GetInt("NumOfCars"), 1);
}

TEST_F(SaveSystemTest, ANegativeCarCountReadsAsZeroWithOneLogLine) {
    store().SetInt("NumOfCars", 2);
    store().SetInt("car1x", 3);
    store().SetInt("car2x", -4);

    SaveSystem& save = AddSaveSystem();

    ASSERT_EQ(save._carInfo.size(), 2u);
    EXPECT_EQ(save._carInfo[1].Count, 0);
    // Loading has already logged this value; two more reads must not add further lines.
    EXPECT_EQ(save.GetNumOfCars("car2x"), 0);
    EXPECT_EQ(save.GetNumOfCars("car2x"), 0);
    EXPECT_EQ(LinesNaming("car2x"), 1);
    EXPECT_EQ(LinesNaming("car1x"), 0);
    EXPECT_EQ(store().GetInt("car2x"), -4);

    // The purchase adds to the value as read, 0 + 1 = 1, and so replaces the damaged -4.
    save.SetNumOfCars("car2x");
    EXPECT_EQ(store().GetInt("car2x"), 1);
}

// What a stored balance or price reads as; NaN: the configured first-run value.
struct FloatCase {
    const char* key;
    double stored;
    double read;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.key << " = " << c.stored;
}

// NaN marks "expect the configured value". It is not an expected result in any row, so it cannot
// clash with one, but it must be tested with isnan because NaN is not equal to itself.
constexpr double kConfigured = std::numeric_limits<double>::quiet_NaN();

// Runs one damaged balance or price through both ways of reading it. Keys other than the two named
// in each helper are taken to be the merge price.
class SaveSystemImplausibleTest : public StateFixture,
                                  public ::testing::WithParamInterface<FloatCase> {
protected:
    double Expected(const std::string& key) const {
        if (!std::isnan(GetParam().read)) return GetParam().read;
        if (key == "Money") return kFirstMoney;
        if (key == "CurrentCarPrice") return kFirstCarPrice;
        return kFirstMergePrice;
    }
    // Looks at the member that loading filled, without calling a getter, so loading is checked
    // apart from Read.
    double Loaded(const SaveSystem& save, const std::string& key) const {
        if (key == "Money") return save.Money;
        if (key == "CurrentCarPrice") return save.CurrentCarPrice;
        return save.CurrentMergePrice;
    }
    double Read(SaveSystem& save, const std::string& key) const {
        if (key == "Money") return save.GetMoney();
        if (key == "CurrentCarPrice") return save.GetCurrentCarPrice();
        return save.GetCurrentMergePrice();
    }
};

TEST_P(SaveSystemImplausibleTest, ReadsClampedLogsOnceAndLeavesTheStoredValue) {
    const std::string key = GetParam().key;
    store().SetFloat(key, GetParam().stored);

    SaveSystem& save = AddSaveSystem();

    EXPECT_EQ(Loaded(save, key), Expected(key));
    // Read twice on purpose: together with loading that makes three reads of the damaged value,
    // which must still give one log line.
    EXPECT_EQ(Read(save, key), Expected(key));
    EXPECT_EQ(Read(save, key), Expected(key));
    EXPECT_EQ(LinesNaming(key), 1);
    const double kept = store().GetFloat(key);
    // A stored NaN fails an ordinary comparison even when it is untouched, so it needs the second
    // half of this condition.
    EXPECT_TRUE(kept == GetParam().stored || (std::isnan(kept) && std::isnan(GetParam().stored)))
        << "the stored value is left alone";
}

// A balance that is not finite falls back to the configured one, while a finite one is limited:
// -1000001 reads as 0 and 1e300 as kHighestCoins. Prices are not limited to a nearest value; zero,
// negative, infinite or far too large ones all give the configured price.
INSTANTIATE_TEST_SUITE_P(
    Values, SaveSystemImplausibleTest,
    ::testing::Values(
        FloatCase{"Money", std::numeric_limits<double>::quiet_NaN(), kConfigured},
        FloatCase{"Money", -std::numeric_limits<double>::infinity(), kConfigured},
        FloatCase{"Money", -1e30, 0}, FloatCase{"Money", -1000001, 0},
        FloatCase{"Money", 1e300, SaveSystem::kHighestCoins},
        FloatCase{"CurrentCarPrice", std::numeric_limits<double>::infinity(), kConfigured},
        FloatCase{"CurrentCarPrice", -50, kConfigured},
        FloatCase{"CurrentCarPrice", 0, kConfigured},
        FloatCase{"CurrentCarPrice", 1e16, kConfigured},
        FloatCase{"CurrentMergePrice", std::numeric_limits<double>::quiet_NaN(), kConfigured},
        FloatCase{"CurrentMergePrice", -1, kConfigured}));

TEST_F(SaveSystemTest, PlausibleBalancesAndPricesAreReadAsStoredWithoutALine) {
    store().SetFloat("Money", -5);  // a debit after an unlock can leave a small debt
    // Large and fractional prices pass unchanged: 1e12 and 0.5 are accepted, while the table above
    // has 1e16 and 0 refused.
    store().SetFloat("CurrentCarPrice", 1e12);
    store().SetFloat("CurrentMergePrice", 0.5);
    SaveSystem& save = AddSaveSystem();
    EXPECT_EQ(save.GetMoney(), -5);
    EXPECT_EQ(save.GetCurrentCarPrice(), 1e12);
    EXPECT_EQ(save.GetCurrentMergePrice(), 0.5);
    EXPECT_EQ(
        LinesNaming("Money") + LinesNaming("CurrentCarPrice") + LinesNaming("CurrentMergePrice"),
        0);
}

// Anything but 0 or 1 left the tutorial waiting at its tap step for taps the
// fever bar only reports while the flag is 0.
struct FlagCase {
    int stored;
    int read;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.stored;
}

class SaveSystemTutorialFlagTest : public StateFixture,
                                   public ::testing::WithParamInterface<FlagCase> {};

TEST_P(SaveSystemTutorialFlagTest, ReadsAsZeroOrOneWithOneLineForADamagedValue) {
    store().SetInt("isOnBoardingPlayed", GetParam().stored);
    AddSaveSystem();
    // The flag is read by a static function that takes the store, and the second call checks that
    // a damaged flag is not logged again.
    EXPECT_EQ(SaveSystem::ReadOnBoardingPlayed(store()), GetParam().read);
    EXPECT_EQ(SaveSystem::ReadOnBoardingPlayed(store()), GetParam().read);
    // A line is expected only when the value had to be changed: 5 read as 1 gives one, 1 read as 1
    // gives none.
    EXPECT_EQ(LinesNaming("isOnBoardingPlayed"), GetParam().stored == GetParam().read ? 0 : 1);
    EXPECT_EQ(store().GetInt("isOnBoardingPlayed"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Values, SaveSystemTutorialFlagTest,
                         ::testing::Values(FlagCase{5, 1}, FlagCase{-3, 0}, FlagCase{2147483647, 1},
                                           FlagCase{0, 0}, FlagCase{1, 1}));

TEST_F(SaveSystemTest, TheConfiguredBalanceStaysTheFallbackAfterTheBalanceChanged) {
    SaveSystem& save = AddSaveSystem();
    // This overwrites the Money member with 500, so the fallback has to come from the configured
    // value kept apart from it. The read below gives 100, not 500.
    save.SetMoney(500.f);
    store().SetFloat("Money", std::numeric_limits<float>::quiet_NaN());

    EXPECT_FLOAT_EQ(save.GetMoney(), kFirstMoney);
}

// ---------------------------------------------------------------- lifetime

TEST_F(SaveSystemTest, ADuplicateDestroysItsOwnObjectAndDoesNotLoad) {
    SaveSystem& first = AddSaveSystem();
    // Stored between the two instances, so a duplicate that loaded would show one car level in its
    // list.
    store().SetInt("NumOfCars", 1);
    store().SetInt("car1x", 2);

    SaveSystem& second = AddSaveSystem();
    engine::Ref<SaveSystem> secondRef(&second);
    EXPECT_TRUE(second._carInfo.empty());
    // The duplicate's object is gone after this frame, so from here on only the Ref may be used,
    // not the reference.
    Frames(1);

    EXPECT_FALSE(secondRef);
    EXPECT_EQ(SaveSystem::Instance, &first);
    EXPECT_TRUE(first._carInfo.empty()) << "the first one loaded before the cars were stored";
}

TEST_F(SaveSystemTest, LoadsOnlyOnceAcrossReEnables) {
    store().SetInt("NumOfCars", 1);
    store().SetInt("car1x", 2);
    SaveSystem& save = AddSaveSystem();

    // Switches the component and then its whole object off and on. A second load would add car1x
    // to the list again and make its size 2.
    save.SetEnabled(false);
    save.SetEnabled(true);
    save.gameObject().SetActive(false);
    save.gameObject().SetActive(true);

    EXPECT_EQ(save._carInfo.size(), 1u);
}

TEST_F(SaveSystemTest, SurvivesSceneLoadsAndClearsItsInstanceWhenDestroyed) {
    engine_.RegisterScene(1, "Game", [](engine::Engine&) {});
    SaveSystem& save = AddSaveSystem();
    engine::Ref<SaveSystem> ref(&save);

    engine_.LoadScene(1);
    // Gives the scene change time to happen. The test stops here if the object was lost, because
    // the lines below still use the reference.
    Frames(2);
    ASSERT_TRUE(ref);
    EXPECT_EQ(SaveSystem::Instance, &save);

    engine_.DestroyImmediate(save.gameObject());
    EXPECT_EQ(SaveSystem::Instance, nullptr);
}

}  // namespace
