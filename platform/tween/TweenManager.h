#pragma once
#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace engine {

class Clock;
class Object;
class Transform;

// Runs every tween once a frame, in the frame's update step, on scaled time
// (or unscaled time for tweens that ask for it). Tweens keep running while
// their object is inactive; a tween whose target is destroyed is dropped
// without touching the target again.
//
// A tween made before Update (for instance in a component's Update) takes its
// first step in that Update. One made during Update, by a completion or update
// action, takes its first step in the next Update.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    // The clock whose unscaled frame time drives unscaled tweens.
    void SetClock(const Clock* clock) { clock_ = clock; }

    void Update(float deltaTime);
    // Drops every tween at once, without completing any.
    void Clear();
    size_t ActiveCount() const;

    // Generic tweens of a value reached through get and set. `target` names
    // the tweens for Kill and IsTweening and ends them when it is destroyed.
    Tween& To(const Object& target, std::function<float()> get, std::function<void(float)> set,
              float end, float duration);
    Tween& To(const Object& target, std::function<glm::vec3()> get,
              std::function<void(const glm::vec3&)> set, const glm::vec3& end, float duration);
    Tween& To(const Object& target, std::function<glm::vec4()> get,
              std::function<void(const glm::vec4&)> set, const glm::vec4& end, float duration);

    // A tween that changes nothing: its delay, duration, loops and completion
    // run as any tween's, in the same order among the others.
    Tween& Interval(const Object& target, float duration);

    // Transform tweens; their target is the transform.
    Tween& Move(Transform& transform, const glm::vec3& end, float duration);  // world
    Tween& LocalMove(Transform& transform, const glm::vec3& end, float duration);
    // One axis; the other two stay as they are at each step.
    Tween& LocalMoveX(Transform& transform, float end, float duration);
    Tween& LocalMoveY(Transform& transform, float end, float duration);
    Tween& LocalMoveZ(Transform& transform, float end, float duration);
    // Hops of height `power`, numJumps times, on the way to `end` (world).
    Tween& Jump(Transform& transform, const glm::vec3& end, float power, int numJumps,
                float duration);
    Tween& LocalJump(Transform& transform, const glm::vec3& end, float power, int numJumps,
                     float duration);
    // Local scale; the uniform form sets all three axes.
    Tween& Scale(Transform& transform, float uniform, float duration);
    Tween& Scale(Transform& transform, const glm::vec3& end, float duration);
    Tween& ScaleX(Transform& transform, float end, float duration);
    Tween& ScaleY(Transform& transform, float end, float duration);
    Tween& ScaleZ(Transform& transform, float end, float duration);
    // Turns the shortest way to the orientation given in Euler degrees.
    Tween& Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    Tween& LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);

    // Kills the tweens aimed at `target` and returns how many. Without
    // complete the values stay where they are and no completion runs; with
    // complete each jumps to its end and completes.
    int Kill(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object& target) const;

private:
    Tween& Add(Tween::Kind kind, const Object& target, float duration);
    Tween& AddTransform(Tween::Kind kind, Transform& transform, const glm::vec3& end,
                        float duration, int axis = 0);
    void RemoveFinished();

    std::vector<std::shared_ptr<Tween>> tweens_;
    // Finished tweens are released here, after tweens_ is consistent again, in
    // case releasing their actions' captures reaches back into the manager.
    std::vector<std::shared_ptr<Tween>> released_;
    const Clock* clock_ = nullptr;
    bool updating_ = false;
    bool warnedNoClock_ = false;
};

}  // namespace engine
