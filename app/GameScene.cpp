#include "app/GameScene.h"

#include "app/BoostHud.h"
#include "app/HudWidgets.h"

#include <cmath>

#include "game/boosts/InterstitialLoader.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMovement.h"
#include "game/presentation/InputController.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/PurchaseButtonFace.h"
#include "game/progression/RoadUnlockEffect.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/Station.h"
#include "game/progression/StationManager.h"
#include "game/state/CarLevels.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/PopUpText.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/BadgeRenderer.h"
#include "platform/render/BoxRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/RibbonRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "services/InternetManager.h"

namespace {

using engine::Engine;
using engine::GameObject;

// The map's colours: concrete pads under a navy canopy, grey tarmac with
// white lines, dark glass and tyres on the cars.
const glm::vec4 kKerbColour{0.52f, 0.55f, 0.52f, 1.f};
const glm::vec4 kPadColour{0.90f, 0.89f, 0.84f, 1.f};
const glm::vec4 kPostColour{0.85f, 0.86f, 0.88f, 1.f};
const glm::vec4 kCanopyColour{0.16f, 0.30f, 0.52f, 1.f};
const glm::vec4 kCanopyRimColour{0.98f, 0.78f, 0.22f, 1.f};
const glm::vec4 kInkColour{0.09f, 0.10f, 0.16f, 1.f};
const glm::vec4 kRoadColour{0.33f, 0.35f, 0.39f, 1.f};
const glm::vec4 kRoadLineColour{0.97f, 0.97f, 0.94f, 1.f};
const glm::vec4 kRoadEdgeColour{0.80f, 0.81f, 0.80f, 1.f};
const glm::vec4 kGlassColour{0.20f, 0.25f, 0.33f, 1.f};
const glm::vec4 kTyreColour{0.12f, 0.12f, 0.14f, 1.f};
// The purchase buttons: coins buy (yellow), an advert buys (violet, as the
// advert buttons), nothing to buy (grey).
const glm::vec4 kBuyFace{0.99f, 0.76f, 0.22f, 1.f};
const glm::vec4 kBuyInk{0.25f, 0.17f, 0.05f, 1.f};
const glm::vec4 kAdvertFace{0.45f, 0.35f, 0.95f, 1.f};

// A road is two lanes, one each side of its middle; the going path runs in
// the right-hand lane, this far from the middle.
constexpr float kLaneOffset = 1.3f;
constexpr float kRoadWidth = 5.6f;
// The road's line is sampled about this often along its length.
constexpr float kRoadStep = 1.2f;
// The picture moved left by this share of the screen: the column of advert
// buttons on the right edge (about a sixth of the width) covers no station.
constexpr float kMapShift = -0.072f;
constexpr float kCarLook = 1.4f;

// Nothing is heard in a simulation: every clip is one silent sample, so the
// sources still play and stop as in the game, without seconds of synthesis.
void UseSilence(AudioManager& audio) {
    auto silence =
        std::make_shared<const engine::AudioClip>(engine::AudioClip{"silence", 44100, {0.f}});
    for (auto* clip : {&audio.BGMusic, &audio.ButtonClick, &audio.CarMerge, &audio.ClockTick,
                       &audio.NewMergeCar, &audio.NewCar, &audio.EnterStation, &audio.CameraShift,
                       &audio.CameraBack, &audio.TapTap, &audio.StationUnlock, &audio.RoadUnlock})
        *clip = silence;
}

void BuildPersistentManagers(Engine& e, const LevelData& level, const SceneOptions& options) {
    auto& save = e.CreateObject("SaveSystem").AddComponent<SaveSystem>();
    save.Money = level.tuning.money;
    save.CurrentCarPrice = level.tuning.carPrice;
    save.CurrentMergePrice = level.tuning.mergePrice;

    GameObject& audioObject = e.CreateObject("AudioManager");
    auto& audio = audioObject.AddComponent<AudioManager>();
    audio.BGSource =
        &e.CreateObject("BGSource", &audioObject.transform()).AddComponent<engine::AudioSource>();
    audio.SFXSource =
        &e.CreateObject("SFXSource", &audioObject.transform()).AddComponent<engine::AudioSource>();
    if (options.simulation)
        UseSilence(audio);
    else if (options.sounds)
        audio.UseClips(options.sounds());
    else
        audio.LoadSynthesisedClips();
}

engine::Prefab MakeParticlePrefab(const PoolDef& def, glm::vec4 colour) {
    return {def.name, [def, colour](GameObject& o) {
                auto& p = o.AddComponent<engine::ParticleSystem>();
                p.duration = def.duration;
                p.startColor = colour;
            }};
}

// The money text rises from behind its station's canopy, above the letter
// rather than over it, and the pool's texts take turns left and right of the
// middle (and a little higher or lower), so earnings that come together at
// one station do not pile up in one place.
engine::Prefab MakePopUpPrefab(const SceneOptions& options) {
    auto made = std::make_shared<int>(0);
    return {"popupscore", [made, options](GameObject& o) {
                if (options.simulation) {  // nothing to see: the timing only
                    o.AddComponent<PopUpText>().rises = false;
                    return;
                }
                const int slot = (*made)++ % 4;
                GameObject& text = o.engine().CreateObject("Text", &o.transform());
                text.transform().SetLocalPosition(
                    {slot % 2 == 0 ? 2.3f : -2.3f, slot < 2 ? 3.f : 4.4f, 3.4f});
                auto& label = text.AddComponent<engine::Label>();
                label.color = {1.f, 0.87f, 0.22f, 1.f};
                label.fontSize = 40;
                label.bold = true;
                label.outlineWidth = 0.14f;
                label.outlineColor = kInkColour;
                label.raycastTarget = false;
                o.AddComponent<PopUpText>().text = &label;
            }};
}

glm::vec4 ParticleColour(const std::string& name) {
    if (name == "newcar") return {0.5f, 0.9f, 1.f, 1.f};
    if (name == "mergecar") return {1.f, 0.8f, 0.3f, 1.f};
    if (name == "roadunlock") return {0.85f, 0.85f, 0.8f, 1.f};
    return {1.f, 1.f, 0.6f, 1.f};
}

void BuildPools(Engine& e, const LevelData& level, const SceneOptions& options) {
    auto& pools = e.CreateObject("PoolManager").AddComponent<PoolManager>();
    for (const PoolDef& def : level.pools) {
        Pool pool;
        pool.PoolName = def.name;
        pool.PoolSize = def.size;
        if (def.name == "popupscore") {
            pool.Prefab = MakePopUpPrefab(options);
        } else if (def.name.rfind("car", 0) == 0 && def.name.size() > 4 && def.name.back() == 'x') {
            const int lvl = std::atoi(def.name.substr(3, def.name.size() - 4).c_str());
            if (lvl >= 1 && lvl <= static_cast<int>(level.carLevels.size()))
                pool.Prefab = MakeCarPrefab(level.carLevels[static_cast<size_t>(lvl - 1)]);
        } else {
            pool.Prefab = MakeParticlePrefab(def, ParticleColour(def.name));
        }
        pools.Pools.push_back(std::move(pool));
    }
}

PathCreator& MakePath(Engine& e, const std::string& name, const std::vector<glm::vec3>& points,
                      engine::Transform& parent) {
    auto& path = e.CreateObject(name, &parent).AddComponent<PathCreator>();
    path.SetPath(engine::BezierPath(points));
    return path;
}

// A point of the road's middle line, with the road's right there, at a
// distance along its going path (which runs one lane right of the middle).
struct RoadPoint {
    glm::vec3 at;
    glm::vec3 right;
};

RoadPoint RoadPointAt(const PathCreator& going, float d) {
    const glm::quat rot = going.path().GetRotationAtDistance(d, engine::EndOfPath::Stop);
    glm::vec3 right = rot * glm::vec3(1.f, 0.f, 0.f);
    right.y = 0.f;
    right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 p = going.path().GetPointAtDistance(d, engine::EndOfPath::Stop);
    return {{p.x - kLaneOffset * right.x, 0.f, p.z - kLaneOffset * right.z}, right};
}

// Lays the road body out as groups of pieces along its going path, so the
// unlock effect can drop them in one by one. Each piece is one stretch of a
// single band that follows the curve, so the pieces meet edge to edge with
// no teeth, and the centre dashes run on across them.
GameObject& MakeRoadBody(Engine& e, const std::string& name, const RoadDef& def,
                         const PathCreator& going, engine::Transform& parent) {
    GameObject& body = e.CreateObject(name, &parent);
    int total = 0;
    for (int n : def.pieceGroups) total += n;
    const float length = going.path().length();
    const float pieceLength = length / static_cast<float>(total);
    const int steps = std::max(1, static_cast<int>(std::ceil(pieceLength / kRoadStep)));
    int index = 0;
    for (size_t g = 0; g < def.pieceGroups.size(); ++g) {
        GameObject& group = e.CreateObject("Group " + std::to_string(g + 1), &body.transform());
        for (int k = 0; k < def.pieceGroups[g]; ++k, ++index) {
            const float start = static_cast<float>(index) * pieceLength;
            const RoadPoint middle = RoadPointAt(going, start + 0.5f * pieceLength);
            GameObject& piece =
                e.CreateObject("Piece " + std::to_string(k + 1), &group.transform());
            piece.transform().SetPosition(middle.at);
            auto& ribbon = piece.AddComponent<engine::RibbonRenderer>();
            for (int i = 0; i <= steps; ++i) {
                const RoadPoint p = RoadPointAt(
                    going, start + pieceLength * static_cast<float>(i) / static_cast<float>(steps));
                ribbon.points.push_back(piece.transform().InverseTransformPoint(p.at));
                ribbon.sides.push_back(p.right);
            }
            ribbon.width = kRoadWidth;
            ribbon.color = kRoadColour;
            ribbon.edgeWidth = 0.22f;
            ribbon.edgeColor = kRoadEdgeColour;
            ribbon.dashWidth = 0.26f;
            ribbon.dashLength = 1.3f;
            ribbon.dashGap = 1.1f;
            ribbon.dashPhase = start;
            ribbon.dashColor = kRoadLineColour;
            piece.SetActive(false);  // the unlock effect shows each piece at its turn
        }
    }
    return body;
}

// A station: a concrete pad with a kerb, and over it a canopy on four posts
// with the station's letter on its roof. Cars drive in under the canopy.
void AddStationLook(Engine& e, GameObject& station, const std::string& letter) {
    auto part = [&](const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 colour) {
        GameObject& o = e.CreateObject(name, &station.transform());
        o.transform().SetLocalPosition(at);
        auto& box = o.AddComponent<engine::BoxRenderer>();
        box.size = size;
        box.color = colour;
        return &box;
    };
    part("Kerb", {0, 0.1f, 0}, {7.4f, 0.2f, 7.4f}, kKerbColour);
    part("Pad", {0, 0.2f, 0}, {6.8f, 0.3f, 6.8f}, kPadColour);
    for (float x : {-2.3f, 2.3f})
        for (float z : {-2.3f, 2.3f}) part("Post", {x, 1.3f, z}, {0.32f, 2.2f, 0.32f}, kPostColour);
    part("CanopyRim", {0, 2.45f, 0}, {5.9f, 0.3f, 5.9f}, kCanopyRimColour);
    engine::BoxRenderer* roof = part("Canopy", {0, 2.62f, 0}, {5.4f, 0.12f, 5.4f}, kCanopyColour);
    roof->label = letter;
    roof->labelColor = {1.f, 1.f, 1.f, 1.f};
    roof->labelOutline = 0.08f;
    roof->labelOutlineColor = kInkColour;
}

struct Network {
    StationManager* stations = nullptr;
    RoadsManager* roads = nullptr;
};

Network BuildNetwork(Engine& e, const LevelData& level, CameraManager& cameras) {
    auto& registry = e.CreateObject("Stations").AddComponent<Stations>();
    std::vector<Station> stationRecords;
    std::vector<StationData*> byId(26, nullptr);
    for (size_t i = 0; i < level.stations.size(); ++i) {
        const StationDef& def = level.stations[i];
        GameObject& obj = e.CreateObject("Station " + IDName(def.id));
        obj.tag = "Station";
        obj.layer = kStationLayer;
        obj.transform().SetPosition(def.position);
        auto& station = obj.AddComponent<StationData>();
        station.stationID = def.id;
        auto& trigger = obj.AddComponent<engine::BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {5.f, 4.f, 5.f};
        trigger.center = {0, 1.f, 0};
        AddStationLook(e, obj, IDName(def.id));
        // The lock is an object of its own: the station object stays hidden
        // while locked, and the lock fades when it is bought.
        GameObject& lock = e.CreateObject("Lock " + IDName(def.id));
        lock.transform().SetPosition(def.position + glm::vec3(0, 4.f, 0));
        auto& lockSprite = lock.AddComponent<engine::SpriteRenderer>();
        lockSprite.sprite = "lock";
        Station record;
        record.station = &station;
        record.lockImage = &lockSprite;
        record.stationPrice = def.price;
        record.SetRoadNum("Station " + std::to_string(i + 1));
        stationRecords.push_back(record);
        registry._stations.push_back(&station);
        byId[static_cast<size_t>(def.id)] = &station;
    }

    auto& stationManager = e.CreateObject("StationManager").AddComponent<StationManager>();
    stationManager.cameraManager = &cameras;
    stationManager._stations = stationRecords;

    GameObject& roadsObject = e.CreateObject("Roads");
    auto& roads = roadsObject.AddComponent<RoadsManager>();
    roads.cameraManager = &cameras;
    for (size_t r = 0; r < level.roads.size(); ++r) {
        const RoadDef& def = level.roads[r];
        const std::string name = "Road " + std::to_string(r + 1);
        RoadsData data;
        data.GoingStationID = def.going;
        data.CommingStationID = def.comming;
        data.PriceForNewRoad = def.price;
        data.SetRoadNum(name);
        data.GoingRoad = &MakePath(e, name + " Going", def.goingPath, roadsObject.transform());
        data.CommingRoad =
            &MakePath(e, name + " Comming", def.commingPath, roadsObject.transform());
        data.Road = &MakeRoadBody(e, name, def, *data.GoingRoad, roadsObject.transform());
        auto& effect = data.Road->AddComponent<RoadUnlockEffect>();
        effect.cameraManager = &cameras;
        for (engine::Transform* group : data.Road->transform().children())
            effect.parentRoad.push_back(group);
        // Locked roads stay hidden until they are bought.
        data.Road->SetActive(false);
        data.GoingRoad->gameObject().SetActive(false);
        data.CommingRoad->gameObject().SetActive(false);
        roads.roads.push_back(data);
    }

    // Each station's outgoing paths, in the order of the roads that touch it.
    for (const StationDef& def : level.stations) {
        StationData* station = byId[static_cast<size_t>(def.id)];
        for (int r : def.paths) {
            const RoadsData& road = roads.roads[static_cast<size_t>(r)];
            ConnectedStations entry;
            entry.GoingPoints = road.GoingStationID == def.id ? road.GoingRoad : road.CommingRoad;
            station->_connectedPaths.push_back(entry);
        }
    }
    return {&stationManager, &roads};
}

// One purchase button of the bottom bar: a face, a title, a price label, the
// line that says what unlocks a locked MAX, and the play-advert badge (hidden
// until an advert is offered), a pill on the top edge that covers no text.
struct PurchaseButton {
    engine::Button* button = nullptr;
    engine::Label* price = nullptr;
    GameObject* badge = nullptr;
    PurchaseButtonFace* face = nullptr;
};

PurchaseButton MakePurchaseButton(Engine& e, engine::Transform& parent, const std::string& name,
                                  const std::string& title, float x) {
    PurchaseButton out;
    out.button = &hud::PushButton(e, parent, name, {x, 560}, {164, 150}, "button", kBuyFace);
    engine::Transform& t = out.button->transform();
    engine::Label& titleLabel =
        hud::Text(e, t, "Title", {0, -30}, {160, 50}, title, 30, kBuyInk, true);
    out.price = &hud::Text(e, t, "Price", {0, 28}, {160, 50}, "", 32, kBuyInk);
    engine::Label& needs = hud::Text(e, t, "Needs", {0, 50}, {160, 30}, "", 19, kBuyInk, true);
    engine::Image& badge =
        hud::Picture(e, t, "WatchAd", {0, -75}, {104, 38}, "round-pill", {1, 1, 1, 1});
    // U+25B6, a play sign.
    hud::Text(e, badge.transform(), "Label", {0, 0}, {104, 38}, "\xE2\x96\xB6 AD", 22, kAdvertFace,
              true);
    badge.gameObject().SetActive(false);
    out.badge = &badge.gameObject();

    auto& face = out.button->gameObject().AddComponent<PurchaseButtonFace>();
    face.button = out.button;
    face.badge = out.badge;
    face.title = &titleLabel;
    face.price = out.price;
    face.needs = &needs;
    face.buy = {kBuyFace, kBuyInk};
    face.advert = {kAdvertFace, {1, 1, 1, 1}};
    face.unavailable = {{0.74f, 0.76f, 0.74f, 1.f}, {0.42f, 0.44f, 0.46f, 1.f}};
    out.face = &face;
    return out;
}

struct Hud {
    engine::Canvas* canvas = nullptr;
    engine::Label* money = nullptr;
    PurchaseButton road, station, car, merge;
};

Hud BuildHud(Engine& e) {
    Hud hud;
    GameObject& canvasObject = e.CreateObject("UICanvas");
    hud.canvas = &canvasObject.AddComponent<engine::Canvas>();
    canvasObject.AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
    canvasObject.transform().SetLocalPosition({360, 640, 0});

    engine::Label& label = hud::Text(e, canvasObject.transform(), "MoneyText", {0, -560}, {420, 90},
                                     "", 60, {1, 1, 1, 1}, true);

    // The four purchase buttons along the bottom, in the order the player meets them.
    const float xs[] = {-270, -90, 90, 270};
    const char* names[] = {"AddRoad", "AddStation", "AddCar", "Merge"};
    const char* titles[] = {"ROAD", "STATION", "CAR", "MERGE"};
    PurchaseButton* slots[] = {&hud.road, &hud.station, &hud.car, &hud.merge};
    for (int i = 0; i < 4; ++i)
        *slots[i] = MakePurchaseButton(e, canvasObject.transform(), names[i], titles[i], xs[i]);
    hud.money = &label;
    return hud;
}

template <class Manager>
void LinkButton(Manager& manager, const PurchaseButton& b, engine::Button*& button,
                engine::GameObject*& badge) {
    button = b.button;
    badge = b.badge;
    manager.priceText = b.price;
    manager.activeSprite = "button";
    manager.disactiveSprite = "button-off";
}

// The purchase managers, and the buttons that buy through the HUD controller.
UIManager& BuildPurchases(Engine& e, const LevelData& level, const Hud& hud,
                          const Network& network) {
    auto& cars = e.CreateObject("CarSpawnerManager").AddComponent<CarSpawnerManager>();
    cars.incrementalPrice = level.tuning.carPriceIncrement;
    cars.maxCarsInGame = level.tuning.maxCarsInGame;
    LinkButton(cars, hud.car, cars.addCarButton, cars.watchAdsButton);

    GameObject& mergeObject = e.CreateObject("MergeManager");
    auto& merge = mergeObject.AddComponent<MergeManager>();
    merge.incrementalPrice = level.tuning.mergePriceIncrement;
    merge.maxLevel = static_cast<int>(level.carLevels.size());
    merge.mergeAnimationDuration = level.tuning.mergeAnimationDuration;
    LinkButton(merge, hud.merge, merge.mergeCarButton, merge.watchAdButton);
    const glm::vec3 centre = level.tuning.mergePoint;
    auto point = [&](const char* name, glm::vec3 at) {
        GameObject& o = e.CreateObject(name, &mergeObject.transform());
        o.transform().SetPosition(at);
        return &o.transform();
    };
    merge.centreMergePoint = point("CentreMergePoint", centre);
    merge.leftMergePoint = point("LeftMergePoint", centre + glm::vec3(-3.5f, 0, 0));
    merge.rightMergePoint = point("RightMergePoint", centre + glm::vec3(3.5f, 0, 0));

    StationManager* stations = network.stations;
    RoadsManager* roads = network.roads;
    LinkButton(*stations, hud.station, stations->addStationBtn, stations->watchAdButton);
    LinkButton(*roads, hud.road, roads->addRoadBtn, roads->watchAdButton);
    // A locked MAX says what unlocks it.
    engine::Ref<RoadsManager> roadsRef(roads);
    engine::Ref<CarSpawnerManager> carsRef(&cars);
    hud.road.face->unlockedBy = [roadsRef] {
        return roadsRef ? PurchaseButtonFace::NextRoadNeeds(*roadsRef) : std::string();
    };
    hud.car.face->unlockedBy = [carsRef, roadsRef] {
        return carsRef ? PurchaseButtonFace::MoreCarsNeed(*carsRef, roadsRef.get()) : std::string();
    };

    // The HUD controller decides between coins, a paced interstitial and a rewarded video.
    hud.road.button->onClick.AddListener([] {
        if (UIManager::Instance) UIManager::Instance->AddNewRoad();
    });
    hud.station.button->onClick.AddListener([] {
        if (UIManager::Instance) UIManager::Instance->UnlockNewStation();
    });
    hud.car.button->onClick.AddListener([] {
        if (UIManager::Instance) UIManager::Instance->AddCar();
    });
    hud.merge.button->onClick.AddListener([] {
        if (UIManager::Instance) UIManager::Instance->MergeCar();
    });

    // Made last, so its start validates the buttons after every manager has registered.
    e.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
    auto& ui = e.CreateObject("UIManager").AddComponent<UIManager>();
    ui._moneyText = hud.money;
    return ui;
}

CameraManager& BuildCamera(Engine& e, const LevelData& level, engine::Canvas& canvas) {
    const TuningDef& t = level.tuning;
    auto& input = e.CreateObject("InputController").AddComponent<InputController>();
    input.controllSensitivity = t.dragSensitivity;

    GameObject& start = e.CreateObject("CameraStartingPoint");
    start.transform().SetPosition(t.cameraStart);

    GameObject& rig = e.CreateObject("CameraRig");
    rig.transform().SetPosition({t.cameraStart.x, t.cameraHeight, t.cameraStart.z});
    auto makeCamera = [&](const char* name, int priority) {
        GameObject& cam = e.CreateObject(name, &rig.transform());
        cam.transform().SetLocalEulerAngles({t.cameraPitch, 0, 0});
        auto& vcam = cam.AddComponent<engine::VirtualCamera>();
        // The map is framed between the HUD's bands and left of the advert
        // buttons down the right edge, so the stations east of the middle stay
        // clear of them as the map grows.
        vcam.lensShift = {kMapShift, 0.f};
        vcam.SetPriority(priority);
        return &vcam;
    };
    engine::VirtualCamera* movement = makeCamera("MovementCamera", 1);
    auto& drag = movement->gameObject().AddComponent<CameraMovement>();
    drag.clpamX = {t.clampX[0], t.clampX[1]};
    drag.clpamZ = {t.clampZ[0], t.clampZ[1]};

    auto& director = rig.AddComponent<CameraManager>();
    director.movementCamera = movement;
    director.stateUnlockCamera = makeCamera("StateUnlockCamera", 0);
    director.roadUnlockCamera = makeCamera("RoadUnlockCamera", 0);
    director.timeForCameraSwitching = t.timeForCameraSwitching;
    director.delayForUnlock = t.delayForUnlock;
    director.offset = t.cameraOffset;
    director.startingPoint = &start.transform();
    director.UICanvas = &canvas;
    // The rig climbs once for every station after the two open from the first run.
    director.highestRigHeight =
        CameraManager::kDefaultRigHeight +
        CameraManager::kRigRisePerStation * static_cast<float>(level.stations.size() - 2);
    return director;
}

glm::vec4 Darker(glm::vec4 c, float k) {
    return {glm::vec3(c) * k, c.w};
}

glm::vec4 Lighter(glm::vec4 c, float k) {
    return {glm::mix(glm::vec3(c), glm::vec3(1.f), k), c.w};
}

// Each level is its own kind of vehicle, so a level reads by shape as well as
// by colour: a small car, a pickup, a van, a bus (then round again). Local +z
// is forward; parts go from the bottom up, wheels first.
std::vector<engine::ModelRenderer::Part> VehicleParts(int level, glm::vec4 colour) {
    using Part = engine::ModelRenderer::Part;
    std::vector<Part> parts;
    auto wheels = [&](float halfWidth, float front, float back) {
        for (float z : {front, back})
            for (float x : {-halfWidth, halfWidth})
                parts.push_back({{x, 0.3f, z}, {0.32f, 0.6f, 0.62f}, kTyreColour});
    };
    const glm::vec4 roof = Lighter(colour, 0.25f);
    switch ((level - 1) % 4) {
        case 0:  // a small car: a low body and a glass cabin under its roof
            wheels(0.56f, 0.74f, -0.74f);
            parts.push_back({{0, 0.56f, 0}, {1.36f, 0.5f, 2.36f}, colour});
            parts.push_back({{0, 1.0f, -0.18f}, {1.16f, 0.4f, 1.2f}, kGlassColour});
            parts.push_back({{0, 1.23f, -0.22f}, {1.18f, 0.08f, 1.04f}, roof});
            break;
        case 1:  // a pickup: a cab at the front and an open bed behind
            wheels(0.6f, 0.82f, -0.8f);
            parts.push_back({{0, 0.58f, 0}, {1.44f, 0.52f, 2.56f}, colour});
            parts.push_back({{0, 1.06f, 0.42f}, {1.24f, 0.46f, 0.9f}, kGlassColour});
            parts.push_back({{0, 1.31f, 0.4f}, {1.26f, 0.08f, 0.8f}, roof});
            parts.push_back({{0, 0.86f, -0.62f}, {1.2f, 0.06f, 1.12f}, Darker(colour, 0.55f)});
            break;
        case 2:  // a van: a tall box with a windscreen band and a roof stripe
            wheels(0.6f, 0.86f, -0.86f);
            parts.push_back({{0, 0.86f, 0}, {1.44f, 1.08f, 2.6f}, colour});
            parts.push_back({{0, 1.1f, 1.16f}, {1.3f, 0.42f, 0.32f}, kGlassColour});
            parts.push_back({{0, 1.42f, -0.1f}, {1.46f, 0.06f, 0.6f}, {1.f, 1.f, 1.f, 1.f}});
            break;
        default:  // a bus: long and tall, a band of windows all round, a pale roof
            wheels(0.62f, 0.96f, -0.96f);
            parts.push_back({{0, 0.9f, 0}, {1.5f, 1.16f, 2.8f}, colour});
            parts.push_back({{0, 1.14f, 0.02f}, {1.54f, 0.38f, 2.62f}, kGlassColour});
            parts.push_back({{0, 1.5f, 0}, {1.4f, 0.08f, 2.64f}, Lighter(colour, 0.6f)});
            break;
    }
    // Drawn a little larger than the body that collides, to read at phone
    // size; the lanes are wide enough for it.
    for (Part& p : parts) {
        p.center *= kCarLook;
        p.size *= kCarLook;
    }
    return parts;
}

engine::BadgeRenderer::Shape BadgeShapeFor(int level) {
    using Shape = engine::BadgeRenderer::Shape;
    const Shape shapes[] = {Shape::Circle, Shape::Square, Shape::Hexagon, Shape::Star};
    return shapes[(level - 1) % 4];
}

}  // namespace

engine::Prefab MakeCarPrefab(const CarLevelDef& def) {
    return {CarLevels::PoolName(def.level), [def](GameObject& o) {
                o.tag = "Car";
                o.layer = kCarLayer;
                auto& car = o.AddComponent<CarMechanics>();
                car._level = def.level;
                car._money = def.money;
                car.layer = engine::LayerMask::GetMask({kCarLayer});
                auto& body = o.AddComponent<engine::BoxCollider>();
                body.size = {1.4f, 1.2f, 2.4f};
                body.center = {0, 0.6f, 0};
                o.AddComponent<engine::ModelRenderer>().parts = VehicleParts(def.level, def.color);
                // The level over the car, upright whichever way it drives and
                // big enough to read on a phone.
                auto& badge = o.AddComponent<engine::BadgeRenderer>();
                badge.shape = BadgeShapeFor(def.level);
                badge.offset = {0, 4.2f, 0};
                badge.worldSize = 1.5f;
                badge.minimumPixels = 36.f;
                badge.color = def.color;
                badge.outlineColor = kInkColour;
                badge.outline = 0.1f;
                badge.text = std::to_string(def.level);
                badge.textColor = {1.f, 1.f, 1.f, 1.f};
                badge.textSize = 0.56f;
                GameObject& eye = o.engine().CreateObject("RaycastPoint", &o.transform());
                eye.transform().SetLocalPosition({0, 0.6f, 1.3f});
                car.RaycastPoint = &eye.transform();
                GameObject& trail = o.engine().CreateObject("Trail", &o.transform());
                trail.transform().SetLocalPosition({0, 0.3f, -1.4f});
                auto& fx = trail.AddComponent<engine::ParticleSystem>();
                fx.loop = true;
                fx.startColor = {def.color.x, def.color.y, def.color.z, 0.8f};
                trail.SetActive(false);
                car.trail = &trail;
            }};
}

void BuildGameScene(Engine& e, const LevelData& level, char decimalSeparator,
                    const SceneOptions& options) {
    BuildPersistentManagers(e, level, options);
    BuildPools(e, level, options);
    auto& config = e.CreateObject("Configurations").AddComponent<Configurations>();
    config.normalSpeed = level.tuning.normalSpeed;
    config.fastSpeed = level.tuning.fastSpeed;
    config.deltaSpeed = level.tuning.deltaSpeed;
    // Start runs in creation order: the camera before the stations it parks
    // at, the roads before the car spawner draws respawn paths on them.
    const Hud hud = BuildHud(e);
    CameraManager& cameras = BuildCamera(e, level, *hud.canvas);
    const Network network = BuildNetwork(e, level, cameras);
    UIManager& ui = BuildPurchases(e, level, hud, network);
    if (auto* formatter = e.FindObjectOfType<MoneyConverter>())
        formatter->decimalSeparator = decimalSeparator;
    BuildBoostHud(e, level, hud.canvas->transform(), ui, config, decimalSeparator);
    e.CreateObject("InternetManager").AddComponent<InternetManager>();
    e.CreateObject("InterstitialLoader").AddComponent<InterstitialLoader>().maxTime =
        level.tuning.interstitialSeconds;
}

void OpenRoadsForTesting(Engine& e, int count) {
    (void)e;
    RoadsManager* roads = RoadsManager::Instance;
    if (!roads || !Stations::Instance) return;
    for (int r = roads->noOfUnlockedRoads; r < count && r < static_cast<int>(roads->roads.size());
         ++r) {
        RoadsData& road = roads->roads[static_cast<size_t>(r)];
        road.Road->SetActive(true);
        road.GoingRoad->gameObject().SetActive(true);
        road.CommingRoad->gameObject().SetActive(true);
        for (StationData* s : Stations::Instance->GetStations()) {
            if (s->stationID == road.GoingStationID) s->UnlockPath();
            if (s->stationID == road.CommingStationID) s->UnlockPath();
        }
        roads->noOfUnlockedRoads = r + 1;
    }
}
