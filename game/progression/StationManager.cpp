#include "game/progression/StationManager.h"
#include "game/state/CarLevels.h"
#include "game/state/Singleton.h"

#include <algorithm>

#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/ProgressionAnalytics.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiTweens.h"

StationManager* StationManager::Instance = nullptr;

namespace {
using CarLevels::kFirstRunStations;
constexpr float kLockFadeTime = 0.3f;
constexpr float kGrowTime = 0.3f;
constexpr float kParticleHeight = 4.f;

void ShowLock(const Station& record, bool shown) {
    if (record.lockImage) record.lockImage->gameObject().SetActive(shown);
}

// Locked stations are hidden flat in the ground; unlocked ones stand at full size.
void ShowStation(const Station& record, bool unlocked) {
    if (!record.station) return;
    engine::Transform& body = record.station->transform();
    body.SetLocalScale(glm::vec3(unlocked ? 1.f : 0.f));
    body.gameObject().SetActive(unlocked);
    record.station->stationState = unlocked ? Enums::State::unlocked : Enums::State::locked;
    ShowLock(record, !unlocked);
}
}  // namespace

void StationManager::Awake() {
    if (!ClaimInstance(Instance, *this)) return;
}

void StationManager::Start() {
    if (Instance != this) return;
    if (!cameraManager) engine::Log::Warning("StationManager: no CameraManager linked");
    RestoreStations();
    PurchaseButton::RegisterCheck(
        this, [this] { CheckButtonValidation(); }, UIManager::kStationRank,
        "StationManager: no UIManager to validate the station button");
}

// Deactivating the object stops the unlock; it must not leave every later
// purchase refused.
void StationManager::OnDisable() {
    unlocking_ = false;
}

void StationManager::OnDestroy() {
    PurchaseButton::UnregisterCheck(this);
    ReleaseInstance(Instance, *this);
}

// ---------------------------------------------------------------- restore

int StationManager::ReadStoredCount() const {
    if (!SaveSystem::Instance) {
        engine::Log::Error("StationManager: no SaveSystem to read the station count from");
        return noOfUnlockedStations;
    }
    return SaveSystem::Instance->GetNumOfStationsUnlocked();
}

void StationManager::PersistCount() const {
    if (!SaveSystem::Instance) {
        engine::Log::Error("StationManager: no SaveSystem to store the station count in");
        return;
    }
    SaveSystem::Instance->SetNumOfStationsUnlocked(noOfUnlockedStations);
}

void StationManager::RestoreStations() {
    const int stored = ReadStoredCount();
    const int count = static_cast<int>(_stations.size());
    // A damaged store may claim stations this level does not have (or fewer
    // than none): open what exists, say so once, and leave the stored value
    // alone until the next purchase writes it.
    noOfUnlockedStations = std::clamp(stored, 0, count);
    if (noOfUnlockedStations != stored) {
        engine::Log::Warning("StationManager: stored \"NumOfStatesUnlocked\" " +
                             std::to_string(stored) + " does not fit the " + std::to_string(count) +
                             " stations of this level; using " +
                             std::to_string(noOfUnlockedStations));
    }

    if (noOfUnlockedStations < count && cameraManager) {
        const StationData* next = _stations[static_cast<size_t>(noOfUnlockedStations)].station;
        if (next)
            cameraManager->SetNewPosition(Enums::CameraType::StateCamera,
                                          next->transform().position());
    }
    for (const Station& record : _stations) ShowStation(record, false);
    for (int i = 0; i < noOfUnlockedStations; ++i)
        ShowStation(_stations[static_cast<size_t>(i)], true);
}

// ---------------------------------------------------------------- unlock

engine::Routine StationManager::OnClickUnlockNewStation(Enums::BuyingMethod buyingMethod) {
    const int n = noOfUnlockedStations;
    if (n >= static_cast<int>(_stations.size())) {
        engine::Log::Info("All States are Unlocked");
        co_return;
    }
    if (UIManager::UnlockRunning()) {
        engine::Log::Info("An unlock is still running");
        co_return;
    }
    const double price = buyingMethod == Enums::BuyingMethod::BoughtByCurrency
                             ? _stations[static_cast<size_t>(n)].stationPrice
                             : 0.f;
    if (buyingMethod == Enums::BuyingMethod::BoughtByCurrency &&
        price > PurchaseButton::Balance()) {
        engine::Log::Info("NoCurrency");
        if (UIManager::Instance) UIManager::Instance->CheckAllButtonValidations();
        co_return;
    }
    unlocking_ = true;
    if (buyingMethod == Enums::BuyingMethod::BoughtByWatchingAds && UIManager::Instance)
        UIManager::Instance->RewardGranted();
    if (cameraManager) cameraManager->GotoNewCamera(Enums::CameraType::StateCamera);
    noOfUnlockedStations = n + 1;
    CommitPurchase(price);
    const int persisted = SaveSystem::Instance ? SaveSystem::Instance->GetNumOfStationsUnlocked()
                                               : noOfUnlockedStations;
    ProgressionAnalytics::Report(Enums::AnalyticsTypes::UnlockStation,
                                 persisted - kFirstRunStations);

    co_await engine::WaitForSeconds{cameraManager ? cameraManager->delayForUnlock : 0.f};
    // The effect animates the station this tap paid for, whatever the count
    // reads by the time it starts.
    StartCoroutine(ApplyStationUnlockEffect(n));
    co_await engine::NextFrame{};
}

// The station is paid for at the tap, with its count and the camera rig's
// height in the same store transaction: a game killed during the unlock
// keeps the whole purchase. (Charged at the end of the effect, a kill gave
// the station for free; the HUD is hidden from the tap on, so the player
// sees no difference.)
void StationManager::CommitPurchase(double price) {
    engine::StoreBatch batch(engine().store());
    PersistCount();
    if (cameraManager) cameraManager->StoreRisenRigHeight();
    if (UIManager::Instance) {
        UIManager::Instance->SubtractMoney(price);
    } else {
        engine::Log::Error("StationManager: no UIManager to charge the station to");
    }
}

engine::Routine StationManager::ApplyStationUnlockEffect(int index) {
    const Station record = _stations[static_cast<size_t>(index)];
    if (record.lockImage) engine::Fade(*record.lockImage, 0.f, kLockFadeTime);
    co_await engine::WaitForSeconds{kLockFadeTime};

    ShowLock(record, false);
    if (record.station) {
        engine::Transform& body = record.station->transform();
        body.gameObject().SetActive(true);
        if (PoolManager::Instance) {
            PoolManager::Instance->PlayParticle(
                "unlockstation", body.position() + glm::vec3(0.f, kParticleHeight, 0.f));
        }
        engine().tweens().Scale(body, 1.f, kGrowTime);
    }
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::StationUnlock, 1.f);
    co_await engine::WaitForSeconds{kGrowTime};

    if (record.station) record.station->stationState = Enums::State::unlocked;
    // Where the charge used to be: the buttons show the next station now.
    if (UIManager::Instance) UIManager::Instance->CheckAllButtonValidations();
    if (cameraManager) {
        // Named first: g++ 12 destroys a temporary awaited in a routine twice.
        engine::Routine back =
            cameraManager->ReturnToMainCamera(Enums::CameraType::StateCamera, NextCameraTarget());
        co_await back;
    }
    unlocking_ = false;
}

glm::vec3 StationManager::NextCameraTarget() const {
    if (_stations.empty()) return glm::vec3(0.f);
    const size_t next =
        std::min(static_cast<size_t>(std::max(noOfUnlockedStations, 0)), _stations.size() - 1);
    const StationData* station = _stations[next].station;
    return station ? station->transform().position() : glm::vec3(0.f);
}

// ---------------------------------------------------------------- button

PurchaseButton StationManager::PurchaseView() const {
    return {addStationBtn, watchAdButton, priceText, activeSprite, disactiveSprite};
}

Enums::ButtonValidationState StationManager::CheckButtonValidation() {
    if (noOfUnlockedStations >= static_cast<int>(_stations.size())) {
        const PurchaseButton view = PurchaseView();
        view.ShowBadge(false);
        view.WriteMax();
        if (addStationBtn) addStationBtn->interactable = false;
        view.ShowFace(false);
        return state;
    }
    const double price =
        _stations[static_cast<size_t>(std::max(noOfUnlockedStations, 0))].stationPrice;
    state = PurchaseView().Validate(price, PurchaseButton::Balance(), engine().store());
    return state;
}

void StationManager::SetNames() {
    for (size_t i = 0; i < _stations.size(); ++i)
        _stations[i].SetRoadNum("Station " + std::to_string(i + 1));
}
