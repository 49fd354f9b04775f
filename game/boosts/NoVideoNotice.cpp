/*
 * Keeps the current notice behind a static pointer: Tell shows its panel and starts a countdown,
 * which Update runs down in unscaled time so that slow motion does not stretch it.
 */
#include "game/boosts/NoVideoNotice.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"

NoVideoNotice* NoVideoNotice::current_ = nullptr;

void NoVideoNotice::Awake() {
    current_ = this;
    if (label) label->text = kText;
    if (panel) panel->SetActive(false);
}

void NoVideoNotice::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void NoVideoNotice::Tell() {
    engine::Log::Info("No rewarded video is ready");
    NoVideoNotice* notice = current_;
    if (!notice || !notice->panel) return;
    notice->secondsLeft_ = kShownSeconds;
    notice->panel->SetActive(true);
}

bool NoVideoNotice::shown() const {
    return panel && panel->activeInHierarchy();
}

void NoVideoNotice::Update() {
    // Zero or less means idle, so the panel is hidden once, on the frame that crosses zero.
    if (secondsLeft_ <= 0) return;
    secondsLeft_ -= engine().time().unscaledDeltaTime();
    if (secondsLeft_ <= 0 && panel) panel->SetActive(false);
}
