#include "game/progression/CarSpawnerManager.h"
#include "game/state/CarLevels.h"
#include "game/state/Singleton.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/presentation/AudioManager.h"
#include "game/progression/RoadsManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/ZB_AnalyticsManager.h"

CarSpawnerManager* CarSpawnerManager::Instance = nullptr;

namespace {
const char* const kNoRoads = "No Roads Available";

std::string CarPoolName(int level) {
    return CarLevels::PoolName(level);
}

}  // namespace

// Counts one saved car as waiting for as long as its respawn routine lives,
// however the routine ends (placed, no road, or stopped with its object).
class CarSpawnerManager::PendingRespawn {
public:
    PendingRespawn(CarSpawnerManager& owner, std::string carName)
        : owner_(&owner), carName_(std::move(carName)) {
        ++owner.pendingRespawns_[carName_];
    }
    ~PendingRespawn() {
        if (CarSpawnerManager* owner = owner_.get()) --owner->pendingRespawns_[carName_];
    }
    PendingRespawn(const PendingRespawn&) = delete;
    PendingRespawn& operator=(const PendingRespawn&) = delete;

private:
    engine::Ref<CarSpawnerManager> owner_;
    std::string carName_;
};

void CarSpawnerManager::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void CarSpawnerManager::OnDestroy() {
    PurchaseButton::UnregisterCheck(this);
    ReleaseInstance(Instance, *this);
}

void CarSpawnerManager::Start() {
    if (Instance != this) return;
    if (auto* analytics = ZB_AnalyticsManager::Agent()) analytics->InIt();
    if (AudioManager::Instance) AudioManager::Instance->StartGame();
    PurchaseButton::RegisterCheck(
        this, [this] { ChechkButtonValidation(); }, UIManager::kCarRank,
        "CarSpawnerManager: no UIManager to validate the add-car button");
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("CarSpawnerManager: no SaveSystem to restore the cars from");
        return;
    }
    // The road manager has restored (and clamped to its list) the bought roads
    // by now; a damaged stored count must not raise the cap past real roads.
    const int roads = RoadsManager::Instance ? RoadsManager::Instance->noOfUnlockedRoads
                                             : save->GetNumOfRoadsUnlocked();
    maxCarsCount = maxCarsInGame * roads;
    currentCarPrice = save->GetCurrentCarPrice();
    RespawnSavedCars();
    ValidateNumOfCars();
}

void CarSpawnerManager::RespawnSavedCars() {
    SaveSystem& save = *SaveSystem::Instance;
    const int levels = save.NumOfCars;
    std::vector<int> counts(static_cast<size_t>(levels));
    for (int level = levels; level >= 1; --level)
        counts[static_cast<size_t>(level - 1)] = HoldableCount(level, save);
    for (int level = 1; level <= levels; ++level) {
        const std::string name = CarPoolName(level);
        const int count = counts[static_cast<size_t>(level - 1)];
        currentNoOfCars += count;
        for (int i = 0; i < count; ++i) StartCoroutine(SpawnCarsOnStart(name));
    }
}

// A damaged store can claim any number of cars (2147483647 would be as many
// routines). A level holds what its pool has and, together with the levels
// above it, what the car cap of the whole map leaves: the dearest cars are
// kept first. The cap is the map's, not the bought roads': saved cars with no
// road to drive on are still the player's. The stored count stays until the
// next purchase or merge writes it.
int CarSpawnerManager::HoldableCount(int level, SaveSystem& save) {
    const std::string name = CarPoolName(level);
    const int stored = save.GetNumOfCars(name);
    const Pool* pool = PoolManager::Instance ? PoolManager::Instance->FindPool(name) : nullptr;
    const std::int64_t mapCap =
        RoadsManager::Instance ? std::int64_t{maxCarsInGame} *
                                     static_cast<std::int64_t>(RoadsManager::Instance->roads.size())
                               : maxCarsCount;
    std::int64_t room = std::max<std::int64_t>(0, mapCap - heldAbove_);
    if (PoolManager::Instance) room = std::min<std::int64_t>(room, pool ? pool->PoolSize : 0);
    const int count = static_cast<int>(std::min<std::int64_t>(stored, room));
    heldAbove_ += count;
    if (count != stored) {
        engine::Log::Warning("CarSpawnerManager: stored \"" + name + "\" " +
                             std::to_string(stored) + " is more than this level can hold (" +
                             (pool ? "a pool of " + std::to_string(pool->PoolSize) + ", "
                                   : std::string("no pool, ")) +
                             "a cap of " + std::to_string(mapCap) + " cars); using " +
                             std::to_string(count));
        save.LimitNumOfCars(name, count);
    }
    return count;
}

engine::Routine CarSpawnerManager::SpawnCarsOnStart(std::string carName) {
    const PendingRespawn pending(*this, carName);
    PathCreator* picked =
        RoadsManager::Instance ? RoadsManager::Instance->GetRandomPath() : nullptr;
    if (!picked) {
        engine::Log::Info(kNoRoads);
        co_return;
    }
    engine::Ref<PathCreator> path(picked);
    // Every routine starts in the same frame; waiting the running total
    // places the saved cars one after another instead of all at once.
    currentTime += engine().time().deltaTime() + kRespawnStep;
    co_await engine::WaitForSeconds{currentTime};
    if (!PoolManager::Instance || !path) co_return;
    PoolManager::Instance->AddCar(carName, path.get());
}

void CarSpawnerManager::OnClickAddCar(const std::string& carName,
                                      Enums::BuyingMethod buyingMethod) {
    PathCreator* path = RoadsManager::Instance ? RoadsManager::Instance->GetRandomPath() : nullptr;
    if (!path) {
        engine::Log::Info(kNoRoads);
        return;
    }
    if (!PoolManager::Instance) {
        engine::Log::Error("CarSpawnerManager: no PoolManager to take a car from");
        return;
    }
    auto [placed, car] = PoolManager::Instance->AddCar(carName, path);
    if (!placed) return;
    if (buyingMethod == Enums::BuyingMethod::BoughtByWatchingAds && UIManager::Instance)
        UIManager::Instance->RewardGranted();
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::NewCar, 1);
    ++currentNoOfCars;
    ValidateNumOfCars();
    PoolManager::Instance->PlayParticle("newcar", car->transform());
    currentCarPrice += incrementalPrice;
    SaveSystem* save = SaveSystem::Instance;
    if (save) save->SetCurrentCarPrice(currentCarPrice);
    const bool paid = buyingMethod == Enums::BuyingMethod::BoughtByCurrency;
    if (UIManager::Instance)
        UIManager::Instance->SubtractMoney(paid ? currentCarPrice - incrementalPrice : 0.f);
    if (save) save->SetNumOfCars(carName);
}

int CarSpawnerManager::PendingRespawns(const std::string& carName) const {
    const auto it = pendingRespawns_.find(carName);
    return it == pendingRespawns_.end() ? 0 : it->second;
}

void CarSpawnerManager::ValidateNumOfCars() {
    isCarsMax = currentNoOfCars >= maxCarsCount;
    if (addCarButton) addCarButton->interactable = !isCarsMax;
    const PurchaseButton view = PurchaseView();
    view.ShowFace(!isCarsMax);
    if (isCarsMax) {
        view.WriteMax();
        return;
    }
    view.WritePrice(currentCarPrice);
}

Enums::ButtonValidationState CarSpawnerManager::ChechkButtonValidation() {
    if (isCarsMax) {
        // The button keeps the look the cap check gave it.
        PurchaseView().ShowBadge(false);
        state = Enums::ButtonValidationState::NoImplementationPossible;
        return state;
    }
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("CarSpawnerManager: no SaveSystem to read the balance from");
        return state;
    }
    state = PurchaseView().Validate(currentCarPrice, save->GetMoney(), engine().store());
    return state;
}

PurchaseButton CarSpawnerManager::PurchaseView() const {
    return {addCarButton, watchAdsButton, priceText, activeSprite, disactiveSprite};
}
