#include "game/progression/RoadUnlockEffect.h"

#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/TransformUtility.h"
#include "game/progression/RoadsManager.h"
#include "game/traffic/PoolManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenManager.h"

namespace {
constexpr float kFallScale = 0.75f;
constexpr float kSwellScale = 1.25f;
constexpr float kSwellTime = 0.15f;
constexpr float kSettleTime = 0.1f;
}  // namespace

void RoadUnlockEffect::OnEnable() {
    StartCoroutine(BuildUp());
}

void RoadUnlockEffect::DoRoadEnableEffect() {
    StartCoroutine(BuildUp());
}

engine::Routine RoadUnlockEffect::BuildUp() {
    for (engine::Transform* group : parentRoad) {
        if (!group) continue;
        TransformUtility::SetActive(*group, true);
        // The child count is read afresh each step, as pieces may be added meanwhile.
        for (int i = 0; i < group->childCount(); ++i) {
            DropPiece(*group->GetChild(i));
            co_await engine::WaitForSeconds{kPieceInterval};
        }
    }

    // A road restored at start never took the view away, and the road manager
    // parked the unlock camera already: its return would only hand the HUD
    // back, and in the middle of a purchase's unlock that lets a second one
    // be bought with coins the first has spent.
    if (isAlreadyUnlocked) co_return;
    const glm::vec3 next =
        RoadsManager::Instance ? RoadsManager::Instance->GetRoadPosition() : glm::vec3(0.f);
    if (!cameraManager) {
        engine::Log::Warning("RoadUnlockEffect on '" + gameObject().name +
                             "': no CameraManager to return to");
        co_return;
    }
    StartCoroutine(cameraManager->ReturnToMainCamera(Enums::CameraType::RoadCamera, next));
}

void RoadUnlockEffect::DropPiece(engine::Transform& piece) {
    const glm::vec3 finalScale = piece.localScale();
    TransformUtility::SetLocalPosY(piece, kDropHeight);
    piece.SetLocalScale(glm::vec3(kFallScale));
    TransformUtility::SetActive(piece, true);
    engine::Ref<RoadUnlockEffect> self(this);
    engine::Ref<engine::Transform> target(piece);
    engine()
        .tweens()
        .LocalMoveY(piece, 0.f, kDropTime)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, target, finalScale] {
            if (self && target) self->Land(*target, finalScale);
        });
}

void RoadUnlockEffect::Land(engine::Transform& piece, glm::vec3 finalScale) {
    if (!isAlreadyUnlocked && AudioManager::Instance)
        AudioManager::Instance->PlaySFX(SFX::RoadUnlock, 1.f);
    if (PoolManager::Instance) PoolManager::Instance->PlayParticle("roadunlock", piece);

    engine::TweenManager& tweens = engine().tweens();
    engine::Ref<engine::Transform> target(piece);
    tweens.Scale(piece, kSwellScale, kSwellTime)
        .SetEase(engine::Ease::Linear)
        .OnComplete([&tweens, target, finalScale] {
            if (!target) return;
            tweens.Scale(*target, finalScale, kSettleTime)
                .SetEase(engine::Ease::OutBounce)
                .OnComplete([&tweens, target] {
                    if (target) tweens.Kill(*target);
                });
        });
}
