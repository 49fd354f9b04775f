#include "platform/routines/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// Waits compare accumulated frame times; this absorbs float rounding so that
// a 1 s wait in frames of 1/60 s ends on the 60th frame, not the 61st.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

RoutineScheduler::RoutineScheduler(const Clock& clock) : clock_(clock) {}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    Routine::Handle h = routine.release();
    const uint64_t id = nextId_++;
    h.promise().scheduler = this;
    h.promise().id = id;
    entries_.push_back({id, h, &owner, &owner.gameObject()});
    Resume(h);
    if (IsRunning(id) || !HasEntry(id)) return RoutineHandle{HasEntry(id) ? id : 0};
    Stop(id);  // finished without waiting
    return RoutineHandle{};
}

uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine::Handle child) {
    const Component* owner = nullptr;
    const GameObject* object = nullptr;
    for (const Entry& e : entries_)
        if (e.id == parentId) {
            owner = e.owner;
            object = e.object;
        }
    const uint64_t id = nextId_++;
    child.promise().scheduler = this;
    child.promise().id = id;
    entries_.push_back({id, child, owner, object});
    Resume(child);
    if (HasEntry(id) && !IsRunning(id)) Stop(id);
    return id;
}

void RoutineScheduler::Resume(Routine::Handle handle) {
    if (!handle || handle.done()) return;
    Routine::Handle outer = running_;
    const bool outerStop = stopRunning_;
    running_ = handle;
    stopRunning_ = false;
    handle.resume();
    const bool stop = stopRunning_;
    running_ = outer;
    stopRunning_ = outerStop;
    // Stopped from inside its own step (it deactivated its own object, say):
    // it ran on to its next wait as the engine does, and ends there.
    if (stop) handle.destroy();
}

void RoutineScheduler::DestroyEntry(Entry& e) {
    Routine::Handle h = e.handle;
    e.handle = nullptr;
    e.owner = nullptr;
    e.object = nullptr;
    if (!h) return;
    if (h == running_) {
        stopRunning_ = true;  // destroyed by Resume once it suspends
        return;
    }
    h.destroy();
}

void RoutineScheduler::Forget(uint64_t id) {
    for (Entry& e : entries_)
        if (e.id == id) {
            e.handle = nullptr;
            e.owner = nullptr;
            e.object = nullptr;
        }
}

void RoutineScheduler::Stop(uint64_t id) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id && entries_[i].handle) DestroyEntry(entries_[i]);
    if (!stepping_) Compact();
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].owner == &owner && entries_[i].handle) DestroyEntry(entries_[i]);
    if (!stepping_) Compact();
}

void RoutineScheduler::StopAllOf(const GameObject& object) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].object == &object && entries_[i].handle) DestroyEntry(entries_[i]);
    if (!stepping_) Compact();
}

bool RoutineScheduler::HasEntry(uint64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return static_cast<bool>(e.handle);
    return false;
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return e.handle && !e.handle.promise().done;
    return false;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += (e.handle && !e.handle.promise().done) ? 1 : 0;
    return n;
}

bool RoutineScheduler::IsDue(const Routine::promise_type& p) const {
    using W = Routine::promise_type::Wait;
    switch (p.wait) {
        case W::None: return true;
        case W::Frame: return clock_.frameCount() > p.waitFrame;
        case W::ScaledTime:
            return clock_.frameCount() > p.waitFrame && clock_.time() + kTimeEpsilon >= p.wakeAt;
        case W::RealTime:
            return clock_.frameCount() > p.waitFrame &&
                   clock_.unscaledTime() + kTimeEpsilon >= p.wakeAt;
        case W::Condition: return !p.condition || p.condition();
        case W::Child: return true;
    }
    return true;
}

void RoutineScheduler::Step() {
    stepping_ = true;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = entries_[i].handle;
        if (!h) continue;
        auto& p = h.promise();
        if (!p.done && IsDue(p)) {
            p.wait = Routine::promise_type::Wait::None;
            p.condition = nullptr;
            Resume(h);
        }
        // The entry may have been stopped (or the vector grown) while it ran.
        if (i < entries_.size() && entries_[i].handle == h && h.promise().done)
            DestroyEntry(entries_[i]);
    }

    const double now = clock_.time();
    const uint64_t frame = clock_.frameCount();
    const size_t m = delayed_.size();
    for (size_t i = 0; i < m; ++i) {
        if (!delayed_[i].live) continue;
        if (!delayed_[i].owner) {
            delayed_[i].live = false;
            continue;
        }
        if (now + kTimeEpsilon < delayed_[i].dueAt) continue;
        (void)frame;
        delayed_[i].live = false;
        auto call = std::move(delayed_[i].call);
        if (call) call();
    }
    stepping_ = false;
    Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    std::erase_if(delayed_, [](const Delayed& d) { return !d.live; });
}

void RoutineScheduler::Invoke(Component& owner, const std::string& name, float delay,
                              std::function<void()> call) {
    delayed_.push_back({Ref<Component>(&owner), &owner, name, clock_.time() + delay,
                        std::move(call), true});
}

void RoutineScheduler::CancelInvoke(const Component& owner, const std::string& name) {
    for (auto& d : delayed_)
        if (d.ownerKey == &owner && d.name == name) d.live = false;
}

void RoutineScheduler::CancelAllInvokes(const Component& owner) {
    for (auto& d : delayed_)
        if (d.ownerKey == &owner) d.live = false;
}

bool RoutineScheduler::IsInvoking(const Component& owner, const std::string& name) const {
    for (const auto& d : delayed_)
        if (d.live && d.ownerKey == &owner && d.name == name) return true;
    return false;
}

void RoutineScheduler::Clear() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle) DestroyEntry(entries_[i]);
    entries_.clear();
    delayed_.clear();
}

}  // namespace engine
