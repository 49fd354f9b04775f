/*
 * A fresh primary press moves this object to the pointer and restarts a two-stage scale tween, up
 * from zero and back down.
 */
#include "game/boosts/TapTapEffect.h"

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenManager.h"

void TapTapEffect::Update() {
    const engine::Input& input = engine().input();
    if (!input.GetMouseButtonDown(0)) return;

    engine::Engine& e = engine();
    engine::Transform& self = transform();
    // A quick second tap restarts the pop instead of letting the old shrink finish.
    e.tweens().Kill(self);
    self.SetLocalScale(glm::vec3(0.f));
    // The callback runs later, when the object may be gone, so it holds a Ref and tests it before
    // shrinking.
    engine::Ref<engine::Transform> target(self);
    e.tweens().Scale(self, kPopScale, kPopSeconds).OnComplete([&e, target] {
        if (target) e.tweens().Scale(*target, 0.f, kPopSeconds);
    });

    const glm::vec2 pointer = input.mousePosition();
    self.SetPosition({pointer.x, pointer.y, self.position().z});
}
