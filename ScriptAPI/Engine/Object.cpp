/*
 * Implements the script's base object: the comparison rules that make a destroyed object equal to
 * null, and the forwarding of cloning, destruction, searching and naming to the engine.
 * Comparisons use only the two fields held in the script object, the instance id and the engine
 * pointer, and need no engine call. Creation and search go through static call sites, and the
 * typed variants add a class check on the result. The static initialisers at the end register
 * HideFlags and then Object.
 */
#include "ScriptAPI/Engine/Object.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_CloneSingle("VorlaEngine.Object::Internal_CloneSingle(VorlaEngine.Object)");
// clang-format off
constinit Managed::InternalCallSite s_InstantiateSingle(
    "VorlaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(VorlaEngine.Object,VorlaEngine.Vector3&,VorlaEngine.Quaternion&)");
// clang-format on
constinit Managed::InternalCallSite s_Destroy("VorlaEngine.Object::Destroy(VorlaEngine.Object,System.Single)");
constinit Managed::InternalCallSite
    s_DestroyImmediate("VorlaEngine.Object::DestroyImmediate(VorlaEngine.Object,System.Boolean)");
constinit Managed::InternalCallSite s_FindObjectsOfType("VorlaEngine.Object::FindObjectsOfType(System.Type)");
constinit Managed::InternalCallSite s_GetName("VorlaEngine.Object::get_name()");
constinit Managed::InternalCallSite s_SetName("VorlaEngine.Object::set_name(System.String)");
constinit Managed::InternalCallSite s_DontDestroyOnLoad("VorlaEngine.Object::DontDestroyOnLoad(VorlaEngine.Object)");
constinit Managed::InternalCallSite s_SetHideFlags("VorlaEngine.Object::set_hideFlags(VorlaEngine.HideFlags)");
constinit Managed::InternalCallSite s_ToString("VorlaEngine.Object::ToString()");

// Tests the reference only. A script object whose engine side is gone is still non-null and passes
// on to the engine call.
void CheckOriginal(const Object* original)
{
    if (!original)
    {
        Managed::RaiseArgument(ScriptTexts::kInstantiateNullMessage);
    }
}
} // namespace

// A script object outlives its engine object; a null m_CachedPtr marks that state. A null
// reference raises instead of counting as dead, so callers must rule it out first.
bool Object::IsNativeObjectAlive(const Object* o)
{
    if (!o)
    {
        Managed::RaiseNullReference();
    }
    return o->m_CachedPtr != nullptr;
}

// Implements the script's ==. Two nulls are equal, two objects are compared by id, and an object
// compared with null is equal exactly when its engine side is gone.
bool Object::CompareBaseObjects(const Object* lhs, const Object* rhs)
{
    if (!lhs && !rhs)
    {
        return true;
    }
    if (lhs && rhs)
    {
        // Ids decide even when one or both engine objects are gone: two script objects that both
        // carry id 42 are equal.
        return lhs->m_InstanceID == rhs->m_InstanceID;
    }
    // Exactly one side is non-null here, so the call cannot raise for a null reference.
    return !IsNativeObjectAlive(lhs ? lhs : rhs);
}

bool Object::Equals(Managed::Object* o) const
{
    // The null test guards the class test. An object of an unrelated class is then treated like
    // null, so the result depends on whether this object is still alive.
    const bool engineObject = o && Managed::IsInstanceOf(o, Managed::ClassOf<Object>());
    return CompareBaseObjects(this, engineObject ? reinterpret_cast<const Object*>(o) : nullptr);
}

void Object::CheckNullArgument(const Managed::Object* arg, Managed::String* message)
{
    if (!arg)
    {
        // The converted text is a temporary that lives until the end of this statement, long
        // enough for the raise. Do not move the c_str() pointer into a variable of its own.
        Managed::RaiseArgument(message ? Managed::ToUtf8(message).c_str() : "");
    }
}

// Searches for all objects and takes the first, so it costs as much as the full search, and the
// order of the array decides which one is returned. An empty result gives null, while a missing
// array raises.
Object* Object::FindObjectOfType(Managed::TypeObject* type)
{
    Managed::ArrayOf<Object*>* objects = FindObjectsOfType(type);
    if (!objects)
    {
        Managed::RaiseNullReference();
    }
    return Managed::GetArrayLength(objects) == 0 ? nullptr : (*objects)[0];
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    // Must come before the internal call, so that a null original gives the argument error with
    // its own message.
    CheckOriginal(original);
    // Position and rotation are by-value parameters, so these addresses point to copies that live
    // until the call returns.
    return INTERNAL_CALL_Internal_InstantiateSingle(original, &position, &rotation);
}

// Same path as Instantiate but without the null test; data goes to the engine as it is.
Object* Object::Internal_InstantiateSingle(Object* data, Vector3 pos, Quaternion rot)
{
    return INTERNAL_CALL_Internal_InstantiateSingle(data, &pos, &rot);
}

Object* Object::Internal_CloneSingle(Object* data)
{
    return s_CloneSingle.Get<Object*(Object*)>()(data);
}

Object* Object::INTERNAL_CALL_Internal_InstantiateSingle(Object* data, Vector3* pos, Quaternion* rot)
{
    return s_InstantiateSingle.Get<Object*(Object*, Vector3*, Quaternion*)>()(data, pos, rot);
}

void Object::Destroy(Object* obj, float t)
{
    s_Destroy.Get<void(Object*, float)>()(obj, t);
}

void Object::DestroyImmediate(Object* obj, bool allowDestroyingAssets)
{
    s_DestroyImmediate.Get<void(Object*, bool)>()(obj, allowDestroyingAssets);
}

Managed::ArrayOf<Object*>* Object::FindObjectsOfType(Managed::TypeObject* type)
{
    return s_FindObjectsOfType.Get<Managed::ArrayOf<Object*>*(Managed::TypeObject*)>()(type);
}

Managed::String* Object::get_name()
{
    return s_GetName.Get<Managed::String*(Object*)>()(this);
}

void Object::set_name(Managed::String* value)
{
    s_SetName.Get<void(Object*, Managed::String*)>()(this, value);
}

void Object::DontDestroyOnLoad(Object* target)
{
    s_DontDestroyOnLoad.Get<void(Object*)>()(target);
}

void Object::set_hideFlags(HideFlags value)
{
    // The flags cross as their 32-bit integer value, matching the int32_t in the call's signature.
    s_SetHideFlags.Get<void(Object*, int32_t)>()(this, static_cast<int32_t>(value));
}

Managed::String* Object::ToString()
{
    return s_ToString.Get<Managed::String*(Object*)>()(this);
}

Managed::TypeObject* Object::TypeOf(Managed::Class* klass)
{
    return static_cast<Managed::TypeObject*>(Managed::GetSystemType(klass));
}

// Checked cast: null passes for every class, an instance of klass is returned unchanged, and
// anything else raises InvalidCastException.
Object* Object::CastTo(Object* object, Managed::Class* klass)
{
    if (object && !Managed::IsInstanceOf(object->AsObject(), klass))
    {
        // The exception class is looked up by name in the core library only once the cast has
        // failed, so the normal path does not pay for it.
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       ScriptTexts::kInvalidCastMessage);
    }
    return object;
}

// Typed form of cloning: the original is tested before the engine call, and the clone's class
// after it.
Object* Object::InstantiateAs(Object* original, Managed::Class* klass)
{
    CheckOriginal(original);
    return CastTo(Internal_CloneSingle(original), klass);
}

// Copies the search result into a new array whose element class is klass, so the caller receives
// an array of the requested type. Unlike FindObjectOfType, a missing result gives null instead of
// raising; an empty one gives a new empty array.
Managed::Array* Object::FindObjectsOfTypeAs(Managed::Class* klass)
{
    Managed::ArrayOf<Object*>* found = FindObjectsOfType(TypeOf(klass));
    if (!found)
    {
        return nullptr;
    }
    const int32_t length = Managed::GetArrayLength(found);
    // The view as an array of Object pointers works because elements of a reference type are
    // stored as references, so klass must be a class, not a value type.
    auto* typed = reinterpret_cast<Managed::ArrayOf<Object*>*>(Managed::NewArray(klass, length));
    for (int32_t i = 0; i < length; ++i)
    {
        (*typed)[i] = CastTo((*found)[i], klass);
    }
    return typed;
}

namespace
{
using O = Object;

// Gives each constant a static variable of its own, because a static field is registered by
// address and that address must stay valid afterwards. There is one variable per distinct value,
// so two names with the same value would share it.
template <HideFlags Value>
HideFlags* HideFlagSlot()
{
    static HideFlags value = Value;
    return &value;
}

// Marks the enum's entries as public compile-time constants.
constexpr uint32_t kLiteral = Managed::kFieldPublic | Managed::kFieldLiteral;

// A flag added to HideFlags needs a line here too, or scripts will not find it by name.
Managed::Class* const s_HideFlags =
    Managed::ClassBuilder<HideFlags>(kEngineImage, "VorlaEngine", "HideFlags")
        .StaticField<HideFlags>("None", HideFlagSlot<HideFlags::None>(), kLiteral)
        .StaticField<HideFlags>("HideInHierarchy", HideFlagSlot<HideFlags::HideInHierarchy>(), kLiteral)
        .StaticField<HideFlags>("HideInInspector", HideFlagSlot<HideFlags::HideInInspector>(), kLiteral)
        .StaticField<HideFlags>("DontSaveInEditor", HideFlagSlot<HideFlags::DontSaveInEditor>(), kLiteral)
        .StaticField<HideFlags>("NotEditable", HideFlagSlot<HideFlags::NotEditable>(), kLiteral)
        .StaticField<HideFlags>("DontSaveInBuild", HideFlagSlot<HideFlags::DontSaveInBuild>(), kLiteral)
        .StaticField<HideFlags>("DontUnloadUnusedAsset", HideFlagSlot<HideFlags::DontUnloadUnusedAsset>(), kLiteral)
        .StaticField<HideFlags>("DontSave", HideFlagSlot<HideFlags::DontSave>(), kLiteral)
        .StaticField<HideFlags>("HideAndDontSave", HideFlagSlot<HideFlags::HideAndDontSave>(), kLiteral)
        .Register();

// GetHashCode, Equals and ToString are registered as virtual so that derived script classes can
// override them. The casts choose between overloads such as the one- and two-argument Destroy.
// TypeOf, CastTo, InstantiateAs and FindObjectsOfTypeAs are left out of the list: they take a
// class handle and serve native callers.
Managed::Class* const s_Object =
    Managed::ClassBuilder<O>(kEngineImage, "VorlaEngine", "Object")
        .Field<&O::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
        .Field<&O::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
        .Method<&O::GetInstanceID>("GetInstanceID")
        .Method<&O::GetHashCode>("GetHashCode", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&O::GetCachedPtr>("GetCachedPtr", Managed::kMethodPrivate)
        .Method<&O::IsNativeObjectAlive>("IsNativeObjectAlive", Managed::kMethodPrivate)
        .Method<&O::CompareBaseObjects>("CompareBaseObjects", Managed::kMethodPrivate)
        .Method<&O::Equals>("Equals", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&O::op_Equality>("op_Equality")
        .Method<&O::op_Inequality>("op_Inequality")
        .Method<&O::op_Implicit>("op_Implicit")
        .Method<&O::CheckNullArgument>("CheckNullArgument", Managed::kMethodPrivate)
        .Method<static_cast<O* (*)(Managed::TypeObject*)>(&O::FindObjectOfType)>("FindObjectOfType")
        .Method<static_cast<O* (*)(O*, Vector3, Quaternion)>(&O::Instantiate)>("Instantiate")
        .Method<&O::Internal_InstantiateSingle>("Internal_InstantiateSingle", Managed::kMethodPrivate)
        .Method<&O::Internal_CloneSingle>("Internal_CloneSingle", Managed::kMethodPrivate)
        .Method<&O::INTERNAL_CALL_Internal_InstantiateSingle>("INTERNAL_CALL_Internal_InstantiateSingle",
                                                              Managed::kMethodPrivate)
        .Method<static_cast<void (*)(O*)>(&O::Destroy)>("Destroy")
        .Method<static_cast<void (*)(O*, float)>(&O::Destroy)>("Destroy")
        .Method<static_cast<void (*)(O*)>(&O::DestroyImmediate)>("DestroyImmediate")
        .Method<static_cast<void (*)(O*, bool)>(&O::DestroyImmediate)>("DestroyImmediate")
        .Method<static_cast<Managed::ArrayOf<O*>* (*)(Managed::TypeObject*)>(&O::FindObjectsOfType)>(
            "FindObjectsOfType")
        .Method<&O::get_name>("get_name")
        .Method<&O::set_name>("set_name")
        .Method<&O::DontDestroyOnLoad>("DontDestroyOnLoad")
        .Method<&O::set_hideFlags>("set_hideFlags")
        .Method<&O::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine
