/*
 * Declares stateless static helpers that each change one aspect of a transform passed by
 * reference, so callers need no instance and must have a live transform. Position and rotation
 * come in world and parent-relative families, while scale is parent-relative only.
 */
#pragma once

namespace engine {
// A forward declaration is enough here because the class is used only by reference.
class Transform;
}

// One-component edits of a transform. "Global" is world space, "Local" is
// relative to the parent; angles are Euler degrees. SetX/Y/Z keep the other
// two components, SetOnly... zeroes them, Reset... writes zero (or one for scale).
class TransformUtility {
public:
    // Switches the whole game object that owns the transform, not the transform alone.
    static void SetActive(engine::Transform& Target, bool Toggle);

    static void ResetGlobalPos(engine::Transform& Target);
    // Copies world x and z from targetPos, which is only read; the target keeps its y.
    static void SetGlobalPosXZ(engine::Transform& target, const engine::Transform& targetPos);
    static void SetGlobalPosX(engine::Transform& Target, float PosX);
    static void SetGlobalPosY(engine::Transform& Target, float PosY);
    static void SetGlobalPosZ(engine::Transform& Target, float PosZ);

    static void ResetLocalPos(engine::Transform& Target);
    static void SetLocalPosX(engine::Transform& Target, float PosX);
    static void SetLocalPosY(engine::Transform& Target, float PosY);
    static void SetLocalPosZ(engine::Transform& Target, float PosZ);
    // Use these to place an object on one parent axis; use the plain setters to keep its other
    // offsets.
    static void SetOnlyLocalPosX(engine::Transform& Target, float PosX);
    static void SetOnlyLocalPosY(engine::Transform& Target, float PosY);
    static void SetOnlyLocalPosZ(engine::Transform& Target, float PosZ);

    static void SetGlobalEulerX(engine::Transform& Target, float RotX);
    static void SetGlobalEulerY(engine::Transform& Target, float RotY);
    static void SetGlobalEulerZ(engine::Transform& Target, float RotZ);
    // These overwrite the full world rotation, leaving a turn about the named axis alone.
    static void SetOnlyGlobalEulerX(engine::Transform& Target, float RotX);
    static void SetOnlyGlobalEulerY(engine::Transform& Target, float RotY);
    static void SetOnlyGlobalEulerZ(engine::Transform& Target, float RotZ);

    static void ResetLocalRot(engine::Transform& Target);
    static void SetLocalEulerX(engine::Transform& Target, float RotX);
    static void SetLocalEulerY(engine::Transform& Target, float RotY);
    static void SetLocalEulerZ(engine::Transform& Target, float RotZ);
    static void SetOnlyLocalEulerX(engine::Transform& Target, float RotX);
    static void SetOnlyLocalEulerY(engine::Transform& Target, float RotY);
    static void SetOnlyLocalEulerZ(engine::Transform& Target, float RotZ);

    static void ResetScale(engine::Transform& Target);
    // Despite the shorter name, this writes local scale, like the three setters below it.
    static void SetScale(engine::Transform& Target, float X, float Y, float Z);
    static void SetLocalScaleX(engine::Transform& Target, float ScaleX);
    static void SetLocalScaleY(engine::Transform& Target, float ScaleY);
    static void SetLocalScaleZ(engine::Transform& Target, float ScaleZ);
};
