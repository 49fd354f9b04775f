#include "app/SaveNotice.h"

#include "app/HudWidgets.h"
#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

void SaveNotice::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    auto& canvas = gameObject().AddComponent<engine::Canvas>();
    canvas.sortingOrder = 200;  // above the HUD and the SDK overlays, an advert included
    gameObject().AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
    transform().SetLocalPosition({360, 640, 0});

    // Just above the purchase buttons, over the map (which can be dragged from under it), clear
    // of the balance and the tap bar; it takes no presses, so play goes on beneath it.
    panel_ = &hud::Picture(engine(), transform(), "SaveNoticePanel", {0, 410}, {700, 136}, "panel",
                           {0.55f, 0.08f, 0.08f, 0.92f})
                  .gameObject();
    hud::Text(engine(), panel_->transform(), "SaveNoticeTitle", {0, -44}, {660, 36},
              "Progress is not being saved", 28, {1, 1, 1, 1}, true);
    reason_ = &hud::Text(engine(), panel_->transform(), "SaveNoticeReason", {0, 18}, {660, 84}, "",
                         19, {1.f, 0.92f, 0.88f, 1.f});
    panel_->SetActive(false);
    Show(engine().store().SaveProblem());
}

void SaveNotice::Update() {
    const double now = engine().time().unscaledTime();
    if (now < nextCheck_) return;
    nextCheck_ = now + kCheckSeconds;
    Show(engine().store().SaveProblem());
}

bool SaveNotice::shown() const {
    return panel_ && panel_->activeSelf();
}

void SaveNotice::Show(const std::string& problem) {
    if (problem == problem_ && shown() == !problem.empty()) return;
    problem_ = problem;
    reason_->text = problem;
    panel_->SetActive(!problem.empty());
}
