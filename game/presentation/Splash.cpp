/*
 * Sets a 60 frames-per-second target, empties the bar, then fills it over the delay and loads the
 * scene at the next index when the fill completes.
 */
#include "game/presentation/Splash.h"

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

void Splash::Awake() {
    engine().time().SetTargetFrameRate(60);
    if (fillBar) fillBar->SetFillAmount(0.f);
}

void Splash::Start() {
    auto loadNext = [this] { engine().LoadScene(engine().activeSceneIndex() + 1); };
    // With no bar to animate, a timer of the same length loads the scene.
    if (!fillBar) {
        Invoke("LoadNext", delay, loadNext);
        return;
    }
    engine::FillAmount(*fillBar, 1.f, delay).SetEase(engine::Ease::Flash).OnComplete(loadNext);
}
