/*
 * Builds a small playable level inside an engine instance and gives tests the means to advance
 * time, start a purchase and read what happened. A test may seed the store first, then calls
 * Build, which creates managers, camera, stations, roads and buttons in that order, because later
 * builders use pointers the earlier ones saved. Build then runs one frame and remembers the pooled
 * particle objects. From there a test drives the game by frames or seconds and reads results
 * through the counting helpers and the public pointers, which are null until Build has run.
 */
#pragma once
// A small level for the unlock tests: four stations A to D on a square, the
// roads A-B, B-C, A-C and C-D in purchase order (each with groups of pieces),
// the camera director with its three cameras, the wallet, the pools of the
// two unlock particles and the sound effects as named clips.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/ProgressionAnalytics.h"
#include "game/progression/RoadUnlockEffect.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace loopway::testing {

// One row of the road table. BuildRoads turns it into a road body and two opposite paths between
// the two stations.
struct RoadPlan {
    Enums::ID going;
    Enums::ID comming;
    float price;
};

class UnlockFixture : public ::testing::Test {
protected:
    // Fixed step of 60 frames per second. The running helpers advance in whole steps of this size,
    // so timings in tests are repeatable.
    static constexpr float kFrame = 1.f / 60.f;
    // Handed to the camera manager in BuildCamera, as is kSwitching, so tests can work out
    // expected times from the same numbers the game uses.
    static constexpr float kDelayForUnlock = 1.f;
    static constexpr float kSwitching = 1.f;
    static constexpr int kCarsPerRoad = 5;
    static constexpr float kStateCameraHeight = 50.f;

    // Station letters, places and prices in unlock order.
    const std::vector<std::pair<Enums::ID, glm::vec3>> stationPlaces{{Enums::ID::A, {0, 0, 0}},
                                                                     {Enums::ID::B, {40, 0, 0}},
                                                                     {Enums::ID::C, {40, 0, 40}},
                                                                     {Enums::ID::D, {0, 0, 40}}};
    // Runs parallel to stationPlaces: BuildStations reads both with one index and no bounds check,
    // so the two lists must keep the same length. A and B cost 0, C costs 300 and D costs 800.
    const std::vector<float> stationPrices{0, 0, 300, 800};
    // The position in this list is the road index that piece() takes, so index 0 is A-B, whose
    // object is named "Road 1".
    const std::vector<RoadPlan> roadPlans{{Enums::ID::A, Enums::ID::B, 100},
                                          {Enums::ID::B, Enums::ID::C, 250},
                                          {Enums::ID::A, Enums::ID::C, 400},
                                          {Enums::ID::C, Enums::ID::D, 900}};

    // The reports are static and outlive a test, so they are emptied before and after each one to
    // keep counts from leaking into the next.
    UnlockFixture() { ProgressionAnalytics::reports.clear(); }
    ~UnlockFixture() override {
        ProgressionAnalytics::reports.clear();
        // A sink set by a test may refer to that test's own objects, so it must not stay installed
        // once they are gone.
        ProgressionAnalytics::sink = nullptr;
    }

    // Usable before Build, which is how a test prepares a saved game for the level to start from.
    engine::KeyValueStore& store() { return engine_.store(); }

    // Builds the level on whatever the store holds; the scene starts on the first frame.
    void Build(float money = 1000.f, std::vector<int> pieceGroups = {2, 2}) {
        // Must be set before BuildRoads, which reads it for each road body. One entry is one group
        // and its value the number of pieces, so {2, 2} gives every road two groups of two.
        pieceGroups_ = std::move(pieceGroups);
        {
            // The inner braces end this scope before the first frame is run, so the whole level is
            // wired up by then.
            engine::Engine::BuildScope scope(engine_);
            BuildManagers(money);
            BuildCamera();
            BuildStations();
            BuildRoads();
            BuildButtons();
        }
        Frames(1);
        // Remembers the copies while they wait in the queue. A copy taken into play can leave
        // PoolQueue, yet Bursts and PooledObjects still have to find it. A pool that is not found
        // is skipped and later reads as empty.
        for (const char* name : {"unlockstation", "roadunlock"})
            if (Pool* pool = PoolManager::Instance->FindPool(name))
                for (engine::GameObject* object : pool->PoolQueue) pooled_[name].push_back(object);
    }

    // ---------------------------------------------------------------- running

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine_.Tick(kFrame);
    }
    // Adding a half rounds to the nearest frame, since the cast alone would cut a quotient such as
    // 59.9999 down to 59. For example, 0.5 s becomes 30 frames.
    void Run(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    // Runs until `done` holds (at most `limit` seconds); the game time it took.
    template <class Pred>
    float RunUntil(Pred done, float limit = 20.f) {
        // The condition is tested before each frame, so the result is 0 if it already holds. On a
        // timeout the result is about `limit`, with no failure raised, so a caller that depends on
        // the condition must check it afterwards. The default limit is about 1200 frames.
        const double start = engine_.time().time();
        for (int i = 0; i < static_cast<int>(limit / kFrame) && !done(); ++i) engine_.Tick(kFrame);
        return static_cast<float>(engine_.time().time() - start);
    }
    double Now() const { return engine_.time().time(); }

    // Starts the unlock and returns without running any frames itself; the test has to advance
    // time to see the later steps. Needs Build first, as both pointers come from there.
    void BuyStation(Enums::BuyingMethod method = Enums::BuyingMethod::BoughtByCurrency) {
        // The purchase button starts the unlock on its own component.
        ui->StartCoroutine(stations->OnClickUnlockNewStation(method));
    }

    // ---------------------------------------------------------------- reading

    int Sounds(const std::string& clip) {
        // Counts one-shot plays over the whole audio history, so a test about a second purchase
        // should compare with a count taken before it. Other kinds of playback are left out.
        int n = 0;
        for (const auto& r : engine_.audio().history())
            n += r.kind == engine::PlayRecord::Kind::OneShot && r.clip == clip ? 1 : 0;
        return n;
    }
    // Bursts fired by the pooled particles of one pool.
    int Bursts(const std::string& pool) {
        // Sums the play counts of the remembered copies, whether waiting or in play. An unknown
        // pool name gives 0, because the map lookup adds an empty list; that lookup is also why
        // the method is not const.
        int n = 0;
        for (const auto& object : pooled_[pool])
            if (object)
                if (auto* p = object->GetComponent<engine::ParticleSystem>()) n += p->playCount();
        return n;
    }
    // Where the pool's copies are now, the ones in play included.
    std::vector<engine::GameObject*> PooledObjects(const std::string& pool) {
        // The returned pointers do not keep the objects alive, so ask again after running frames
        // rather than holding on to them.
        std::vector<engine::GameObject*> found;
        for (const auto& object : pooled_[pool])
            if (object) found.push_back(object.get());
        return found;
    }
    // Reads the station's own counter, not the states in its list of connected paths.
    int OpenPaths(Enums::ID id) const { return station(id).noOfUnlockedPaths; }
    StationData& station(Enums::ID id) const {
        for (StationData* s : registry->_stations)
            if (s->stationID == id) return *s;
        // Throwing makes a wrong letter fail at the lookup, since the reference returned here
        // cannot be null.
        throw std::logic_error("no such station");
    }
    // All three indices start at 0, and road and group are not range checked. With the default
    // groups, piece(3, 0, 1) is "Piece 2" in "Group 1" of "Road 4", the C-D road.
    engine::Transform& piece(int road, int group, int index) const {
        return *roads->roads[static_cast<size_t>(road)]
                    .Road->GetComponent<RoadUnlockEffect>()
                    ->parentRoad[static_cast<size_t>(group)]
                    ->GetChild(index);
    }
    int LogCount(const std::string& text) const { return log_.Count(text); }
    // Matches part of a line and counts a line once, even when the text occurs in it twice.
    int LinesContaining(const std::string& part) const {
        int n = 0;
        for (const auto& text : log_.Texts()) n += text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // Declared before the engine on purpose of order: members are built top down and destroyed
    // bottom up, so the capture exists for the engine's whole life, its shutdown included.
    engine::LogCapture log_;
    engine::Engine engine_;

    // These pointers are shortcuts into objects created through engine_, and the fixture never
    // deletes them.
    SaveSystem* save = nullptr;
    UIManager* ui = nullptr;
    CameraManager* cameras = nullptr;
    engine::VirtualCamera* stateCamera = nullptr;
    engine::VirtualCamera* roadCamera = nullptr;
    engine::VirtualCamera* movementCamera = nullptr;
    engine::Canvas* canvas = nullptr;
    Stations* registry = nullptr;
    StationManager* stations = nullptr;
    RoadsManager* roads = nullptr;
    CarSpawnerManager* cars = nullptr;
    // In the order of stationPlaces, so locks[2] belongs to C. They are the same sprites the
    // station records hold as lockImage.
    std::vector<engine::SpriteRenderer*> locks;

    // The parts of one purchase button that tests inspect. The badge is the child shown for the
    // watch-an-advert route.
    struct HudButton {
        engine::Button* button = nullptr;
        engine::Image* face = nullptr;
        engine::Label* price = nullptr;
        engine::GameObject* badge = nullptr;
    };
    HudButton stationButton;
    HudButton roadButton;

private:
    // The name is what Sounds compares with, so it must equal the text a test passes there.
    static std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->sampleRate = 100;
        clip->samples.assign(10, 0.1f);
        return clip;
    }

    // Runs first: the canvas made here is needed by the camera manager and as the parent of the
    // buttons.
    void BuildManagers(float money) {
        save = &engine_.CreateObject("SaveSystem").AddComponent<SaveSystem>();
        save->Money = money;
        save->CurrentCarPrice = 50;
        save->CurrentMergePrice = 200;

        engine::GameObject& audioObject = engine_.CreateObject("AudioManager");
        auto& audio = audioObject.AddComponent<AudioManager>();
        audio.SFXSource = &engine_.CreateObject("SFXSource", &audioObject.transform())
                               .AddComponent<engine::AudioSource>();
        audio.CameraShift = Clip("CameraShift");
        audio.StationUnlock = Clip("StationUnlock");
        audio.RoadUnlock = Clip("RoadUnlock");

        auto& pools = engine_.CreateObject("PoolManager").AddComponent<PoolManager>();
        // The same two names are looked up at the end of Build, so a renamed pool has to change in
        // both places.
        for (const char* name : {"unlockstation", "roadunlock"}) {
            Pool pool;
            pool.PoolName = name;
            pool.PoolSize = 8;
            // The callback gives a copy its particle system. A burst lasts 0.5 s, which is 30
            // frames.
            pool.Prefab = {name, [](engine::GameObject& o) {
                               o.AddComponent<engine::ParticleSystem>().duration = 0.5f;
                           }};
            pools.Pools.push_back(std::move(pool));
        }

        engine_.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
        engine::GameObject& canvasObject = engine_.CreateObject("UICanvas");
        canvas = &canvasObject.AddComponent<engine::Canvas>();
        ui = &engine_.CreateObject("UIManager").AddComponent<UIManager>();
    }

    void BuildCamera() {
        engine::GameObject& rig = engine_.CreateObject("CameraRig");
        cameras = &rig.AddComponent<CameraManager>();
        // Creates a camera at the shared height above the origin. Only the priority differs, and
        // the movement camera starts with the highest one.
        auto camera = [&](const std::string& name, int priority) {
            engine::GameObject& o = engine_.CreateObject(name);
            o.transform().SetPosition({0, kStateCameraHeight, 0});
            auto& v = o.AddComponent<engine::VirtualCamera>();
            v.SetPriority(priority);
            return &v;
        };
        movementCamera = camera("MovementCamera", 1);
        stateCamera = camera("StateUnlockCamera", 0);
        roadCamera = camera("RoadUnlockCamera", 0);
        cameras->movementCamera = movementCamera;
        cameras->stateUnlockCamera = stateCamera;
        cameras->roadUnlockCamera = roadCamera;
        cameras->offset = {0, 0, 10};
        cameras->timeForCameraSwitching = kSwitching;
        cameras->delayForUnlock = kDelayForUnlock;
        cameras->UICanvas = canvas;
        cameras->startingPoint = &engine_.CreateObject("StartingPoint").transform();
    }

    // Fills the registry and the station manager's list in one pass, so the same index means the
    // same station in both. The registry has to be complete before BuildRoads attaches paths to
    // the stations.
    void BuildStations() {
        registry = &engine_.CreateObject("Stations").AddComponent<Stations>();
        stations = &engine_.CreateObject("StationManager").AddComponent<StationManager>();
        stations->cameraManager = cameras;
        for (size_t i = 0; i < stationPlaces.size(); ++i) {
            const auto& [id, at] = stationPlaces[i];
            engine::GameObject& o = engine_.CreateObject("Station " + IDName(id));
            o.tag = "Station";
            o.transform().SetPosition(at);
            auto& data = o.AddComponent<StationData>();
            data.stationID = id;
            registry->_stations.push_back(&data);
            // The lock stands beside the station, not under it: the station is hidden while locked.
            engine::GameObject& lock = engine_.CreateObject("Lock " + IDName(id));
            lock.transform().SetPosition(at + glm::vec3(0, 4, 0));
            auto& sprite = lock.AddComponent<engine::SpriteRenderer>();
            sprite.sprite = "lock";
            locks.push_back(&sprite);
            // The record is copied into the manager's list, but its pointers still lead to the one
            // station and lock created above.
            Station record;
            record.station = &data;
            record.lockImage = &sprite;
            record.stationPrice = stationPrices[i];
            stations->_stations.push_back(record);
        }
    }

    // The two inner control points lie at one and two thirds of the way, which keeps the curve a
    // straight line. From A to B the x values are 0, 13.3, 26.7 and 40.
    PathCreator& MakePath(const std::string& name, glm::vec3 from, glm::vec3 to) {
        auto& path = engine_.CreateObject(name).AddComponent<PathCreator>();
        path.SetPath(engine::BezierPath(
            {from, from + (to - from) / 3.f, from + 2.f * (to - from) / 3.f, to}));
        return path;
    }

    glm::vec3 PlaceOf(Enums::ID id) const {
        for (const auto& [sid, at] : stationPlaces)
            if (sid == id) return at;
        // An ID with no entry gives the origin, which is also where A stands.
        return {};
    }

    // Needs the cameras for the road bodies and the registry for the last loop, so it runs after
    // BuildCamera and BuildStations.
    void BuildRoads() {
        roads = &engine_.CreateObject("RoadsManager").AddComponent<RoadsManager>();
        roads->cameraManager = cameras;
        for (size_t r = 0; r < roadPlans.size(); ++r) {
            const RoadPlan& plan = roadPlans[r];
            const std::string name = "Road " + std::to_string(r + 1);
            const glm::vec3 a = PlaceOf(plan.going), b = PlaceOf(plan.comming);
            RoadsData data;
            data.GoingStationID = plan.going;
            data.CommingStationID = plan.comming;
            data.PriceForNewRoad = plan.price;
            // Each direction has its own path, and the second swaps the ends so that travel along
            // it starts at the other station.
            data.GoingRoad = &MakePath(name + " Going", a, b);
            data.CommingRoad = &MakePath(name + " Comming", b, a);
            // The body sits halfway between the stations, so A-C is centred on (20, 0, 20).
            data.Road = &BuildRoadBody(name, (a + b) * 0.5f);
            // The body and both paths start inactive, as no road is bought yet.
            data.Road->SetActive(false);
            data.GoingRoad->gameObject().SetActive(false);
            data.CommingRoad->gameObject().SetActive(false);
            roads->roads.push_back(data);
        }
        // Each station lists its outgoing paths in the order of the roads that touch it.
        for (StationData* s : registry->_stations)
            for (const RoadsData& road : roads->roads) {
                // A station gets the path that starts at it: the going one at the going end, the
                // comming one at the other. C therefore lists road 2 comming, road 3 comming and
                // road 4 going, all locked.
                if (road.GoingStationID == s->stationID)
                    s->_connectedPaths.push_back({road.GoingRoad, Enums::State::locked});
                if (road.CommingStationID == s->stationID)
                    s->_connectedPaths.push_back({road.CommingRoad, Enums::State::locked});
            }

        cars = &engine_.CreateObject("CarSpawnerManager").AddComponent<CarSpawnerManager>();
        cars->maxCarsInGame = kCarsPerRoad;
    }

    // Groups of pieces authored hidden, at local height 0 and their final scale.
    engine::GameObject& BuildRoadBody(const std::string& name, glm::vec3 at) {
        engine::GameObject& body = engine_.CreateObject(name);
        body.transform().SetPosition(at);
        auto& effect = body.AddComponent<RoadUnlockEffect>();
        effect.cameraManager = cameras;
        for (size_t g = 0; g < pieceGroups_.size(); ++g) {
            engine::GameObject& group =
                engine_.CreateObject("Group " + std::to_string(g + 1), &body.transform());
            // Group and pieces are hidden separately, so a piece shows only once both it and its
            // group have been activated.
            group.SetActive(false);
            for (int k = 0; k < pieceGroups_[g]; ++k) {
                engine::GameObject& p =
                    engine_.CreateObject("Piece " + std::to_string(k + 1), &group.transform());
                // Pieces follow each other 2 units apart along the local z axis, so the second one
                // lies at z = 2.
                p.transform().SetLocalPosition({0, 0, static_cast<float>(k) * 2.f});
                p.transform().SetLocalScale({1, 1, 2});
                p.SetActive(false);
            }
            // The groups keep the order of pieceGroups_, which is what the group index in piece()
            // relies on.
            effect.parentRoad.push_back(&group.transform());
        }
        return body;
    }

    // The button is parented to the canvas, so BuildManagers must have run. Price and badge are
    // children of the button, and the badge starts hidden.
    HudButton MakeButton(const std::string& name) {
        HudButton out;
        engine::GameObject& o = engine_.CreateObject(name, &canvas->transform());
        out.face = &o.AddComponent<engine::Image>();
        out.button = &o.AddComponent<engine::Button>();
        out.button->targetGraphic = out.face;
        out.price = &engine_.CreateObject("Price", &o.transform()).AddComponent<engine::Label>();
        out.badge = &engine_.CreateObject("WatchAd", &o.transform());
        out.badge->SetActive(false);
        return out;
    }

    // Runs last because it writes into both the station manager and the roads manager. The sprites
    // are plain names, which tests can compare with the face of a button.
    void BuildButtons() {
        stationButton = MakeButton("AddStation");
        stations->addStationBtn = stationButton.button;
        stations->priceText = stationButton.price;
        stations->watchAdButton = stationButton.badge;
        stations->activeSprite = "station-on";
        stations->disactiveSprite = "station-off";
        roadButton = MakeButton("AddRoad");
        roads->addRoadBtn = roadButton.button;
        roads->priceText = roadButton.price;
        roads->watchAdButton = roadButton.badge;
        roads->activeSprite = "road-on";
        roads->disactiveSprite = "road-off";
    }

    std::vector<int> pieceGroups_;
    // Copies by pool name, filled once at the end of Build. The references are checked before use,
    // as an object may have been destroyed since.
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> pooled_;
};

}  // namespace loopway::testing
