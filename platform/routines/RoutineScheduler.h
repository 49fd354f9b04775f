#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

namespace engine {

class Clock;
class GameObject;

// Runs the timed routines and the delayed calls of every component, once a
// frame, on the main thread.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock);
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    // Starts a routine awaited by another one; it shares the parent's owner.
    uint64_t StartChild(uint64_t parentId, Routine::Handle child);
    void Stop(uint64_t id);
    void StopAllOf(const Component& owner);
    void StopAllOf(const GameObject& object);
    bool IsRunning(uint64_t id) const;
    bool HasEntry(uint64_t id) const;
    size_t RunningCount() const;
    // Entries examined by look-ups by id so far: lets tests check that they
    // stay cheap when many routines end at once.
    uint64_t lookupVisits() const { return lookupVisits_; }

    void Invoke(Component& owner, const std::string& name, float delay, std::function<void()> call);
    void CancelInvoke(const Component& owner, const std::string& name);
    void CancelAllInvokes(const Component& owner);
    bool IsInvoking(const Component& owner, const std::string& name) const;

    // Resume every routine that is due and run every delayed call that is due.
    void Step();
    void Clear();

    const Clock& clock() const { return clock_; }
    // Called from a routine's promise as it is destroyed.
    void Forget(uint64_t id);

private:
    using Wait = Routine::promise_type::Wait;
    struct Entry {
        uint64_t id;
        Routine::Handle handle;
        const Component* owner;
        const GameObject* object;
        // A timed wait copied from the promise once the routine was seen
        // suspended and not yet due, so later frames need not reach into the
        // coroutine's frame to see it is still waiting. None: read the promise.
        // Only Step and the two starts resume a routine, so it cannot go stale.
        Wait seen = Wait::None;
        uint64_t waitFrame = 0;
        double wakeAt = 0;
    };
    void Resume(Routine::Handle handle);
    bool WaitOver(Wait wait, uint64_t waitFrame, double wakeAt) const;
    struct Delayed {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        double dueAt;
        std::function<void()> call;
        bool live;
    };
    bool IsDue(const Routine::promise_type& p) const;
    // Ids only grow and entries keep their start order, so the list is sorted by id.
    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;
    void Drop(Entry& e);
    void Count(const Entry& e, int change);
    void DestroyEntry(Entry& e);
    void Compact();
    void CompactIfSparse();

    const Clock& clock_;
    std::vector<Entry> entries_;
    size_t dropped_ = 0;  // entries without a handle, waiting for Compact
    std::unordered_map<const Component*, uint32_t> liveByOwner_;  // entries with a handle
    std::unordered_map<const GameObject*, uint32_t> liveByObject_;
    // The entry DestroyEntry is freeing: its promise's Forget has nothing to do.
    uint64_t destroying_ = 0;
    mutable uint64_t lookupVisits_ = 0;
    std::vector<Delayed> delayed_;
    uint64_t nextId_ = 1;
    bool stepping_ = false;
    // The routine being resumed right now; stopping it waits until it suspends.
    Routine::Handle running_ = nullptr;
    bool stopRunning_ = false;
};

}  // namespace engine
