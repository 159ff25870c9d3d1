#pragma once

#include "Platform/Managed/Delegates.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

// VorlaEngine.Transform: the script-side face of a game object's hierarchy node. Each property is one
// internal call (value types cross by reference); the directions and the rotation helpers are
// computed here from the rotation. A transform enumerates its direct children.
namespace VorlaEngine
{
// VorlaEngine.Space: the frame Rotate works in.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

class Transform : public Component
{
public:
    // The child enumerator: reads the child count afresh at every step, so children added or removed
    // meanwhile change where it ends.
    class Enumerator : public Managed::ScriptObject
    {
    public:
        Transform* outer;
        int32_t currentIndex;

        static void Construct(Enumerator* self, Transform* outer);
        bool MoveNext();
        // A null outer raises System.NullReferenceException.
        Transform* get_Current();

        void Reset() { currentIndex = -1; }
    };

    Vector3 get_position();

    void set_position(Vector3 value) { INTERNAL_set_position(&value); }

    Vector3 get_localPosition();

    void set_localPosition(Vector3 value) { INTERNAL_set_localPosition(&value); }

    Quaternion get_rotation();

    void set_rotation(Quaternion value) { INTERNAL_set_rotation(&value); }

    Quaternion get_localRotation();

    void set_localRotation(Quaternion value) { INTERNAL_set_localRotation(&value); }

    Vector3 get_localScale();

    void set_localScale(Vector3 value) { INTERNAL_set_localScale(&value); }

    Matrix4x4 get_worldToLocalMatrix();

    Vector3 get_right() { return get_rotation() * Vector3(1.0f, 0.0f, 0.0f); }

    Vector3 get_up() { return get_rotation() * Vector3(0.0f, 1.0f, 0.0f); }

    Vector3 get_forward() { return get_rotation() * Vector3(0.0f, 0.0f, 1.0f); }

    void set_forward(Vector3 value) { set_rotation(Quaternion::LookRotation(value)); }

    Transform* get_parent() { return get_parentInternal(); }

    // A rect transform warns first: its layout wants SetParent with worldPositionStays false.
    void set_parent(Transform* value);

    void SetParent(Transform* parent) { SetParent(parent, true); }

    void Rotate(Vector3 eulerAngles, Space relativeTo);

    void Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }

    void Rotate(float xAngle, float yAngle, float zAngle) { Rotate(Vector3(xAngle, yAngle, zAngle), Space::Self); }

    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
    {
        Rotate(Vector3(xAngle, yAngle, zAngle), relativeTo);
    }

    void Rotate(Vector3 axis, float angle) { Rotate(axis, angle, Space::Self); }

    void Rotate(Vector3 axis, float angle, Space relativeTo);

    void RotateAroundInternal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundInternal(this, &axis, angle); }

    Vector3 TransformDirection(Vector3 direction) { return INTERNAL_CALL_TransformDirection(this, &direction); }

    Vector3 TransformPoint(Vector3 position) { return INTERNAL_CALL_TransformPoint(this, &position); }

    Vector3 InverseTransformPoint(Vector3 position) { return INTERNAL_CALL_InverseTransformPoint(this, &position); }

    Enumerator* GetEnumerator();

    // Internal calls.
    void INTERNAL_get_position(Vector3* value);
    void INTERNAL_set_position(Vector3* value);
    void INTERNAL_get_localPosition(Vector3* value);
    void INTERNAL_set_localPosition(Vector3* value);
    void INTERNAL_get_rotation(Quaternion* value);
    void INTERNAL_set_rotation(Quaternion* value);
    void INTERNAL_get_localRotation(Quaternion* value);
    void INTERNAL_set_localRotation(Quaternion* value);
    void INTERNAL_get_localScale(Vector3* value);
    void INTERNAL_set_localScale(Vector3* value);
    void INTERNAL_get_worldToLocalMatrix(Matrix4x4* value);
    Transform* get_parentInternal();
    void set_parentInternal(Transform* value);
    void SetParent(Transform* parent, bool worldPositionStays);
    static void INTERNAL_CALL_RotateAroundInternal(Transform* self, Vector3* axis, float angle);
    static Vector3 INTERNAL_CALL_TransformDirection(Transform* self, Vector3* direction);
    static Vector3 INTERNAL_CALL_TransformPoint(Transform* self, Vector3* position);
    static Vector3 INTERNAL_CALL_InverseTransformPoint(Transform* self, Vector3* position);
    int32_t get_childCount();
    // VorlaEngine.VorlaException "Transform child out of bounds" outside [0, childCount).
    Transform* GetChild(int32_t index);
    void SetAsFirstSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    Transform* Find(Managed::String* name);
};

// VorlaEngine.RectTransform: a transform with a rectangle laid out against its parent's. The stored
// values are internal calls; the offsets, edge insets, corners and sizes are computed from them here.
class RectTransform : public Transform
{
public:
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };

    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    struct ReapplyDrivenProperties : Managed::Delegate
    {
    };

    static ReapplyDrivenProperties* reapplyDrivenProperties;

    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    // Called by the native side when a driven rect transform must have its values set again.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    // The lower left and upper right corners relative to the anchors; setting one keeps the other.
    Vector2 get_offsetMin();
    void set_offsetMin(Vector2 value);
    Vector2 get_offsetMax();
    void set_offsetMax(Vector2 value);

    // Anchors on the given parent edge, the size along its axis, and the inset from that edge.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // (0, 0) when the parent is not a rect transform.
    Vector2 GetParentSize();
    // Lower left, upper left, upper right, lower right; an array of fewer than four is refused with
    // an error and left as it was.
    void GetLocalCorners(Managed::ArrayOf<Vector3>* corners);
    void GetWorldCorners(Managed::ArrayOf<Vector3>* corners);

    // Internal calls.
    void INTERNAL_get_rect(Rect* value);
    void INTERNAL_get_anchorMin(Vector2* value);
    void INTERNAL_set_anchorMin(Vector2* value);
    void INTERNAL_get_anchorMax(Vector2* value);
    void INTERNAL_set_anchorMax(Vector2* value);
    void INTERNAL_get_anchoredPosition(Vector2* value);
    void INTERNAL_set_anchoredPosition(Vector2* value);
    void INTERNAL_get_sizeDelta(Vector2* value);
    void INTERNAL_set_sizeDelta(Vector2* value);
    void INTERNAL_get_pivot(Vector2* value);
    void INTERNAL_set_pivot(Vector2* value);
};

// VorlaEngine.DrivenTransformProperties: which values of a rect transform a driver sets.
enum class DrivenTransformProperties : int32_t
{
    None = 0,
    All = -1,
};

// VorlaEngine.DrivenRectTransformTracker: recording of driven values is an editor matter; at run
// time both members do nothing.
struct DrivenRectTransformTracker
{
    void Add(Object* driver, RectTransform* rectTransform, DrivenTransformProperties drivenProperties);
    void Clear();
};
} // namespace VorlaEngine
