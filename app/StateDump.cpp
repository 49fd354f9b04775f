/*
 * Builds JSON snapshots of the running game. DumpState passes one object through a chain of group
 * functions; they find live components through static instance pointers, accessors or a scene
 * search, and write their fields under a top-level key named after the component. A component that
 * isn't found usually leaves its key out, so a missing key means "not there" and a null inside a
 * record means "reference not set". The small converters ahead of the group functions set the
 * written form of numbers, vectors, labels, buttons and scene objects. DumpStore stands apart and
 * copies the key-value store, which DumpState doesn't include.
 */
#include "app/StateDump.h"

#include <cmath>

#include "app/SaveNotice.h"
#include "game/boosts/AwardCoins.h"
#include "game/boosts/DroneButton.h"
#include "game/boosts/InterstitialLoader.h"
#include "game/boosts/ParticleButton.h"
#include "game/boosts/Popup.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraFollow.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMovement.h"
#include "game/presentation/InputController.h"
#include "game/presentation/Splash.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/PurchaseButtonFace.h"
#include "game/progression/RoadUnlockEffect.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/network/Network.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "services/AirbridgeManager.h"
#include "services/FPSLabel.h"
#include "services/InternetManager.h"
#include "services/InterstitialAdManager.h"
#include "services/RewardedAdManager.h"
#include "services/StoreReviewManager.h"
#include "services/ZB_AnalyticsManager.h"
#include "services/ZorbelSdkManager.h"

using engine::Json;

// The result is one flat object with the store's own keys. The JSON type follows the entry's kind,
// so an Int 1 comes out as a number and a String "1" as text, and a reader can tell them apart.
Json DumpStore(engine::Engine& e) {
    Json store = Json::object();
    for (const auto& entry : e.store().AllEntries()) {
        // There is no default case: an entry of a further kind would drop out of the result
        // without an error, so a new Kind needs its own case here.
        switch (entry.kind) {
            case engine::KeyValueStore::Entry::Kind::Int:
                store[entry.key] = entry.i;
                break;
            case engine::KeyValueStore::Entry::Kind::Float:
                store[entry.key] = entry.f;
                break;
            case engine::KeyValueStore::Entry::Kind::String:
                store[entry.key] = entry.s;
                break;
        }
    }
    return store;
}

namespace {

// How a field is written: numbers and flags as they are (a float that is not
// finite as null), enumerations as their numbers, station letters as letters,
// and a reference to a scene thing by what a rule can check of it: a label by
// its text, an image by its fill and alpha, a button by whether it is shown and
// pressable, a scene object by whether it is shown, a transform by its world
// position, a path by its object's name. An unset reference is null.

Json Number(double v) {
    // JSON has no way to write NaN or infinity, hence the null. A float is widened to double on
    // the way in, so 0.1f becomes about 0.1000000015; compare dumped values with a tolerance
    // rather than for equality.
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// The components are checked one by one, so a bad one doesn't hide the others: (1, NaN, 3) gives
// [1, null, 3], still three long.
Json Vec(const glm::vec3& v) {
    return {Number(v.x), Number(v.y), Number(v.z)};
}

// The argument's type picks between the two overloads, so the array's length shows which kind of
// vector the field is.
Json Vec(const glm::vec2& v) {
    return {Number(v.x), Number(v.y)};
}

// The order is x, y, z, w, with alpha last, which is also where ImageOf reads it.
Json Colour(const glm::vec4& c) {
    return {Number(c.x), Number(c.y), Number(c.z), Number(c.w)};
}

// The cast is explicit so that scoped enumerations work too. The number is the enumerator's value,
// so inserting or reordering enumerators changes the dump without any compile error; anything that
// compares dumps has to follow.
template <class T>
int Enum(T value) {
    return static_cast<int>(value);
}

// The null test comes first, so an unset reference is false just like a hidden object. Where the
// two must be told apart, use ObjectOf or ButtonOf, which give null for unset.
template <class C>
bool Shown(const C* part) {
    return part && part->gameObject().activeInHierarchy();
}

// Null means there is no label and "" means a label with empty text; the two stay distinct.
Json Text(const engine::Label* label) {
    return label ? Json(label->text) : Json(nullptr);
}

// A list of pairs that each start with a string becomes a JSON object, which is how the records in
// this code are built. Returning nullptr gives JSON null.
Json ObjectOf(const engine::GameObject* o) {
    if (!o) return nullptr;
    return {{"name", o->name}, {"active", o->activeInHierarchy()}};
}

// The two flags are kept apart because they answer different questions: a button may be on screen
// and refuse presses, or be hidden while its interactable flag is still true.
Json ButtonOf(const engine::Button* b) {
    if (!b) return nullptr;
    return {{"name", b->gameObject().name},
            {"active", b->gameObject().activeInHierarchy()},
            {"interactable", b->interactable}};
}

// The alpha is that of the image's own colour, so an image faded to 0 can still report active as
// true.
Json ImageOf(const engine::Image* image) {
    if (!image) return nullptr;
    return {{"name", image->gameObject().name},
            {"active", image->gameObject().activeInHierarchy()},
            {"fillAmount", Number(image->fillAmount())},
            {"alpha", Number(image->color.w)}};
}

// Takes the transform itself; the template below leads here for other components.
Json PlaceOf(const engine::Transform* t) {
    if (!t) return nullptr;
    return {{"name", t->gameObject().name},
            {"active", t->gameObject().activeInHierarchy()},
            {"position", Vec(t->position())}};
}

// Accepts any component and forwards its transform. When the argument is a plain Transform both
// overloads fit equally well and the non-template one wins, so the forwarding call ends there
// instead of calling itself.
template <class C>
Json PlaceOf(const C* part) {
    return part ? PlaceOf(&part->transform()) : Json(nullptr);
}

// Gives the priority where the other scene references give an active flag, so the cameras of one
// dump can be compared by it.
Json CameraOf(const engine::VirtualCamera* camera) {
    if (!camera) return nullptr;
    return {{"name", camera->gameObject().name},
            {"priority", camera->Priority()},
            {"position", Vec(camera->transform().position())}};
}

// Only the object's name is kept, so two paths on objects of the same name look alike in the dump.
// Callers that hold a smart pointer pass get().
Json PathName(const PathCreator* path) {
    return path ? Json(path->gameObject().name) : Json(nullptr);
}

// Goes through IDName, as the station records do, so a station reads the same wherever it is
// mentioned and can be matched across sections.
Json StationName(const StationData* station) {
    return station ? Json(IDName(station->stationID)) : Json(nullptr);
}

// The shared pointer is taken by reference, so reading the name adds no owner to the clip.
Json ClipName(const std::shared_ptr<const engine::AudioClip>& clip) {
    return clip ? Json(clip->name) : Json(nullptr);
}

// Playing, mute and volume are written separately because silence can have different causes: a
// source may be playing and still be muted or at volume 0.
Json SourceOf(const engine::AudioSource* source) {
    if (!source) return nullptr;
    return {{"clip", ClipName(source->clip)},
            {"isPlaying", source->isPlaying()},
            {"loop", source->loop},
            {"mute", source->mute},
            {"volume", Number(source->volume)}};
}

// The button's name and its effect are separate levels, so a button without an effect still gets a
// record.
Json ParticleOf(const ParticleButton* button) {
    if (!button) return nullptr;
    Json particle = nullptr;
    // The value starts as null and is replaced only when an effect is attached, so the "particle"
    // key is present either way.
    if (button->particle)
        particle = {{"name", button->particle->gameObject().name},
                    {"playCount", button->particle->playCount()}};
    return {{"name", button->gameObject().name}, {"particle", particle}};
}

// Listeners of a static event: who would hear it now.
template <class E>
Json Listeners(const E& event) {
    // The events passed here are static members, so the count belongs to the class and not to one
    // object. Listeners left over from an earlier object would still be counted.
    return event.Count();
}

// Without a UIManager the key is left out altogether. DumpPopups depends on the same instance, so
// the two sections appear or are missing together.
void DumpUIManager(Json& state) {
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    // Several fields are written twice, once as the reference and once as a plain value that is
    // easier to test. They differ at the edges: with no money label _moneyText is null but
    // moneyText is "", and a hidden seconds label holding "12" gives secondsText "12" but
    // multiplierSeconds "".
    state["UIManager"] = {
        {"Instance", true},
        // The wallet.
        {"money", Number(ui->money)},
        {"_moneyText", Text(ui->_moneyText)},
        {"moneyText", ui->_moneyText ? ui->_moneyText->text : ""},
        {"canMultiply", ui->canMultiply},
        {"OnClick", Listeners(UIManager::OnClick)},
        // The cash multiplier.
        {"isCashMultiplierActive", ui->isCashMultiplierActive},
        {"isSpeedBoostActive", ui->isSpeedBoostActive},
        {"cashMultiplierClockObject", ObjectOf(ui->cashMultiplierClockObject)},
        {"secondsText", Text(ui->secondsText)},
        {"multiplierSeconds",
         ui->secondsText && Shown(ui->secondsText) ? ui->secondsText->text : ""},
        {"cashMultiplierClockObjectFillBar", ImageOf(ui->cashMultiplierClockObjectFillBar)},
        {"TapTapProgressBar", PlaceOf(ui->TapTapProgressBar)},
        {"tapBarShown", Shown(ui->TapTapProgressBar)},
        {"point", PlaceOf(ui->point)},
        // The advert buttons and offer popups: shown or not.
        {"feverModeButton", Shown(ui->feverModeButton)},
        {"cashMultiplierButton", Shown(ui->cashMultiplierButton)},
        {"cashRewardButton", Shown(ui->cashRewardButton)},
        {"feverModePopUp", Shown(ui->feverModePopUp)},
        {"cashMultiplierPopup", Shown(ui->cashMultiplierPopup)},
        {"cashRewardPopup", Shown(ui->cashRewardPopup)},
        {"popupBg", ImageOf(ui->popupBg)},
        {"backdropAlpha", ui->popupBg ? Number(ui->popupBg->color.w) : Json(nullptr)},
        {"feverModeParticleButton", ParticleOf(ui->feverModeParticleButton)},
        {"cashMultiplierParticleButton", ParticleOf(ui->cashMultiplierParticleButton)},
        {"cashRewardParticleButton", ParticleOf(ui->cashRewardParticleButton)},
        {"buttonAnimated", Listeners(UIManager::buttonAnimated)},
        {"cashRewardOffered", ui->cashRewardOffered}};
}

// Popups are reached through the UIManager's three references and not by a scene search, so one
// that the UIManager doesn't refer to won't be listed.
void DumpPopups(Json& state) {
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    Json popups = Json::object();
    // The list is fixed: a new popup on the UIManager has to be added here as well as in
    // DumpUIManager.
    for (const Popup* p : {ui->feverModePopUp, ui->cashMultiplierPopup, ui->cashRewardPopup}) {
        if (!p) continue;
        // Records are keyed by object name, so two popups sharing a name would leave just the
        // later one. Only the x scale is written, which describes the popup fully as long as it is
        // scaled evenly; (0.5, 1, 1) would read as 0.5.
        popups[p->gameObject().name] = {{"active", Shown(p)},
                                        {"position", Vec(p->transform().position())},
                                        {"scale", Number(p->transform().localScale().x)},
                                        {"ClaimButton", ButtonOf(p->ClaimButton)},
                                        {"noThanksButton", ButtonOf(p->noThanksButton)},
                                        {"targetButton", PlaceOf(p->targetButton)},
                                        {"adButtonType", Enum(p->adButtonType)}};
    }
    // This count sits beside the popup records in the same object, so code that walks "Popup" must
    // expect one entry that is a number and not a record.
    popups["FevermodeClaim"] = Listeners(Popup::FevermodeClaim);
    state["Popup"] = popups;
    Json particles = Json::object();
    // Unset buttons are skipped before the call, so no entry here is null, unlike the same buttons
    // under "UIManager", where ParticleOf may return null.
    for (const ParticleButton* b : {ui->feverModeParticleButton, ui->cashMultiplierParticleButton,
                                    ui->cashRewardParticleButton})
        if (b) particles[b->gameObject().name] = ParticleOf(b);
    state["ParticleButton"] = particles;
}

// Follows the fields one to one, under their own names. Unset references are null except for
// feverTimerText, which is reduced to its text and gives "" both for a missing label and for an
// empty one.
void DumpConfigurations(Json& state) {
    Configurations* c = Configurations::Instance;
    if (!c) return;
    state["Configurations"] = {{"Instance", true},
                               {"normalSpeed", Number(c->normalSpeed)},
                               {"fastSpeed", Number(c->fastSpeed)},
                               {"deltaSpeed", Number(c->deltaSpeed)},
                               {"moveSpeed", Number(c->moveSpeed)},
                               {"canPlayTrail", c->canPlayTrail},
                               {"canCountTime", c->canCountTime},
                               {"currentTime", Number(c->currentTime)},
                               {"maximumTime", Number(c->maximumTime)},
                               {"clickCount", c->clickCount},
                               {"feverMode", c->feverMode},
                               {"tapFillBar", ImageOf(c->tapFillBar)},
                               {"FeverTimer", ObjectOf(c->FeverTimer)},
                               {"tapProgressBar", ObjectOf(c->tapProgressBar)},
                               {"feverBar", ImageOf(c->feverBar)},
                               {"feverTime", Number(c->feverTime)},
                               {"feverTimerText", c->feverTimerText ? c->feverTimerText->text : ""},
                               {"currentNoOfTaps", c->currentNoOfTaps},
                               {"currentTapsText", Text(c->currentTapsText)},
                               {"elapsTime", Number(c->elapsTime)},
                               {"totalNoOfTaps", c->totalNoOfTaps},
                               {"tempTaps", c->tempTaps},
                               {"feverModeButton", ButtonOf(c->feverModeButton)},
                               {"feverModeBuyingMethod", Enum(c->feverModeBuyingMethod)}};
}

// These are the fields held in memory by the SaveSystem object. Nothing is read from the key-value
// store here, so what is stored has to be checked with DumpStore.
void DumpSaveSystem(Json& state) {
    SaveSystem* save = SaveSystem::Instance;
    if (!save) return;
    Json cars = Json::array();
    // An array rather than an object keyed by Name: it keeps the order of the records and lets
    // duplicates show. Two records named alike with counts 2 and 3 both appear, and no records
    // gives [].
    for (const CarInfo& info : save->_carInfo)
        cars.push_back({{"Name", info.Name}, {"Count", info.Count}});
    state["SaveSystem"] = {{"Instance", true},
                           {"_carInfo", cars},
                           {"NumOfCars", save->NumOfCars},
                           {"NumOfRoadsUnlocked", save->NumOfRoadsUnlocked},
                           {"NumOfStationsUnlocked", save->NumOfStationsUnlocked},
                           {"CurrentCarPrice", Number(save->CurrentCarPrice)},
                           {"CurrentMergePrice", Number(save->CurrentMergePrice)},
                           {"Money", Number(save->Money)},
                           {"Music", save->Music},
                           {"SFX", save->SFX}};
    // This block comes after the early return, so the converter is reported only when a SaveSystem
    // exists too. The separator is wrapped in a one-character string because a bare char counts as
    // an integer: '.' would be written as 46.
    if (MoneyConverter* money = MoneyConverter::Instance)
        state["MoneyConverter"] = {{"Instance", true},
                                   {"decimalSeparator", std::string(1, money->decimalSeparator)}};
}

// One road has two directions, each a path and a station letter. The paths are given by name, so
// they can be matched with _pathCreator in the car records and GoingPoints in the station records.
Json RoadRecord(const RoadsData& road) {
    return {{"Road", ObjectOf(road.Road)},
            {"GoingRoad", PathName(road.GoingRoad)},
            {"GoingStationID", IDName(road.GoingStationID)},
            {"CommingRoad", PathName(road.CommingRoad)},
            {"CommingStationID", IDName(road.CommingStationID)},
            {"PriceForNewRoad", Number(road.PriceForNewRoad)},
            {"_roadNum", road._roadNum}};
}

// The stations and the pools need their managers, but the cars come from a scene search, so
// "Traffic" and "CarMechanics" are written even when both managers are absent.
void DumpNetwork(engine::Engine& e, Json& state) {
    if (auto* stations = Stations::Instance) {
        Json list = Json::array();
        for (StationData* s : stations->GetStations()) {
            Json paths = Json::array();
            // The paths stay nested under their station, in the station's own order. A connection
            // without a path keeps its entry with a null GoingPoints, so its PathState isn't lost.
            for (const ConnectedStations& p : s->_connectedPaths)
                paths.push_back({{"GoingPoints", PathName(p.GoingPoints.get())},
                                 {"PathState", Enum(p.PathState)}});
            list.push_back({{"stationID", IDName(s->stationID)},
                            {"stationState", Enum(s->stationState)},
                            {"_connectedPaths", paths},
                            {"noOfUnlockedPaths", s->noOfUnlockedPaths},
                            {"carCount", s->carCount}});
        }
        state["Stations"] = {{"Instance", true}, {"_stations", list}};
    }
    Json cars = Json::array();
    for (CarMechanics* car : e.FindObjectsOfType<CarMechanics>()) {
        // Null results are skipped before a row is made, and carsOnMap is the number of rows: five
        // results with one null among them give 4.
        if (!car) continue;
        // The casts fix the written types whatever the fields are declared as: the flags come out
        // as true or false, and the distance has float precision.
        cars.push_back({{"name", car->gameObject().name},
                        {"trail", ObjectOf(car->trail)},
                        {"_pathCreator", PathName(car->_pathCreator.get())},
                        {"_level", car->_level},
                        {"distanceTravelled", Number(static_cast<float>(car->distanceTravelled))},
                        {"canFollow", static_cast<bool>(car->canFollow)},
                        {"_money", Number(car->_money)},
                        {"cantrigger", static_cast<bool>(car->cantrigger)},
                        {"layer", car->layer},
                        {"RaycastPoint", PlaceOf(car->RaycastPoint)},
                        {"selectedForMerge", static_cast<bool>(car->selectedForMerge)},
                        {"pathCounter", car->pathCounter}});
    }
    // The count is taken from the finished array, so it agrees with the length of "CarMechanics"
    // in the same dump.
    state["Traffic"] = {{"carsOnMap", cars.size()}};
    state["CarMechanics"] = cars;
    if (auto* pools = PoolManager::Instance) {
        Json available = Json::object();
        // Pools are keyed by PoolName, so a repeated name would overwrite the earlier pool. The
        // queue is written as its length, under two keys that hold the same number; its contents
        // aren't listed.
        for (const Pool& pool : pools->Pools)
            available[pool.PoolName] = {
                {"PoolName", pool.PoolName},
                {"PoolSize", pool.PoolSize},
                {"Prefab", pool.Prefab ? Json(pool.Prefab.name) : Json(nullptr)},
                {"PoolParent", ObjectOf(pool.PoolParent)},
                {"PoolQueue", pool.PoolQueue.size()},
                {"inQueue", pool.PoolQueue.size()}};
        state["PoolManager"] = {{"Instance", true}, {"Pools", available}};
    }
}

// The four managers are tested separately instead of returning early, so a missing one leaves out
// its own section and the rest are still written.
void DumpPurchases(Json& state) {
    if (auto* cars = CarSpawnerManager::Instance) {
        // The price here is the manager's own field, while "SaveSystem" carries its own
        // CurrentCarPrice. With both in one dump, a difference between them can be seen.
        state["CarSpawnerManager"] = {{"Instance", true},
                                      {"currentTime", Number(cars->currentTime)},
                                      {"addCarButton", ButtonOf(cars->addCarButton)},
                                      {"priceText", Text(cars->priceText)},
                                      {"activeSprite", cars->activeSprite},
                                      {"disactiveSprite", cars->disactiveSprite},
                                      {"watchAdsButton", ObjectOf(cars->watchAdsButton)},
                                      {"currentCarPrice", Number(cars->currentCarPrice)},
                                      {"incrementalPrice", Number(cars->incrementalPrice)},
                                      {"maxCarsInGame", cars->maxCarsInGame},
                                      {"maxCarsCount", cars->maxCarsCount},
                                      {"currentNoOfCars", cars->currentNoOfCars},
                                      {"isCarsMax", cars->isCarsMax},
                                      {"state", Enum(cars->state)}};
    }
    if (auto* merge = MergeManager::Instance) {
        Json containers = Json::array();
        for (const GameplayContainers& c : merge->containers) {
            Json inGame = Json::array();
            // An empty slot is written as null and not dropped, so positions and length match the
            // container: a car, an empty slot and a car give three entries.
            for (const auto& car : c.containers)
                inGame.push_back(car ? Json(car->gameObject().name) : Json(nullptr));
            // totalInGameplay is copied from its field and not counted from the list, so the two
            // can be checked against each other.
            containers.push_back({{"containerLevel", c.containerLevel},
                                  {"totalInGameplay", c.totalInGameplay},
                                  {"containers", inGame}});
        }
        // runningMerges comes from a call and not from a field, so it has no member of that name
        // to look up, unlike its neighbours.
        state["MergeManager"] = {{"Instance", true},
                                 {"maxLevel", merge->maxLevel},
                                 {"newObjectName", merge->newObjectName},
                                 {"mergeAmount", merge->mergeAmount},
                                 {"centreMergePoint", PlaceOf(merge->centreMergePoint)},
                                 {"leftMergePoint", PlaceOf(merge->leftMergePoint)},
                                 {"rightMergePoint", PlaceOf(merge->rightMergePoint)},
                                 {"currentMergePrice", Number(merge->currentMergePrice)},
                                 {"incrementalPrice", Number(merge->incrementalPrice)},
                                 {"mergeAnimationDuration", Number(merge->mergeAnimationDuration)},
                                 {"currentCarName", merge->currentCarName},
                                 {"mergeCarButton", ButtonOf(merge->mergeCarButton)},
                                 {"priceText", Text(merge->priceText)},
                                 {"activeSprite", merge->activeSprite},
                                 {"disactiveSprite", merge->disactiveSprite},
                                 {"watchAdButton", ObjectOf(merge->watchAdButton)},
                                 {"containers", containers},
                                 {"containerLevels", merge->containerLevels},
                                 {"runningMerges", merge->RunningMerges()},
                                 {"state", Enum(merge->state)}};
    }
    if (auto* stations = StationManager::Instance) {
        Json list = Json::array();
        for (const Station& s : stations->_stations) {
            // Stays null for a station without a lock image. Otherwise the record has the same
            // keys as ImageOf gives, less fillAmount.
            Json lock = nullptr;
            if (s.lockImage)
                lock = {{"name", s.lockImage->gameObject().name},
                        {"active", s.lockImage->gameObject().activeInHierarchy()},
                        {"alpha", Number(s.lockImage->color.w)}};
            list.push_back({{"station", StationName(s.station)},
                            {"lockImage", lock},
                            {"stationPrice", Number(s.stationPrice)},
                            {"_stationNum", s._stationNum}});
        }
        // cameraManager is reduced to whether the reference is set; the camera manager's own
        // values are under "CameraManager".
        state["StationManager"] = {{"Instance", true},
                                   {"cameraManager", stations->cameraManager != nullptr},
                                   {"noOfUnlockedStations", stations->noOfUnlockedStations},
                                   {"addStationBtn", ButtonOf(stations->addStationBtn)},
                                   {"priceText", Text(stations->priceText)},
                                   {"activeSprite", stations->activeSprite},
                                   {"disactiveSprite", stations->disactiveSprite},
                                   {"watchAdButton", ObjectOf(stations->watchAdButton)},
                                   {"_stations", list},
                                   {"state", Enum(stations->state)}};
    }
    if (auto* roads = RoadsManager::Instance) {
        Json list = Json::array();
        // Filled in the same walk as the roads, because the effect is found on the road's object
        // and its record needs that road's number.
        Json effects = Json::array();
        for (const RoadsData& road : roads->roads) {
            list.push_back(RoadRecord(road));
            // A road entry may have no object, so that is tested before asking for the component.
            // Both cases, no object and no effect, end as a null effect.
            const auto* effect = road.Road ? road.Road->GetComponent<RoadUnlockEffect>() : nullptr;
            // The road has already been added to the list by now; only the effect record is
            // skipped. The two arrays therefore don't line up: if just the third of three roads
            // has an effect, it is effects[0]. Match them by "road" and _roadNum, not by position.
            if (!effect) continue;
            Json pieces = Json::array();
            // Unset groups are kept as null so that the positions in parentRoad still hold.
            for (const engine::Transform* group : effect->parentRoad)
                pieces.push_back(group ? Json(group->gameObject().name) : Json(nullptr));
            effects.push_back({{"road", road._roadNum},
                               {"parentRoad", pieces},
                               {"cameraManager", effect->cameraManager != nullptr},
                               {"isAlreadyUnlocked", effect->isAlreadyUnlocked}});
        }
        state["RoadsManager"] = {{"Instance", true},
                                 {"cameraManager", roads->cameraManager != nullptr},
                                 {"addRoadBtn", ButtonOf(roads->addRoadBtn)},
                                 {"priceText", Text(roads->priceText)},
                                 {"activeSprite", roads->activeSprite},
                                 {"disactiveSprite", roads->disactiveSprite},
                                 {"watchAdButton", ObjectOf(roads->watchAdButton)},
                                 {"station1", StationName(roads->station1)},
                                 {"station2", StationName(roads->station2)},
                                 {"noOfUnlockedRoads", roads->noOfUnlockedRoads},
                                 {"isRoadsMax", roads->isRoadsMax},
                                 {"roads", list},
                                 {"state", Enum(roads->state)}};
        // Written whenever there is a RoadsManager, so [] means that no road has the effect, while
        // a missing key means that there is no manager.
        state["RoadUnlockEffect"] = effects;
    }
}

// The tutorial, the coin award and the drone are found by searching the scene, and the
// interstitial pacing through its static pointer. Each is optional and independent of the others.
void DumpBoosts(engine::Engine& e, Json& state) {
    if (auto* tutorial = e.FindObjectOfType<OnBoarding>(true)) {
        state["OnBoarding"] = {{"active", tutorial->gameObject().activeInHierarchy()},
                               {"addRoadThumb", ObjectOf(tutorial->addRoadThumb)},
                               {"addCarThumb", ObjectOf(tutorial->addCarThumb)},
                               {"mergeCarsThumb", ObjectOf(tutorial->mergeCarsThumb)},
                               {"tapTapThumb", ObjectOf(tutorial->tapTapThumb)},
                               {"TapTapProgressBar", PlaceOf(tutorial->TapTapProgressBar)},
                               {"OnBoardingCompleted", Listeners(OnBoarding::OnBoardingCompleted)},
                               {"currentState", Enum(tutorial->currentState)}};
    }
    if (auto* award = e.FindObjectOfType<AwardCoins>(true)) {
        // awardCoinsNumber is a static member and coins belongs to the object found, so the first
        // is shared by every AwardCoins and the second isn't.
        state["AwardCoins"] = {{"rewardBtnText", Text(award->rewardBtnText)},
                               {"rewardDroneBtnText", Text(award->rewardDroneBtnText)},
                               {"coins", Number(award->coins)},
                               {"awardCoinsNumber", Number(AwardCoins::awardCoinsNumber)},
                               {"droneCashReward", ObjectOf(award->droneCashReward)}};
    }
    if (auto* drone = e.FindObjectOfType<DroneButton>(true)) {
        // Read once, so that both coordinates come from the same position. Only x and y are
        // written, to match the two coordinates given for destination; the z value can still be
        // seen under rectTransform when that is set.
        const glm::vec3 p = drone->transform().position();
        state["DroneButton"] = {{"shown", drone->gameObject().activeInHierarchy()},
                                {"position", {p.x, p.y}},
                                {"buttonObj", ObjectOf(drone->buttonObj)},
                                {"speed", Number(drone->speed)},
                                {"screenEdgeBuffer", Number(drone->screenEdgeBuffer)},
                                {"heightInPanel", drone->heightInPanel},
                                {"widthtInPanel", drone->widthtInPanel},
                                {"rectTransform", PlaceOf(drone->rectTransform)},
                                {"destination", {drone->destination.x, drone->destination.y}}};
    }
    // The member is spelt with a small letter in this class, and the key follows it: readers must
    // look for "instance" here and in "InputController", but "Instance" for most other managers.
    if (auto* pacing = InterstitialLoader::instance) {
        state["InterstitialLoader"] = {{"instance", true},
                                       {"currentTime", pacing->currentTime},
                                       {"maxTime", pacing->maxTime},
                                       {"canLoadInterstitial", pacing->canLoadInterstitial}};
    }
}

void DumpPresentation(engine::Engine& e, Json& state) {
    // The look each purchase button shows, by the button's name.
    Json faces = Json::object();
    // Faces are keyed by the name of the object they sit on, so the buttons need different names
    // for all of them to show.
    for (const PurchaseButtonFace* face : e.FindObjectsOfType<PurchaseButtonFace>())
        faces[face->gameObject().name] = {{"look", Enum(face->look())},
                                          {"needs", face->needsText()}};
    // With no faces in the scene the key is left out, where "CarMechanics" would be an empty
    // array; a reader should allow for the missing key.
    if (!faces.empty()) state["PurchaseButtonFace"] = faces;
    if (auto* cameras = e.FindObjectOfType<CameraManager>()) {
        // rigHeight is the y of the manager's own transform, apart from the three cameras'
        // positions. UICanvas has three states: null when unset, otherwise true or false for
        // enabled and active.
        state["CameraManager"] = {
            {"rigHeight", cameras->transform().position().y},
            {"movementCamera", CameraOf(cameras->movementCamera)},
            {"stateUnlockCamera", CameraOf(cameras->stateUnlockCamera)},
            {"roadUnlockCamera", CameraOf(cameras->roadUnlockCamera)},
            {"timeForCameraSwitching", Number(cameras->timeForCameraSwitching)},
            {"offset", Vec(cameras->offset)},
            {"startingPoint", PlaceOf(cameras->startingPoint)},
            {"UICanvas",
             cameras->UICanvas ? Json(cameras->UICanvas->isActiveAndEnabled()) : Json(nullptr)},
            {"delayForUnlock", Number(cameras->delayForUnlock)}};
    }
    // prevPosition goes through Vec, so its length follows the field's type; the remaining numbers
    // are checked for NaN and infinity one by one, and autoMove is a plain flag.
    if (auto* input = InputController::instance) {
        state["InputController"] = {{"instance", true},
                                    {"prevPosition", Vec(input->prevPosition)},
                                    {"controllSensitivity", Number(input->controllSensitivity)},
                                    {"moveSpeed", Number(input->moveSpeed)},
                                    {"horizontal", Number(input->horizontal)},
                                    {"vertical", Number(input->vertical)},
                                    {"autoMove", input->autoMove}};
    }
    if (auto* drag = e.FindObjectOfType<CameraMovement>(true)) {
        // Turns a range into a small object with named ends, so limits of -10 and 10 read as min
        // -10 and max 10 and can't be swapped by position.
        auto clamp = [](const Clamp& c) {
            return Json{{"min", Number(c.min)}, {"max", Number(c.max)}};
        };
        state["CameraMovement"] = {{"clpamX", clamp(drag->clpamX)},
                                   {"clpamZ", clamp(drag->clpamZ)}};
    }
    // The layer mask is written as its raw number, so each bit has to be read separately when it
    // covers more than one layer.
    if (auto* follow = e.FindObjectOfType<CameraFollow>(true)) {
        state["CameraFollow"] = {{"target", PlaceOf(follow->target)},
                                 {"offset", Vec(follow->offset)},
                                 {"cameraDistanceMinMax", Vec(follow->cameraDistanceMinMax)},
                                 {"shouldCheckOcclusion", follow->shouldCheckOcclusion},
                                 {"playerLayer", follow->playerLayer.value}};
    }
    if (auto* audio = AudioManager::Instance) {
        // The three flags test the source pointer first, so a missing source reads as "not
        // playing" and "not muted". Look at BGSource or SFXSource, which are null in that case,
        // before drawing conclusions from a false.
        state["AudioManager"] = {{"Instance", true},
                                 {"musicPlaying", audio->BGSource && audio->BGSource->isPlaying()},
                                 {"musicMuted", audio->BGSource && audio->BGSource->mute},
                                 {"sfxMuted", audio->SFXSource && audio->SFXSource->mute},
                                 {"BGSource", SourceOf(audio->BGSource)},
                                 {"SFXSource", SourceOf(audio->SFXSource)},
                                 {"BGMusic", ClipName(audio->BGMusic)},
                                 {"ButtonClick", ClipName(audio->ButtonClick)},
                                 {"CarMerge", ClipName(audio->CarMerge)},
                                 {"ClockTick", ClipName(audio->ClockTick)},
                                 {"NewMergeCar", ClipName(audio->NewMergeCar)},
                                 {"NewCar", ClipName(audio->NewCar)},
                                 {"EnterStation", ClipName(audio->EnterStation)},
                                 {"CameraShift", ClipName(audio->CameraShift)},
                                 {"CameraBack", ClipName(audio->CameraBack)},
                                 {"TapTap", ClipName(audio->TapTap)},
                                 {"StationUnlock", ClipName(audio->StationUnlock)},
                                 {"RoadUnlock", ClipName(audio->RoadUnlock)}};
    }
    // The bar is written with its fill and alpha through ImageOf, so loading progress can be
    // followed from one dump to the next.
    if (auto* splash = e.FindObjectOfType<Splash>(true)) {
        state["Splash"] = {{"delay", Number(splash->delay)}, {"fillBar", ImageOf(splash->fillBar)}};
    }
}

// Which identifiers a record holds, never what they are: keys and tokens stay out of the dump.
Json IdsOf(const IDs& ids) {
    // Platform and game name are written in full; the twelve others are reduced to whether the
    // string is non-empty. True says that something is filled in, not that it works. A new
    // identifier must be added in the same !empty() form to keep its value out of the dump.
    return {{"platform", ids.platform},
            {"gameName", ids.gameName},
            {"identifiersSet",
             {{"bundleId", !ids.bundleId.empty()},
              {"admobAppId", !ids.admobAppId.empty()},
              {"appOpenAdId", !ids.appOpenAdId.empty()},
              {"bannerAdId", !ids.bannerAdId.empty()},
              {"mrecAdId", !ids.mrecAdId.empty()},
              {"interstitialAdId", !ids.interstitialAdId.empty()},
              {"rewardedVideoAdId", !ids.rewardedVideoAdId.empty()},
              {"appId_Facebook", !ids.appId_Facebook.empty()},
              {"gameKey_GameAnaytics", !ids.gameKey_GameAnaytics.empty()},
              {"secretKey_GameAnaytics", !ids.secretKey_GameAnaytics.empty()},
              {"appName_Airbridge", !ids.appName_Airbridge.empty()},
              {"appToken_Airbridge", !ids.appToken_Airbridge.empty()}}}};
}

// Most sections depend on their service being there, but "InternetManager" is written in every
// case because part of it comes from the engine itself.
void DumpServices(engine::Engine& e, Json& state) {
    if (auto* facade = ZorbelSdkManager::Agent()) {
        Json platforms = Json::array();
        // Just the platform names are taken from the full list of records, so it shows which
        // platforms have an entry and nothing more about them.
        for (const IDs& ids : ZorbelSdkManager::gameids.id) platforms.push_back(ids.platform);
        // myGameIds is read only when hasGameIds is set; otherwise it is null, so a record that
        // was never chosen isn't mistaken for one with empty fields.
        state["ZorbelSdkManager"] = {
            {"_instance", true},
            {"gameids", {{"id", platforms}}},
            {"myGameIds",
             ZorbelSdkManager::hasGameIds ? IdsOf(ZorbelSdkManager::myGameIds) : Json(nullptr)},
            {"enableLogs", facade->enableLogs}};
    }
    if (auto* rewarded = RewardedAdManager::Current()) {
        // A callback can't be written as JSON, so the cast records whether one is set. That tells
        // a request still holding its callbacks from an idle manager.
        state["RewardedAdManager"] = {
            {"_instance", true},
            {"retryAttempt", rewarded->retryAttempt},
            {"rewardedSuccessCallBack", static_cast<bool>(rewarded->rewardedSuccessCallBack)},
            {"noAdCallBack", static_cast<bool>(rewarded->noAdCallBack)},
            {"adFailedMessage", rewarded->adFailedMessage}};
    }
    if (auto* interstitial = InterstitialAdManager::Current()) {
        state["InterstitialAdManager"] = {
            {"_instance", true},
            {"adFailedMessage", interstitial->adFailedMessage},
            {"interstitialCallBack", static_cast<bool>(interstitial->interstitialCallBack)}};
    }
    // For these two services the dump records presence alone; a missing key means that there is no
    // current instance.
    if (ZB_AnalyticsManager::Current()) state["ZB_AnalyticsManager"] = {{"_instance", true}};
    if (AirbridgeManager::Current()) state["AirbridgeManager"] = {{"_instance", true}};
    if (auto* review = e.FindObjectOfType<StoreReviewManager>(true)) {
        // The review info has two levels: null when there is none, otherwise its id. The manager
        // is reduced to whether it is set.
        state["StoreReviewManager"] = {
            {"_reviewManager", review->_reviewManager != nullptr},
            {"_playReviewInfo",
             review->_playReviewInfo ? Json(review->_playReviewInfo->id) : Json(nullptr)}};
    }
    // Reachability is asked of the engine at the time of the dump, whether or not a watcher
    // exists. The fields added below are the watcher's own copy, which can be compared with it; if
    // they are missing, no watcher was found.
    Json internet = {{"reachability", Enum(e.network().internetReachability())}};
    if (auto* watcher = e.FindObjectOfType<InternetManager>(true)) {
        internet["m_ReachabilityText"] = watcher->m_ReachabilityText;
        internet["isAvailable"] = watcher->isAvailable;
        internet["timer"] = Number(watcher->timer);
    }
    state["InternetManager"] = internet;
    if (auto* fps = e.FindObjectOfType<FPSLabel>(true)) {
        Json colours = Json::array();
        // The colours keep their order, so m_ColorIndex can be looked up in this array by
        // position.
        for (const glm::vec4& c : fps->LABEL_COLORS) colours.push_back(Colour(c));
        const engine::Rect& r = fps->m_WindowRect;
        // The first two values are read from the class and the rest from the label found. The
        // rectangle is written as x, y, width, height, so its last two numbers are a size and not
        // a corner.
        state["FPSLabel"] = {
            {"LABEL_OFFSET_Y", FPSLabel::LABEL_OFFSET_Y},
            {"HEIGHT_PERCENTAGE", FPSLabel::HEIGHT_PERCENTAGE},
            {"LABEL_OFFSET", Vec(fps->LABEL_OFFSET)},
            {"LABEL_COLORS", colours},
            {"m_ShowLabel", fps->m_ShowLabel},
            {"m_ShowMSec", fps->m_ShowMSec},
            {"m_HeightPercentage", Number(fps->m_HeightPercentage)},
            {"m_DeltaTime", Number(fps->m_DeltaTime)},
            {"m_ColorIndex", fps->m_ColorIndex},
            {"m_LabelText", fps->m_LabelText},
            {"m_WindowRect", {Number(r.x), Number(r.y), Number(r.width), Number(r.height)}},
            {"m_LabelStyle",
             {{"fontSize", fps->m_LabelStyle.fontSize},
              {"textColor", Colour(fps->m_LabelStyle.textColor)},
              {"alignment", Enum(fps->m_LabelStyle.alignment)}}}};
    }
}

}  // namespace

// The group functions write different keys and don't read each other's output, so their order
// doesn't affect the values. A new group must choose a key not yet in use, or it would replace the
// earlier section. The object is returned by value and holds copies, so it stays valid after the
// scene changes.
Json DumpState(engine::Engine& e) {
    Json state = Json::object();
    DumpUIManager(state);
    DumpPopups(state);
    DumpConfigurations(state);
    DumpSaveSystem(state);
    DumpNetwork(e, state);
    DumpPurchases(state);
    DumpBoosts(e, state);
    DumpPresentation(e, state);
    DumpServices(e, state);
    // Asked through its methods rather than its fields. Without a notice in the scene the key is
    // missing, which differs from a notice that is there but has active false.
    if (auto* notice = e.FindObjectOfType<SaveNotice>()) {
        state["SaveNotice"] = {{"active", notice->shown()}, {"text", notice->text()}};
    }
    return state;
}
