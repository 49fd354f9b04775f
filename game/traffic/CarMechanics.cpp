#include "game/traffic/CarMechanics.h"

#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/MergeBookkeeping.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/TweenManager.h"

void CarMechanics::OnEnable() {
    body_ = GetComponent<engine::Collider>();
    if (MergeBookkeeping::Current) MergeBookkeeping::Current->AddContainer(*this);
    canFollow = true;
    StartCoroutine(CanTrigger(1.f));
    cantrigger = false;
    SetTrailActive(false);
}

void CarMechanics::Update() {
    if (_pathCreator && canFollow) Move();
    UpdateTrail();
}

void CarMechanics::Move() {
    const Configurations* config = Configurations::Instance;
    const float dt = engine().time().deltaTime();
    engine::Transform& self = transform();
    // The eye is normally a child of the car: its world placement from the
    // car's own, the same arithmetic as asking the eye, without a second walk
    // up the car's parents.
    glm::vec3 eyePosition;
    glm::vec3 eyeForward;
    if (RaycastPoint && RaycastPoint->parent() == &self) {
        eyePosition = self.TransformPoint(RaycastPoint->localPosition());
        eyeForward = (self.rotation() * RaycastPoint->localRotation()) * glm::vec3(0, 0, 1);
    } else {
        const engine::Transform& origin = RaycastPoint ? *RaycastPoint : self;
        eyePosition = origin.position();
        eyeForward = origin.forward();
    }
    // The ray starts inside the car's own box; skipping it saves a test per frame.
    const auto hit =
        engine().physics().Raycast(eyePosition, eyeForward, kLookAhead, layer, false, body_);
    if (!hit) {
        distanceTravelled += (config ? config->moveSpeed : 0.f) * dt;
    } else if (hit->collider && hit->collider->gameObject().CompareTag("Car")) {
        distanceTravelled += (config ? config->deltaSpeed : 0.f) * dt;
    }  // anything else: the car stands this frame
    const PathCreator* path = _pathCreator.get();
    if (!path->hasPath()) return;
    glm::vec3 position;
    glm::quat rotation;
    path->path().GetPointAndRotationAtDistance(distanceTravelled, position, rotation);
    self.SetPosition(position);
    self.SetRotation(rotation);
}

void CarMechanics::UpdateTrail() {
    if (!trail) return;
    const Configurations* config = Configurations::Instance;
    if (!config || !config->canPlayTrail) {
        SetTrailActive(false);
    } else if (!trail->activeSelf() && cantrigger) {
        SetTrailActive(true);
    }
}

void CarMechanics::SetTrailActive(bool value) {
    if (trail) trail->SetActive(value);
}

void CarMechanics::OnTriggerEnter(engine::Collider& other) {
    // A car taken for a merge earns nothing on its way to the merge point, even
    // if its one-second trigger lock ends while it moves there.
    if (!cantrigger || selectedForMerge || !other.gameObject().CompareTag("Station")) return;
    auto* station = other.gameObject().GetComponent<StationData>();
    SetTrailActive(false);
    cantrigger = false;
    const glm::vec3 stationPos = other.gameObject().transform().position();
    const float earned = UIManager::Instance ? UIManager::Instance->AddMoney(_money) : 0.f;
    // One line per paid entry, so a run's earnings can be read back from its log.
    engine::Log::Info("earned " + engine::FormatGeneral(earned) + " at " +
                      (station ? IDName(station->stationID) : other.gameObject().name));
    if (PoolManager::Instance)
        PoolManager::Instance->PlayPopUpScore("popupscore", stationPos, earned);
    if (station) GiveNewPathToCar(*station);
}

void CarMechanics::GiveNewPathToCar(StationData& station) {
    canFollow = false;
    engine::Ref<StationData> stationRef(&station);
    engine().tweens().Scale(transform(), 0.f, kShrinkTime).OnComplete([this, stationRef] {
        StationData* at = stationRef.get();
        if (!at) return;
        distanceTravelled = 0;
        _pathCreator = at->GetRandomPath(pathCounter);
        ++pathCounter;
        const int n = ++at->carCount;
        const float wait = kDepartureStep * static_cast<float>(n);
        StartCoroutine(CanFollow(wait));
        StartCoroutine(ActiveTrail(wait + 0.1f));
        engine()
            .tweens()
            .Scale(transform(), 1.f, kShrinkTime)
            .SetDelay(wait + 0.2f)
            .OnComplete([this, stationRef] {
                StartCoroutine(CanTrigger(0.5f));
                if (StationData* s = stationRef.get(); s && s->carCount > 1) --s->carCount;
            });
    });
}

std::pair<float, PathCreator*> CarMechanics::GetPathInfo() const {
    return {distanceTravelled, _pathCreator.get()};
}

void CarMechanics::SetPathInfo(float distance, PathCreator* path) {
    _pathCreator = path;
    distanceTravelled = distance;
    canFollow = true;
}

void CarMechanics::OnMerge() {
    engine().tweens().Kill(transform());
    SetTrailActive(false);
    cantrigger = false;
    selectedForMerge = true;
    transform().SetLocalScale(glm::vec3(1.f));
}

engine::Routine CarMechanics::CanTrigger(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    cantrigger = true;
}

engine::Routine CarMechanics::CanFollow(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (!selectedForMerge) canFollow = true;
}

engine::Routine CarMechanics::ActiveTrail(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    SetTrailActive(true);
}
