/*
 * Edits a transform by reading a whole vector, changing what is asked and writing the whole vector
 * back. The helpers in the unnamed namespace do this for one axis, numbered 0 for x, 1 for y and 2
 * for z, and the public per-axis setters pass their axis to them. The Only and Reset forms skip
 * the read and write a fresh vector, so earlier values are lost. Nothing is kept between calls.
 */
#include "game/presentation/TransformUtility.h"

#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace {
// Works on its own copy of the vector, so the caller's is untouched. With (1, 2, 3), axis 1 and
// value 9 it returns (1, 9, 3). The axis is not checked and must be 0, 1 or 2.
glm::vec3 With(glm::vec3 v, int axis, float value) {
    v[axis] = value;
    return v;
}

// Starts from zero instead of a current value: axis 2 and value 5 give (0, 0, 5).
glm::vec3 Only(int axis, float value) {
    return With(glm::vec3(0.f), axis, value);
}

// Goes through world position for both the read and the write; mixing it with local position would
// move a parented object on the other two axes as well.
void SetPosition(engine::Transform& t, int axis, float value) {
    t.SetPosition(With(t.position(), axis, value));
}
void SetLocalPosition(engine::Transform& t, int axis, float value) {
    t.SetLocalPosition(With(t.localPosition(), axis, value));
}
// The other two angles are written back as eulerAngles() reports them at this moment, so the
// result depends on that reading and not just on the angle passed in.
void SetEuler(engine::Transform& t, int axis, float value) {
    t.SetEulerAngles(With(t.eulerAngles(), axis, value));
}
void SetLocalEuler(engine::Transform& t, int axis, float value) {
    t.SetLocalEulerAngles(With(t.localEulerAngles(), axis, value));
}
void SetLocalScale(engine::Transform& t, int axis, float value) {
    t.SetLocalScale(With(t.localScale(), axis, value));
}
}  // namespace

void TransformUtility::SetActive(engine::Transform& Target, bool Toggle) {
    Target.gameObject().SetActive(Toggle);
}

void TransformUtility::ResetGlobalPos(engine::Transform& Target) {
    Target.SetPosition(glm::vec3(0.f));
}

// Height stays the target's own: a target at (1, 5, 2) sent to (8, 0, 9) ends at (8, 5, 9).
void TransformUtility::SetGlobalPosXZ(engine::Transform& target,
                                      const engine::Transform& targetPos) {
    const glm::vec3 to = targetPos.position();
    target.SetPosition({to.x, target.position().y, to.z});
}

void TransformUtility::SetGlobalPosX(engine::Transform& Target, float PosX) {
    SetPosition(Target, 0, PosX);
}
void TransformUtility::SetGlobalPosY(engine::Transform& Target, float PosY) {
    SetPosition(Target, 1, PosY);
}
void TransformUtility::SetGlobalPosZ(engine::Transform& Target, float PosZ) {
    SetPosition(Target, 2, PosZ);
}

void TransformUtility::ResetLocalPos(engine::Transform& Target) {
    Target.SetLocalPosition(glm::vec3(0.f));
}
void TransformUtility::SetLocalPosX(engine::Transform& Target, float PosX) {
    SetLocalPosition(Target, 0, PosX);
}
void TransformUtility::SetLocalPosY(engine::Transform& Target, float PosY) {
    SetLocalPosition(Target, 1, PosY);
}
void TransformUtility::SetLocalPosZ(engine::Transform& Target, float PosZ) {
    SetLocalPosition(Target, 2, PosZ);
}
// Unlike SetLocalPosX, this drops the current y and z: from (1, 2, 3), a PosX of 7 gives (7, 0,
// 0), not (7, 2, 3).
void TransformUtility::SetOnlyLocalPosX(engine::Transform& Target, float PosX) {
    Target.SetLocalPosition(Only(0, PosX));
}
void TransformUtility::SetOnlyLocalPosY(engine::Transform& Target, float PosY) {
    Target.SetLocalPosition(Only(1, PosY));
}
void TransformUtility::SetOnlyLocalPosZ(engine::Transform& Target, float PosZ) {
    Target.SetLocalPosition(Only(2, PosZ));
}

void TransformUtility::SetGlobalEulerX(engine::Transform& Target, float RotX) {
    SetEuler(Target, 0, RotX);
}
void TransformUtility::SetGlobalEulerY(engine::Transform& Target, float RotY) {
    SetEuler(Target, 1, RotY);
}
void TransformUtility::SetGlobalEulerZ(engine::Transform& Target, float RotZ) {
    SetEuler(Target, 2, RotZ);
}
// Sets the whole world rotation, since y and z become zero whatever they were.
void TransformUtility::SetOnlyGlobalEulerX(engine::Transform& Target, float RotX) {
    Target.SetEulerAngles(Only(0, RotX));
}
void TransformUtility::SetOnlyGlobalEulerY(engine::Transform& Target, float RotY) {
    Target.SetEulerAngles(Only(1, RotY));
}
void TransformUtility::SetOnlyGlobalEulerZ(engine::Transform& Target, float RotZ) {
    Target.SetEulerAngles(Only(2, RotZ));
}

// Zero angles relative to the parent, so the object takes on the parent's rotation.
void TransformUtility::ResetLocalRot(engine::Transform& Target) {
    Target.SetLocalEulerAngles(glm::vec3(0.f));
}
void TransformUtility::SetLocalEulerX(engine::Transform& Target, float RotX) {
    SetLocalEuler(Target, 0, RotX);
}
void TransformUtility::SetLocalEulerY(engine::Transform& Target, float RotY) {
    SetLocalEuler(Target, 1, RotY);
}
void TransformUtility::SetLocalEulerZ(engine::Transform& Target, float RotZ) {
    SetLocalEuler(Target, 2, RotZ);
}
void TransformUtility::SetOnlyLocalEulerX(engine::Transform& Target, float RotX) {
    Target.SetLocalEulerAngles(Only(0, RotX));
}
void TransformUtility::SetOnlyLocalEulerY(engine::Transform& Target, float RotY) {
    Target.SetLocalEulerAngles(Only(1, RotY));
}
void TransformUtility::SetOnlyLocalEulerZ(engine::Transform& Target, float RotZ) {
    Target.SetLocalEulerAngles(Only(2, RotZ));
}

// One is the neutral scale; zero would collapse the object to a point.
void TransformUtility::ResetScale(engine::Transform& Target) {
    Target.SetLocalScale(glm::vec3(1.f));
}
// Replaces all three local factors at once, so no current scale is read.
void TransformUtility::SetScale(engine::Transform& Target, float X, float Y, float Z) {
    Target.SetLocalScale({X, Y, Z});
}
void TransformUtility::SetLocalScaleX(engine::Transform& Target, float ScaleX) {
    SetLocalScale(Target, 0, ScaleX);
}
void TransformUtility::SetLocalScaleY(engine::Transform& Target, float ScaleY) {
    SetLocalScale(Target, 1, ScaleY);
}
void TransformUtility::SetLocalScaleZ(engine::Transform& Target, float ScaleZ) {
    SetLocalScale(Target, 2, ScaleZ);
}
