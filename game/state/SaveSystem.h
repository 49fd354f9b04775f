#pragma once
#include <set>
#include <string>
#include <vector>

#include "game/state/CarInfo.h"
#include "platform/core/Component.h"

namespace engine {
class KeyValueStore;
}

// The game's progress in the key-value store: balance, prices, bought roads
// and stations, owned cars per level and the sound switches. Loaded once when
// first enabled, before the game scene's managers start; every setter writes
// through at once. Kept across scene loads.
//
// Damaged stored values are read clamped (with one log line per key) and left
// in the store until the game next writes that key.
class SaveSystem : public engine::Component {
public:
    // Stores without "SchemaVersion" predate the key and hold version 1's keys.
    // A change of keys raises this and migrates lower-numbered stores on load.
    static constexpr int kSchemaVersion = 1;
    // No level has pools for more car levels than this; a larger "NumOfCars" is damage.
    static constexpr int kMaxCarLevels = 64;
    // Plausible coins: a balance below the floor or above the ceiling, or a
    // price past the ceiling, cannot come from play. Both stay exact in a double.
    static constexpr double kLowestBalance = -1e6;
    static constexpr double kHighestCoins = 1e15;

    static SaveSystem* Instance;

    std::vector<CarInfo> _carInfo;
    int NumOfCars = 0;
    int NumOfRoadsUnlocked = 0;
    int NumOfStationsUnlocked = 0;
    // Set these three before the object wakes: they are the first run's values.
    // Coins are doubles, as the store keeps them: every coin counts at any balance.
    double CurrentCarPrice = 0;
    double CurrentMergePrice = 0;
    double Money = 0;
    bool Music = true;
    bool SFX = true;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    double GetMoney();
    void SetMoney(double money);
    double GetCurrentCarPrice();
    void SetCurrentCarPrice(double price);
    double GetCurrentMergePrice();
    void SetCurrentMergePrice(double price);
    int GetNumOfRoadsUnlocked();
    void SetNumOfRoadsUnlocked(int roads);
    int GetNumOfStationsUnlocked();
    void SetNumOfStationsUnlocked(int stations);
    bool GetMusic();
    void SetMusic(int flag);
    bool GetSFX();
    void SetSFX(int flag);

    // One more car of the level; a level's first car gives it an entry.
    void SetNumOfCars(const std::string& carName);
    // Three fewer cars of the level (one merge); unknown levels are left alone.
    void ResetNumOfCars(const std::string& carName);
    // The stored count of the level, 0 when it was never registered.
    int GetNumOfCars(const std::string& carName);
    // The count of a level as far as the map can hold it, when the store
    // claims more: later changes count on from here. Nothing is written.
    void LimitNumOfCars(const std::string& carName, int count);

    // "isOnBoardingPlayed" as 0 or 1: a damaged value reads clamped (below 0
    // as 0, above 1 as 1), so every reader agrees on whether the tutorial runs.
    static int ReadOnBoardingPlayed(engine::KeyValueStore& store);

private:
    struct Configured {
        double money = 0;
        double carPrice = 0;
        double mergePrice = 0;
    };

    void Load();
    void WriteSchemaVersionIfAbsent();
    engine::KeyValueStore& Store() const;
    double ReadBalance();
    // A price that is not a positive number up to kHighestCoins reads as `fallback`.
    double ReadPrice(const std::string& key, double fallback);
    void CheckOnBoardingPlayed();
    int ReadCarCount(const std::string& key);
    int ReadLevelCount();
    // The switch for a stored 0 or 1; any other value keeps `current`.
    bool ReadSwitch(const std::string& key, bool current);
    static void ApplySwitch(int flag, bool& value);
    CarInfo* FindCarInfo(const std::string& carName);
    void WarnOnce(const std::string& key, const std::string& problem);

    Configured configured_;
    bool loaded_ = false;
    std::set<std::string> warned_;
};

// Whether the tutorial is finished: from then on an unaffordable purchase is
// offered for a rewarded video instead of being disabled.
inline bool IsOnBoardingPlayed(engine::KeyValueStore& store) {
    return SaveSystem::ReadOnBoardingPlayed(store) == 1;
}
