// The dump names every field that the game's rules give a component, under
// that component, so a scenario can check any rule. The list below is those
// rules' field lists, component by component; the test walks it against a
// dump of a running game (and one of the splash, for the splash's fields).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/GameSession.h"
#include "app/StateDump.h"
#include "game/presentation/CameraFollow.h"
#include "game/progression/RoadsManager.h"
#include "game/state/SaveSystem.h"
#include "game/traffic/PoolManager.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "services/InterstitialAdManager.h"
#include "services/ZorbelSdkManager.h"

namespace {

// One entry of the checklist: a place in the dump and the keys that every object found there must
// have. "PoolManager/Pools/{}" stands for each pool in turn, "CarMechanics/[]" for each car.
struct Fields {
    // Where the component sits in "state": a key, then per level a key, "[]" for
    // every element of a list or "{}" for every entry of an object.
    std::string where;
    // Compared as whole keys, so spelling, case and leading underscores must match the dump
    // exactly. Keys in the dump that are not listed here raise no failure.
    std::vector<std::string> names;
};

// Kept apart from the game's list because it is checked against an earlier dump, taken while the
// splash is still up.
const std::vector<Fields> kSplashFields = {{"Splash", {"delay", "fillBar"}}};

// A component may have several entries, as UIManager and Configurations do, one for each group of
// rules. Every entry is looked up on its own, so a name that appears twice, such as canMultiply,
// is just checked twice. A new "[]" or "{}" entry needs at least one element in the running game,
// or the walk reports that there is nothing to check.
const std::vector<Fields> kGameFields = {
    // Persisted state, wallet, money text.
    {"SaveSystem",
     {"Instance", "_carInfo", "NumOfCars", "NumOfRoadsUnlocked", "NumOfStationsUnlocked",
      "CurrentCarPrice", "CurrentMergePrice", "Money", "Music", "SFX"}},
    {"SaveSystem/_carInfo/[]", {"Name", "Count"}},
    {"UIManager", {"money", "_moneyText", "canMultiply", "OnClick"}},
    {"MoneyConverter", {"Instance"}},
    // The network, the cars, the pools, the speeds.
    {"Stations", {"Instance", "_stations"}},
    {"Stations/_stations/[]",
     {"stationID", "stationState", "_connectedPaths", "noOfUnlockedPaths", "carCount"}},
    {"Stations/_stations/[]/_connectedPaths/[]", {"GoingPoints", "PathState"}},
    {"CarMechanics/[]",
     {"trail", "_pathCreator", "_level", "distanceTravelled", "canFollow", "_money", "cantrigger",
      "layer", "RaycastPoint", "selectedForMerge", "pathCounter"}},
    {"PoolManager", {"Pools", "Instance"}},
    {"PoolManager/Pools/{}", {"PoolName", "PoolSize", "Prefab", "PoolParent", "PoolQueue"}},
    {"Configurations",
     {"Instance", "normalSpeed", "fastSpeed", "deltaSpeed", "moveSpeed", "canPlayTrail"}},
    // Purchases.
    {"CarSpawnerManager",
     {"currentTime", "addCarButton", "priceText", "activeSprite", "disactiveSprite",
      "watchAdsButton", "currentCarPrice", "incrementalPrice", "Instance", "maxCarsInGame",
      "maxCarsCount", "currentNoOfCars", "isCarsMax", "state"}},
    {"MergeManager",
     {"Instance", "maxLevel", "newObjectName", "mergeAmount", "centreMergePoint", "leftMergePoint",
      "rightMergePoint", "currentMergePrice", "incrementalPrice", "mergeAnimationDuration",
      "currentCarName", "mergeCarButton", "priceText", "activeSprite", "disactiveSprite",
      "watchAdButton", "containers", "containerLevels", "state"}},
    {"MergeManager/containers/[]", {"containerLevel", "totalInGameplay", "containers"}},
    {"StationManager",
     {"Instance", "cameraManager", "noOfUnlockedStations", "addStationBtn", "priceText",
      "activeSprite", "disactiveSprite", "watchAdButton", "_stations", "state"}},
    {"StationManager/_stations/[]", {"station", "lockImage", "stationPrice", "_stationNum"}},
    {"RoadsManager",
     {"Instance", "cameraManager", "addRoadBtn", "priceText", "activeSprite", "disactiveSprite",
      "watchAdButton", "station1", "station2", "noOfUnlockedRoads", "isRoadsMax", "roads",
      "state"}},
    {"RoadsManager/roads/[]",
     {"Road", "GoingRoad", "GoingStationID", "CommingRoad", "CommingStationID", "PriceForNewRoad",
      "_roadNum"}},
    {"RoadUnlockEffect/[]", {"parentRoad", "cameraManager", "isAlreadyUnlocked"}},
    // Boosts.
    {"Configurations",
     {"canCountTime", "currentTime", "maximumTime", "clickCount", "feverMode", "tapFillBar",
      "FeverTimer", "tapProgressBar", "feverBar", "feverTime", "feverTimerText", "currentNoOfTaps",
      "currentTapsText", "elapsTime", "totalNoOfTaps", "tempTaps", "feverModeButton",
      "feverModeBuyingMethod"}},
    {"UIManager", {"isCashMultiplierActive", "isSpeedBoostActive"}},
    {"InterstitialLoader", {"instance", "currentTime", "maxTime", "canLoadInterstitial"}},
    {"UIManager",
     {"canMultiply", "isCashMultiplierActive", "cashMultiplierButton", "cashMultiplierClockObject",
      "secondsText", "cashMultiplierClockObjectFillBar", "TapTapProgressBar"}},
    {"AwardCoins",
     {"rewardBtnText", "rewardDroneBtnText", "coins", "awardCoinsNumber", "droneCashReward"}},
    {"DroneButton",
     {"buttonObj", "speed", "screenEdgeBuffer", "heightInPanel", "widthtInPanel", "rectTransform",
      "destination"}},
    {"UIManager",
     {"cashRewardButton", "feverModeButton", "feverModePopUp", "cashMultiplierPopup",
      "cashRewardPopup", "popupBg", "feverModeParticleButton", "cashMultiplierParticleButton",
      "cashRewardParticleButton", "buttonAnimated"}},
    {"Popup", {"FevermodeClaim", "FeverModePopup", "CashMultiplierPopup", "RewardCashPopup"}},
    {"Popup/FeverModePopup", {"ClaimButton", "noThanksButton", "targetButton", "adButtonType"}},
    {"Popup/CashMultiplierPopup",
     {"ClaimButton", "noThanksButton", "targetButton", "adButtonType"}},
    {"Popup/RewardCashPopup", {"ClaimButton", "noThanksButton", "targetButton", "adButtonType"}},
    {"ParticleButton/{}", {"particle"}},
    // Tutorial and presentation.
    {"OnBoarding",
     {"addRoadThumb", "addCarThumb", "mergeCarsThumb", "tapTapThumb", "TapTapProgressBar",
      "OnBoardingCompleted", "currentState"}},
    {"CameraManager",
     {"stateUnlockCamera", "roadUnlockCamera", "movementCamera", "timeForCameraSwitching", "offset",
      "startingPoint", "UICanvas", "delayForUnlock"}},
    {"InputController",
     {"instance", "prevPosition", "controllSensitivity", "moveSpeed", "horizontal", "vertical",
      "autoMove"}},
    {"CameraMovement", {"clpamX", "clpamZ"}},
    {"CameraFollow",
     {"target", "offset", "cameraDistanceMinMax", "shouldCheckOcclusion", "playerLayer"}},
    {"AudioManager",
     {"Instance", "BGSource", "SFXSource", "BGMusic", "ButtonClick", "CarMerge", "ClockTick",
      "NewMergeCar", "NewCar", "EnterStation", "CameraShift", "CameraBack", "TapTap",
      "StationUnlock", "RoadUnlock"}},
    {"UIManager", {"TapTapProgressBar", "point"}},
    // Services.
    {"ZorbelSdkManager", {"_instance", "gameids", "myGameIds", "enableLogs"}},
    {"ZorbelSdkManager/gameids", {"id"}},
    {"RewardedAdManager",
     {"_instance", "retryAttempt", "rewardedSuccessCallBack", "noAdCallBack", "adFailedMessage"}},
    {"InterstitialAdManager", {"_instance", "adFailedMessage", "interstitialCallBack"}},
    {"ZB_AnalyticsManager", {"_instance"}},
    {"AirbridgeManager", {"_instance"}},
    {"StoreReviewManager", {"_reviewManager", "_playReviewInfo"}},
    {"InternetManager", {"m_ReachabilityText", "isAvailable", "timer"}},
    {"FPSLabel",
     {"LABEL_OFFSET_Y", "HEIGHT_PERCENTAGE", "LABEL_OFFSET", "LABEL_COLORS", "m_ShowLabel",
      "m_ShowMSec", "m_HeightPercentage", "m_DeltaTime", "m_ColorIndex", "m_LabelText",
      "m_WindowRect", "m_LabelStyle"}},
};

// The objects at `where`, each with the path that led there.
std::vector<std::pair<std::string, const engine::Json*>> Resolve(const engine::Json& state,
                                                                 const std::string& where) {
    // Holds all places reached so far, and each part of `where` moves the whole set one level
    // down. For "Stations/_stations/[]" it goes from state to state/Stations, then
    // state/Stations/_stations, then one place per station, written state/Stations/_stations[0]
    // and so on. The pointers lead into the caller's state, which must outlive the result.
    std::vector<std::pair<std::string, const engine::Json*>> at = {{"state", &state}};
    std::istringstream parts(where);
    for (std::string part; std::getline(parts, part, '/');) {
        std::vector<std::pair<std::string, const engine::Json*>> next;
        for (const auto& [path, node] : at) {
            // The kind of node is tested along with the marker, so "[]" on something that is no
            // list ends in the failure below. An empty list adds no places and raises no failure
            // here; WalkTheList notices when nothing at all is left.
            if (part == "[]" && node->is_array()) {
                for (size_t i = 0; i < node->size(); ++i)
                    next.emplace_back(path + "[" + std::to_string(i) + "]", &(*node)[i]);
            } else if (part == "{}" && node->is_object()) {
                for (const auto& [key, value] : node->items())
                    next.emplace_back(path + "/" + key, &value);
            } else if (node->is_object() && node->contains(part)) {
                // Looked up only after contains has said yes: the state is const, so a missing key
                // could not be added by the lookup.
                next.emplace_back(path + "/" + part, &(*node)[part]);
            } else {
                // Records the failure without stopping. This branch is dropped, while the other
                // elements of the same list are still followed, so one run shows all the gaps.
                ADD_FAILURE() << path << " has no " << part;
            }
        }
        // The places of the level above are no longer needed; only those that matched go on to the
        // next part.
        at = std::move(next);
    }
    return at;
}

// Checks each entry against one dump. Failures are recorded and the walk goes on, so a single run
// names every missing field together with its full path, such as state/MergeManager/containers[1].
void WalkTheList(const engine::Json& state, const std::vector<Fields>& list) {
    for (const Fields& f : list) {
        const auto found = Resolve(state, f.where);
        EXPECT_FALSE(found.empty()) << f.where << ": nothing there to check";
        for (const auto& [path, node] : found) {
            // Reported once and skipped, instead of once for each name the entry lists.
            if (!node->is_object()) {
                ADD_FAILURE() << path << " is no object";
                continue;
            }
            for (const std::string& name : f.names)
                EXPECT_TRUE(node->contains(name)) << path << " lacks " << name;
        }
    }
}

// Starts a real game session without a window and lets a test move its clock by hand. The session
// is made afresh for each test, and a failed start in SetUp keeps the test body from running.
class StateDumpFields : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    // Declared before session, so it is destroyed after it: the backend is still alive while the
    // session shuts down.
    engine::HeadlessBackend backend{kFrame};
    std::unique_ptr<GameSession> session;

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        options.seed = 7;
        options.logs = true;  // the diagnostics overlay is there too
        std::string error;
        session = GameSession::Start(options, &error);
        ASSERT_TRUE(session) << error;
    }
    // Runs the game for about s seconds in fixed steps of 1/60 s. Adding 0.5 rounds to the nearest
    // frame, so 0.3 s is 18 frames even if the float division lands just under 18.
    void Seconds(float s) {
        engine::Engine& e = session->engine();
        e.SetBackend(&backend);
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) {
            backend.PumpEvents(e);
            e.Tick(kFrame);
        }
        // The engine holds the backend only during this call; each call sets it again before the
        // first frame.
        e.SetBackend(nullptr);
    }
};

// Takes two dumps of one session, since the splash and the game scene are not up at the same time.
// What a fresh game lacks is added before the second dump, so that the list entries for it have
// something to find.
TEST_F(StateDumpFields, EveryFieldOfTheRulesIsInTheDumpUnderItsComponent) {
    // Short enough to stay on the splash; the next 1.5 s carry the session into the game scene.
    Seconds(0.3f);
    SCOPED_TRACE("the splash");
    // The dump is a temporary that lasts until the walk returns, which is as long as the pointers
    // from Resolve are used.
    WalkTheList(DumpState(session->engine()), kSplashFields);

    Seconds(1.5f);  // the game scene
    engine::Engine& e = session->engine();
    // Done before the cars are added, because each of them is given a path by RoadsManager.
    OpenRoadsForTesting(e, 1);
    for (int i = 0; i < 3; ++i) {
        PoolManager::Instance->AddCar("car1x", RoadsManager::Instance->GetRandomPath());
        // The saved count is kept apart from the cars on the road, so it is raised once for each
        // car added.
        SaveSystem::Instance->SetNumOfCars("car1x");
    }
    ZorbelSdkManager::Agent()->ShowRateUs();
    // The returned agent is not used; the call is there so that the manager exists when its fields
    // are looked up.
    InterstitialAdManager::Agent();
    // No scene of the game holds one; this one stands in to have its fields checked.
    e.CreateObject("FollowCamera").AddComponent<CameraFollow>();
    // Gives everything added above 60 frames in the running game before the dump is taken.
    Seconds(1.f);
    SCOPED_TRACE("the game");
    WalkTheList(DumpState(e), kGameFields);
}

}  // namespace
