#include "app/StateDump.h"

#include "app/SaveNotice.h"

#include "game/boosts/DroneButton.h"
#include "game/boosts/InterstitialLoader.h"
#include "game/boosts/Popup.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/network/Network.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

using engine::Json;

Json DumpStore(engine::Engine& e) {
    Json store = Json::object();
    for (const auto& entry : e.store().AllEntries()) {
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

Json Number(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

}  // namespace

Json DumpState(engine::Engine& e) {
    Json state = Json::object();
    if (auto* ui = UIManager::Instance) {
        auto shown = [](const auto* part) {
            return part && part->gameObject().activeInHierarchy();
        };
        state["UIManager"] = {
            {"money", Number(ui->money)},
            {"canMultiply", ui->canMultiply},
            {"moneyText", ui->_moneyText ? ui->_moneyText->text : ""},
            {"isCashMultiplierActive", ui->isCashMultiplierActive},
            {"isSpeedBoostActive", ui->isSpeedBoostActive},
            {"multiplierSeconds",
             ui->secondsText && shown(ui->secondsText) ? ui->secondsText->text : ""},
            {"backdropAlpha", ui->popupBg ? Number(ui->popupBg->color.w) : Json(nullptr)},
            {"feverModeButton", shown(ui->feverModeButton)},
            {"cashMultiplierButton", shown(ui->cashMultiplierButton)},
            {"cashRewardButton", shown(ui->cashRewardButton)},
            {"feverModePopUp", shown(ui->feverModePopUp)},
            {"cashMultiplierPopup", shown(ui->cashMultiplierPopup)},
            {"cashRewardPopup", shown(ui->cashRewardPopup)},
            {"tapBarShown", shown(ui->TapTapProgressBar)}};
    }
    if (auto* config = Configurations::Instance) {
        state["Configurations"] = {
            {"moveSpeed", config->moveSpeed},
            {"normalSpeed", config->normalSpeed},
            {"fastSpeed", config->fastSpeed},
            {"deltaSpeed", config->deltaSpeed},
            {"canPlayTrail", config->canPlayTrail},
            {"clickCount", config->clickCount},
            {"canCountTime", config->canCountTime},
            {"feverMode", config->feverMode},
            {"elapsTime", Number(config->elapsTime)},
            {"currentNoOfTaps", config->currentNoOfTaps},
            {"totalNoOfTaps", config->totalNoOfTaps},
            {"feverModeBuyingMethod", static_cast<int>(config->feverModeBuyingMethod)},
            {"feverTimerText", config->feverTimerText ? config->feverTimerText->text : ""}};
    }
    if (auto* tutorial = e.FindObjectOfType<OnBoarding>(true)) {
        state["OnBoarding"] = {{"active", tutorial->gameObject().activeInHierarchy()},
                               {"currentState", static_cast<int>(tutorial->currentState)}};
    }
    if (auto* drone = e.FindObjectOfType<DroneButton>(true)) {
        const glm::vec3 p = drone->transform().position();
        state["DroneButton"] = {{"shown", drone->gameObject().activeInHierarchy()},
                                {"position", {p.x, p.y}},
                                {"destination", {drone->destination.x, drone->destination.y}}};
    }
    if (auto* roads = RoadsManager::Instance) {
        state["RoadsManager"] = {{"noOfUnlockedRoads", roads->noOfUnlockedRoads},
                                 {"isRoadsMax", roads->isRoadsMax},
                                 {"state", static_cast<int>(roads->state)},
                                 {"roads", roads->roads.size()}};
    }
    if (auto* stations = StationManager::Instance) {
        state["StationManager"] = {{"noOfUnlockedStations", stations->noOfUnlockedStations},
                                   {"state", static_cast<int>(stations->state)}};
    }
    if (auto* cars = CarSpawnerManager::Instance) {
        state["CarSpawnerManager"] = {{"currentNoOfCars", cars->currentNoOfCars},
                                      {"maxCarsCount", cars->maxCarsCount},
                                      {"currentCarPrice", Number(cars->currentCarPrice)},
                                      {"isCarsMax", cars->isCarsMax},
                                      {"state", static_cast<int>(cars->state)}};
    }
    if (auto* merge = MergeManager::Instance) {
        state["MergeManager"] = {{"currentMergePrice", Number(merge->currentMergePrice)},
                                 {"runningMerges", merge->RunningMerges()},
                                 {"state", static_cast<int>(merge->state)}};
    }
    if (auto* cameras = e.FindObjectOfType<CameraManager>()) {
        engine::Json view = nullptr;
        if (cameras->movementCamera) {
            const glm::vec3 p = cameras->movementCamera->transform().position();
            view = {p.x, p.y, p.z};
        }
        state["CameraManager"] = {{"rigHeight", cameras->transform().position().y},
                                  {"movementCamera", view}};
    }
    if (auto* stations = Stations::Instance) {
        Json list = Json::array();
        for (StationData* s : stations->GetStations())
            list.push_back({{"stationID", IDName(s->stationID)},
                            {"stationState", static_cast<int>(s->stationState)},
                            {"noOfUnlockedPaths", s->noOfUnlockedPaths},
                            {"carCount", s->carCount}});
        state["Stations"] = {{"_stations", list}};
    }
    if (auto* save = SaveSystem::Instance) {
        state["SaveSystem"] = {{"NumOfCars", save->NumOfCars},
                               {"NumOfRoadsUnlocked", save->NumOfRoadsUnlocked},
                               {"NumOfStationsUnlocked", save->NumOfStationsUnlocked},
                               {"Money", Number(save->Money)},
                               {"Music", save->Music},
                               {"SFX", save->SFX}};
    }
    if (auto* pools = PoolManager::Instance) {
        Json available = Json::object();
        for (const Pool& pool : pools->Pools)
            available[pool.PoolName] = {{"PoolSize", pool.PoolSize},
                                        {"inQueue", pool.PoolQueue.size()}};
        state["PoolManager"] = {{"Pools", available}};
    }
    int cars = 0;
    for (CarMechanics* car : e.FindObjectsOfType<CarMechanics>()) cars += car ? 1 : 0;
    state["Traffic"] = {{"carsOnMap", cars}};
    if (auto* audio = AudioManager::Instance) {
        state["AudioManager"] = {{"musicPlaying", audio->BGSource && audio->BGSource->isPlaying()},
                                 {"musicMuted", audio->BGSource && audio->BGSource->mute},
                                 {"sfxMuted", audio->SFXSource && audio->SFXSource->mute}};
    }
    if (auto* pacing = InterstitialLoader::instance) {
        state["InterstitialLoader"] = {{"currentTime", pacing->currentTime},
                                       {"maxTime", pacing->maxTime},
                                       {"canLoadInterstitial", pacing->canLoadInterstitial}};
    }
    state["InternetManager"] = {
        {"reachability", static_cast<int>(e.network().internetReachability())}};
    if (auto* notice = e.FindObjectOfType<SaveNotice>()) {
        state["SaveNotice"] = {{"active", notice->shown()}, {"text", notice->text()}};
    }
    return state;
}
