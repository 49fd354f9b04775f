#include "game/presentation/TMProUtility.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Label.h"

void TMProUtility::SetActive(engine::Label* label, bool value) {
    if (label) label->gameObject().SetActive(value);
}

void TMProUtility::ShowMessage(engine::Label* label, const std::string& message) {
    if (!label) {
        engine::Log::Warning("TMProUtility.ShowMessage: no label for \"" + message + "\"");
        return;
    }
    engine::TweenManager& tweens = label->engine().tweens();
    // Only the label's own tweens: a grow still running on its transform from
    // an earlier message runs on and hides the label when it ends.
    tweens.Kill(*label);
    label->text = message;
    label->transform().SetLocalScale(glm::vec3(0.f));
    SetActive(label, true);
    engine::Ref<engine::Label> shown(label);
    tweens.Scale(label->transform(), 1.f, kMessageGrowSeconds).OnComplete([shown] {
        SetActive(shown.get(), false);
    });
}
