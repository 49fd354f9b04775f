#include "game/progression/MergeManager.h"
#include "game/state/CarLevels.h"
#include "game/state/Singleton.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "game/presentation/AudioManager.h"
#include "game/presentation/ButtonUtility.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

MergeManager* MergeManager::Instance = nullptr;

namespace {
constexpr float kJumpPower = 3.f;
constexpr int kJumpCount = 1;
constexpr float kJumpDelay = 0.2f;
constexpr float kSoundDelay = 0.2f;
constexpr float kNewCarDelay = 0.4f;

std::string CarPoolName(int level) {
    return CarLevels::PoolName(level);
}

// The integer value of a level text; 0 when it is not a number.
int LevelValue(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The number formed by the digits of a level text, left to right.
int LevelDigits(const std::string& text) {
    int value = 0;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// What the traffic sees of this manager; the traffic's check returns nothing.
class MergeManager::Bookkeeping : public MergeBookkeeping {
public:
    explicit Bookkeeping(MergeManager& owner) : owner_(owner) {}
    void AddContainer(CarMechanics& car) override { owner_.AddContainer(car); }
    void CheckMergeValidation() override { owner_.CheckMergeValidation(); }

private:
    MergeManager& owner_;
};

// One accepted merge. Each merge keeps its own cars and pool names, so a
// second merge tapped before this one has finished cannot change them.
struct MergeManager::MergeRun {
    size_t record = 0;  // index into containers; records are never removed
    std::string carName;
    std::string newName;
    engine::Ref<CarMechanics> first;   // A, waits at the left point
    engine::Ref<CarMechanics> second;  // B, waits at the right point
    engine::Ref<CarMechanics> main;    // C, the new car takes over its road
    engine::Ref<CarMechanics> made;    // held from the tap, placed at the hop of B
    bool placed = false;
    glm::vec3 mainPosition{0.f};
    float mainDistance = 0;
    engine::Ref<PathCreator> mainPath;
};

MergeManager::MergeManager() : bookkeeping_(std::make_unique<Bookkeeping>(*this)) {}

MergeManager::~MergeManager() {
    if (MergeBookkeeping::Current == bookkeeping_.get()) MergeBookkeeping::Current = nullptr;
}

void MergeManager::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
    MergeBookkeeping::Current = bookkeeping_.get();
}

void MergeManager::OnDestroy() {
    PurchaseButton::UnregisterCheck(this);
    // A merge cut off by the scene gives back the car it was holding.
    for (const auto& run : runs_) {
        CarMechanics* made = run->made.get();
        if (!run->placed && made && PoolManager::Instance)
            PoolManager::Instance->StartCoroutine(
                PoolManager::Instance->PutBackInQueue(run->newName, &made->gameObject(), 0.f));
    }
    runs_.clear();
    if (MergeBookkeeping::Current == bookkeeping_.get()) MergeBookkeeping::Current = nullptr;
    ReleaseInstance(Instance, *this);
}

void MergeManager::Start() {
    if (Instance != this) return;
    PurchaseButton::RegisterCheck(
        this, [this] { ChechkButtonValidation(); }, UIManager::kMergeRank,
        "MergeManager: no UIManager to validate the merge button");
    if (SaveSystem::Instance)
        currentMergePrice = SaveSystem::Instance->GetCurrentMergePrice();
    else
        engine::Log::Error("MergeManager: no SaveSystem to read the merge price from");
    CheckMergeValidation();
}

// ---------------------------------------------------------------- records

void MergeManager::AddContainer(CarMechanics& container) {
    const std::string level = std::to_string(container._level);
    if (std::find(containerLevels.begin(), containerLevels.end(), level) != containerLevels.end()) {
        for (GameplayContainers& record : containers) {
            if (record.containerLevel != level) continue;
            record.containers.emplace_back(&container);
            ++record.totalInGameplay;
        }
        return;
    }
    containerLevels.push_back(level);
    GameplayContainers record;
    record.containerLevel = level;
    record.totalInGameplay = 1;
    record.containers.emplace_back(&container);
    containers.push_back(std::move(record));
}

std::vector<CarMechanics*> MergeManager::FreeCars(const GameplayContainers& record, int count) {
    std::vector<CarMechanics*> free;
    for (const auto& ref : record.containers) {
        if (static_cast<int>(free.size()) == count) break;
        CarMechanics* car = ref.get();
        // Cars of a running merge stay in the list until they go back to
        // their pool; they are marked from the tap and are not taken twice.
        if (car && !car->selectedForMerge) free.push_back(car);
    }
    return free;
}

bool MergeManager::CanMerge(const GameplayContainers& record) const {
    if (record.totalInGameplay < mergeAmount) return false;
    if (static_cast<int>(FreeCars(record, kCarsPerMerge).size()) < kCarsPerMerge) return false;
    // No merge is offered that the next level's pool cannot serve: a top
    // level without a next pool, or a pool whose cars are all out, would
    // otherwise lose three cars and the price for nothing. Saved cars still
    // waiting to respawn have a claim on that pool too: a merge that took
    // their car would leave a stored car off the map for good.
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return false;
    const std::string next = CarPoolName(LevelDigits(record.containerLevel) + 1);
    const int waiting =
        CarSpawnerManager::Instance ? CarSpawnerManager::Instance->PendingRespawns(next) : 0;
    return pools->Available(next) - waiting > 0;
}

GameplayContainers* MergeManager::FindMergeable(int bound, bool inclusive) {
    for (GameplayContainers& record : containers) {
        const int level = LevelValue(record.containerLevel);
        const bool inRange = inclusive ? level <= bound : level < bound;
        if (inRange && CanMerge(record)) return &record;
    }
    return nullptr;
}

// ---------------------------------------------------------------- button

MergeManager::Offer MergeManager::CurrentOffer() {
    if (FindMergeable(kTopOfferedLevel, true)) return Offer::Possible;
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return Offer::None;
    for (const GameplayContainers& record : containers) {
        if (LevelValue(record.containerLevel) > kTopOfferedLevel) continue;
        // A top level has no next pool at all: nothing to say about it.
        if (!pools->FindPool(CarPoolName(LevelDigits(record.containerLevel) + 1))) continue;
        if (record.totalInGameplay >= mergeAmount &&
            static_cast<int>(FreeCars(record, kCarsPerMerge).size()) >= kCarsPerMerge)
            return Offer::PoolFull;
    }
    return Offer::None;
}

// A merge is offered with coins only while the balance pays for it; the
// earlier rule set "possible" on every car placed and merge ended, whatever
// the balance, and a press then paid with coins the player did not have.
Enums::ButtonValidationState MergeManager::Validate() {
    using State = Enums::ButtonValidationState;
    const Offer offer = CurrentOffer();
    SetButtonShown(offer != Offer::None);
    if (offer == Offer::PoolFull) {
        // Three cars are ready but their next level is at its limit on the map:
        // the button says so instead of vanishing without a word.
        const PurchaseButton view = PurchaseView();
        view.ShowBadge(false);
        if (mergeCarButton) mergeCarButton->interactable = false;
        view.ShowFace(false);
        view.WriteMax();
        state = State::NoImplementationPossible;
        return state;
    }
    const State shown =
        PurchaseView().Validate(currentMergePrice, PurchaseButton::Balance(), engine().store());
    state = offer == Offer::None ? State::NoImplementationPossible : shown;
    return state;
}

Enums::ButtonValidationState MergeManager::CheckMergeValidation() {
    return Validate();
}

Enums::ButtonValidationState MergeManager::ChechkButtonValidation() {
    return Validate();
}

void MergeManager::SetButtonShown(bool value) {
    if (mergeCarButton) ButtonUtility::SetActive(mergeCarButton, value);
}

PurchaseButton MergeManager::PurchaseView() const {
    return {mergeCarButton, watchAdButton, priceText, activeSprite, disactiveSprite};
}

// ---------------------------------------------------------------- merge

void MergeManager::OnClickMerge(Enums::BuyingMethod buyingMethod) {
    GameplayContainers* record = FindMergeable(maxLevel, false);
    if (!record) {
        engine::Log::Info("No Container Available for Merge");
        return;
    }
    if (!centreMergePoint || !leftMergePoint || !rightMergePoint) {
        engine::Log::Error("MergeManager: the merge points are not set");
        return;
    }
    // Never a debit into the negative, whatever state the button was left in.
    if (buyingMethod == Enums::BuyingMethod::BoughtByCurrency &&
        currentMergePrice > PurchaseButton::Balance()) {
        engine::Log::Info("NoCurrency");
        Validate();
        return;
    }
    const int n = LevelDigits(record->containerLevel);
    auto run = std::make_shared<MergeRun>();
    run->record = static_cast<size_t>(record - containers.data());
    run->carName = CarPoolName(n);
    run->newName = CarPoolName(n + 1);
    // The new car is taken now, not at the hop: a car held from the tap
    // cannot be claimed by another merge or a respawn in between, so once
    // the player has paid the merge always ends with its new car.
    run->made = PoolManager::Instance->MergeCar(run->newName);
    if (!run->made) return;  // CanMerge saw a free car; the pool logs if not
    const std::vector<CarMechanics*> cars = FreeCars(*record, kCarsPerMerge);
    run->first = cars[0];
    run->second = cars[1];
    run->main = cars[2];

    currentCarName = run->carName;
    newObjectName = run->newName;
    currentMergePrice += incrementalPrice;
    if (SaveSystem::Instance) SaveSystem::Instance->SetCurrentMergePrice(currentMergePrice);
    record->totalInGameplay -= kCarsPerMerge;
    const bool paid = buyingMethod == Enums::BuyingMethod::BoughtByCurrency;
    if (!paid && UIManager::Instance) UIManager::Instance->RewardGranted();
    runs_.push_back(run);
    if (UIManager::Instance)
        UIManager::Instance->SubtractMoney(paid ? currentMergePrice - incrementalPrice : 0.f);
    ApplyMergeEffect(run);
    if (SaveSystem::Instance) {
        SaveSystem::Instance->ResetNumOfCars(run->carName);
        SaveSystem::Instance->SetNumOfCars(run->newName);
    }
    UpdateCarCount();
}

void MergeManager::UpdateCarCount() {
    CarSpawnerManager* spawner = CarSpawnerManager::Instance;
    if (!spawner) return;
    spawner->isCarsMax = false;
    spawner->currentNoOfCars = spawner->currentNoOfCars - mergeAmount + 1;
    spawner->ValidateNumOfCars();
}

void MergeManager::ApplyMergeEffect(const std::shared_ptr<MergeRun>& run) {
    SetButtonShown(false);
    CarMechanics& a = *run->first;
    CarMechanics& b = *run->second;
    CarMechanics& c = *run->main;
    // The road is read here, where C stopped; C goes back to its pool
    // before the new car drives off, and the pool may lend it out again.
    run->mainPosition = c.transform().position();
    const auto [distance, path] = c.GetPathInfo();
    run->mainDistance = distance;
    run->mainPath = path;
    const glm::quat facing = centreMergePoint->localRotation();
    for (CarMechanics* car : {&a, &b, &c}) {
        car->OnMerge();
        car->canFollow = false;
        car->transform().SetRotation(facing);
    }
    a._pathCreator.reset();
    b._pathCreator.reset();
    const float d = mergeAnimationDuration;
    auto& tweens = engine().tweens();
    tweens.Move(c.transform(), centreMergePoint->position(), d).SetEase(engine::Ease::Linear);
    tweens.Move(b.transform(), rightMergePoint->position(), d).SetEase(engine::Ease::Linear);
    engine::Ref<MergeManager> self(this);
    tweens.Move(a.transform(), leftMergePoint->position(), d)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, run] {
            if (self) self->JumpFirstCar(run);
        });
}

void MergeManager::JumpFirstCar(const std::shared_ptr<MergeRun>& run) {
    CarMechanics* a = run->first.get();
    if (!a) return;
    StartCoroutine(PlaySoundWithDelay(SFX::CarMerge, kSoundDelay));
    engine::Ref<MergeManager> self(this);
    engine()
        .tweens()
        .Jump(a->transform(), centreMergePoint->position(), kJumpPower, kJumpCount,
              0.5f * mergeAnimationDuration)
        .SetDelay(kJumpDelay)
        .OnComplete([self, run] {
            if (self) self->JumpSecondCar(run);
        });
}

void MergeManager::JumpSecondCar(const std::shared_ptr<MergeRun>& run) {
    CarMechanics* b = run->second.get();
    if (!b) return;
    StartCoroutine(PlaySoundWithDelay(SFX::CarMerge, kSoundDelay));
    engine::Ref<MergeManager> self(this);
    engine()
        .tweens()
        .Jump(b->transform(), centreMergePoint->position(), kJumpPower, kJumpCount,
              0.5f * mergeAnimationDuration)
        .SetDelay(kJumpDelay)
        .OnComplete([self, run] {
            if (self) self->PlaceNewCar(run);
        });
}

void MergeManager::PlaceNewCar(const std::shared_ptr<MergeRun>& run) {
    CarMechanics* made = run->made.get();
    if (!made) return;
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::NewMergeCar, 1);
    made->transform().SetPosition(centreMergePoint->position());
    made->transform().SetRotation(centreMergePoint->localRotation());
    made->gameObject().SetActive(true);
    // Until it has its road the new car belongs to this merge: a merge of its
    // level tapped meanwhile must not take it.
    made->selectedForMerge = true;
    run->placed = true;
    if (PoolManager::Instance) PoolManager::Instance->PlayParticle("mergecar", made->transform());
    for (const auto& ref : {run->first, run->second, run->main})
        if (CarMechanics* car = ref.get()) PutBackObjectsInPool(*car, run);
    engine::Ref<MergeManager> self(this);
    engine()
        .tweens()
        .Move(made->transform(), run->mainPosition, mergeAnimationDuration)
        .SetEase(engine::Ease::Linear)
        .SetDelay(kNewCarDelay)
        .OnComplete([self, run] {
            if (self) self->FinishMerge(run);
        });
}

void MergeManager::FinishMerge(const std::shared_ptr<MergeRun>& run) {
    std::erase(runs_, run);
    CarMechanics* made = run->made.get();
    if (!made) return;
    made->selectedForMerge = false;
    made->SetPathInfo(run->mainDistance, run->mainPath.get());
    made->cantrigger = true;
    SetButtonShown(true);
    CheckMergeValidation();
}

void MergeManager::PutBackObjectsInPool(CarMechanics& car, const std::shared_ptr<MergeRun>& run) {
    car.selectedForMerge = false;
    // Cleared before it is queued: a pooled car must stand still until it
    // is given a road, and it may be lent out before this merge has ended.
    car._pathCreator.reset();
    car.distanceTravelled = 0;
    if (PoolManager::Instance)
        PoolManager::Instance->StartCoroutine(
            PoolManager::Instance->PutBackInQueue(run->carName, &car.gameObject(), 0.f));
    auto& list = containers[run->record].containers;
    std::erase_if(list, [&car](const engine::Ref<CarMechanics>& ref) { return ref.get() == &car; });
}

engine::Routine MergeManager::PlaySoundWithDelay(SFX type, float delay) {
    co_await engine::WaitForSeconds{delay};
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(type, 1);
}
