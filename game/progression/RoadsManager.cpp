/*
 * Keeps the count of bought roads and everything that hangs on it: which roads are shown, which
 * station paths are open, the car cap and the state of the road button. Start restores the stored
 * count and then joins the HUD's button checks. A purchase passes the guards in OnClickAddNewRoad
 * and runs on as the ActivateRoads routine, which pays first, shows the road after one wait and
 * opens the paths after a second. Roads are bought strictly in list order, so noOfUnlockedRoads is
 * also the index of the next one.
 */
#include "game/progression/RoadsManager.h"
#include "game/state/Singleton.h"

#include <algorithm>

#include "game/presentation/CameraManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/ProgressionAnalytics.h"
#include "game/progression/RoadUnlockEffect.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

RoadsManager* RoadsManager::Instance = nullptr;

namespace {
void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

bool IsUnlocked(const StationData* station) {
    return station && station->stationState == Enums::State::unlocked;
}
}  // namespace

void RoadsManager::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void RoadsManager::Start() {
    // A second manager that did not get the instance neither restores roads nor registers a check.
    if (Instance != this) return;
    if (!cameraManager) engine::Log::Warning("RoadsManager: no CameraManager linked");
    // Restoring comes before the check is registered, so the button is never judged against a
    // count that has not been loaded.
    RestoreRoads();
    PurchaseButton::RegisterCheck(
        this, [this] { CheckButtonValidation(); }, UIManager::kRoadRank,
        "RoadsManager: no UIManager to validate the road button");
}

// Deactivating the object stops the unlock routine; it must not leave the
// manager refusing every later request.
void RoadsManager::OnDisable() {
    unlocking_ = false;
}

void RoadsManager::OnDestroy() {
    // The registered check captures this, so it has to go before the object does.
    PurchaseButton::UnregisterCheck(this);
    ReleaseInstance(Instance, *this);
}

// ---------------------------------------------------------------- restore

int RoadsManager::ReadStoredCount() const {
    if (!SaveSystem::Instance) {
        engine::Log::Error("RoadsManager: no SaveSystem to read the road count from");
        // Without a save the count already in the field stands, and RestoreRoads still clamps it.
        return noOfUnlockedRoads;
    }
    return SaveSystem::Instance->GetNumOfRoadsUnlocked();
}

void RoadsManager::RestoreRoads() {
    const int stored = ReadStoredCount();
    const int count = static_cast<int>(roads.size());
    // A damaged store may claim roads this level does not have (or fewer than
    // none): open what exists, say so once, and leave the stored value alone
    // until the next purchase writes it.
    noOfUnlockedRoads = std::clamp(stored, 0, count);
    if (noOfUnlockedRoads != stored) {
        engine::Log::Warning("RoadsManager: stored \"NumOfRoadsUnlocked\" " +
                             std::to_string(stored) + " does not fit the " + std::to_string(count) +
                             " roads of this level; using " + std::to_string(noOfUnlockedRoads));
    }

    ReopenStationPaths();
    // Aims the road camera at the next road in advance, so the coming purchase finds it in place.
    // With every road bought there is nothing to aim at.
    if (noOfUnlockedRoads < count && cameraManager)
        cameraManager->SetNewPosition(Enums::CameraType::RoadCamera, GetRoadPosition());
    // All roads are hidden first, so a road left active in the scene but not bought does not stay
    // visible.
    for (const RoadsData& road : roads) ShowRoad(road, false);
    for (int j = 0; j < noOfUnlockedRoads; ++j) {
        const RoadsData& road = roads[static_cast<size_t>(j)];
        if (road.Road) {
            // Set before the road is shown: showing it starts the build-up, which reads this flag
            // to skip the landing sound and the camera's return.
            if (auto* effect = road.Road->GetComponent<RoadUnlockEffect>())
                effect->isAlreadyUnlocked = true;
        }
        ShowRoad(road, true);
    }
}

// Stations open their outgoing paths by position, so each bought road opens
// the next path at both of its ends, in road order.
void RoadsManager::ReopenStationPaths() const {
    if (!Stations::Instance) {
        if (noOfUnlockedRoads > 0)
            engine::Log::Error("RoadsManager: no Stations registry to reopen the roads' paths");
        return;
    }
    for (StationData* station : Stations::Instance->_stations) {
        if (!station) continue;
        // Runs over the clamped count, so the index stays inside the list. A station that is an
        // end of roads 0 and 2 gets two UnlockPath calls, one for each.
        for (int j = 0; j < noOfUnlockedRoads; ++j) {
            const RoadsData& road = roads[static_cast<size_t>(j)];
            if (station->stationID == road.GoingStationID) station->UnlockPath();
            if (station->stationID == road.CommingStationID) station->UnlockPath();
        }
    }
}

void RoadsManager::ShowRoad(const RoadsData& road, bool shown) {
    SetShown(road.Road, shown);
    if (road.GoingRoad) road.GoingRoad->gameObject().SetActive(shown);
    if (road.CommingRoad) road.CommingRoad->gameObject().SetActive(shown);
}

// ---------------------------------------------------------------- unlock

StationData* RoadsManager::FindStation(Enums::ID id) {
    if (!Stations::Instance) return nullptr;
    StationData* found = nullptr;
    // There is no early exit, so with duplicate ids the last station wins. The result is null when
    // none matches, and IsUnlocked takes null as locked.
    for (StationData* station : Stations::Instance->_stations)
        if (station && station->stationID == id) found = station;
    return found;
}

bool RoadsManager::IsNextRoadAvailable() const {
    // The count doubles as the index: with 2 roads bought, roads[2] is the next, and with all
    // bought there is no such entry.
    if (noOfUnlockedRoads < 0 || noOfUnlockedRoads >= static_cast<int>(roads.size())) return false;
    const RoadsData& next = roads[static_cast<size_t>(noOfUnlockedRoads)];
    return IsUnlocked(FindStation(next.GoingStationID)) &&
           IsUnlocked(FindStation(next.CommingStationID));
}

void RoadsManager::OnClickAddNewRoad(Enums::BuyingMethod buyingMethod) {
    // Comes first because the lookup of the next road below relies on the index being in range.
    if (noOfUnlockedRoads >= static_cast<int>(roads.size())) {
        engine::Log::Info("All Roads are Unlocked");
        return;
    }
    // The running unlock opens its stations' paths only at its very end; a
    // second one accepted before then would buy a road twice or skip one.
    if (unlocking_) {
        engine::Log::Info("A road is still being unlocked");
        return;
    }
    // Covers the other unlocks as well, such as a station's, which the flag above knows nothing
    // about.
    if (UIManager::UnlockRunning()) {
        engine::Log::Info("An unlock is still running");
        return;
    }
    // The check above bounds only the upper end; this keeps a negative count from becoming a huge
    // index.
    const int n = std::max(noOfUnlockedRoads, 0);
    const RoadsData& next = roads[static_cast<size_t>(n)];
    // Only a coin purchase is held against the balance, which is read afresh here because the
    // button's state may be older than the last spending. When it falls short, the HUD is told to
    // check its buttons again.
    if (buyingMethod == Enums::BuyingMethod::BoughtByCurrency &&
        next.PriceForNewRoad > PurchaseButton::Balance()) {
        engine::Log::Info("NoCurrency");
        if (UIManager::Instance) UIManager::Instance->CheckAllButtonValidations();
        return;
    }
    station1 = FindStation(next.GoingStationID);
    station2 = FindStation(next.CommingStationID);
    if (!IsUnlocked(station1) || !IsUnlocked(station2)) {
        engine::Log::Info("Buy A New Station");
        return;
    }
    // The index and both stations are handed over as they are now, since the routine outlives this
    // call and the fields may change while it waits.
    StartCoroutine(ActivateRoads(buyingMethod, n, station1, station2));
}

// With a delay of 2 seconds, payment and the camera move come at 0, the road and car cap at 2, and
// the paths at 4. Without a camera manager the delay is 0, but the order stays the same.
engine::Routine RoadsManager::ActivateRoads(Enums::BuyingMethod buyingMethod, int index,
                                            engine::Ref<StationData> going,
                                            engine::Ref<StationData> comming) {
    unlocking_ = true;
    if (buyingMethod == Enums::BuyingMethod::BoughtByWatchingAds && UIManager::Instance)
        UIManager::Instance->RewardGranted();
    const float delay = cameraManager ? cameraManager->delayForUnlock : 0.f;
    if (cameraManager) cameraManager->GotoNewCamera(Enums::CameraType::RoadCamera);
    // A road earned by a video costs 0, yet still goes through CommitPurchase so that its count is
    // stored.
    const double price = buyingMethod == Enums::BuyingMethod::BoughtByCurrency
                             ? roads[static_cast<size_t>(index)].PriceForNewRoad
                             : 0.f;
    // Stores the count after this purchase: index 2 makes it 3. The field keeps the old count
    // until the road is shown.
    CommitPurchase(index + 1, price);
    co_await engine::WaitForSeconds{delay};

    const RoadsData& road = roads[static_cast<size_t>(index)];
    ShowRoad(road, true);
    // Once its pieces have started, the build-up effect asks GetRoadPosition where the camera
    // should go next, and that answer depends on this raised count.
    noOfUnlockedRoads = index + 1;
    GrowCarCap(noOfUnlockedRoads);
    const int persisted =
        SaveSystem::Instance ? SaveSystem::Instance->GetNumOfRoadsUnlocked() : noOfUnlockedRoads;
    ProgressionAnalytics::Report(Enums::AnalyticsTypes::UnlockRoad, persisted);
    // Follows GrowCarCap, so the car manager is asked only after the cap has been raised.
    if (CarSpawnerManager::Instance) CarSpawnerManager::Instance->ValidateNumOfCars();
    co_await engine::WaitForSeconds{delay};

    // This unlock's own stations, not whatever station1/station2 read by now.
    if (going) going->UnlockPath();
    if (comming) comming->UnlockPath();
    // Cleared after both paths are open. Stations open their paths by position, so an overlapping
    // purchase could open them out of turn.
    unlocking_ = false;
    // Where the charge used to be: the buttons show the next road now.
    if (UIManager::Instance) UIManager::Instance->CheckAllButtonValidations();
}

// The road is paid for at the tap, with its count in the same store
// transaction: a game killed during the unlock keeps the whole purchase
// (stored at dU and charged at 2 dU, a kill in between gave the road for
// free). The HUD is hidden from the tap on, so the player sees no difference.
void RoadsManager::CommitPurchase(int roadCount, double price) {
    // The batch lasts until the function returns, so both writes below must stay within its scope.
    engine::StoreBatch batch(engine().store());
    if (SaveSystem::Instance) {
        SaveSystem::Instance->SetNumOfRoadsUnlocked(roadCount);
    } else {
        engine::Log::Error("RoadsManager: no SaveSystem to store the road count in");
    }
    if (UIManager::Instance) {
        UIManager::Instance->SubtractMoney(price);
    } else {
        engine::Log::Error("RoadsManager: no UIManager to charge the road to");
    }
}

void RoadsManager::GrowCarCap(int roadCount) const {
    CarSpawnerManager* cars = CarSpawnerManager::Instance;
    if (!cars) {
        engine::Log::Warning("RoadsManager: no CarSpawnerManager to raise the car limit");
        return;
    }
    // Set from the total rather than added to, so repeating the call changes nothing: 3 roads with
    // 4 cars each give 12.
    cars->maxCarsCount = roadCount * cars->maxCarsInGame;
}

glm::vec3 RoadsManager::GetRoadPosition() const {
    if (roads.empty()) return glm::vec3(0.f);
    // When no road is next, the first road's position is used instead, which keeps the index
    // valid.
    const bool allBought =
        noOfUnlockedRoads < 0 || noOfUnlockedRoads >= static_cast<int>(roads.size());
    const RoadsData& road = roads[allBought ? 0 : static_cast<size_t>(noOfUnlockedRoads)];
    return road.Road ? road.Road->transform().position() : glm::vec3(0.f);
}

// ---------------------------------------------------------------- button

PurchaseButton RoadsManager::PurchaseView() const {
    // The view holds references to this manager's sprite names and copies of its pointers, so it
    // is built anew for each use and must not outlive the manager.
    return {addRoadBtn, watchAdButton, priceText, activeSprite, disactiveSprite};
}

// MAX here means that no road can be bought now: either all are bought or an end station of the
// next one is still locked. PurchaseButtonFace::NextRoadNeeds tells the two apart for the player.
void RoadsManager::ValidateRoads() {
    if (!IsNextRoadAvailable()) {
        isRoadsMax = true;
        if (addRoadBtn) addRoadBtn->interactable = false;
        PurchaseView().ShowFace(false);
        PurchaseView().WriteMax();
        return;
    }
    isRoadsMax = false;
    if (addRoadBtn) addRoadBtn->interactable = true;
    PurchaseView().ShowFace(true);
    PurchaseView().WritePrice(roads[static_cast<size_t>(noOfUnlockedRoads)].PriceForNewRoad);
}

Enums::ButtonValidationState RoadsManager::CheckButtonValidation() {
    // Must run first: a false isRoadsMax guarantees that the count is a valid index for the price
    // lookup below.
    ValidateRoads();
    if (isRoadsMax) {
        PurchaseView().ShowBadge(false);
        return state;
    }
    const double price = roads[static_cast<size_t>(noOfUnlockedRoads)].PriceForNewRoad;
    state = PurchaseView().Validate(price, PurchaseButton::Balance(), engine().store());
    return state;
}

void RoadsManager::SetNames() {
    // Names count from 1, so roads[0] becomes "Road 1".
    for (size_t i = 0; i < roads.size(); ++i) roads[i].SetRoadNum("Road " + std::to_string(i + 1));
}

// ---------------------------------------------------------------- paths

PathCreator* RoadsManager::GetRandomPath() {
    if (noOfUnlockedRoads < 1 || roads.empty()) return nullptr;
    const int count = std::min<int>(noOfUnlockedRoads, static_cast<int>(roads.size()));
    // The remainder keeps the pick among the bought roads: a draw of 17 with 5 roads gives index
    // 2.
    const int index = engine::Random::Range(0, 16324) % count;
    PathCreator* path = roads[static_cast<size_t>(index)].GoingRoad;
    // Only the going path is offered. If it is missing or inactive the result is null and no other
    // road is tried, so callers must expect null even when roads are open.
    if (path && path->gameObject().activeSelf()) return path;
    return nullptr;
}
