/*
 * Builds an engine with the components a car relies on, lets a test place cars and stations, and
 * steps time in frames of 1/60 second. The constructor runs no frame, so components start during
 * the first Run, and tests that override moveSpeed do so after it. The returned references belong
 * to the engine and must not outlive the scene.
 */
#pragma once
// A small traffic scene for the car tests: the speed holder, one straight
// path along +z and cars made from the real car template.
#include <string>

#include "app/GameScene.h"
#include "app/LevelData.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/StationData.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

struct TrafficScene {
    static constexpr float kFrame = 1.f / 60.f;
    engine::Engine engine;
    Configurations* config = nullptr;
    PathCreator* path = nullptr;

    explicit TrafficScene(float length = 60.f) {
        engine::Engine::BuildScope scope(engine);
        engine.CreateObject("SaveSystem").AddComponent<SaveSystem>();
        engine.CreateObject("UIManager").AddComponent<UIManager>();
        config = &engine.CreateObject("Configurations").AddComponent<Configurations>();
        // The tests' expected distances depend on these values: at 6 units a second a free car
        // covers 0.1 per frame.
        config->normalSpeed = 6;
        config->fastSpeed = 12;
        config->deltaSpeed = 3;
        path = &engine.CreateObject("Path").AddComponent<PathCreator>();
        // Control points at even thirds keep the curve straight and evenly paced: for length 60
        // they lie at z = 0, 20, 40 and 60.
        path->SetPath(engine::BezierPath(
            {{0, 0, 0}, {0, 0, length / 3}, {0, 0, 2 * length / 3}, {0, 0, length}}));
    }

    // A level-1 car already driving at `distance` along the path.
    CarMechanics& AddCar(float distance, int level = 1, float money = 5) {
        CarLevelDef def;
        def.level = level;
        def.money = money;
        engine::GameObject& obj = engine.Instantiate(MakeCarPrefab(def));
        auto* car = obj.GetComponent<CarMechanics>();
        car->SetPathInfo(distance, path);
        // Places the car at its path distance before its first frame.
        obj.transform().SetPosition(path->path().GetPointAtDistance(distance));
        return *car;
    }

    // The station has no connected paths yet. A test that needs it to send cars on adds them and
    // calls UnlockPath.
    StationData& AddStation(const std::string& name, glm::vec3 at) {
        engine::GameObject& obj = engine.CreateObject(name);
        obj.tag = "Station";
        obj.transform().SetPosition(at);
        auto& trigger = obj.AddComponent<engine::BoxCollider>();
        trigger.isTrigger = true;
        // Reaches 2.5 units along the path on either side of its centre.
        trigger.size = {5, 4, 5};
        return obj.AddComponent<StationData>();
    }

    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient of 29.999 still gives 30.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    }
};
