#include "game/tutorial/OnBoarding.h"

#include <string>
#include <utility>

#include "game/presentation/TransformUtility.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/state/StoreKeys.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectTransform.h"

engine::Event<> OnBoarding::OnBoardingCompleted;

namespace {
constexpr const char* kPlayedKey = StoreKeys::kOnBoardingPlayed;
constexpr const char* kStepKey = StoreKeys::kOnBoardingStep;
constexpr int kCarStep = 1;
constexpr int kMergeStep = 2;
constexpr int kTapStep = 3;
constexpr int kDoneStep = 4;
constexpr int kCarsBeforeMerge = 2;  // the press that buys the third car advances
constexpr float kTapStepDelay = 3.f;
constexpr float kTapBarFlight = 1.f;

void Show(engine::GameObject* object, bool shown) {
    if (object) TransformUtility::SetActive(object->transform(), shown);
}

// The roads bought so far; the store's count before the road manager has started.
int RoadsBought(engine::KeyValueStore& store) {
    if (RoadsManager::Instance) return RoadsManager::Instance->noOfUnlockedRoads;
    return store.GetInt(StoreKeys::kRoads, 0);
}

bool MergeCanBePaid() {
    const MergeManager* merge = MergeManager::Instance;
    return merge && merge->state == Enums::ButtonValidationState::ImplementationPossible;
}
}  // namespace

void OnBoarding::OnEnable() {
    UIManager::OnClick.Add(this, [this](choices choice) { OnClickMoveNext(choice); });
}

void OnBoarding::OnDisable() {
    UIManager::OnClick.Remove(this);
    tapStepPending_ = false;  // the waiting routine stops with the object
}

// Resumes at the stored step, or switches the tutorial off for good.
void OnBoarding::Start() {
    for (engine::GameObject* hint : {addRoadThumb, addCarThumb, mergeCarsThumb, tapTapThumb})
        Show(hint, false);
    engine::KeyValueStore& store = engine().store();
    const int played = SaveSystem::ReadOnBoardingPlayed(store);
    engine::Log::Info(std::to_string(played));
    if (played == 1) {
        gameObject().SetActive(false);
        return;
    }
    WarnMissingFields();
    int step = store.GetInt(kStepKey, 0);
    // Closed between the road press and the road (or on a save that lost it):
    // the cars and the merge need a road, so the tutorial points at ROAD again.
    if ((step == kCarStep || step == kMergeStep) && RoadsBought(store) == 0) {
        engine::Log::Info("no road yet: the tutorial is back at its road step");
        step = 0;
        store.SetInt(kStepKey, 0);
    }
    switch (step) {
        case 0:
            currentState = choices::addroad;
            Show(addRoadThumb, true);
            break;
        case kCarStep:
            Show(addRoadThumb, false);
            Show(addCarThumb, true);
            currentState = choices::addcar;
            break;
        case kMergeStep:
            Show(addCarThumb, false);
            currentState = choices::mergecars;
            ShowMergeHintWhenPaid();
            break;
        case kTapStep:
            Show(mergeCarsThumb, false);
            StartTapStep();
            break;
        default:
            break;  // done, or a value no step knows: no hint
    }
}

void OnBoarding::OnClickMoveNext(choices choice) {
    if (completed_) return;
    // Once the tap step is entered nothing but its own tap counts, and that
    // only when its hint is up (after a restart at the tap step currentState
    // still holds its initial addroad until then: a road press must not
    // reopen the road step).
    if (tapStepPending_) return;

    if (choice == choices::addroad && currentState == choices::addroad) {
        Show(addRoadThumb, false);
        Show(addCarThumb, true);
        currentState = choices::addcar;
        engine().store().SetInt(kStepKey, kCarStep);
        return;
    }
    if (choice == choices::addcar && currentState == choices::addcar) {
        CarSpawnerManager* spawner = CarSpawnerManager::Instance;
        if (!spawner) {
            engine::Log::Error(
                "OnBoarding: no CarSpawnerManager to count the cars; still at the car step");
            return;
        }
        // The notice comes before the purchase: this is the count without this press's car.
        if (spawner->currentNoOfCars < kCarsBeforeMerge) return;
        Show(addCarThumb, false);
        currentState = choices::mergecars;
        ShowMergeHintWhenPaid();
        engine::Log::Info("three cars added");
        engine().store().SetInt(kStepKey, kMergeStep);
        return;
    }
    if (choice == choices::taptap && currentState == choices::taptap) Complete();
}

// The merge step teaches a merge: its hint is up only while a merge can be
// paid, and the step ends when a merge starts, not at the next press anywhere
// (a press on a grey MERGE, or one more CAR).
void OnBoarding::Update() {
    if (completed_ || tapStepPending_ || currentState != choices::mergecars) return;
    if (MergeManager::Instance && MergeManager::Instance->RunningMerges() > 0) {
        engine::Log::Info("calling merge");
        Show(mergeCarsThumb, false);
        StartTapStep();
        engine().store().SetInt(kStepKey, kTapStep);
        return;
    }
    ShowMergeHintWhenPaid();
}

void OnBoarding::ShowMergeHintWhenPaid() {
    const bool paid = MergeCanBePaid();
    if (mergeCarsThumb && mergeCarsThumb->activeSelf() != paid) Show(mergeCarsThumb, paid);
}

void OnBoarding::StartTapStep() {
    tapStepPending_ = true;
    StartCoroutine(TapStep());
}

// Gives the merge a moment before asking for taps.
engine::Routine OnBoarding::TapStep() {
    co_await engine::WaitForSeconds{kTapStepDelay};
    tapStepPending_ = false;
    currentState = choices::taptap;
    Show(tapTapThumb, true);
    if (UIManager::Instance)
        UIManager::Instance->ShowPopupParent();
    else
        engine::Log::Error("OnBoarding: no UIManager to dim the backdrop for the tap step");
    if (TapTapProgressBar) TransformUtility::SetActive(TapTapProgressBar->transform(), true);
}

void OnBoarding::Complete() {
    completed_ = true;
    Show(tapTapThumb, false);
    SendTapBarHome();
    engine::KeyValueStore& store = engine().store();
    store.SetInt(kPlayedKey, 1);
    store.SetInt(kStepKey, kDoneStep);
    if (OnBoardingCompleted.Count() > 0) OnBoardingCompleted.Invoke();
    // The bar's flight is a tween and goes on without us.
    gameObject().SetActive(false);
}

// The tap bar flies to its HUD place; the backdrop clears when it arrives.
void OnBoarding::SendTapBarHome() {
    UIManager* ui = UIManager::Instance;
    if (!ui) {
        engine::Log::Error("OnBoarding: no UIManager to send the tap bar to its place");
        return;
    }
    if (!TapTapProgressBar || !ui->point) {
        // Nothing to fly: the backdrop must not stay dimmed for good.
        engine::Log::Warning(std::string("OnBoarding: no ") +
                             (TapTapProgressBar ? "UIManager point" : "TapTapProgressBar") +
                             " to fly the tap bar to its place; the backdrop clears at once");
        ui->HidePopupParent();
        return;
    }
    // The HUD may be gone by the time the bar arrives.
    engine::Ref<UIManager> hud(ui);
    engine()
        .tweens()
        .Move(TapTapProgressBar->transform(), ui->point->position(), kTapBarFlight)
        .OnComplete([hud] {
            if (hud) hud->HidePopupParent();
        });
}

void OnBoarding::WarnMissingFields() const {
    const std::pair<const void*, const char*> fields[] = {
        {addRoadThumb, "addRoadThumb"},           {addCarThumb, "addCarThumb"},
        {mergeCarsThumb, "mergeCarsThumb"},       {tapTapThumb, "tapTapThumb"},
        {TapTapProgressBar, "TapTapProgressBar"},
    };
    for (const auto& [field, name] : fields)
        if (!field)
            engine::Log::Warning(std::string("OnBoarding: no ") + name +
                                 " set; the tutorial goes on without it");
}
