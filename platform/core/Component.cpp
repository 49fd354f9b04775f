/*
 * Connects a component to its owner object and the engine's services. Enable changes go to the
 * engine only once the object is active, awoken and fully built; coroutines and delayed calls are
 * handed to the engine's scheduler with this component as their owner. Most accessors dereference
 * the owner directly, so they need a component that is already attached.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/routines/RoutineScheduler.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}
const std::string& Component::name() const {
    return owner_->name;
}

// False while the object is still being built, even if its flags say active; RunStarts relies on
// this to hold back Start.
bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->building_;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is stored even when no hook may run yet; ActivateComponents reads it later, so a
    // component disabled during building gets Awake but no OnEnable.
    if (!owner_ || owner_->building_ || !owner_->activeInHierarchy() || !awoken_) return;
    if (value)
        engine().EnableComponent(*this);
    else
        engine().DisableComponent(*this);
}

// The base hooks mark the component as not ticking; the engine then drops it.
void Component::Update() {
    // The mark is never cleared in this class, and Register skips marked lists, so re-enabling
    // does not bring the tick back. An override that calls this base version is dropped as well.
    tickDefault_[0] = true;
}
void Component::LateUpdate() {
    tickDefault_[1] = true;
}
void Component::OnGUI() {
    tickDefault_[2] = true;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // Only the object's state matters: a disabled component on an active object can still start a
    // routine. Refusal returns an empty handle, which StopCoroutine ignores.
    if (!owner_ || !owner_->activeInHierarchy() || owner_->isDestroyPending()) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (owner_ ? owner_->name : std::string("?")) + "' is inactive!");
        return {};
    }
    return engine().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (handle) engine().routines().Stop(handle.id);
}

void Component::StopAllCoroutines() {
    engine().routines().StopAllOf(*this);
}

void Component::Invoke(const std::string& methodName, float delay, std::function<void()> call) {
    engine().routines().Invoke(*this, methodName, delay, std::move(call));
}

void Component::CancelInvoke(const std::string& methodName) {
    engine().routines().CancelInvoke(*this, methodName);
}

void Component::CancelInvoke() {
    engine().routines().CancelAllInvokes(*this);
}

bool Component::IsInvoking(const std::string& methodName) const {
    // Unlike the calls above, this may be asked of a component without an owner and then answers
    // false.
    return owner_ && owner_->engine().routines().IsInvoking(*this, methodName);
}

}  // namespace engine
