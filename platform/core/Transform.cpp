/*
 * Converts rotations and keeps the transform tree, storing local values and working out world
 * values by recursion through the parents. World setters convert to local space and go through the
 * local setters, which fetch from the source, renew the version and notify. The fetching_ flag
 * keeps a source's own reads and writes from calling back into it. Parent and child links are raw
 * pointers kept in step on both sides.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace engine {

glm::quat EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so the roll about Z is applied before pitch and yaw.
    return qy * qx * qz;
}

namespace {
float Wrap360(float degrees) {
    float w = std::fmod(degrees, 360.f);
    if (w < 0) w += 360.f;
    // Values just under a full turn snap to 0, so a tiny negative angle does not read as almost
    // 360; -90 becomes 270.
    if (w >= 360.f - 1e-4f) w = 0.f;
    return w;
}
}  // namespace

// The third column of m is (sin y cos x, -sin x, cos y cos x), which gives the pitch by asin and
// the yaw by atan2. The clamp keeps rounding errors from making asin return NaN.
glm::vec3 QuatToEuler(const glm::quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m = Ry * Rx * Rz; m[col][row].
    const float sx = std::clamp(-m[2][1], -1.f, 1.f);
    const float x = std::asin(sx);
    float y, z;
    // Near a pitch of 90 degrees either way cos x vanishes, and both atan2 calls would work on
    // noise.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-8f || !std::isfinite(len)) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    // An up parallel to forward gives no side axis, so +Z stands in for it, and +X is the side
    // axis if forward lies along Z too.
    if (glm::length(x) < 1e-6f) x = glm::cross(glm::vec3(0, 0, 1), z);
    if (glm::length(x) < 1e-6f) x = glm::vec3(1, 0, 0);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

Transform::Transform(GameObject& owner) : owner_(owner) {
    ShareLifeWith(owner);
}

// Children are not owned: they become roots and keep their local values, so their world placement
// may change, and Touch lets caches notice.
Transform::~Transform() {
    DetachFromParent();
    for (Transform* child : children_) {
        child->parent_ = nullptr;
        child->Touch();
    }
}

uint64_t Transform::hierarchyVersion() const {
    uint64_t v = version();
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version());
    return v;
}

void Transform::SetSource(TransformSource* source, uint32_t id) {
    source_ = source;
    sourceId_ = id;
}

void Transform::FetchFromSource() const {
    fetching_ = true;
    source_->Bring(const_cast<Transform&>(*this), sourceId_);
    fetching_ = false;
}

void Transform::Place(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    // Place may run inside FetchFromSource, so the old flag is restored at the end rather than
    // cleared.
    const bool wasFetching = fetching_;
    fetching_ = true;  // a source that reads the transform meanwhile must not recurse
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    Touch();
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation;
    Touch();
    fetching_ = wasFetching;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* child : children_)
        if (child->gameObject().name == childName) return child;
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// World values and the active state are read before the link changes, as they depend on the old
// parent. With worldPositionStays false the local values stay as they are.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses making it its own parent.
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    Fetch();
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    const bool wasActive = owner_.activeInHierarchy();
    DetachFromParent();
    parent_ = newParent;
    Touch();
    Notify(kTransformParent);
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.f);
        // A world scale of 2 under a parent scale of 4 gives 0.5 locally; a parent scale near zero
        // keeps the world value instead of dividing.
        auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    owner_.OnParentChanged(wasActive);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The version is left alone, since sibling order does not affect placement.
void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.push_back(this);
}

glm::vec3 Transform::position() const {
    Fetch();
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    Fetch();
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies scales per axis and ignores rotations, so skew from a rotated child under an unevenly
// scaled parent is not expressed.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::mat4 Transform::localToWorldMatrix() const {
    Fetch();
    glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    Fetch();
    // Scale, rotation, then translation: with scale 2, no rotation and position (3, 0, 0), the
    // point (1, 0, 0) goes to (5, 0, 0).
    const glm::vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root downwards, so the parent's inverse comes first; in the
// example there, (5 - 3) / 2 gives back 1.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    Fetch();
    const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to about zero has no inverse and yields 0.
    auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? 0.f : a / b; };
    return {div(unrotated.x, localScale_.x), div(unrotated.y, localScale_.y),
            div(unrotated.z, localScale_.z)};
}

}  // namespace engine
