#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/routines/Coroutine.h"

namespace engine {

class Component;
class RoutineScheduler;

// A timed routine: a C++20 coroutine run by the frame loop. Write it as
//   Routine Blink() { co_await WaitForSeconds(1); ...; co_await NextFrame(); }
// and start it with Component::StartCoroutine. It runs at once up to its first
// co_await, then resumes on the frame loop's main thread.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;
        // What the routine is waiting for.
        enum class Wait { None, Frame, ScaledTime, RealTime, Condition, Child } wait = Wait::None;
        double wakeAt = 0;
        uint64_t waitFrame = 0;
        std::function<bool()> condition;
        bool done = false;

        Routine get_return_object();
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
        ~promise_type();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine from another routine runs it as a child: the parent
    // resumes when the child has finished. Both stop with their owner.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle handle_ = nullptr;
};

// Identifies a started routine so that it can be stopped.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Awaitables. Each has a constructor, not aggregate initialisation alone: clang 14 does not
// accept the parenthesised form `WaitForSeconds(1.f)` on an aggregate.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
