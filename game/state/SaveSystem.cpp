/*
 * Keeps progress in public fields that mirror the key-value store. Awake saves the configured
 * money and prices, then the first OnEnable runs Load, which overwrites those fields with stored
 * values, so Awake has to come first. Setters update the field and write the store in the same
 * call, while getters go back to the store, and the balance and prices are checked on each read.
 * Owned cars work differently: changes count on from the entries in _carInfo, and the result is
 * then written out.
 */
#include "game/state/SaveSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/state/CarLevels.h"
#include "game/state/Singleton.h"
#include "game/state/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/KeyValueStore.h"

SaveSystem* SaveSystem::Instance = nullptr;

namespace {
const std::string kMoneyKey = StoreKeys::kMoney;
const std::string kCarPriceKey = StoreKeys::kCarPrice;
const std::string kMergePriceKey = StoreKeys::kMergePrice;
const std::string kRoadsKey = StoreKeys::kRoads;
const std::string kStationsKey = StoreKeys::kStations;
const std::string kMusicKey = StoreKeys::kMusic;
const std::string kSfxKey = StoreKeys::kSfx;
const std::string kNumOfCarsKey = StoreKeys::kNumOfCars;
const std::string kSchemaKey = StoreKeys::kSchema;
const std::string kOnBoardingKey = StoreKeys::kOnBoardingPlayed;
using CarLevels::kCarsPerMerge;
using CarLevels::kFirstRunStations;

std::string CarKey(int level) {
    return CarLevels::PoolName(level);
}

// Fifteen significant digits keep coin amounts readable in the log: 1234567.5 prints in full,
// where the stream's default of six would give 1.23457e+06.
std::string Text(double v) {
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}
}  // namespace

void SaveSystem::Awake() {
    if (!ClaimInstance(Instance, *this, Lifetime::KeptAcrossLoads)) return;
    // Taken before Load replaces these fields; later reads fall back to this copy when a key is
    // absent or its value unusable.
    configured_ = {Money, CurrentCarPrice, CurrentMergePrice};
}

void SaveSystem::OnEnable() {
    // Load appends to _carInfo without clearing it, so a second run after a disable and enable
    // would list each level twice.
    if (Instance != this || loaded_) return;
    loaded_ = true;
    Load();
}

void SaveSystem::OnDestroy() {
    ReleaseInstance(Instance, *this);
}

void SaveSystem::Load() {
    WriteSchemaVersionIfAbsent();
    NumOfRoadsUnlocked = Store().GetInt(kRoadsKey, 0);
    NumOfStationsUnlocked = Store().GetInt(kStationsKey, kFirstRunStations);
    Money = ReadBalance();
    CurrentCarPrice = ReadPrice(kCarPriceKey, configured_.carPrice);
    CurrentMergePrice = ReadPrice(kMergePriceKey, configured_.mergePrice);
    Music = GetMusic();
    SFX = GetSFX();
    NumOfCars = ReadLevelCount();
    // Names are rebuilt from the level count alone: a count of 3 restores car1x, car2x and car3x.
    // New levels therefore have to be registered in ascending order without gaps, or a restart
    // looks up the wrong keys.
    for (int level = 1; level <= NumOfCars; ++level) {
        const std::string key = CarKey(level);
        _carInfo.push_back({key, ReadCarCount(key)});
    }
    CheckOnBoardingPlayed();
}

void SaveSystem::WriteSchemaVersionIfAbsent() {
    if (!Store().HasKey(kSchemaKey)) Store().SetInt(kSchemaKey, kSchemaVersion);
}

engine::KeyValueStore& SaveSystem::Store() const {
    return engine().store();
}

// ---------------------------------------------------------------- damaged values

void SaveSystem::WarnOnce(const std::string& key, const std::string& problem) {
    // insert reports false for a key already in the set, so a key read often, such as the balance,
    // logs just its first problem.
    if (!warned_.insert(key).second) return;
    engine::Log::Warning("Stored \"" + key + "\" " + problem +
                         "; the stored value is kept until the game next writes it");
}

// The balance may be below zero (a purchase paid after another from the same
// coins), but not by more than any level's prices could take it.
double SaveSystem::ReadBalance() {
    const double value = Store().GetFloat(kMoneyKey, configured_.money);
    // Tested first because NaN compares false with both limits below and would be returned as the
    // balance. Of the finite values, -500 passes unchanged, -2000000 reads as 0 and 2e15 reads as
    // 1e15.
    if (!std::isfinite(value)) {
        WarnOnce(kMoneyKey, "is not a finite number, read as " +
                                engine::FormatGeneral(static_cast<float>(configured_.money)));
        return configured_.money;
    }
    if (value < kLowestBalance) {
        WarnOnce(kMoneyKey, "is " + Text(value) + ", far below zero, read as 0");
        return 0;
    }
    if (value > kHighestCoins) {
        WarnOnce(kMoneyKey, "is " + Text(value) + ", read as " + Text(kHighestCoins));
        return kHighestCoins;
    }
    return value;
}

double SaveSystem::ReadPrice(const std::string& key, double fallback) {
    const double value = Store().GetFloat(key, fallback);
    // A price above the ceiling is replaced by the fallback, not clamped as the balance is: 2e15
    // reads as the configured price.
    if (std::isfinite(value) && value > 0 && value <= kHighestCoins) return value;
    // A price of nothing or less would pay the player for buying.
    WarnOnce(key,
             (std::isfinite(value) ? "is " + Text(value) : std::string("is not a finite number")) +
                 ", read as " + Text(fallback));
    return fallback;
}

// Static and silent, so code holding just a store can call it; the warning is left to
// CheckOnBoardingPlayed during Load.
int SaveSystem::ReadOnBoardingPlayed(engine::KeyValueStore& store) {
    return std::clamp(store.GetInt(kOnBoardingKey, 0), 0, 1);
}

// Anything else than 0 or 1 would leave the tutorial waiting for taps that the
// fever bar no longer reports to it.
void SaveSystem::CheckOnBoardingPlayed() {
    const int stored = Store().GetInt(kOnBoardingKey, 0);
    const int read = ReadOnBoardingPlayed(Store());
    if (stored != read)
        WarnOnce(kOnBoardingKey,
                 "is " + std::to_string(stored) + ", read as " + std::to_string(read));
}

int SaveSystem::ReadCarCount(const std::string& key) {
    const int count = Store().GetInt(key, 0);
    if (count >= 0) return count;
    WarnOnce(key, "is " + std::to_string(count) + ", read as 0");
    return 0;
}

int SaveSystem::ReadLevelCount() {
    const int stored = Store().GetInt(kNumOfCarsKey, 0);
    // Also bounds the loop in Load: a stored 1000 restores 64 levels, and a negative count
    // restores none.
    const int levels = std::clamp(stored, 0, kMaxCarLevels);
    if (levels != stored)
        WarnOnce(kNumOfCarsKey,
                 "is " + std::to_string(stored) + ", read as " + std::to_string(levels));
    return levels;
}

// ---------------------------------------------------------------- money and prices

double SaveSystem::GetMoney() {
    Money = ReadBalance();
    return Money;
}

void SaveSystem::SetMoney(double money) {
    Money = money;
    Store().SetFloat(kMoneyKey, money);
}

double SaveSystem::GetCurrentCarPrice() {
    // Returns the checked price without refreshing CurrentCarPrice, unlike GetMoney, which updates
    // its field.
    return ReadPrice(kCarPriceKey, configured_.carPrice);
}

void SaveSystem::SetCurrentCarPrice(double price) {
    CurrentCarPrice = price;
    Store().SetFloat(kCarPriceKey, price);
}

double SaveSystem::GetCurrentMergePrice() {
    return ReadPrice(kMergePriceKey, configured_.mergePrice);
}

void SaveSystem::SetCurrentMergePrice(double price) {
    CurrentMergePrice = price;
    Store().SetFloat(kMergePriceKey, price);
}

// ---------------------------------------------------------------- roads and stations

int SaveSystem::GetNumOfRoadsUnlocked() {
    NumOfRoadsUnlocked = Store().GetInt(kRoadsKey, 0);
    return NumOfRoadsUnlocked;
}

void SaveSystem::SetNumOfRoadsUnlocked(int roads) {
    NumOfRoadsUnlocked = roads;
    Store().SetInt(kRoadsKey, roads);
}

int SaveSystem::GetNumOfStationsUnlocked() {
    // A missing key means a new game and gives 2. The number is not checked here against the
    // level's stations; StationManager clamps it to its own list.
    NumOfStationsUnlocked = Store().GetInt(kStationsKey, kFirstRunStations);
    return NumOfStationsUnlocked;
}

void SaveSystem::SetNumOfStationsUnlocked(int stations) {
    NumOfStationsUnlocked = stations;
    Store().SetInt(kStationsKey, stations);
}

// ---------------------------------------------------------------- sound switches

void SaveSystem::ApplySwitch(int flag, bool& value) {
    if (flag == 0) value = false;
    if (flag == 1) value = true;
}

bool SaveSystem::ReadSwitch(const std::string& key, bool current) {
    // A missing key reads as 1, so sound starts switched on. `current` is a copy, and the caller
    // assigns the result to its field.
    ApplySwitch(Store().GetInt(key, 1), current);
    return current;
}

bool SaveSystem::GetMusic() {
    Music = ReadSwitch(kMusicKey, Music);
    return Music;
}

void SaveSystem::SetMusic(int flag) {
    // The flag is stored as given; one other than 0 or 1 leaves Music unchanged, both here and
    // when GetMusic reads it back.
    Store().SetInt(kMusicKey, flag);
    ApplySwitch(flag, Music);
}

bool SaveSystem::GetSFX() {
    SFX = ReadSwitch(kSfxKey, SFX);
    return SFX;
}

void SaveSystem::SetSFX(int flag) {
    Store().SetInt(kSfxKey, flag);
    ApplySwitch(flag, SFX);
}

// ---------------------------------------------------------------- cars per level

CarInfo* SaveSystem::FindCarInfo(const std::string& carName) {
    auto it = std::find_if(_carInfo.begin(), _carInfo.end(),
                           [&](const CarInfo& info) { return info.Name == carName; });
    // The pointer goes into the vector and is valid only until the next push_back.
    return it == _carInfo.end() ? nullptr : &*it;
}

void SaveSystem::SetNumOfCars(const std::string& carName) {
    if (CarInfo* info = FindCarInfo(carName)) {
        // Counts on from memory, not from the store: after LimitNumOfCars lowers 9 to 5, the next
        // car writes 6.
        ++info->Count;
        Store().SetInt(info->Name, info->Count);
        return;
    }
    _carInfo.push_back({carName, 1});
    ++NumOfCars;
    Store().SetInt(kNumOfCarsKey, NumOfCars);
    Store().SetInt(carName, 1);
}

void SaveSystem::ResetNumOfCars(const std::string& carName) {
    CarInfo* info = FindCarInfo(carName);
    if (!info) return;
    // Callers must make sure the level has enough cars: 5 becomes 2, but 2 would be stored as -1,
    // which ReadCarCount turns into 0.
    info->Count -= kCarsPerMerge;
    Store().SetInt(info->Name, info->Count);
}

int SaveSystem::GetNumOfCars(const std::string& carName) {
    // Reads the store, so a count lowered by LimitNumOfCars shows here only after the next car
    // change writes it.
    return ReadCarCount(carName);
}

void SaveSystem::LimitNumOfCars(const std::string& carName, int count) {
    if (CarInfo* info = FindCarInfo(carName); info && info->Count > count) info->Count = count;
}
