/*
 * Forwards the script-side Transform to the native engine and adds rotation, parenting and child
 * enumeration on top. A property read runs from the public getter through its INTERNAL_ method to
 * a call site named by a signature string; the native side fills a local, which the getter
 * returns. Node state is fetched through these calls rather than kept in fields here, so two reads
 * are two calls. An enumerator must step with MoveNext before get_Current is read. The tables at
 * the end run during static initialisation and bind the functions to their script names.
 */
#include "ScriptAPI/Engine/Transform.h"

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
namespace
{
// The string is the key of the native function: class, method and parameter types, with & marking
// an argument passed by reference. It holds no return type, and the compiler cannot check it
// against the signature given to Get further down, so a change to one needs the matching change to
// the other. constinit guarantees constant initialisation, independent of the order in which
// static objects are built.
constinit Managed::InternalCallSite
    s_INTERNAL_get_position("VorlaEngine.Transform::INTERNAL_get_position(VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite
    s_INTERNAL_set_position("VorlaEngine.Transform::INTERNAL_set_position(VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite
    s_INTERNAL_get_localPosition("VorlaEngine.Transform::INTERNAL_get_localPosition(VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite
    s_INTERNAL_set_localPosition("VorlaEngine.Transform::INTERNAL_set_localPosition(VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite
    s_INTERNAL_get_rotation("VorlaEngine.Transform::INTERNAL_get_rotation(VorlaEngine.Quaternion&)");
constinit Managed::InternalCallSite
    s_INTERNAL_set_rotation("VorlaEngine.Transform::INTERNAL_set_rotation(VorlaEngine.Quaternion&)");
constinit Managed::InternalCallSite
    s_INTERNAL_get_localRotation("VorlaEngine.Transform::INTERNAL_get_localRotation(VorlaEngine.Quaternion&)");
constinit Managed::InternalCallSite
    s_INTERNAL_set_localRotation("VorlaEngine.Transform::INTERNAL_set_localRotation(VorlaEngine.Quaternion&)");
constinit Managed::InternalCallSite
    s_INTERNAL_get_localScale("VorlaEngine.Transform::INTERNAL_get_localScale(VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite
    s_INTERNAL_set_localScale("VorlaEngine.Transform::INTERNAL_set_localScale(VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite
    s_INTERNAL_get_worldToLocalMatrix("VorlaEngine.Transform::INTERNAL_get_worldToLocalMatrix(VorlaEngine.Matrix4x4&)");
constinit Managed::InternalCallSite s_get_parentInternal("VorlaEngine.Transform::get_parentInternal()");
constinit Managed::InternalCallSite
    s_set_parentInternal("VorlaEngine.Transform::set_parentInternal(VorlaEngine.Transform)");
// For an instance method the string leaves out the object itself, yet the call passes it first:
// two parameters are listed here, while SetParent calls through a signature of three.
constinit Managed::InternalCallSite
    s_SetParent("VorlaEngine.Transform::SetParent(VorlaEngine.Transform,System.Boolean)");
// clang-format off
constinit Managed::InternalCallSite s_INTERNAL_CALL_RotateAroundInternal(
    "VorlaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(VorlaEngine.Transform,VorlaEngine.Vector3&,System.Single)");
// clang-format on
constinit Managed::InternalCallSite s_INTERNAL_CALL_TransformDirection(
    "VorlaEngine.Transform::INTERNAL_CALL_TransformDirection(VorlaEngine.Transform,VorlaEngine.Vector3&)");
// The INTERNAL_CALL_ functions are static, so their strings do list the transform they act on;
// here the string and the Get signature both have two parameters.
constinit Managed::InternalCallSite s_INTERNAL_CALL_TransformPoint(
    "VorlaEngine.Transform::INTERNAL_CALL_TransformPoint(VorlaEngine.Transform,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_INTERNAL_CALL_InverseTransformPoint(
    "VorlaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(VorlaEngine.Transform,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_get_childCount("VorlaEngine.Transform::get_childCount()");
constinit Managed::InternalCallSite s_GetChild("VorlaEngine.Transform::GetChild(System.Int32)");
constinit Managed::InternalCallSite s_SetAsFirstSibling("VorlaEngine.Transform::SetAsFirstSibling()");
constinit Managed::InternalCallSite s_SetSiblingIndex("VorlaEngine.Transform::SetSiblingIndex(System.Int32)");
constinit Managed::InternalCallSite s_GetSiblingIndex("VorlaEngine.Transform::GetSiblingIndex()");
constinit Managed::InternalCallSite s_Find("VorlaEngine.Transform::Find(System.String)");
} // namespace

void Transform::INTERNAL_get_position(Vector3* value)
{
    s_INTERNAL_get_position.Get<void(Transform*, Vector3*)>()(this, value);
}

// Setting also takes a pointer, because the key declares the value by reference. set_position
// passes the address of its own by-value parameter, so the pointer is good for the duration of the
// call and no longer.
void Transform::INTERNAL_set_position(Vector3* value)
{
    s_INTERNAL_set_position.Get<void(Transform*, Vector3*)>()(this, value);
}

void Transform::INTERNAL_get_localPosition(Vector3* value)
{
    s_INTERNAL_get_localPosition.Get<void(Transform*, Vector3*)>()(this, value);
}

void Transform::INTERNAL_set_localPosition(Vector3* value)
{
    s_INTERNAL_set_localPosition.Get<void(Transform*, Vector3*)>()(this, value);
}

void Transform::INTERNAL_get_rotation(Quaternion* value)
{
    s_INTERNAL_get_rotation.Get<void(Transform*, Quaternion*)>()(this, value);
}

void Transform::INTERNAL_set_rotation(Quaternion* value)
{
    s_INTERNAL_set_rotation.Get<void(Transform*, Quaternion*)>()(this, value);
}

void Transform::INTERNAL_get_localRotation(Quaternion* value)
{
    s_INTERNAL_get_localRotation.Get<void(Transform*, Quaternion*)>()(this, value);
}

void Transform::INTERNAL_set_localRotation(Quaternion* value)
{
    s_INTERNAL_set_localRotation.Get<void(Transform*, Quaternion*)>()(this, value);
}

void Transform::INTERNAL_get_localScale(Vector3* value)
{
    s_INTERNAL_get_localScale.Get<void(Transform*, Vector3*)>()(this, value);
}

void Transform::INTERNAL_set_localScale(Vector3* value)
{
    s_INTERNAL_set_localScale.Get<void(Transform*, Vector3*)>()(this, value);
}

void Transform::INTERNAL_get_worldToLocalMatrix(Matrix4x4* value)
{
    s_INTERNAL_get_worldToLocalMatrix.Get<void(Transform*, Matrix4x4*)>()(this, value);
}

// The caller gets a copy. Changing one of its components does not move the transform until the
// vector is handed back to set_position.
Vector3 Transform::get_position()
{
    Vector3 value{};
    INTERNAL_get_position(&value);
    return value;
}

Vector3 Transform::get_localPosition()
{
    Vector3 value{};
    INTERNAL_get_localPosition(&value);
    return value;
}

Quaternion Transform::get_rotation()
{
    Quaternion value{};
    INTERNAL_get_rotation(&value);
    return value;
}

Quaternion Transform::get_localRotation()
{
    Quaternion value{};
    INTERNAL_get_localRotation(&value);
    return value;
}

Vector3 Transform::get_localScale()
{
    Vector3 value{};
    INTERNAL_get_localScale(&value);
    return value;
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_worldToLocalMatrix(&value);
    return value;
}

Transform* Transform::get_parentInternal()
{
    return s_get_parentInternal.Get<Transform*(Transform*)>()(this);
}

// set_parent comes here after its rect transform check, so a direct call gives no warning.
// SetParent uses a different native function, which also takes the worldPositionStays flag.
void Transform::set_parentInternal(Transform* value)
{
    s_set_parentInternal.Get<void(Transform*, Transform*)>()(this, value);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    s_SetParent.Get<void(Transform*, Transform*, bool)>()(this, parent, worldPositionStays);
}

// Rotate reaches this through RotateAroundInternal with the angle already in radians and the axis
// already in world space; a new caller has to convert both as well.
void Transform::INTERNAL_CALL_RotateAroundInternal(Transform* self, Vector3* axis, float angle)
{
    s_INTERNAL_CALL_RotateAroundInternal.Get<void(Transform*, Vector3*, float)>()(self, axis, angle);
}

// Unlike the property getters, this returns its vector by value, so the Vector3 in the Get
// signature has to agree with what the native function returns.
Vector3 Transform::INTERNAL_CALL_TransformDirection(Transform* self, Vector3* direction)
{
    return s_INTERNAL_CALL_TransformDirection.Get<Vector3(Transform*, Vector3*)>()(self, direction);
}

Vector3 Transform::INTERNAL_CALL_TransformPoint(Transform* self, Vector3* position)
{
    return s_INTERNAL_CALL_TransformPoint.Get<Vector3(Transform*, Vector3*)>()(self, position);
}

Vector3 Transform::INTERNAL_CALL_InverseTransformPoint(Transform* self, Vector3* position)
{
    return s_INTERNAL_CALL_InverseTransformPoint.Get<Vector3(Transform*, Vector3*)>()(self, position);
}

int32_t Transform::get_childCount()
{
    return s_get_childCount.Get<int32_t(Transform*)>()(this);
}

Transform* Transform::GetChild(int32_t index)
{
    return s_GetChild.Get<Transform*(Transform*, int32_t)>()(this, index);
}

void Transform::SetAsFirstSibling()
{
    s_SetAsFirstSibling.Get<void(Transform*)>()(this);
}

void Transform::SetSiblingIndex(int32_t index)
{
    s_SetSiblingIndex.Get<void(Transform*, int32_t)>()(this, index);
}

int32_t Transform::GetSiblingIndex()
{
    return s_GetSiblingIndex.Get<int32_t(Transform*)>()(this);
}

Transform* Transform::Find(Managed::String* name)
{
    return s_Find.Get<Transform*(Transform*, Managed::String*)>()(this, name);
}

void Transform::set_parent(Transform* value)
{
    // The test is on this object and not on the new parent, so a plain transform placed under a
    // rect transform gives no message. The warning does not stop the assignment: the parent is set
    // either way.
    if (Managed::IsInstanceOf(AsObject(), Managed::ClassOf<RectTransform>()))
    {
        Debug::LogWarning(Managed::NewString(ScriptTexts::kRectTransformParentWarning), this);
    }
    set_parentInternal(value);
}

// For World, the inverse and the rotation cancel in r * (inverse(r) * e * r), which leaves e * r:
// the turn comes after the current rotation, about the world axes. That branch reads the world
// rotation three times, while the Self branch works on the local rotation alone. Regrouping the
// product can change the rounding, though not the rotation it stands for.
void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion e = Quaternion::Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    if (relativeTo == Space::Self)
    {
        // Multiplying on the right applies e in the transform's own axes. If the transform is
        // already turned 90 degrees about y, a turn about x goes around its own, turned x axis and
        // not its parent's.
        set_localRotation(get_localRotation() * e);
        return;
    }
    // Grouped as written: the inverse of r times e, then times r, then r times that.
    set_rotation(get_rotation() * ((Quaternion::Inverse(get_rotation()) * e) * get_rotation()));
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    if (relativeTo == Space::Self)
    {
        // The native rotation takes a world-space axis, so one given in the transform's own frame
        // is converted first. For a transform turned 180 degrees about y, (1, 0, 0) becomes (-1,
        // 0, 0).
        axis = get_transform()->TransformDirection(axis);
    }
    // Callers give degrees and the native call takes radians: 180 goes over as about 3.1416.
    RotateAroundInternal(axis, angle * Quaternion::kDegreesToRadians);
}

Transform::Enumerator* Transform::GetEnumerator()
{
    // The fields are set by an explicit Construct call, since the start index must be in place
    // before the first MoveNext. The same function is registered as the class's constructor, so
    // enumerators made by scripts start alike.
    auto* enumerator = reinterpret_cast<Enumerator*>(Managed::NewObject(Managed::ClassOf<Enumerator>()));
    Enumerator::Construct(enumerator, this);
    return enumerator;
}

void Transform::Enumerator::Construct(Enumerator* self, Transform* outer)
{
    self->outer = outer;
    // One before the first child, because MoveNext increments before it compares.
    self->currentIndex = -1;
}

bool Transform::Enumerator::MoveNext()
{
    // Checked ahead of the increment, so the exception leaves currentIndex as it was.
    if (!outer)
    {
        Managed::RaiseNullReference();
    }
    // With two children the index goes from -1 to 0 and 1, both giving true, then to 2, which
    // gives false. Detaching the current child during a loop shifts the later ones down, so one is
    // passed over: with A detached from A, B, C at index 0, the next step moves to index 1, which
    // is now C.
    const int32_t count = outer->get_childCount();
    return ++currentIndex < count;
}

Transform* Transform::Enumerator::get_Current()
{
    if (!outer)
    {
        Managed::RaiseNullReference();
    }
    // Before the first MoveNext the index is -1, and once MoveNext has returned false it is at or
    // past the count just read, so Current has a child to give only after a step that returned
    // true.
    return outer->GetChild(currentIndex);
}

namespace
{
using T = Transform;
using E = Transform::Enumerator;

// StaticField takes the address of a value, so both enum constants need storage of their own. Each
// template argument yields a separate static: the World slot holds 0 and the Self slot 1, and the
// addresses stay valid until the program ends.
template <Space Value>
Space* SpaceSlot()
{
    static Space value = Value;
    return &value;
}

constexpr uint32_t kLiteral = Managed::kFieldPublic | Managed::kFieldLiteral;

// Registration is a side effect of initialising this constant. Definitions within one source file
// are initialised from top to bottom, so Space is registered before Transform, whose Rotate
// overloads take it as a parameter.
Managed::Class* const s_Space = Managed::ClassBuilder<Space>(kEngineImage, "VorlaEngine", "Space")
                                    .StaticField<Space>("World", SpaceSlot<Space::World>(), kLiteral)
                                    .StaticField<Space>("Self", SpaceSlot<Space::Self>(), kLiteral)
                                    .Register();

// SetParent and Rotate are overloaded, so a cast has to pick the member function; the overloads
// share one script name and differ in their parameter types. The internal forwarders are
// registered as private, which leaves scripts the public properties and methods. GetEnumerator is
// virtual because it fulfils an interface method.
Managed::Class* const s_Transform =
    Managed::ClassBuilder<T>(kEngineImage, "VorlaEngine", "Transform")
        .Parent<Component>()
        .Method<&T::INTERNAL_get_position>("INTERNAL_get_position", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_set_position>("INTERNAL_set_position", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_get_localPosition>("INTERNAL_get_localPosition", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_set_localPosition>("INTERNAL_set_localPosition", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_get_rotation>("INTERNAL_get_rotation", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_set_rotation>("INTERNAL_set_rotation", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_get_localRotation>("INTERNAL_get_localRotation", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_set_localRotation>("INTERNAL_set_localRotation", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_get_localScale>("INTERNAL_get_localScale", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_set_localScale>("INTERNAL_set_localScale", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_get_worldToLocalMatrix>("INTERNAL_get_worldToLocalMatrix", Managed::kMethodPrivate)
        .Method<&T::get_position>("get_position")
        .Method<&T::set_position>("set_position")
        .Method<&T::get_localPosition>("get_localPosition")
        .Method<&T::set_localPosition>("set_localPosition")
        .Method<&T::get_rotation>("get_rotation")
        .Method<&T::set_rotation>("set_rotation")
        .Method<&T::get_localRotation>("get_localRotation")
        .Method<&T::set_localRotation>("set_localRotation")
        .Method<&T::get_localScale>("get_localScale")
        .Method<&T::set_localScale>("set_localScale")
        .Method<&T::get_worldToLocalMatrix>("get_worldToLocalMatrix")
        .Method<&T::get_parentInternal>("get_parentInternal", Managed::kMethodPrivate)
        .Method<&T::set_parentInternal>("set_parentInternal", Managed::kMethodPrivate)
        .Method<static_cast<void (T::*)(Transform*, bool)>(&T::SetParent)>("SetParent")
        .Method<&T::INTERNAL_CALL_RotateAroundInternal>("INTERNAL_CALL_RotateAroundInternal", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_CALL_TransformDirection>("INTERNAL_CALL_TransformDirection", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_CALL_TransformPoint>("INTERNAL_CALL_TransformPoint", Managed::kMethodPrivate)
        .Method<&T::INTERNAL_CALL_InverseTransformPoint>("INTERNAL_CALL_InverseTransformPoint", Managed::kMethodPrivate)
        .Method<&T::get_childCount>("get_childCount")
        .Method<&T::GetChild>("GetChild")
        .Method<&T::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&T::SetSiblingIndex>("SetSiblingIndex")
        .Method<&T::GetSiblingIndex>("GetSiblingIndex")
        .Method<&T::Find>("Find")
        .Method<&T::get_right>("get_right")
        .Method<&T::get_up>("get_up")
        .Method<&T::get_forward>("get_forward")
        .Method<&T::set_forward>("set_forward")
        .Method<&T::get_parent>("get_parent")
        .Method<&T::set_parent>("set_parent")
        .Method<static_cast<void (T::*)(T*)>(&T::SetParent)>("SetParent")
        .Method<static_cast<void (T::*)(Vector3, Space)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(Vector3)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(float, float, float)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(float, float, float, Space)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(Vector3, float)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(Vector3, float, Space)>(&T::Rotate)>("Rotate")
        .Method<&T::RotateAroundInternal>("RotateAroundInternal", Managed::kMethodPrivate)
        .Method<&T::TransformDirection>("TransformDirection")
        .Method<&T::TransformPoint>("TransformPoint")
        .Method<&T::InverseTransformPoint>("InverseTransformPoint")
        .Method<&T::GetEnumerator>("GetEnumerator", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Implements<Managed::EnumerableInterface>()
        .Register();

// Nested in Transform; registered under the runtime's nested-type name.
Managed::Class* const s_Enumerator =
    Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "Transform/Enumerator")
        .Implements<Managed::Coroutine>()
        .Field<&E::outer>("outer", Managed::kFieldPrivate)
        .Field<&E::currentIndex>("currentIndex", Managed::kFieldPrivate)
        .Constructor<&E::Construct>()
        .Method<&E::MoveNext>("MoveNext", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&E::get_Current>("get_Current", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&E::Reset>("Reset", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine
