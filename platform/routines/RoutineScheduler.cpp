/*
 * Keeps started routines in entries_, sorted by id, and resumes those that are due on each Step,
 * which then runs the delayed calls. Stopping a routine frees its coroutine but leaves an empty
 * slot, so indexes and order hold while Step walks the list; Compact removes the slots later. The
 * live counts per owner and object must change together with the handles, which is why Drop and
 * the two starts go through Count.
 */
#include "platform/routines/RoutineScheduler.h"

#include <algorithm>
#include <utility>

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

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    Routine::Handle h = routine.release();
    const uint64_t id = nextId_++;
    h.promise().scheduler = this;
    h.promise().id = id;
    // Entered before the first resume, so that the routine can already be found if it stops itself
    // or awaits a child in that step.
    entries_.push_back({id, h, &owner, &owner.gameObject()});
    Count(entries_.back(), +1);
    Resume(h);
    // Three outcomes: still waiting gives its id, stopped during its own first step gives 0, and
    // finished falls through to be freed.
    if (IsRunning(id) || !HasEntry(id)) return RoutineHandle{HasEntry(id) ? id : 0};
    Stop(id);  // finished without waiting
    return RoutineHandle{};
}

// Owner and object are copied out before push_back, which may move the entries and leave parent
// dangling. The id is returned even if the child has finished; IsRunning then says false, which is
// what the waiting parent tests for.
uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine::Handle child) {
    const Entry* parent = Find(parentId);
    const Component* owner = parent ? parent->owner : nullptr;
    const GameObject* object = parent ? parent->object : nullptr;
    const uint64_t id = nextId_++;
    child.promise().scheduler = this;
    child.promise().id = id;
    entries_.push_back({id, child, owner, object});
    Count(entries_.back(), +1);
    Resume(child);
    if (HasEntry(id) && !IsRunning(id)) Stop(id);
    return id;
}

void RoutineScheduler::Resume(Routine::Handle handle) {
    if (!handle || handle.done()) return;
    // Resumes nest when a routine starts another one in its step, so the outer routine and its
    // stop flag are saved and put back.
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

// Finds the first entry whose id is not below the one sought. With ids 3, 5, 8 and a search for 5,
// the range shrinks from 0-3 to 0-1 to 1-1, and slot 1 matches. A stopped entry is still found
// until it is compacted, so callers check its handle. The pointer holds only until entries_ grows
// or is compacted.
const RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
    size_t lo = 0;
    size_t hi = entries_.size();
    while (lo < hi) {
        ++lookupVisits_;
        const size_t mid = lo + (hi - lo) / 2;
        if (entries_[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < entries_.size() && entries_[lo].id == id ? &entries_[lo] : nullptr;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    return const_cast<Entry*>(std::as_const(*this).Find(id));
}

// How many live routines each owner and object has: stopping all of one that
// has none (a trail switched off, say) needs no pass over every routine.
void RoutineScheduler::Count(const Entry& e, int change) {
    auto apply = [change](auto& counts, const auto* key) {
        // A child whose parent entry was not found has neither owner nor object to count.
        if (!key) return;
        auto it = counts.find(key);
        if (change > 0) {
            if (it == counts.end()) it = counts.emplace(key, 0u).first;
            ++it->second;
        } else if (it != counts.end() && --it->second == 0) {
            counts.erase(it);
        }
    };
    apply(liveByOwner_, e.owner);
    apply(liveByObject_, e.object);
}

// Testing the handle keeps a second Drop from counting the entry twice. Count has to run before
// the owner and object are cleared, as they are its keys. The id stays, so the list remains
// sorted.
void RoutineScheduler::Drop(Entry& e) {
    if (e.handle) {
        ++dropped_;
        Count(e, -1);
    }
    e.handle = nullptr;
    e.owner = nullptr;
    e.object = nullptr;
}

void RoutineScheduler::DestroyEntry(Entry& e) {
    // Handle and id are copied first because Drop clears the handle, and e is not used after that:
    // destroying the frame runs the destructors of its locals, which may change entries_.
    Routine::Handle h = e.handle;
    const uint64_t id = e.id;
    Drop(e);
    if (!h) return;
    // A coroutine must not be destroyed while it is executing.
    if (h == running_) {
        stopRunning_ = true;  // destroyed by Resume once it suspends
        return;
    }
    const uint64_t outer = destroying_;
    destroying_ = id;
    h.destroy();
    destroying_ = outer;
}

void RoutineScheduler::Forget(uint64_t id) {
    // DestroyEntry has already dropped this entry, so the look-up would be wasted.
    if (id == destroying_) return;
    if (Entry* e = Find(id)) Drop(*e);
}

void RoutineScheduler::Stop(uint64_t id) {
    if (Entry* e = Find(id); e && e->handle) DestroyEntry(*e);
    CompactIfSparse();
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    if (!liveByOwner_.contains(&owner)) return;
    // Goes by index and reads the size anew each time, since destroying a frame can add entries.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].owner == &owner && entries_[i].handle) DestroyEntry(entries_[i]);
    CompactIfSparse();
}

void RoutineScheduler::StopAllOf(const GameObject& object) {
    if (!liveByObject_.contains(&object)) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].object == &object && entries_[i].handle) DestroyEntry(entries_[i]);
    CompactIfSparse();
}

// A routine that has finished but is not yet freed has an entry without being running.
bool RoutineScheduler::HasEntry(uint64_t id) const {
    const Entry* e = Find(id);
    return e && e->handle;
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    const Entry* e = Find(id);
    return e && e->handle && !e->handle.promise().done;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += (e.handle && !e.handle.promise().done) ? 1 : 0;
    return n;
}

// Whether a frame or timed wait is over: one test for the promise's own wait
// and for the entry's copy of it.
bool RoutineScheduler::WaitOver(Wait wait, uint64_t waitFrame, double wakeAt) const {
    // No wait ends in the frame it began. A 0.5 s wait begun in frame 10 at time 2.0 needs a frame
    // after 10 and a time of at least 2.5, less the epsilon.
    if (clock_.frameCount() <= waitFrame) return false;
    switch (wait) {
        case Wait::ScaledTime:
            return clock_.time() + kTimeEpsilon >= wakeAt;
        case Wait::RealTime:
            return clock_.unscaledTime() + kTimeEpsilon >= wakeAt;
        default:
            return true;
    }
}

bool RoutineScheduler::IsDue(const Routine::promise_type& p) const {
    switch (p.wait) {
        case Wait::None:
        case Wait::Child:
            return true;
        case Wait::Frame:
        case Wait::ScaledTime:
        case Wait::RealTime:
            return WaitOver(p.wait, p.waitFrame, p.wakeAt);
        case Wait::Condition:
            // Conditions are not copied into the entry, so they are polled on each Step; an empty
            // one counts as met.
            return !p.condition || p.condition();
    }
    return true;
}

void RoutineScheduler::Step() {
    stepping_ = true;
    // Routines started during this loop have already run their first part, and wait for the next
    // Step.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = entries_[i].handle;
        if (!h) continue;
        if (entries_[i].seen != Wait::None &&
            !WaitOver(entries_[i].seen, entries_[i].waitFrame, entries_[i].wakeAt))
            continue;
        auto& p = h.promise();
        if (!p.done && IsDue(p)) {
            // Cleared before resuming, because the routine's next co_await writes its new wait
            // into the same fields.
            p.wait = Wait::None;
            p.condition = nullptr;
            entries_[i].seen = Wait::None;
            Resume(h);
        } else if (!p.done && (p.wait == Wait::Frame || p.wait == Wait::ScaledTime ||
                               p.wait == Wait::RealTime)) {
            entries_[i].seen = p.wait;
            entries_[i].waitFrame = p.waitFrame;
            entries_[i].wakeAt = p.wakeAt;
        }
        // The entry may have been stopped (or the vector grown) while it ran.
        if (i < entries_.size() && entries_[i].handle == h && h.promise().done)
            DestroyEntry(entries_[i]);
    }

    const double now = clock_.time();
    const uint64_t frame = clock_.frameCount();
    // Taken after the routines have run, so a zero-delay call queued by one of them runs in this
    // Step. One queued by a delayed call waits for the next.
    const size_t m = delayed_.size();
    for (size_t i = 0; i < m; ++i) {
        if (!delayed_[i].live) continue;
        if (!delayed_[i].owner) {
            delayed_[i].live = false;
            continue;
        }
        if (now + kTimeEpsilon < delayed_[i].dueAt) continue;
        (void)frame;
        // Marked dead and moved out first: the call may queue itself again, which can reallocate
        // delayed_, and IsInvoking no longer counts it.
        delayed_[i].live = false;
        auto call = std::move(delayed_[i].call);
        if (call) call();
    }
    stepping_ = false;
    Compact();
}

void RoutineScheduler::Compact() {
    // erase_if keeps the remaining order, which the search by id relies on.
    if (dropped_ > 0) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    dropped_ = 0;
    std::erase_if(delayed_, [](const Delayed& d) { return !d.live; });
}

// Stopping one routine must not cost a pass over all of them; the frame's
// Step compacts anyway, this only bounds the garbage between steps.
void RoutineScheduler::CompactIfSparse() {
    // With 10 entries, 5 dropped ones are left alone and the sixth triggers the pass. During a
    // Step it is put off, as the loop there holds indexes.
    if (!stepping_ && dropped_ * 2 > entries_.size()) Compact();
}

void RoutineScheduler::Invoke(Component& owner, const std::string& name, float delay,
                              std::function<void()> call) {
    delayed_.push_back(
        {Ref<Component>(&owner), &owner, name, clock_.time() + delay, std::move(call), true});
}

// Cancels each pending call of that name, but only marks it, since this may be called from a
// delayed call while Step walks the list.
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

// nextId_ is not reset, so ids handed out earlier cannot match a routine started afterwards.
void RoutineScheduler::Clear() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle) DestroyEntry(entries_[i]);
    entries_.clear();
    dropped_ = 0;
    liveByOwner_.clear();
    liveByObject_.clear();
    delayed_.clear();
}

}  // namespace engine
