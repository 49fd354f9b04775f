#include "game/traffic/CarMechanics.h"

#include "game/state/UIManager.h"
#include "game/traffic/MergeBookkeeping.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Traffic.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/tween/TweenManager.h"

void CarMechanics::Awake() {
    // The traffic tests the car's body itself; in the world's grid it would
    // only cost a re-file every frame.
    body_ = GetComponent<engine::Collider>();
    if (body_) body_->KeepOutsideWorld();
}

void CarMechanics::OnEnable() {
    body_ = GetComponent<engine::Collider>();
    if (body_) body_->KeepOutsideWorld();
    Traffic::Of(engine()).Register(*this);
    if (MergeBookkeeping::Current) MergeBookkeeping::Current->AddContainer(*this);
    canFollow = true;
    StartCoroutine(CanTrigger(1.f));
    cantrigger = false;
    SetTrailActive(false);
}

void CarMechanics::OnDisable() {
    if (link_.traffic) link_.traffic->Unregister(*this);
}

void CarMechanics::OnDestroy() {
    if (link_.traffic) link_.traffic->Unregister(*this);
}

void CarMechanics::Start() {
    started_ = true;
    if (link_.traffic) link_.traffic->MarkStarted(*this);
}

void CarMechanics::SetTrailActive(bool value) {
    if (!trail) return;
    if (link_.traffic)
        link_.traffic->SetTrail(*this, value);
    else
        trail->SetActive(value);
}

void CarMechanics::OnTriggerEnter(engine::Collider& other) {
    // A car taken for a merge earns nothing on its way to the merge point, even
    // if its one-second trigger lock ends while it moves there.
    if (!cantrigger || selectedForMerge || !other.gameObject().CompareTag("Station")) return;
    auto* station = other.gameObject().GetComponent<StationData>();
    SetTrailActive(false);
    cantrigger = false;
    const glm::vec3 stationPos = other.gameObject().transform().position();
    // The log line and the popup show what was paid as the wallet's float texts do.
    const float earned =
        UIManager::Instance ? static_cast<float>(UIManager::Instance->AddMoney(_money)) : 0.f;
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
        waitingAt_ = at;
        const float wait = kDepartureStep * static_cast<float>(n);
        StartCoroutine(CanFollow(wait));
        StartCoroutine(ActiveTrail(wait + 0.1f));
        engine()
            .tweens()
            .Scale(transform(), 1.f, kShrinkTime)
            .SetDelay(wait + 0.2f)
            .OnComplete([this] {
                StartCoroutine(CanTrigger(0.5f));
                LeaveStation();
            });
    });
}

// The station's count of waiting cars, raised as this car began to wait, is
// lowered as it leaves; a count of one stays, as it always has.
void CarMechanics::LeaveStation() {
    StationData* s = waitingAt_.get();
    waitingAt_ = nullptr;
    if (s && s->carCount > 1) --s->carCount;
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
    LeaveStation();  // its departure will not come: the tween that made it is gone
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

// ---------------------------------------------------------------- fields

CarDistance::operator float() const {
    return link_.traffic ? link_.traffic->Distance(link_.id) : own_;
}

CarDistance& CarDistance::operator=(float value) {
    if (link_.traffic)
        link_.traffic->SetDistance(link_.id, value);
    else
        own_ = value;
    return *this;
}

CarSwitch::operator bool() const {
    return link_.traffic ? link_.traffic->Switch(link_.id, bit_) : own_;
}

CarSwitch& CarSwitch::operator=(bool value) {
    if (link_.traffic)
        link_.traffic->SetSwitch(link_.id, bit_, value);
    else
        own_ = value;
    return *this;
}

PathCreator* CarPath::get() const {
    return link_.traffic ? link_.traffic->Path(link_.id) : own_.get();
}

CarPath& CarPath::operator=(PathCreator* path) {
    if (link_.traffic)
        link_.traffic->SetPath(link_.id, path);
    else
        own_ = path;
    return *this;
}
