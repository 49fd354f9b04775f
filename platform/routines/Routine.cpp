/*
 * Connects coroutines to the scheduler. Each await_suspend here records in the routine's promise
 * what it waits for, and the scheduler later reads that to decide when to resume it. An exception
 * ends the routine that threw it and is logged, not passed on.
 */
#include "platform/routines/Routine.h"

#include <exception>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/routines/RoutineScheduler.h"

namespace engine {

Routine Routine::promise_type::get_return_object() {
    return Routine(Handle::from_promise(*this));
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown to sort the current exception by type.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
    done = true;
}

Routine::promise_type::~promise_type() {
    // Tells the scheduler to drop its entry, so that no handle to a freed frame is left behind. A
    // routine that was never started has no scheduler.
    if (scheduler) scheduler->Forget(id);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// The child runs up to its first wait inside StartChild. The parent then polls by id rather than
// by handle, as the child's frame may be gone by then; even a child that finished at once leaves
// the parent suspended until a later check.
void Routine::await_suspend(Handle parent) {
    auto& pp = parent.promise();
    RoutineScheduler* scheduler = pp.scheduler;
    Handle child = release();
    if (!scheduler) {
        child.destroy();
        pp.wait = promise_type::Wait::Frame;
        return;
    }
    const uint64_t childId = scheduler->StartChild(pp.id, child);
    pp.wait = promise_type::Wait::Condition;
    pp.condition = [scheduler, childId] { return !scheduler->IsRunning(childId); };
}

namespace {
const Clock* ClockOf(Routine::Handle h) {
    auto* s = h.promise().scheduler;
    return s ? &s->clock() : nullptr;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    const Clock* clock = ClockOf(h);
    p.wait = Routine::promise_type::Wait::ScaledTime;
    p.wakeAt = (clock ? clock->time() : 0) + seconds;
    // Remembering the frame makes even a wait of 0 seconds last until a later frame.
    p.waitFrame = clock ? clock->frameCount() : 0;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    const Clock* clock = ClockOf(h);
    p.wait = Routine::promise_type::Wait::RealTime;
    p.wakeAt = (clock ? clock->unscaledTime() : 0) + seconds;
    p.waitFrame = clock ? clock->frameCount() : 0;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    const Clock* clock = ClockOf(h);
    p.wait = Routine::promise_type::Wait::Frame;
    p.waitFrame = clock ? clock->frameCount() : 0;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Condition;
    p.condition = condition;
}

}  // namespace engine
