/*
 * Builds a working car purchase and merge scene in code and gives tests short ways to act on it
 * and read it. Build writes the saved state, creates the managers and their objects in one build
 * scope, and then ticks once. After that a test places cars, advances time and compares the map,
 * the pools and the store. The pointers kept here are null until Build has run and refer to
 * objects inside the engine, so they must not outlive the scene.
 */
#pragma once
// A small scene for car purchase and merging: the wallet, pools of cars of
// the first levels, two straight roads, the two managers and their buttons.
// Without speed settings the cars stand where they are put, so a test can
// read exactly where a car is along its road.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/LevelData.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace loopway::testing {

// The starting conditions, with defaults that suit most tests, so a test states only what it
// changes.
struct CarsGiven {
    float money = 1000;
    float carPrice = 50;
    float carIncrement = 20;
    float mergePrice = 100;
    float mergeIncrement = 40;
    int roads = 2;  // bought roads, stored and shown
    int maxCarsInGame = 5;
    std::vector<int> storedCars;              // saved cars per level, level 1 first
    std::vector<int> poolSizes = {12, 4, 2};  // "car1x", "car2x", ...
    bool onboardingDone = false;
    float mergeDuration = 1;
};

struct CarsScene {
    static constexpr float kFrame = 1.f / 60.f;

    engine::Engine engine_;
    engine::LogCapture log_;
    CarSpawnerManager* spawner = nullptr;
    MergeManager* merger = nullptr;
    RoadsManager* roads = nullptr;
    PoolManager* pools = nullptr;
    std::vector<PathCreator*> paths;  // going path of each road
    engine::Button* carButton = nullptr;
    engine::Button* mergeButton = nullptr;

    CarsScene() { engine::Log::SetEchoToStderr(false); }
    // A copy would hold pointers into the first scene's engine, so copying is ruled out.
    CarsScene(const CarsScene&) = delete;
    CarsScene& operator=(const CarsScene&) = delete;

    engine::KeyValueStore& store() { return engine_.store(); }
    float Money() { return UIManager::Instance->money; }

    // Builds the scene on the given saved state and starts it.
    void Build(const CarsGiven& g = {}) {
        // A fixed seed makes anything drawn from the engine's random numbers the same on each run.
        engine::Random::InitState(7);
        // Comes before the managers are created, so that whatever they load at start already finds
        // these values.
        StoreSavedState(g);
        {
            // The inner braces end the scope before the first tick, by which time the fields,
            // prices and buttons of all managers have been filled in.
            engine::Engine::BuildScope scope(engine_);
            auto& save = engine_.CreateObject("SaveSystem").AddComponent<SaveSystem>();
            save.Money = g.money;
            save.CurrentCarPrice = g.carPrice;
            save.CurrentMergePrice = g.mergePrice;
            engine_.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
            engine_.CreateObject("UIManager").AddComponent<UIManager>();
            BuildPools(g);
            BuildRoads(g);
            BuildSpawner(g);
            BuildMerger(g);
        }
        engine_.Tick(kFrame);
    }

    // Builds on the defaults as changed by `given`.
    void Build(const std::function<void(CarsGiven&)>& given) {
        // Lets a test write `Build([](CarsGiven& g) { g.roads = 1; })` and leave the other
        // defaults alone.
        CarsGiven g;
        given(g);
        Build(g);
    }

    void Advance(float seconds) {
        // Adding 0.5 rounds to the nearest frame. Half a second gives 30 frames even if the
        // division lands just under 30, where plain truncation would give 29.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
    }

    // A car of `level` put on road `road` at `distance`, counted as a bought
    // or restored car would be.
    CarMechanics* PlaceCar(int level, float distance = 0, int road = 0) {
        const std::string name = "car" + std::to_string(level) + "x";
        auto [placed, car] = pools->AddCar(name, paths[static_cast<size_t>(road)]);
        // A refused car yields null and changes no count, so the store and the spawner stay in
        // step with the map.
        if (!placed) return nullptr;
        car->distanceTravelled = distance;
        // The pool only puts the car on the road. The saved number for the level and the spawner's
        // running total are raised here, and the two must move together.
        SaveSystem::Instance->SetNumOfCars(name);
        ++spawner->currentNoOfCars;
        return car;
    }

    // Points at the merger's own record, so writing through it changes the merger. Look it up
    // again after anything that may add or remove records; null means there is none for this
    // level.
    GameplayContainers* Record(int level) {
        for (auto& record : merger->containers)
            if (record.containerLevel == std::to_string(level)) return &record;
        return nullptr;
    }

    // Active cars of a level on the map.
    int CarsOnMap(int level) {
        int n = 0;
        for (CarMechanics* car : engine_.FindObjectsOfType<CarMechanics>())
            n += car->_level == level;
        return n;
    }

    // A level that was never saved reads as 0, the same as one whose cars are all gone.
    int Stored(int level) { return store().GetInt("car" + std::to_string(level) + "x", 0); }
    int Free(int level) { return pools->Available("car" + std::to_string(level) + "x"); }

    static engine::Image* FaceOf(engine::Button* button) { return button->targetGraphic.get(); }

private:
    void StoreSavedState(const CarsGiven& g) {
        store().SetInt("NumOfRoadsUnlocked", g.roads);
        if (g.onboardingDone) store().SetInt("isOnBoardingPlayed", 1);
        // Without stored cars no car key is written at all, which is the state of a first start.
        if (g.storedCars.empty()) return;
        // Despite its name the key gets the number of levels listed, not of cars: {3, 1} stores 2
        // here, then 3 for "car1x" and 1 for "car2x".
        store().SetInt("NumOfCars", static_cast<int>(g.storedCars.size()));
        for (size_t i = 0; i < g.storedCars.size(); ++i)
            store().SetInt("car" + std::to_string(i + 1) + "x", g.storedCars[i]);
    }

    void BuildPools(const CarsGiven& g) {
        pools = &engine_.CreateObject("PoolManager").AddComponent<PoolManager>();
        // The position in the list decides the level, so the default {12, 4, 2} gives twelve cars
        // of level 1, four of level 2 and two of level 3.
        for (size_t i = 0; i < g.poolSizes.size(); ++i) {
            CarLevelDef def;
            def.level = static_cast<int>(i + 1);
            Pool pool;
            pool.PoolName = "car" + std::to_string(def.level) + "x";
            pool.PoolSize = g.poolSizes[i];
            pool.Prefab = MakeCarPrefab(def);
            pools->Pools.push_back(std::move(pool));
        }
        for (const char* name : {"newcar", "mergecar"}) {
            Pool pool;
            pool.PoolName = name;
            pool.PoolSize = 12;
            // These pools hold particle effects rather than cars, each set to a duration of half a
            // second.
            pool.Prefab = {name, [](engine::GameObject& o) {
                               o.AddComponent<engine::ParticleSystem>().duration = 0.5f;
                           }};
            pools->Pools.push_back(std::move(pool));
        }
    }

    void BuildRoads(const CarsGiven& g) {
        engine::GameObject& obj = engine_.CreateObject("Roads");
        roads = &obj.AddComponent<RoadsManager>();
        // Both roads are always built, and g.roads only sets how many count as unlocked. Road 0
        // runs along x = 0 and road 1 along x = 10.
        for (int r = 0; r < 2; ++r) {
            const float x = 10.f * static_cast<float>(r);
            auto& going =
                engine_.CreateObject("Going", &obj.transform()).AddComponent<PathCreator>();
            // The four control points lie evenly on a line, so the curve is a straight 30 units
            // and distance equals z. Distance 12 on road 1 is the point (10, 0, 12).
            going.SetPath(engine::BezierPath({{x, 0, 0}, {x, 0, 10}, {x, 0, 20}, {x, 0, 30}}));
            RoadsData data;
            data.GoingRoad = &going;
            roads->roads.push_back(data);
            paths.push_back(&going);
        }
        roads->noOfUnlockedRoads = g.roads;
    }

    // `label` and `badge` are references to pointers, so the caller's own fields, such as the
    // spawner's priceText, are filled directly. The advert badge starts hidden.
    engine::Button* MakeButton(const std::string& name, engine::Label*& label,
                               engine::GameObject*& badge) {
        engine::GameObject& obj = engine_.CreateObject(name);
        auto& face = obj.AddComponent<engine::Image>();
        auto& button = obj.AddComponent<engine::Button>();
        // FaceOf reads the image back through this link, which is how a test sees which sprite the
        // button shows.
        button.targetGraphic = &face;
        label = &engine_.CreateObject("Price", &obj.transform()).AddComponent<engine::Label>();
        badge = &engine_.CreateObject("WatchAd", &obj.transform());
        badge->SetActive(false);
        return &button;
    }

    void BuildSpawner(const CarsGiven& g) {
        spawner = &engine_.CreateObject("CarSpawner").AddComponent<CarSpawnerManager>();
        carButton = MakeButton("AddCar", spawner->priceText, spawner->watchAdsButton);
        spawner->addCarButton = carButton;
        spawner->activeSprite = "car-on";
        spawner->disactiveSprite = "car-off";
        spawner->incrementalPrice = g.carIncrement;
        spawner->maxCarsInGame = g.maxCarsInGame;
    }

    void BuildMerger(const CarsGiven& g) {
        merger = &engine_.CreateObject("MergeManager").AddComponent<MergeManager>();
        mergeButton = MakeButton("Merge", merger->priceText, merger->watchAdButton);
        merger->mergeCarButton = mergeButton;
        merger->activeSprite = "merge-on";
        merger->disactiveSprite = "merge-off";
        merger->incrementalPrice = g.mergeIncrement;
        merger->mergeAnimationDuration = g.mergeDuration;
        merger->centreMergePoint = &MakePoint("Centre", {0, 0, -10});
        merger->leftMergePoint = &MakePoint("Left", {-4, 0, -10});
        merger->rightMergePoint = &MakePoint("Right", {4, 0, -10});
        // Only the centre point is turned, so a car that takes on its rotation can be told from
        // one that was left unturned.
        merger->centreMergePoint->SetLocalEulerAngles({0, 90, 0});
    }

    engine::Transform& MakePoint(const std::string& name, glm::vec3 at) {
        engine::GameObject& point = engine_.CreateObject(name);
        point.transform().SetPosition(at);
        return point.transform();
    }
};

// Joins the scene to GoogleTest. CarsScene stays usable by itself, and each test starts unbuilt
// and calls Build when its conditions are set.
class CarsFixture : public ::testing::Test, public CarsScene {};

// Measures straight-line distance, not each axis on its own, and a gap equal to the tolerance
// still counts as near.
inline bool Near(glm::vec3 a, glm::vec3 b, float tolerance = 1e-3f) {
    return glm::length(a - b) <= tolerance;
}

}  // namespace loopway::testing
