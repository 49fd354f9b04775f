/*
 * Makes, owns and steps tweens. The factory methods append to tweens_ through Add and fill in the
 * accessors or transform and the end value; Update then steps the tweens that were in the list
 * when it began and drops the finished ones afterwards. Killing only marks a tween, and entries
 * leave the list in RemoveFinished or Clear, so actions run by a step may add, kill or clear while
 * the loop is going. A returned reference lasts until such a removal.
 */
#include "platform/tween/TweenManager.h"

#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {

// A NaN fails the comparison too, so it also runs as 0 s.
float CheckedDuration(float duration) {
    if (duration >= 0) return duration;
    Log::Warning("Tween duration must not be negative; running it as 0 s");
    return 0;
}

}  // namespace

TweenManager::~TweenManager() {
    Clear();
}

// ---------------------------------------------------------------- frame

void TweenManager::Update(float deltaTime) {
    const float unscaledDelta = clock_ ? clock_->unscaledDeltaTime() : deltaTime;
    updating_ = true;
    // Tweens added by actions during the loop land past `count` and wait.
    const size_t count = tweens_.size();
    bool finished = false;
    for (size_t i = 0; i < count; ++i) {
        // The reference survives a reallocation of tweens_, since each tween is its own heap
        // object and Clear removes nothing while updating_ is set.
        Tween& tween = *tweens_[i];
        if (tween.unscaled() && !clock_ && !warnedNoClock_) {
            Log::Warning("Tween manager has no clock; unscaled tweens run on scaled time");
            warnedNoClock_ = true;
        }
        tween.Step(tween.unscaled() ? unscaledDelta : deltaTime);
        finished = finished || tween.dead_;
    }
    updating_ = false;
    // A step marks every tween that ended or lost its target; a tween whose target
    // goes later in the loop is marked by its next step. Only new tweens are unseen.
    for (size_t i = count; i < tweens_.size() && !finished; ++i) finished = !tweens_[i]->IsActive();
    if (finished) RemoveFinished();
}

// Closes the gaps in order: live, dead, live puts the third tween in slot 1. Dead tweens wait in
// released_ until the list is whole, because destroying their actions can run destructors of
// captured objects, which may call back into the manager.
void TweenManager::RemoveFinished() {
    size_t kept = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (!tweens_[i]->IsActive()) {
            released_.push_back(std::move(tweens_[i]));
            continue;
        }
        if (kept != i) tweens_[kept] = std::move(tweens_[i]);
        ++kept;
    }
    tweens_.resize(kept);
    released_.clear();
}

void TweenManager::Clear() {
    // No completion runs here, so this loop needs none of the care that Kill takes over a changing
    // list.
    for (auto& tween : tweens_) tween->Kill();
    // Mid-update the loop still holds references; they go at its end.
    if (updating_) return;
    released_.swap(tweens_);
    released_.clear();
}

size_t TweenManager::ActiveCount() const {
    size_t active = 0;
    // The list may still hold killed tweens that wait for the next update, so its size could be
    // too high.
    for (const auto& tween : tweens_)
        if (tween->IsActive()) ++active;
    return active;
}

// ---------------------------------------------------------------- kill

int TweenManager::Kill(const Object& target, bool complete) {
    int killed = 0;
    // Completions may add or kill tweens, or clear the manager: index anew
    // each time and keep the tween alive while it completes.
    const size_t count = tweens_.size();
    // Tweens that completions add lie past count and are left running; the second bound covers a
    // list that shrank.
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        if (tweens_[i]->target() != &target || !tweens_[i]->IsActive()) continue;
        const std::shared_ptr<Tween> tween = tweens_[i];
        tween->Kill(complete);
        ++killed;
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    // The same walk as Kill, without the target test. Unlike Clear it leaves the entries in the
    // list, so references to them hold until the next update, and tweens started by completions
    // survive.
    int killed = 0;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        if (!tweens_[i]->IsActive()) continue;
        const std::shared_ptr<Tween> tween = tweens_[i];
        tween->Kill(complete);
        ++killed;
    }
    return killed;
}

// The address is only compared, not followed. If a new object takes the address of a destroyed
// one, IsActive rules out the old object's tweens. A tween still in its delay counts.
bool TweenManager::IsTweening(const Object& target) const {
    for (const auto& tween : tweens_)
        if (tween->target() == &target && tween->IsActive()) return true;
    return false;
}

// ---------------------------------------------------------------- making

Tween& TweenManager::Add(Tween::Kind kind, const Object& target, float duration) {
    tweens_.push_back(
        std::make_shared<Tween>(Tween::Key{}, kind, target, CheckedDuration(duration)));
    // Refers to the tween itself, not to its slot in the list, so later additions do not
    // invalidate it.
    return *tweens_.back();
}

Tween& TweenManager::AddTransform(Tween::Kind kind, Transform& transform, const glm::vec3& end,
                                  float duration, int axis) {
    Tween& tween = Add(kind, transform, duration);
    tween.SetTransform(transform, axis);
    // Axis kinds read only the x of the end, whatever the axis: LocalMoveY to 5 passes {5, 0, 0}
    // with axis 1.
    tween.SetEnd(glm::vec4(end, 0.f));
    return tween;
}

Tween& TweenManager::To(const Object& target, std::function<float()> get,
                        std::function<void(float)> set, float end, float duration) {
    Tween& tween = Add(Tween::Kind::Float, target, duration);
    tween.SetEnd(glm::vec4(end, 0.f, 0.f, 0.f));
    // The killed tween is still returned, so chained setters have something to act on; it runs no
    // action and goes at the next update.
    if (!get || !set) {
        Log::Error("Tween needs both a getter and a setter");
        tween.Kill();
        return tween;
    }
    tween.SetAccess(std::move(get), std::move(set));
    return tween;
}

Tween& TweenManager::To(const Object& target, std::function<glm::vec3()> get,
                        std::function<void(const glm::vec3&)> set, const glm::vec3& end,
                        float duration) {
    Tween& tween = Add(Tween::Kind::Vec3, target, duration);
    tween.SetEnd(glm::vec4(end, 0.f));
    if (!get || !set) {
        Log::Error("Tween needs both a getter and a setter");
        tween.Kill();
        return tween;
    }
    tween.SetAccess(std::move(get), std::move(set));
    return tween;
}

// The four components are blended separately, so a rotation belongs in Rotate, which slerps and
// keeps unit length.
Tween& TweenManager::To(const Object& target, std::function<glm::vec4()> get,
                        std::function<void(const glm::vec4&)> set, const glm::vec4& end,
                        float duration) {
    Tween& tween = Add(Tween::Kind::Vec4, target, duration);
    tween.SetEnd(end);
    if (!get || !set) {
        Log::Error("Tween needs both a getter and a setter");
        tween.Kill();
        return tween;
    }
    tween.SetAccess(std::move(get), std::move(set));
    return tween;
}

// Serves as a timer through OnComplete. With 0 s it completes in its first step, and it does not
// complete if the target goes first.
Tween& TweenManager::Interval(const Object& target, float duration) {
    return Add(Tween::Kind::Interval, target, duration);
}

Tween& TweenManager::Move(Transform& transform, const glm::vec3& end, float duration) {
    return AddTransform(Tween::Kind::Position, transform, end, duration);
}

Tween& TweenManager::LocalMove(Transform& transform, const glm::vec3& end, float duration) {
    return AddTransform(Tween::Kind::LocalPosition, transform, end, duration);
}

Tween& TweenManager::LocalMoveX(Transform& transform, float end, float duration) {
    return AddTransform(Tween::Kind::LocalPositionAxis, transform, {end, 0, 0}, duration, 0);
}

Tween& TweenManager::LocalMoveY(Transform& transform, float end, float duration) {
    return AddTransform(Tween::Kind::LocalPositionAxis, transform, {end, 0, 0}, duration, 1);
}

Tween& TweenManager::LocalMoveZ(Transform& transform, float end, float duration) {
    return AddTransform(Tween::Kind::LocalPositionAxis, transform, {end, 0, 0}, duration, 2);
}

Tween& TweenManager::Jump(Transform& transform, const glm::vec3& end, float power, int numJumps,
                          float duration) {
    Tween& tween = AddTransform(Tween::Kind::Jump, transform, end, duration);
    // power is the height of each hop above the straight line to the end; fewer than one jump
    // counts as one.
    tween.SetJump(power, numJumps);
    return tween;
}

Tween& TweenManager::LocalJump(Transform& transform, const glm::vec3& end, float power,
                               int numJumps, float duration) {
    Tween& tween = AddTransform(Tween::Kind::LocalJump, transform, end, duration);
    tween.SetJump(power, numJumps);
    return tween;
}

Tween& TweenManager::Scale(Transform& transform, float uniform, float duration) {
    return AddTransform(Tween::Kind::LocalScale, transform, glm::vec3(uniform), duration);
}

Tween& TweenManager::Scale(Transform& transform, const glm::vec3& end, float duration) {
    return AddTransform(Tween::Kind::LocalScale, transform, end, duration);
}

Tween& TweenManager::ScaleX(Transform& transform, float end, float duration) {
    return AddTransform(Tween::Kind::LocalScaleAxis, transform, {end, 0, 0}, duration, 0);
}

Tween& TweenManager::ScaleY(Transform& transform, float end, float duration) {
    return AddTransform(Tween::Kind::LocalScaleAxis, transform, {end, 0, 0}, duration, 1);
}

Tween& TweenManager::ScaleZ(Transform& transform, float end, float duration) {
    return AddTransform(Tween::Kind::LocalScaleAxis, transform, {end, 0, 0}, duration, 2);
}

// The turn takes the shorter way: from no rotation, 270 degrees about one axis runs as 90 degrees
// the other way, and 360 degrees shows no motion.
Tween& TweenManager::Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration) {
    Tween& tween = Add(Tween::Kind::Rotation, transform, duration);
    tween.SetTransform(transform);
    const glm::quat q = EulerToQuat(eulerDegrees);
    tween.SetEnd({q.x, q.y, q.z, q.w});
    return tween;
}

Tween& TweenManager::LocalRotate(Transform& transform, const glm::vec3& eulerDegrees,
                                 float duration) {
    Tween& tween = Add(Tween::Kind::LocalRotation, transform, duration);
    tween.SetTransform(transform);
    const glm::quat q = EulerToQuat(eulerDegrees);
    // Stored as x, y, z, w, the order in which CaptureStart packs the start, so that Turn can
    // blend the two.
    tween.SetEnd({q.x, q.y, q.z, q.w});
    return tween;
}

}  // namespace engine
