#include "game/presentation/HintBob.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenManager.h"

void HintBob::Awake() {
    rest_ = transform().localPosition();
}

void HintBob::OnEnable() {
    transform().SetLocalPosition(rest_);
    engine()
        .tweens()
        .LocalMoveY(transform(), rest_.y + distance, period)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void HintBob::OnDisable() {
    // Kill without completing, so the hint is back at rest the next time it shows.
    engine().tweens().Kill(transform());
    transform().SetLocalPosition(rest_);
}
