// Internal calls of VorlaEngine.Transform and VorlaEngine.RectTransform.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using UI::RectTransform;

// Every Transform call goes through here first. It returns a reference, so the callers have no
// null path of their own and leave a bad self to ResolveSelfAs.
Transform& TransformSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Transform>(self);
}

// A parent argument: none for a null or dead script object, never an exception.
Transform* ParentArgument(ScriptingObjectPtr parent)
{
    return ResolveOrNullAs<Transform>(parent);
}

// Struct-valued properties are written through an address supplied by the script side instead of
// being returned. The getters for rotation, scale, matrix and rect below follow the same pattern,
// and each writes only after self has been resolved.
void Transform_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformSelf(self).GetPosition();
}

// The value is read through its address without a null test, so the script side must always supply
// one. The other struct setters rely on the same rule.
void Transform_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    TransformSelf(self).SetPosition(*value);
}

void Transform_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformSelf(self).GetLocalPosition();
}

// Sets the position relative to the parent, where Transform_set_position works on the unprefixed
// position. The two are separate calls on the native transform, and neither is derived from the
// other here.
void Transform_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    TransformSelf(self).SetLocalPosition(*value);
}

void Transform_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = TransformSelf(self).GetRotation();
}

// The quaternion is handed over as it stands; nothing at this level normalises it.
void Transform_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    TransformSelf(self).SetRotation(*value);
}

void Transform_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = TransformSelf(self).GetLocalRotation();
}

void Transform_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    TransformSelf(self).SetLocalRotation(*value);
}

void Transform_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformSelf(self).GetLocalScale();
}

void Transform_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    TransformSelf(self).SetLocalScale(*value);
}

// There is no special case for a transform without a parent: whatever GetParent returns goes
// straight to ScriptObjectOf.
ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    return ScriptObjectOf(TransformSelf(self).GetParent());
}

// Assigning the parent property is the same as calling Transform_SetParent with worldPositionStays
// set to true.
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // Resolved in a statement of its own, so self is checked before the parent argument is looked
    // at, whatever order the compiler would choose within one expression.
    Transform& transform = TransformSelf(self);
    transform.SetParent(ParentArgument(parent), true);
}

// The form that lets the script choose the flag. A null or dead parent reaches the native
// SetParent as a null pointer and raises nothing on the way.
void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    Transform& transform = TransformSelf(self);
    transform.SetParent(ParentArgument(parent), worldPositionStays);
}

void Transform_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = TransformSelf(self).GetWorldToLocalMatrix();
}

void Transform_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    // Comes before the axis test, so a bad self is noticed even when the axis is too short to
    // cause a rotation.
    Transform& transform = TransformSelf(self);
    // The limit applies to the squared length, so axes shorter than about 0.0032 are ignored
    // without a message. An axis of length 0.003 gives 0.000009 and does nothing; one of length
    // 0.004 gives 0.000016 and rotates. The axis is passed on without being normalised here.
    if (SqrMagnitude(*axis) > 1e-5f)
    {
        transform.RotateAroundWorldAxis(*axis, angle);
    }
}

// This call and the two point conversions below return their vector by value, unlike the property
// getters, which write through a pointer. The return type must match the script-side declaration,
// so the two styles cannot be swapped on one side only.
Vector3f Transform_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return TransformSelf(self).TransformDirection(*direction);
}

Vector3f Transform_TransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return TransformSelf(self).TransformPoint(*position);
}

Vector3f Transform_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return TransformSelf(self).InverseTransformPoint(*position);
}

// The native count is narrowed to the script's 32-bit integer. Valid arguments for
// Transform_GetChild run from 0 to this value minus 1.
int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(TransformSelf(self).GetChildCount());
}

// Shorthand for Transform_SetSiblingIndex with index 0.
void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    TransformSelf(self).SetSiblingIndex(0);
}

// The index goes through untouched; how values outside the sibling range are treated is decided by
// the native SetSiblingIndex.
void Transform_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    TransformSelf(self).SetSiblingIndex(index);
}

int32_t Transform_GetSiblingIndex(ScriptingObjectPtr self)
{
    return TransformSelf(self).GetSiblingIndex();
}

ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform& transform = TransformSelf(self);
    // Kept in a local so that the characters outlive the conversion and stay valid while Find
    // reads them. The path is passed as a C string, so it ends at the first zero byte.
    const EngineString path = ScriptingStringArg(name).ToEngineString();
    return ScriptObjectOf(transform.Find(path.c_str()));
}

// An index outside the children raises an exception in the script instead of returning null, so a
// loop has to be bounded by the child count.
ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = TransformSelf(self);
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // number. With three children, 0 to 2 pass while -1 and 3 raise; with no children every index
    // raises.
    if (index < 0 || static_cast<size_t>(index) >= transform.GetChildCount())
    {
        RaiseVorlaException("%s", "Transform child out of bounds");
    }
    return ScriptObjectOf(transform.GetChild(static_cast<size_t>(index)));
}

// The RectTransform counterpart of TransformSelf: it asks for the more specific type, so the rect
// calls below can use its members without a cast.
RectTransform& RectSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<RectTransform>(self);
}

// Written out by itself because the getter template below only fits members that return a Vector2f
// by reference.
void RectTransform_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = RectSelf(self).GetRect();
}

// The member function is a template argument, so each property gets its own ordinary function
// whose address can be registered. The parentheses around the member access are required, since a
// call binds more tightly than the .* operator.
template <const Vector2f& (RectTransform::*Get)() const>
void RectTransformGet(ScriptingObjectPtr self, Vector2f* value)
{
    *value = (RectSelf(self).*Get)();
}

// The setters leave a value within float tolerance of the stored one alone and send no update.
template <void (RectTransform::*Set)(const Vector2f&)>
void RectTransformSet(ScriptingObjectPtr self, const Vector2f* value)
{
    (RectSelf(self).*Set)(*value);
}

// Names and functions are paired during static initialisation. Properties whose struct value
// travels by address use names with INTERNAL_get_ or INTERNAL_set_, and each string must match the
// script-side declaration exactly.
InternalCallRegistration s_GetPosition("VorlaEngine.Transform::INTERNAL_get_position", &Transform_get_position);
InternalCallRegistration s_SetPosition("VorlaEngine.Transform::INTERNAL_set_position", &Transform_set_position);
InternalCallRegistration s_GetLocalPosition("VorlaEngine.Transform::INTERNAL_get_localPosition",
                                            &Transform_get_localPosition);
InternalCallRegistration s_SetLocalPosition("VorlaEngine.Transform::INTERNAL_set_localPosition",
                                            &Transform_set_localPosition);
InternalCallRegistration s_GetRotation("VorlaEngine.Transform::INTERNAL_get_rotation", &Transform_get_rotation);
InternalCallRegistration s_SetRotation("VorlaEngine.Transform::INTERNAL_set_rotation", &Transform_set_rotation);
InternalCallRegistration s_GetLocalRotation("VorlaEngine.Transform::INTERNAL_get_localRotation",
                                            &Transform_get_localRotation);
InternalCallRegistration s_SetLocalRotation("VorlaEngine.Transform::INTERNAL_set_localRotation",
                                            &Transform_set_localRotation);
InternalCallRegistration s_GetLocalScale("VorlaEngine.Transform::INTERNAL_get_localScale", &Transform_get_localScale);
InternalCallRegistration s_SetLocalScale("VorlaEngine.Transform::INTERNAL_set_localScale", &Transform_set_localScale);
// Parent, child and sibling calls exchange object references, strings, integers and booleans
// directly, so their names carry no INTERNAL_ prefix.
InternalCallRegistration s_GetParent("VorlaEngine.Transform::get_parentInternal", &Transform_get_parentInternal);
InternalCallRegistration s_SetParentInternal("VorlaEngine.Transform::set_parentInternal",
                                             &Transform_set_parentInternal);
InternalCallRegistration s_SetParent("VorlaEngine.Transform::SetParent", &Transform_SetParent);
// Registered as a getter only; no call here sets the matrix.
InternalCallRegistration s_WorldToLocal("VorlaEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                                        &Transform_get_worldToLocalMatrix);
// INTERNAL_CALL_ marks methods, as opposed to properties, that take a struct argument by address.
InternalCallRegistration s_RotateAround("VorlaEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
                                        &Transform_RotateAroundInternal);
InternalCallRegistration s_TransformDirection("VorlaEngine.Transform::INTERNAL_CALL_TransformDirection",
                                              &Transform_TransformDirection);
InternalCallRegistration s_TransformPoint("VorlaEngine.Transform::INTERNAL_CALL_TransformPoint",
                                          &Transform_TransformPoint);
InternalCallRegistration s_InverseTransformPoint("VorlaEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                                                 &Transform_InverseTransformPoint);
InternalCallRegistration s_ChildCount("VorlaEngine.Transform::get_childCount", &Transform_get_childCount);
InternalCallRegistration s_SetAsFirstSibling("VorlaEngine.Transform::SetAsFirstSibling", &Transform_SetAsFirstSibling);
InternalCallRegistration s_SetSiblingIndex("VorlaEngine.Transform::SetSiblingIndex", &Transform_SetSiblingIndex);
InternalCallRegistration s_GetSiblingIndex("VorlaEngine.Transform::GetSiblingIndex", &Transform_GetSiblingIndex);
InternalCallRegistration s_Find("VorlaEngine.Transform::Find", &Transform_Find);
InternalCallRegistration s_GetChild("VorlaEngine.Transform::GetChild", &Transform_GetChild);

// The rect has a getter but no setter here, whereas the five Vector2f properties that follow each
// have both.
InternalCallRegistration s_GetRect("VorlaEngine.RectTransform::INTERNAL_get_rect", &RectTransform_get_rect);
// Naming the member as a template argument instantiates the accessor on the spot. Another Vector2f
// property needs only two more registrations like these, provided its getter returns a const
// reference and its setter takes one.
InternalCallRegistration s_GetAnchorMin("VorlaEngine.RectTransform::INTERNAL_get_anchorMin",
                                        &RectTransformGet<&RectTransform::GetAnchorMin>);
InternalCallRegistration s_SetAnchorMin("VorlaEngine.RectTransform::INTERNAL_set_anchorMin",
                                        &RectTransformSet<&RectTransform::SetAnchorMin>);
InternalCallRegistration s_GetAnchorMax("VorlaEngine.RectTransform::INTERNAL_get_anchorMax",
                                        &RectTransformGet<&RectTransform::GetAnchorMax>);
InternalCallRegistration s_SetAnchorMax("VorlaEngine.RectTransform::INTERNAL_set_anchorMax",
                                        &RectTransformSet<&RectTransform::SetAnchorMax>);
InternalCallRegistration s_GetAnchoredPosition("VorlaEngine.RectTransform::INTERNAL_get_anchoredPosition",
                                               &RectTransformGet<&RectTransform::GetAnchoredPosition>);
InternalCallRegistration s_SetAnchoredPosition("VorlaEngine.RectTransform::INTERNAL_set_anchoredPosition",
                                               &RectTransformSet<&RectTransform::SetAnchoredPosition>);
InternalCallRegistration s_GetSizeDelta("VorlaEngine.RectTransform::INTERNAL_get_sizeDelta",
                                        &RectTransformGet<&RectTransform::GetSizeDelta>);
InternalCallRegistration s_SetSizeDelta("VorlaEngine.RectTransform::INTERNAL_set_sizeDelta",
                                        &RectTransformSet<&RectTransform::SetSizeDelta>);
InternalCallRegistration s_GetPivot("VorlaEngine.RectTransform::INTERNAL_get_pivot",
                                    &RectTransformGet<&RectTransform::GetPivot>);
// Getter and setter are chosen separately for each line, so the string and the member named in it
// must be kept in step by hand: a mismatch would still compile, as all these accessors share one
// signature per direction.
InternalCallRegistration s_SetPivot("VorlaEngine.RectTransform::INTERNAL_set_pivot",
                                    &RectTransformSet<&RectTransform::SetPivot>);
} // namespace
