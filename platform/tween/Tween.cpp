/*
 * Advances one animation from a captured start value to an end value and writes the result through
 * setter callbacks or straight into a Transform. Step uses up the delay, captures the start on the
 * first run, and hands the remaining time to Advance, which counts loops, eases the elapsed
 * fraction and calls Apply. Finish and a completing Kill both go through ApplyFinal, so they land
 * on the same value. dead_ is a one-way end state: once it is set, later steps and kills do
 * nothing.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace engine {

namespace {

// Frame times summed in floats fall a hair short of round totals; within this
// fraction of a loop (or this many seconds of a delay) counts as reached, so a
// one-second tween at 60 frames a second ends on frame 60, not 61.
constexpr float kLoopSlack = 1e-5f;
constexpr float kDelaySlack = 1e-6f;

// Exact at both ends: a finished tween lands on its end value, not on
// start + (end - start), which rounding can leave a little off.
float Lerp(float a, float b, float e) {
    // An ease may overshoot, and the result then runs past b: from 0 to 10, e = 1.1 gives 11.
    return e == 1.0f ? b : a + (b - a) * e;
}
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float e) {
    return e == 1.0f ? b : a + (b - a) * e;
}
glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float e) {
    return e == 1.0f ? b : a + (b - a) * e;
}

glm::quat AsQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 AsVec4(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Slerp takes the shorter arc between the two rotations. Its result is normalised against rounding
// drift, while the ends are returned as stored.
glm::quat Turn(const glm::vec4& from, const glm::vec4& to, float e) {
    if (e == 0.0f) return AsQuat(from);
    if (e == 1.0f) return AsQuat(to);
    return glm::normalize(glm::slerp(AsQuat(from), AsQuat(to), e));
}

}  // namespace

// ---------------------------------------------------------------- handle

bool TweenHandle::IsActive() const {
    auto tween = tween_.lock();
    return tween && tween->IsActive();
}

void TweenHandle::Kill(bool complete) {
    // The locked pointer keeps the tween alive while its completion runs, even if that action
    // clears the manager.
    if (auto tween = tween_.lock()) tween->Kill(complete);
}

// ---------------------------------------------------------------- set-up

Tween::Tween(Key, Kind kind, const Object& target, float duration)
    : kind_(kind), duration_(duration), target_(&target), life_(target.lifeToken()) {}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The delay only ever precedes the first run.
    if (!started_) delayLeft_ = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    onComplete_ = std::move(action);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> action) {
    onUpdate_ = std::move(action);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    loops_ = count == 0 ? 1 : count;
    loopType_ = type;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    unscaled_ = unscaledTime;
    return *this;
}

void Tween::SetAccess(std::function<float()> get, std::function<void(float)> set) {
    access_ = FloatAccess{std::move(get), std::move(set)};
}

void Tween::SetAccess(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set) {
    access_ = Vec3Access{std::move(get), std::move(set)};
}

void Tween::SetAccess(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set) {
    access_ = Vec4Access{std::move(get), std::move(set)};
}

void Tween::SetTransform(Transform& transform, int axis) {
    // A plain pointer is enough: the manager passes the same transform as the target, so the life
    // check covers both.
    transform_ = &transform;
    axis_ = axis;
}

void Tween::SetJump(float power, int numJumps) {
    jumpPower_ = power;
    numJumps_ = numJumps < 1 ? 1 : numJumps;
}

// ---------------------------------------------------------------- state

bool Tween::IsActive() const {
    return !dead_ && TargetAlive();
}

void Tween::Kill(bool complete) {
    if (dead_) return;
    // Set first, so that a setter or completion that calls Kill again returns at once and the
    // completion cannot run twice.
    dead_ = true;
    if (!complete || !TargetAlive()) return;
    // A tween killed during its delay has no start yet, and an even number of yoyo legs ends
    // there.
    if (!started_) Begin();
    ApplyFinal();
    auto action = std::move(onComplete_);
    if (action) action();
}

// ---------------------------------------------------------------- frame

void Tween::Step(float deltaTime) {
    if (dead_) return;
    if (!TargetAlive()) {
        dead_ = true;
        return;
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= deltaTime;
        if (delayLeft_ > kDelaySlack) return;
        // The excess belongs to the tween: 0.010 s of delay left in a 0.016 s frame leaves 0.006 s
        // to run.
        deltaTime = delayLeft_ < 0 ? -delayLeft_ : 0;
        delayLeft_ = 0;
    }
    if (!started_) Begin();
    Advance(deltaTime);
}

void Tween::Begin() {
    started_ = true;
    CaptureStart();
}

void Tween::Advance(float deltaTime) {
    totalElapsed_ += deltaTime;
    // Catches a zero duration before the divisions below; such a tween finishes in its first step,
    // even with endless loops.
    if (!(duration_ > 0)) {
        Finish();
        return;
    }
    loopElapsed_ += deltaTime;
    if (loopElapsed_ >= duration_ * (1.0f - kLoopSlack)) {
        // Whole loops passed, at least one because the slack lets a loop end early: 1.2 s at 0.5 s
        // a loop gives 2 and leaves 0.2 s. With three loops and loopIndex_ at 1, 1 + 2 reaches 3
        // and the tween finishes.
        const double wraps = std::max(1.0, std::floor(double(loopElapsed_) / duration_));
        if (loops_ > 0 && loopIndex_ + wraps >= loops_) {
            Finish();
            return;
        }
        // Endless loops only need the parity of the loop for yoyo.
        loopIndex_ = loops_ > 0 ? loopIndex_ + static_cast<int>(wraps)
                                : (loopIndex_ + static_cast<int>(std::fmod(wraps, 2.0))) % 2;
        // A wrap taken early through the slack would leave a hair below zero, hence the clamp.
        loopElapsed_ = std::max(0.0f, loopElapsed_ - static_cast<float>(wraps * duration_));
    }
    const bool backwards = loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1;
    Apply(EasedAt(loopElapsed_ / duration_, backwards));
    if (onUpdate_) onUpdate_();
}

// The update action runs while the tween is still active, so it can kill it and stop the
// completion. dead_ is set before the completion runs, so a Kill from inside that action does
// nothing.
void Tween::Finish() {
    ApplyFinal();
    if (onUpdate_) onUpdate_();
    // The update action may have killed the tween or destroyed its target.
    if (dead_ || !TargetAlive()) {
        dead_ = true;
        return;
    }
    dead_ = true;
    auto action = std::move(onComplete_);
    if (action) action();
}

float Tween::EasedAt(float u, bool backwards) const {
    // The way back mirrors time, not the value, so it retraces the same curve: OutQuad at u = 0.25
    // backwards is taken at 0.75 and gives 0.9375.
    return Evaluate(ease_, backwards ? 1.0f - u : u);
}

void Tween::ApplyFinal() {
    // An even number of yoyo legs ends on the way back, at the start.
    const bool backwards = loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0;
    // Two yoyo legs end at 0, three at 1; an endless tween completed by Kill goes to the end
    // value.
    Apply(backwards ? 0.0f : 1.0f);
}

// One vec4 holds the start of each kind: single floats and axis values in x, vectors in x to z,
// rotations as x, y, z, w. end_ is packed the same way, so Apply can blend the two.
void Tween::CaptureStart() {
    switch (kind_) {
        case Kind::Float:
            if (auto* a = std::get_if<FloatAccess>(&access_)) start_.x = a->get();
            break;
        case Kind::Vec3:
            if (auto* a = std::get_if<Vec3Access>(&access_)) start_ = glm::vec4(a->get(), 0.f);
            break;
        case Kind::Vec4:
            if (auto* a = std::get_if<Vec4Access>(&access_)) start_ = a->get();
            break;
        case Kind::Position:
        case Kind::Jump:
            start_ = glm::vec4(transform_->position(), 0.f);
            break;
        case Kind::LocalPosition:
        case Kind::LocalJump:
            start_ = glm::vec4(transform_->localPosition(), 0.f);
            break;
        case Kind::LocalPositionAxis:
            start_.x = transform_->localPosition()[axis_];
            break;
        case Kind::LocalScale:
            start_ = glm::vec4(transform_->localScale(), 0.f);
            break;
        case Kind::LocalScaleAxis:
            start_.x = transform_->localScale()[axis_];
            break;
        case Kind::Rotation:
            start_ = AsVec4(transform_->rotation());
            break;
        case Kind::LocalRotation:
            start_ = AsVec4(transform_->localRotation());
            break;
        case Kind::Interval:
            break;
    }
}

glm::vec3 Tween::JumpPoint(float e) const {
    glm::vec3 p = Lerp(glm::vec3(start_), glm::vec3(end_), e);
    // There is no hop outside the open range, so the ends are exact and an overshooting ease just
    // follows the straight line.
    if (e > 0.0f && e < 1.0f) {
        // Each hop is out-quad up and mirrored down, which makes a parabola.
        const float along = e * static_cast<float>(numJumps_);
        const float s = along - std::floor(along);
        // The factor 4s(1 - s) peaks at 1 for s = 0.5. With two jumps, e = 0.25 gives along = 0.5
        // and the full jumpPower_, and e = 0.5 gives s = 0, a landing.
        p.y += jumpPower_ * 4.0f * s * (1.0f - s);
    }
    return p;
}

void Tween::Apply(float e) {
    switch (kind_) {
        case Kind::Float:
            if (auto* a = std::get_if<FloatAccess>(&access_)) a->set(Lerp(start_.x, end_.x, e));
            break;
        case Kind::Vec3:
            if (auto* a = std::get_if<Vec3Access>(&access_))
                a->set(Lerp(glm::vec3(start_), glm::vec3(end_), e));
            break;
        case Kind::Vec4:
            if (auto* a = std::get_if<Vec4Access>(&access_)) a->set(Lerp(start_, end_, e));
            break;
        case Kind::Position:
            transform_->SetPosition(Lerp(glm::vec3(start_), glm::vec3(end_), e));
            break;
        case Kind::LocalPosition:
            transform_->SetLocalPosition(Lerp(glm::vec3(start_), glm::vec3(end_), e));
            break;
        case Kind::LocalPositionAxis: {
            // Reads the current position each step and replaces one component, so tweens on the
            // other axes can run at the same time.
            glm::vec3 p = transform_->localPosition();
            p[axis_] = Lerp(start_.x, end_.x, e);
            transform_->SetLocalPosition(p);
            break;
        }
        case Kind::LocalScale:
            transform_->SetLocalScale(Lerp(glm::vec3(start_), glm::vec3(end_), e));
            break;
        case Kind::LocalScaleAxis: {
            glm::vec3 s = transform_->localScale();
            s[axis_] = Lerp(start_.x, end_.x, e);
            transform_->SetLocalScale(s);
            break;
        }
        case Kind::Rotation:
            transform_->SetRotation(Turn(start_, end_, e));
            break;
        case Kind::LocalRotation:
            transform_->SetLocalRotation(Turn(start_, end_, e));
            break;
        case Kind::Jump:
            transform_->SetPosition(JumpPoint(e));
            break;
        case Kind::LocalJump:
            transform_->SetLocalPosition(JumpPoint(e));
            break;
        case Kind::Interval:
            break;
    }
}

}  // namespace engine
