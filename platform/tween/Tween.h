#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <variant>

#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace engine {

class Transform;
class Tween;
class TweenManager;

enum class LoopType { Restart, Yoyo };

// A weak reference to a tween that may be kept past the statement that made
// it; it reads as inactive once the tween has finished or been killed.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    bool IsActive() const;
    void Kill(bool complete = false);
    explicit operator bool() const { return IsActive(); }

private:
    std::weak_ptr<Tween> tween_;
};

// One running animation of a value from its start (read when the tween
// starts, after its delay) to an end value. Made by TweenManager; the setters
// return the tween so calls can be chained in the statement that made it.
// A reference stays valid until the manager's next update at the earliest;
// keep a TweenHandle to refer to the tween later.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    // What the tween drives. Transform kinds need no callbacks per step.
    enum class Kind {
        Float,
        Vec3,
        Vec4,
        Position,
        LocalPosition,
        LocalPositionAxis,
        LocalScale,
        LocalScaleAxis,
        Rotation,
        LocalRotation,
        Jump,
        LocalJump,
        Interval,  // changes nothing: only its delay, time and completion
    };

    // Only the manager makes tweens.
    class Key {
        friend class TweenManager;
        Key() = default;
    };
    Tween(Key, Kind kind, const Object& target, float duration);
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> action);
    Tween& OnUpdate(std::function<void()> action);
    // count < 0 loops forever; 0 and 1 both mean a single run.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // True to run on unscaled time, ignoring the time scale.
    Tween& SetUpdate(bool unscaledTime);

    // Without complete the value stays where it is and the completion never
    // runs; with complete it jumps to its final value and completes.
    void Kill(bool complete = false);

    // Not yet finished or killed, and its target still exists.
    bool IsActive() const;
    // Seconds run since the delay ended, all loops together.
    float Elapsed() const { return static_cast<float>(totalElapsed_); }
    // Seconds of one loop.
    float Duration() const { return duration_; }
    const Object* target() const { return target_; }
    TweenHandle handle() { return TweenHandle(weak_from_this()); }

private:
    friend class TweenManager;

    // Set up and driven by the manager.
    void SetAccess(std::function<float()> get, std::function<void(float)> set);
    void SetAccess(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set);
    void SetAccess(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set);
    void SetTransform(Transform& transform, int axis = 0);
    void SetEnd(const glm::vec4& end) { end_ = end; }
    void SetJump(float power, int numJumps);

    // Advances by one frame; called by the manager only.
    void Step(float deltaTime);
    bool unscaled() const { return unscaled_; }

    struct FloatAccess {
        std::function<float()> get;
        std::function<void(float)> set;
    };
    struct Vec3Access {
        std::function<glm::vec3()> get;
        std::function<void(const glm::vec3&)> set;
    };
    struct Vec4Access {
        std::function<glm::vec4()> get;
        std::function<void(const glm::vec4&)> set;
    };

    bool TargetAlive() const { return life_->alive; }
    void Begin();
    void CaptureStart();
    void Apply(float eased);
    void ApplyFinal();
    void Advance(float deltaTime);
    float EasedAt(float u, bool backwards) const;
    glm::vec3 JumpPoint(float eased) const;
    void Finish();

    // Hot fields first: read every frame by every tween.
    Kind kind_;
    Ease ease_ = kDefaultEase;
    LoopType loopType_ = LoopType::Restart;
    bool started_ = false;
    bool dead_ = false;
    bool unscaled_ = false;
    int axis_ = 0;
    int loops_ = 1;
    int loopIndex_ = 0;
    int numJumps_ = 1;
    float duration_;
    float delayLeft_ = 0;
    float loopElapsed_ = 0;
    float jumpPower_ = 0;
    double totalElapsed_ = 0;
    glm::vec4 start_{0.f};
    glm::vec4 end_{0.f};
    Transform* transform_ = nullptr;
    const Object* target_;
    std::shared_ptr<LifeToken> life_;

    std::variant<std::monostate, FloatAccess, Vec3Access, Vec4Access> access_;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;
};

}  // namespace engine
