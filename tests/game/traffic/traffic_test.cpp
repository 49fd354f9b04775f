// The traffic moves every car of a frame at once from its own arrays and tests
// only the cars its lane map says may meet. These stories check it against the
// rules as the physics world applied them car by car: each car's ray against
// every other car's box, each car's box against every station volume.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "GameSceneFixture.h"
#include "TrafficScene.h"
#include "game/progression/RoadsManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "game/traffic/Traffic.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/TweenManager.h"

namespace {

enum class Move { None, Free, Follow, Stand };

// What the world's ray cast decided for a car: its look-ahead ray against the
// box of every other car, read from the transforms as the frame begins.
Move Decide(CarMechanics& car, const std::vector<CarMechanics*>& all) {
    if (!car.isActiveAndEnabled() || !car.started() || !car.canFollow || !car._pathCreator)
        return Move::None;
    const engine::Transform& self = car.transform();
    const glm::vec3 origin = self.TransformPoint(car.RaycastPoint->localPosition());
    const glm::vec3 forward =
        (self.rotation() * car.RaycastPoint->localRotation()) * glm::vec3(0, 0, 1);
    const glm::vec3 dir = glm::normalize(forward);
    float nearest = INFINITY;
    bool nearestIsCar = false;
    for (CarMechanics* other : all) {
        if (other == &car || !other->isActiveAndEnabled()) continue;
        engine::Collider* body = other->body();
        if (!body || !body->joined()) continue;
        const auto hit =
            engine::RaycastShape(body->worldShape(), origin, dir, CarMechanics::kLookAhead);
        if (hit && hit->distance < nearest) {
            nearest = hit->distance;
            nearestIsCar = other->gameObject().CompareTag("Car");
        }
    }
    if (nearest == INFINITY) return Move::Free;
    return nearestIsCar ? Move::Follow : Move::Stand;
}

bool Touches(const engine::Collider& station, CarMechanics& car) {
    const engine::ColliderShape volume = station.worldShape();
    const engine::ColliderShape box = car.body()->worldShape();
    return engine::PhysicsWorld::LooseBounds(volume).Intersects(
               engine::PhysicsWorld::LooseBounds(box)) &&
           engine::ShapesOverlap(volume, box);
}

// Every frame of a run: each moving car must advance by exactly what its ray
// decided, and the cars that pay must be exactly those whose box has just
// begun to touch a station volume while their trigger was open.
struct Referee {
    explicit Referee(engine::Engine& e) : engine(e) {}
    engine::Engine& engine;
    std::map<std::pair<const CarMechanics*, const engine::Collider*>, bool> touching;
    int checkedMoves = 0;
    int followed = 0;
    int stood = 0;
    int entries = 0;
    bool warm = false;

    void Frame(float dt) {
        std::vector<CarMechanics*> cars = engine.FindObjectsOfType<CarMechanics>();
        std::vector<engine::Collider*> stations;
        if (Stations::Instance)
            for (StationData* s : Stations::Instance->GetStations())
                if (s->gameObject().activeInHierarchy())
                    stations.push_back(s->GetComponent<engine::Collider>());
        std::vector<Move> expected;
        std::vector<float> before;
        int paying = 0;
        for (CarMechanics* car : cars) {
            expected.push_back(Decide(*car, cars));
            before.push_back(car->distanceTravelled);
            for (engine::Collider* station : stations) {
                const bool now = Touches(*station, *car);
                bool& was = touching[{car, station}];
                if (warm && now && !was && car->cantrigger && !car->selectedForMerge) ++paying;
                was = now;
            }
        }
        engine::LogCapture log;
        engine.Tick(dt);
        int paid = 0;
        for (const auto& line : log.Lines()) paid += line.text.rfind("earned ", 0) == 0;
        if (warm) {
            EXPECT_EQ(paid, paying) << "at " << engine.time().time() << " s";
            entries += paid;
        }
        const Configurations& config = *Configurations::Instance;
        for (size_t i = 0; i < cars.size(); ++i) {
            CarMechanics& car = *cars[i];
            // A car that arrived at a station this frame halts before its move.
            if (expected[i] == Move::None || !car.canFollow) continue;
            const float d0 = before[i];
            const float d1 = car.distanceTravelled;
            const float want = expected[i] == Move::Free     ? d0 + config.moveSpeed * dt
                               : expected[i] == Move::Follow ? d0 + config.deltaSpeed * dt
                                                             : d0;
            EXPECT_EQ(d1, want) << car.gameObject().name << " at " << engine.time().time()
                                << " s expected move " << static_cast<int>(expected[i]);
            ++checkedMoves;
            followed += expected[i] == Move::Follow;
            stood += expected[i] == Move::Stand;
        }
        warm = true;
    }
};

}  // namespace

TEST(Traffic, OnTheFullMapEveryCarMovesAndPaysExactlyAsTheWorldsRaysAndVolumesDecide) {
    GameSceneFixture game([](engine::KeyValueStore& store) {
        store.SetInt("NumOfStatesUnlocked", 8);
        store.SetInt("NumOfRoadsUnlocked", 13);
    });
    engine::Random::InitState(5);
    game.Run(0.5f);
    PoolManager& pools = *PoolManager::Instance;
    // Cars join the map over time, so some arrive while others wait at stations.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(
            pools.AddCar(i % 6 == 0 ? "car2x" : "car1x", RoadsManager::Instance->GetRandomPath())
                .first);
        game.Run(0.15f);
    }
    Referee referee(game.engine);
    for (int f = 0; f < 900 && !::testing::Test::HasFailure(); ++f)
        referee.Frame(GameSceneFixture::kFrame);
    // The run met every rule many times: queues, stops and station entries.
    EXPECT_GT(referee.checkedMoves, 20000);
    EXPECT_GT(referee.followed, 200);
    EXPECT_GT(referee.entries, 100);
    // Cars are no colliders of the world: only stations and whatever else is there.
    EXPECT_LT(game.engine.physics().colliderCount(), 20u);
}

TEST(Traffic, ACarOnACrossingLaneSlowsTheCarWhoseRayMeetsItThere) {
    // Two straight lanes crossing at right angles at (0, 0, 20).
    TrafficScene scene(40.f);
    auto& across = scene.engine.CreateObject("Across").AddComponent<PathCreator>();
    across.SetPath(engine::BezierPath({{-20, 0, 20}, {-7, 0, 20}, {7, 0, 20}, {20, 0, 20}}));
    CarMechanics& crossing = scene.AddCar(20.f);  // stands in the crossing
    crossing.SetPathInfo(20.f, &across);
    crossing.transform().SetPosition(across.path().GetPointAtDistance(20.f));
    crossing.transform().SetRotation(across.path().GetRotationAtDistance(20.f));
    CarMechanics& coming = scene.AddCar(16.f);  // its nose 1.6 short of the crossing car's side
    scene.Run(TrafficScene::kFrame);
    scene.config->moveSpeed = 0;  // the crossing car stays put
    Referee referee(scene.engine);
    referee.warm = true;
    const float before = coming.distanceTravelled;
    scene.Run(TrafficScene::kFrame);
    referee.Frame(TrafficScene::kFrame);
    EXPECT_NEAR(coming.distanceTravelled - before, 2.f * 3.f * TrafficScene::kFrame, 1e-4);
    EXPECT_EQ(referee.followed, 1);
}

TEST(Traffic, CarsOfOneLaneThatCrossesItselfMeetWhereItCrossesFarApartAlongIt) {
    TrafficScene scene;
    auto& loop = scene.engine.CreateObject("Loop").AddComponent<PathCreator>();
    // Up +z, a left turn back down, then across the first stretch at z = 10.
    loop.SetPath(engine::BezierPath({{0, 0, 0},
                                     {0, 0, 7},
                                     {0, 0, 14},
                                     {0, 0, 20},
                                     {0, 0, 30},
                                     {-10, 0, 30},
                                     {-10, 0, 10},
                                     {-5, 0, 10},
                                     {5, 0, 10},
                                     {10, 0, 10}}));
    const float length = loop.path().length();
    std::vector<CarMechanics*> cars;
    // Two queues timed to reach the crossing together, one on each pass.
    for (float d : {4.f, 0.5f, length - 13.f, length - 16.5f, length - 20.f}) {
        CarMechanics& car = scene.AddCar(d);
        car.SetPathInfo(d, &loop);
        car.transform().SetPosition(loop.path().GetPointAtDistance(d));
        car.transform().SetRotation(loop.path().GetRotationAtDistance(d));
    }
    Referee referee(scene.engine);
    referee.warm = true;
    for (int f = 0; f < 600 && !::testing::Test::HasFailure(); ++f)
        referee.Frame(TrafficScene::kFrame);
    EXPECT_GT(referee.followed, 10);
}

// Counts the cars a plain trigger volume hears come and go (not the other volumes).
class VolumeLog : public engine::Component {
public:
    int entered = 0;
    int left = 0;
    void OnTriggerEnter(engine::Collider& other) override { entered += IsCar(other); }
    void OnTriggerExit(engine::Collider& other) override { left += IsCar(other); }

private:
    static bool IsCar(engine::Collider& c) { return c.gameObject().CompareTag("Car"); }
};

TEST(Traffic, ACarInsideTwoVolumesAtOnceTouchesEachOnceAndLeavesEachOnce) {
    TrafficScene scene;
    std::vector<VolumeLog*> volumes;
    // Overlapping from z = 19.5 to 22.5; a third inside both from 20.5 to 21.5.
    for (auto [z, depth] : {std::pair{20.f, 5.f}, {22.f, 5.f}, {21.f, 1.f}}) {
        engine::GameObject& o = scene.engine.CreateObject("Volume");
        o.transform().SetPosition({0, 0, z});
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {5, 4, depth};
        volumes.push_back(&o.AddComponent<VolumeLog>());
    }
    CarMechanics& car = scene.AddCar(5.f);
    // 16 units at 6 a second; a car that stalls fails here rather than hanging the suite.
    for (int frame = 0; frame < 600 && car.distanceTravelled < 21.f; ++frame)
        scene.Run(TrafficScene::kFrame);
    ASSERT_GE(car.distanceTravelled, 21.f);
    for (VolumeLog* v : volumes) {
        EXPECT_EQ(v->entered, 1);
        EXPECT_EQ(v->left, 0);
    }
    scene.Run(3.f);  // well past them
    for (VolumeLog* v : volumes) {
        EXPECT_EQ(v->entered, 1);
        EXPECT_EQ(v->left, 1);
    }
}

TEST(Traffic, ACarTweenedOffItsLaneIsMetWhereTheTweenLeavesIt) {
    TrafficScene scene;
    CarMechanics& car = scene.AddCar(10.f);
    CarMechanics& parked = scene.AddCar(30.f);
    scene.Run(TrafficScene::kFrame);
    parked.canFollow = false;
    // A merge moves a car by its transform; it ends right in front of the other.
    scene.engine.tweens().Move(parked.transform(), {0, 0, 16.f}, 0.5f);
    Referee referee(scene.engine);
    referee.warm = true;
    for (int f = 0; f < 60 && !::testing::Test::HasFailure(); ++f)
        referee.Frame(TrafficScene::kFrame);
    EXPECT_GT(referee.followed + referee.stood, 5);
    EXPECT_LT(car.distanceTravelled, 16.f);
}

TEST(Traffic, ACarsTransformReadsWhereItsPathPutsItAndItsChildrenFollow) {
    TrafficScene scene(30.f);
    CarMechanics& car = scene.AddCar(5.f);
    scene.Run(2.f);  // 17 along, nobody looking
    const float d = car.distanceTravelled;
    glm::vec3 p;
    glm::quat q;
    scene.path->path().GetPointAndRotationAtDistance(d, p, q);
    EXPECT_EQ(car.RaycastPoint->position(), car.transform().TransformPoint({0, 0.6f, 1.3f}));
    EXPECT_EQ(car.transform().position(), p);
    EXPECT_EQ(car.transform().rotation(), q);
    // Written by someone else, the transform is the car's pose from then on.
    car.canFollow = false;
    car.transform().SetPosition({4, 0, 4});
    scene.Run(0.5f);
    EXPECT_EQ(car.transform().position(), glm::vec3(4, 0, 4));
    EXPECT_EQ(car.transform().rotation(), q);
}

TEST(Traffic, ADisabledCarTakesItsStateAlongAndLeavesNothingBehind) {
    TrafficScene scene;
    CarMechanics& car = scene.AddCar(5.f);
    CarMechanics& behind = scene.AddCar(1.f);
    scene.Run(0.5f);
    const float d = car.distanceTravelled;
    car.gameObject().SetActive(false);
    EXPECT_EQ(static_cast<float>(car.distanceTravelled), d);
    EXPECT_EQ(car._pathCreator.get(), scene.path);
    car.distanceTravelled = 40.f;  // written while the car is away
    EXPECT_EQ(static_cast<float>(car.distanceTravelled), 40.f);
    // The car behind no longer meets it.
    const float b = behind.distanceTravelled;
    scene.Run(TrafficScene::kFrame);
    EXPECT_NEAR(behind.distanceTravelled - b, 6.f * TrafficScene::kFrame, 1e-5);
    car.gameObject().SetActive(true);
    EXPECT_EQ(static_cast<float>(car.distanceTravelled), 40.f);
    EXPECT_EQ(Traffic::Of(scene.engine).carCount(), 2u);
}

// Dense loops cut into short roads by stations, as the benchmark builds them:
// queues behind waiting cars, near misses at the look-ahead's reach, growing
// and shrinking cars.
TEST(Traffic, OnDenseLoopsOfShortRoadsEveryCarMovesAndPaysAsTheWorldDecides) {
    TrafficScene scene;
    engine::Engine& e = scene.engine;
    constexpr int kStations = 6;
    constexpr float kRadius = 20.f;
    constexpr float kArc = 2.f * 3.14159265f / kStations;
    auto on = [&](float a) { return kRadius * glm::vec3(std::cos(a), 0.f, std::sin(a)); };
    auto tangent = [](float a) { return glm::vec3(-std::sin(a), 0.f, std::cos(a)); };
    std::vector<PathCreator*> paths;
    {
        engine::Engine::BuildScope scope(e);
        auto& registry = e.CreateObject("Stations").AddComponent<Stations>();
        for (int k = 0; k < kStations; ++k) {
            const float a0 = kArc * static_cast<float>(k);
            const float a1 = a0 + kArc;
            const float reach = kRadius * 4.f / 3.f * std::tan(kArc / 4.f);
            auto& path = e.CreateObject("Road").AddComponent<PathCreator>();
            path.SetPath(engine::BezierPath(
                {on(a0), on(a0) + reach * tangent(a0), on(a1) - reach * tangent(a1), on(a1)}));
            paths.push_back(&path);
        }
        for (int k = 0; k < kStations; ++k) {
            engine::GameObject& obj = e.CreateObject("Station");
            obj.tag = "Station";
            obj.transform().SetPosition(on(kArc * static_cast<float>(k)));
            auto& trigger = obj.AddComponent<engine::BoxCollider>();
            trigger.isTrigger = true;
            trigger.size = {5.f, 4.f, 5.f};
            trigger.center = {0, 1.f, 0};
            auto& station = obj.AddComponent<StationData>();
            station._connectedPaths.push_back({paths[static_cast<size_t>(k)]});
            station.UnlockPath();
            registry._stations.push_back(&station);
        }
    }
    const float road = paths[0]->path().length();
    for (int i = 0; i < 28; ++i) {
        const float along = static_cast<float>(i) * road * kStations / 28.f;
        const auto k = static_cast<size_t>(along / road);
        const float d = std::fmod(along, road) + 4.f;
        CarMechanics& car = scene.AddCar(d);
        car.SetPathInfo(d, paths[k]);
        car.transform().SetPosition(paths[k]->path().GetPointAtDistance(d));
        car.transform().SetRotation(paths[k]->path().GetRotationAtDistance(d));
    }
    engine::Random::InitState(3);
    scene.Run(3.f);
    Referee referee(e);
    for (int f = 0; f < 900 && !::testing::Test::HasFailure(); ++f)
        referee.Frame(TrafficScene::kFrame);
    EXPECT_GT(referee.followed, 2000);
    EXPECT_GT(referee.entries, 50);
}
