#include "game/state/SaveSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/KeyValueStore.h"

SaveSystem* SaveSystem::Instance = nullptr;

namespace {
const std::string kMoneyKey = "Money";
const std::string kCarPriceKey = "CurrentCarPrice";
const std::string kMergePriceKey = "CurrentMergePrice";
const std::string kRoadsKey = "NumOfRoadsUnlocked";
const std::string kStationsKey = "NumOfStatesUnlocked";
const std::string kMusicKey = "music";
const std::string kSfxKey = "sfx";
const std::string kNumOfCarsKey = "NumOfCars";
const std::string kSchemaKey = "SchemaVersion";
constexpr int kFirstRunStations = 2;
constexpr int kCarsPerMerge = 3;

std::string CarKey(int level) {
    return "car" + std::to_string(level) + "x";
}
}  // namespace

void SaveSystem::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(gameObject());
    configured_ = {Money, CurrentCarPrice, CurrentMergePrice};
}

void SaveSystem::OnEnable() {
    if (Instance != this || loaded_) return;
    loaded_ = true;
    Load();
}

void SaveSystem::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SaveSystem::Load() {
    WriteSchemaVersionIfAbsent();
    NumOfRoadsUnlocked = Store().GetInt(kRoadsKey, 0);
    NumOfStationsUnlocked = Store().GetInt(kStationsKey, kFirstRunStations);
    Money = ReadFinite(kMoneyKey, configured_.money);
    CurrentCarPrice = ReadFinite(kCarPriceKey, configured_.carPrice);
    CurrentMergePrice = ReadFinite(kMergePriceKey, configured_.mergePrice);
    Music = GetMusic();
    SFX = GetSFX();
    NumOfCars = ReadLevelCount();
    for (int level = 1; level <= NumOfCars; ++level) {
        const std::string key = CarKey(level);
        _carInfo.push_back({key, ReadCarCount(key)});
    }
}

void SaveSystem::WriteSchemaVersionIfAbsent() {
    if (!Store().HasKey(kSchemaKey)) Store().SetInt(kSchemaKey, kSchemaVersion);
}

engine::KeyValueStore& SaveSystem::Store() const {
    return engine().store();
}

// ---------------------------------------------------------------- damaged values

void SaveSystem::WarnOnce(const std::string& key, const std::string& problem) {
    if (!warned_.insert(key).second) return;
    engine::Log::Warning("Stored \"" + key + "\" " + problem +
                         "; the stored value is kept until the game next writes it");
}

double SaveSystem::ReadFinite(const std::string& key, double fallback) {
    const double value = Store().GetFloat(key, fallback);
    if (std::isfinite(value)) return value;
    WarnOnce(key, "is not a finite number, read as " + engine::FormatGeneral(fallback));
    return fallback;
}

int SaveSystem::ReadCarCount(const std::string& key) {
    const int count = Store().GetInt(key, 0);
    if (count >= 0) return count;
    WarnOnce(key, "is " + std::to_string(count) + ", read as 0");
    return 0;
}

int SaveSystem::ReadLevelCount() {
    const int stored = Store().GetInt(kNumOfCarsKey, 0);
    const int levels = std::clamp(stored, 0, kMaxCarLevels);
    if (levels != stored)
        WarnOnce(kNumOfCarsKey,
                 "is " + std::to_string(stored) + ", read as " + std::to_string(levels));
    return levels;
}

// ---------------------------------------------------------------- money and prices

double SaveSystem::GetMoney() {
    Money = ReadFinite(kMoneyKey, configured_.money);
    return Money;
}

void SaveSystem::SetMoney(double money) {
    Money = money;
    Store().SetFloat(kMoneyKey, money);
}

double SaveSystem::GetCurrentCarPrice() {
    return ReadFinite(kCarPriceKey, configured_.carPrice);
}

void SaveSystem::SetCurrentCarPrice(double price) {
    CurrentCarPrice = price;
    Store().SetFloat(kCarPriceKey, price);
}

double SaveSystem::GetCurrentMergePrice() {
    return ReadFinite(kMergePriceKey, configured_.mergePrice);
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
    ApplySwitch(Store().GetInt(key, 1), current);
    return current;
}

bool SaveSystem::GetMusic() {
    Music = ReadSwitch(kMusicKey, Music);
    return Music;
}

void SaveSystem::SetMusic(int flag) {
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
    return it == _carInfo.end() ? nullptr : &*it;
}

void SaveSystem::SetNumOfCars(const std::string& carName) {
    if (CarInfo* info = FindCarInfo(carName)) {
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
    info->Count -= kCarsPerMerge;
    Store().SetInt(info->Name, info->Count);
}

int SaveSystem::GetNumOfCars(const std::string& carName) {
    return ReadCarCount(carName);
}
