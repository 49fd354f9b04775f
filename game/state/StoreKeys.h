#pragma once

// Every key the game keeps in the store, spelled as saved games hold them
// (an old spelling stays: renaming one would lose the players' progress).
// A car level's count is kept under its pool name, CarLevels::PoolName.
namespace StoreKeys {

inline constexpr const char* kMoney = "Money";
inline constexpr const char* kCarPrice = "CurrentCarPrice";
inline constexpr const char* kMergePrice = "CurrentMergePrice";
inline constexpr const char* kRoads = "NumOfRoadsUnlocked";
inline constexpr const char* kStations = "NumOfStatesUnlocked";
inline constexpr const char* kNumOfCars = "NumOfCars";
inline constexpr const char* kMusic = "music";
inline constexpr const char* kSfx = "sfx";
inline constexpr const char* kSchema = "SchemaVersion";
inline constexpr const char* kOnBoardingPlayed = "isOnBoardingPlayed";
inline constexpr const char* kOnBoardingStep = "onBoardingStep";
inline constexpr const char* kRigHeight = "camerapos";
inline constexpr const char* kCanBuyFeverMode = "canBuyFeverMode";
inline constexpr const char* kCashMultiplierAvailable = "isCashMultiplierAvailable";
inline constexpr const char* kRewardActive = "isRewardActive";
inline constexpr const char* kGiftWait = "EnteryGiftWait";

}  // namespace StoreKeys
