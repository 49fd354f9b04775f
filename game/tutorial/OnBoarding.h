#pragma once
#include "game/Enums.h"
#include "game/state/SaveSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/routines/Routine.h"
#include "platform/store/KeyValueStore.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// The first-run tutorial: build a road, add cars, merge, tap. It follows the
// HUD's notices (UIManager::OnClick), stores the step it reached so a restart
// resumes there, and switches itself off for good once done.
class OnBoarding : public engine::Component {
public:
    // The steps, which are also the notices the HUD sends.
    using choices = Enums::OnBoardingChoice;

    // Raised once, when the tutorial completes.
    static engine::Event<> OnBoardingCompleted;

    engine::GameObject* addRoadThumb = nullptr;
    engine::GameObject* addCarThumb = nullptr;
    engine::GameObject* mergeCarsThumb = nullptr;
    engine::GameObject* tapTapThumb = nullptr;
    engine::RectTransform* TapTapProgressBar = nullptr;  // the fever tap bar
    choices currentState = choices::addroad;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void OnClickMoveNext(choices choice);

private:
    engine::Routine TapStep();
    void StartTapStep();
    void ShowMergeHintWhenPaid();
    void Complete();
    void SendTapBarHome();
    void WarnMissingFields() const;

    // The tap step has been entered and its hint is not up yet.
    bool tapStepPending_ = false;
    // Set once the tutorial has completed, so it can never complete twice.
    bool completed_ = false;
};
