/*
 * Carries component queries from C++ and script callers into the engine. Some members call native
 * code directly through an internal call site; the searches through children and parents, the
 * array queries and the tag first fetch the component's game object and continue there. Lookup by
 * type combines both: a direct native attempt, then the game object if that finds nothing. The
 * registrations at the end expose the non-generic members and the message option enum to the
 * managed runtime.
 */
#include "ScriptAPI/Engine/Component.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace VorlaEngine
{
namespace
{
// Each site names its native function by full managed signature, and each call repeats that
// signature as a C++ function type. The compiler cannot compare the two, so they must be changed
// together. constinit requires constant initialization, so the sites are ready before dynamic
// initializers, such as the registrations below, run.
constinit Managed::InternalCallSite s_GetTransform("VorlaEngine.Component::get_transform()");
constinit Managed::InternalCallSite s_GetGameObject("VorlaEngine.Component::get_gameObject()");
constinit Managed::InternalCallSite s_GetComponentByName("VorlaEngine.Component::GetComponent(System.String)");
constinit Managed::InternalCallSite
    s_GetComponentsForListInternal("VorlaEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
constinit Managed::InternalCallSite
    s_SendMessage("VorlaEngine.Component::SendMessage(System.String,System.Object,VorlaEngine.SendMessageOptions)");
} // namespace

// A class member instead of a file-local object because the inline fast path in the header, and
// the templates that call it from other source files, need to reach it.
constinit Managed::InternalCallSite
    Component::s_GetComponentFastPath("VorlaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");

Transform* Component::get_transform()
{
    return s_GetTransform.Get<Transform*(Component*)>()(this);
}

GameObject* Component::get_gameObject()
{
    return s_GetGameObject.Get<GameObject*(Component*)>()(this);
}

Component* Component::GetComponent(Managed::String* type)
{
    return s_GetComponentByName.Get<Component*(Component*, Managed::String*)>()(this, type);
}

void Component::GetComponentsForListInternal(Managed::TypeObject* searchType, Managed::Object* resultList)
{
    s_GetComponentsForListInternal.Get<void(Component*, Managed::TypeObject*, Managed::Object*)>()(this, searchType,
                                                                                                   resultList);
}

void Component::SendMessage(Managed::String* methodName, Managed::Object* value, SendMessageOptions options)
{
    // The component goes first as the instance, which the signature text does not list. The
    // options travel as a 32-bit integer, the enum's underlying type.
    s_SendMessage.Get<void(Component*, Managed::String*, Managed::Object*, int32_t)>()(this, methodName, value,
                                                                                       static_cast<int32_t>(options));
}

// Gives the forwarding members a reference they can chain on without testing it. The dereference
// after the check relies on the raise not returning.
GameObject& Component::OwnGameObject()
{
    GameObject* gameObject = get_gameObject();
    if (!gameObject)
    {
        Managed::RaiseNullReference();
    }
    return *gameObject;
}

Component* Component::GetComponent(Managed::TypeObject* type)
{
    // One call answers a found component; an empty answer asks the game object, which also raises
    // for a component without one.
    CastHelper<Component> helper{};
    // The helper starts zeroed, so t stays null unless native code writes a component into it. The
    // address passed is that of the second field, so the order of the two fields in CastHelper
    // must not change.
    GetComponentFastPath(type, &helper.onePointerFurtherThanT);
    if (helper.t != nullptr)
    {
        return helper.t;
    }
    // The generic GetComponent<T>() returns an empty result at once; this overload goes on to a
    // second lookup, which costs more on a miss.
    return OwnGameObject().GetComponent(type);
}

Component* Component::GetComponentInChildren(Managed::TypeObject* t)
{
    return OwnGameObject().GetComponentInChildren(t);
}

Component* Component::GetComponentInParent(Managed::TypeObject* t)
{
    return OwnGameObject().GetComponentInParent(t);
}

// The null last argument sits where the list form passes its list; here the components come back
// as the returned array. Callers reinterpret that array as one of T*, so klass must be the class
// of that same T. GetComponents<T>() passes recursive false and includeInactive true, while the
// children query passes true and the caller's choice.
Managed::Array* Component::ComponentsOfGameObject(Managed::Class* klass, bool recursive, bool includeInactive)
{
    return OwnGameObject().GetComponentsInternal(TypeOf(klass), true, recursive, includeInactive, false, nullptr);
}

// The search is fixed as recursive here, which is why only the children queries use it. The
// components go into results, and the return value is ignored.
void Component::FillComponentsOfGameObject(Managed::Class* klass, bool includeInactive, Managed::Object* results)
{
    OwnGameObject().GetComponentsInternal(TypeOf(klass), true, true, includeInactive, false, results);
}

Managed::String* Component::get_tag()
{
    return OwnGameObject().get_tag();
}

namespace
{
using C = Component;
using Managed::String;
using Managed::TypeObject;

// Each enum value instantiates its own function and so its own static variable, giving each
// literal field a separate address that stays valid until the program ends.
template <SendMessageOptions Value>
SendMessageOptions* OptionSlot()
{
    static SendMessageOptions value = Value;
    return &value;
}

constexpr uint32_t kLiteral = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_SendMessageOptions =
    Managed::ClassBuilder<SendMessageOptions>(kEngineImage, "VorlaEngine", "SendMessageOptions")
        .StaticField<SendMessageOptions>("RequireReceiver", OptionSlot<SendMessageOptions::RequireReceiver>(), kLiteral)
        .StaticField<SendMessageOptions>("DontRequireReceiver", OptionSlot<SendMessageOptions::DontRequireReceiver>(),
                                         kLiteral)
        .Register();

// The casts choose among overloads that share a script name, such as the three forms of
// SendMessage. Member templates have no single address to bind, so the generic queries are absent
// from this list.
Managed::Class* const s_Component =
    Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "Component")
        .Parent<Object>()
        .Method<&C::get_transform>("get_transform")
        .Method<&C::get_gameObject>("get_gameObject")
        .Method<&C::GetComponentFastPath>("GetComponentFastPath", Managed::kMethodPrivate)
        .Method<static_cast<C* (C::*)(String*)>(&C::GetComponent)>("GetComponent")
        .Method<static_cast<C* (C::*)(TypeObject*)>(&C::GetComponent)>("GetComponent")
        .Method<static_cast<C* (C::*)(TypeObject*)>(&C::GetComponentInChildren)>("GetComponentInChildren")
        .Method<static_cast<C* (C::*)(TypeObject*)>(&C::GetComponentInParent)>("GetComponentInParent")
        .Method<&C::GetComponentsForListInternal>("GetComponentsForListInternal", Managed::kMethodPrivate)
        .Method<static_cast<void (C::*)(TypeObject*, Managed::Object*)>(&C::GetComponents)>("GetComponents")
        .Method<&C::get_tag>("get_tag")
        .Method<static_cast<void (C::*)(String*)>(&C::SendMessage)>("SendMessage")
        .Method<static_cast<void (C::*)(String*, SendMessageOptions)>(&C::SendMessage)>("SendMessage")
        .Method<static_cast<void (C::*)(String*, Managed::Object*, SendMessageOptions)>(&C::SendMessage)>("SendMessage")
        .Register();
} // namespace
} // namespace VorlaEngine
