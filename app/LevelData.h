#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/Enums.h"
#include "platform/resources/Resources.h"

// The first level as plain data, read from assets/ and checked before any
// scene object is made from it.
struct StationDef {
    Enums::ID id = Enums::ID::A;
    glm::vec3 position{0.f};
    double price = 0;
    std::vector<int> paths;  // indices into roads, in the order they open here
};

struct RoadDef {
    Enums::ID going = Enums::ID::A;
    Enums::ID comming = Enums::ID::B;
    double price = 0;
    std::vector<glm::vec3> goingPath;  // cubic bezier points: anchor, control, control, anchor...
    std::vector<glm::vec3> commingPath;
    std::vector<int> pieceGroups;  // pieces per group, in build order
};

struct CarLevelDef {
    int level = 1;
    float money = 1;
    glm::vec4 color{1.f};
};

struct PoolDef {
    std::string name;
    int size = 10;
    float duration = 1;  // main duration of a particle effect
};

struct TuningDef {
    // Coins are doubles end to end: every coin counts at any balance.
    double money = 0;       // first run's balance
    double carPrice = 0;    // first run's car price
    double mergePrice = 0;  // first run's merge price
    double carPriceIncrement = 0;
    double mergePriceIncrement = 0;
    int maxCarsInGame = 1;  // cars allowed per bought road
    float normalSpeed = 0;
    float fastSpeed = 0;
    float deltaSpeed = 0;
    float cameraHeight = 63;
    float cameraPitch = 55;  // degrees the player's camera looks down
    glm::vec3 cameraStart{0.f};
    glm::vec3 cameraOffset{0, 0, 36};  // an unlock camera stands this far from its target
    float timeForCameraSwitching = 1.5f;
    float delayForUnlock = 2.f;
    float dragSensitivity = 1.5f;
    float mergeAnimationDuration = 0.5f;
    float interstitialSeconds = 60.f;  // least time between two interstitial requests
    float tapBoostTime = 2.f;          // the tap boost lasts this long after the last tap
    float feverTime = 16.f;            // fever runs one second less than this
    int totalNoOfTaps = 50;            // taps that fill the fever bar
    double rewardCoins = 250;          // the cash reward and the drone pay this
    glm::vec3 mergePoint{0, 0, -3};
    std::array<float, 2> clampX{-20, 20};
    std::array<float, 2> clampZ{-40, 20};
};

struct LevelData {
    std::string fileName;
    std::vector<StationDef> stations;  // in unlock order; the first two open from the first run
    std::vector<RoadDef> roads;        // in purchase order
    std::vector<CarLevelDef> carLevels;
    std::vector<PoolDef> pools;
    TuningDef tuning;

    const StationDef* FindStation(Enums::ID id) const;
    const PoolDef* FindPool(const std::string& name) const;
};

// Every pool name the game asks for besides the car pools.
const std::vector<std::string>& RequiredEffectPools();

// Parses and checks a level; on any fault returns nullopt and says which file,
// which field and why in *error, so the game never starts on half a level.
std::optional<LevelData> ParseLevel(const engine::Json& json, const std::string& fileName,
                                    std::string* error);
std::optional<LevelData> LoadLevel(const engine::Resources& resources, const std::string& name,
                                   std::string* error);
