#pragma once
#include <string>

// The car levels' rules that several parts of the game share.
namespace CarLevels {

// A car level's pool, and the store key of its saved count: "car" + level + "x".
inline std::string PoolName(int level) {
    return "car" + std::to_string(level) + "x";
}

// Cars of one level that merge into one car of the next.
inline constexpr int kCarsPerMerge = 3;

// Stations open in a new game, before the first one is bought.
inline constexpr int kFirstRunStations = 2;

}  // namespace CarLevels
