#include "game/progression/CarSpawnerManager.h"
#include "game/tutorial/OnBoarding.h"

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
    return "car" + std::to_string(level) + "x";
}

}  // namespace

void CarSpawnerManager::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void CarSpawnerManager::OnDestroy() {
    if (UIManager::Instance) UIManager::Instance->UnregisterButtonValidator(this);
    if (Instance == this) Instance = nullptr;
}

void CarSpawnerManager::Start() {
    if (Instance != this) return;
    if (auto* analytics = ZB_AnalyticsManager::Agent()) analytics->InIt();
    if (AudioManager::Instance) AudioManager::Instance->StartGame();
    if (UIManager::Instance)
        UIManager::Instance->RegisterButtonValidator(
            this, [this] { ChechkButtonValidation(); }, UIManager::kCarRank);
    else
        engine::Log::Warning("CarSpawnerManager: no UIManager to validate the add-car button");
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
    for (int level = 1; level <= levels; ++level) {
        const std::string name = CarPoolName(level);
        const int count = save.GetNumOfCars(name);
        currentNoOfCars += count;
        for (int i = 0; i < count; ++i) StartCoroutine(SpawnCarsOnStart(name));
    }
}

engine::Routine CarSpawnerManager::SpawnCarsOnStart(std::string carName) {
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

void CarSpawnerManager::ValidateNumOfCars() {
    isCarsMax = currentNoOfCars >= maxCarsCount;
    if (addCarButton) addCarButton->interactable = !isCarsMax;
    SetButtonFace(!isCarsMax);
    if (isCarsMax) {
        if (priceText) priceText->text = "MAX";
        return;
    }
    WritePrice();
}

Enums::ButtonValidationState CarSpawnerManager::ChechkButtonValidation() {
    using State = Enums::ButtonValidationState;
    if (isCarsMax) {
        // The button keeps the look the cap check gave it.
        SetBadgeActive(false);
        state = State::NoImplementationPossible;
        return state;
    }
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("CarSpawnerManager: no SaveSystem to read the balance from");
        return state;
    }
    const bool affordable = currentCarPrice <= save->GetMoney();
    if (affordable) {
        SetBadgeActive(false);
        if (addCarButton) addCarButton->interactable = true;
    } else if (IsOnBoardingPlayed(engine().store())) {
        SetBadgeActive(true);  // the car is offered for a video instead
        if (addCarButton) addCarButton->interactable = true;
    } else if (addCarButton) {
        addCarButton->interactable = false;
    }
    SetButtonFace(affordable);
    state = affordable ? State::ImplementationPossible : State::NoCurrency;
    WritePrice();
    return state;
}

void CarSpawnerManager::SetButtonFace(bool active) {
    if (!addCarButton) return;
    if (engine::Image* face = addCarButton->face())
        face->sprite = active ? activeSprite : disactiveSprite;
}

void CarSpawnerManager::SetBadgeActive(bool value) {
    if (watchAdsButton) watchAdsButton->SetActive(value);
}

void CarSpawnerManager::WritePrice() {
    if (MoneyConverter::Instance)
        MoneyConverter::Instance->ConvertMoneyToString(currentCarPrice, priceText);
}
