#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class GameObject;
class Transform;

// The parts of a placement a write may change, as bits.
enum TransformPart : uint8_t {
    kTransformPosition = 1,
    kTransformRotation = 2,
    kTransformScale = 4,
    kTransformParent = 8,
};

// Keeps a transform's world position and rotation elsewhere and writes them
// in only when something reads or changes them (the scale stays the
// transform's own, and is only reported when changed): for many movers
// whose placement changes every frame but is read far less often. Main thread
// only, like every transform.
class TransformSource {
public:
    virtual ~TransformSource() = default;
    // Bring the transform up to date with Transform::Place; called before
    // anything reads or changes it.
    virtual void Bring(Transform& transform, uint32_t id) = 0;
    // Something other than the source has just changed the transform.
    virtual void Changed(uint32_t id, uint8_t parts) = 0;
};

// Rotation helpers in the engine's convention: +Y up, +Z forward, Euler
// angles in degrees applied Z, then X, then Y.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

// Position, rotation and scale of a scene object, relative to its parent.
// World values are derived from the parent chain on demand.
class Transform : public Object {
public:
    explicit Transform(GameObject& owner);
    ~Transform() override;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(const std::string& childName) const;  // direct children only
    Transform& root();

    // Keeps the world placement by default, as the engine does.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();

    const glm::vec3& localPosition() const {
        Fetch();
        return localPosition_;
    }
    const glm::quat& localRotation() const {
        Fetch();
        return localRotation_;
    }
    // A source keeps position and rotation only: the scale is always the transform's own.
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        Fetch();
        localPosition_ = p;
        Touch();
        Notify(kTransformPosition);
    }
    void SetLocalRotation(const glm::quat& q) {
        Fetch();
        localRotation_ = q;
        Touch();
        Notify(kTransformRotation);
    }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Touch();
        Notify(kTransformScale);
    }
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    // Taken from one counter shared by every transform, and renewed by each
    // local setter and each change of parent (writing the same value counts).
    // So the largest version along a parent chain grows whenever anything
    // that places this transform in the world may have changed: caches of
    // world placement compare hierarchyVersion() instead of recomputing.
    uint64_t version() const {
        Fetch();
        return version_;
    }
    uint64_t hierarchyVersion() const;

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }

    // Hands the world position and rotation to a source (null to take them
    // back): it brings them in before each read or change, and hears of
    // changes made by others. The transform keeps what was last brought.
    void SetSource(TransformSource* source, uint32_t id);
    TransformSource* source() const { return source_; }
    // The source's write: the world position and rotation, by the arithmetic
    // of SetPosition and SetRotation, without telling the source.
    void Place(const glm::vec3& worldPosition, const glm::quat& worldRotation);

private:
    void Fetch() const {
        if (source_ && !fetching_) FetchFromSource();
    }
    void FetchFromSource() const;
    void Notify(uint8_t parts) {
        if (source_ && !fetching_) source_->Changed(sourceId_, parts);
    }
    void DetachFromParent();
    // Main thread only, like every other transform write.
    void Touch() { version_ = ++lastVersion_; }

    static inline uint64_t lastVersion_ = 0;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    uint64_t version_ = ++lastVersion_;
    TransformSource* source_ = nullptr;
    uint32_t sourceId_ = 0;
    mutable bool fetching_ = false;
};

}  // namespace engine
