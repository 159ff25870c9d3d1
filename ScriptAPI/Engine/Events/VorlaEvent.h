#pragma once

#include "ScriptAPI/Engine/Events/InvokableCall.h"
#include "ScriptAPI/Engine/Events/PersistentCall.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"

#include <type_traits>

// Serializable events: a component holds one as a field; its listeners are the stored ones (turned
// into calls by reflection when it first fires after being made or read) and the delegates script
// code adds at run time. Used on the main thread only.
namespace VorlaEngine::Events
{
// The listener signature: returns nothing, takes the typed arguments. A delegate class.
template <class... T>
struct VorlaAction : Managed::Delegate
{
};

class VorlaEventBase : public Managed::Object
{
public:
    InvokableCallList* m_Calls;
    PersistentCallGroup* m_PersistentCalls;
    Managed::String* m_TypeName;
    bool m_CallsDirty;

    // Dirty, with an empty call list and group, named by the event's run-time type.
    static void Construct(VorlaEventBase* self);

    void OnBeforeSerialize() {}

    void OnAfterDeserialize();
    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded();
    void AddCall(BaseInvokableCall* call);
    void RemoveListener(Managed::Object* targetObj, Managed::MethodInfoObject* method);
    void Invoke(Managed::ArrayOf<Managed::Object*>* parameters);
    Managed::MethodInfoObject* FindMethod(PersistentCall* call);
    Managed::MethodInfoObject* FindMethod(Managed::String* name, Managed::Object* listener, PersistentListenerMode mode,
                                          Managed::TypeObject* argumentType);
    // Public instance methods returning nothing, with exactly the parameter types, declared by the
    // object's class or a base below System.Object. Null obj raises System.NullReferenceException.
    static Managed::MethodInfoObject* GetValidMethodInfo(Managed::Object* obj, Managed::String* functionName,
                                                         Managed::ArrayOf<Managed::TypeObject*>* argumentTypes);
    Managed::String* ToString();

    // Dispatch on the event's class.
    Managed::MethodInfoObject* FindMethod_Impl(Managed::String* name, Managed::Object* targetObj);
    BaseInvokableCall* GetDelegate(Managed::Object* target, Managed::MethodInfoObject* theFunction);

protected:
    InvokableCallList& Calls();
};

// What every event of the family holds after the base: the array its typed Invoke fills.
class VorlaEventFields : public VorlaEventBase
{
public:
    Managed::ArrayOf<Managed::Object*>* m_InvokeArray;

    // The invoke array sized to the event's type arguments, then the base constructor.
    static void Construct(VorlaEventFields* self);

    // Shared bodies of the typed members; `listener` is a VorlaAction of the event's arguments.
    void AddListenerDelegate(Managed::Delegate* listener);
    void RemoveListenerDelegate(Managed::Delegate* listener);
    void InvokeWith(Managed::Object* boxedArgument);
    // The value boxed into the box the last firing left in the invoke array when it is of the
    // value's class, so a firing per frame allocates nothing. Listeners receive the value, never the
    // box, and a nested firing overwrote the array's slot already when each firing boxed anew.
    void InvokeWithValue(Managed::Class* valueClass, const void* value);
};

// The event with N = sizeof...(T) typed arguments (none: VorlaEngine.Events.VorlaEvent).
template <class... T>
class VorlaEvent : public VorlaEventFields
{
public:
    void AddListener(VorlaAction<T...>* call) { AddListenerDelegate(call); }

    void RemoveListener(VorlaAction<T...>* call) { RemoveListenerDelegate(call); }

    void Invoke() requires(sizeof...(T) == 0) { VorlaEventBase::Invoke(m_InvokeArray); }

    template <class A>
    void Invoke(A argument) requires(sizeof...(T) == 1)
    {
        if constexpr (std::is_pointer_v<A>)
        {
            InvokeWith(reinterpret_cast<Managed::Object*>(argument));
        }
        else
        {
            InvokeWithValue(Managed::ClassOf<A>(), &argument);
        }
    }
};

// A new event of the class, constructed; null when the class cannot have instances.
VorlaEventFields* NewEvent(Managed::Class* eventClass);

template <class E>
E* NewEvent()
{
    return static_cast<E*>(NewEvent(Managed::ClassOf<E>()));
}

// A new listener delegate of the action class bound to the target's method; null when they do not fit.
Managed::Delegate* NewAction(Managed::Class* actionClass, Managed::Object* target, const Managed::Method* method);
} // namespace VorlaEngine::Events

namespace Managed
{
template <class... T>
struct TypeSlotOf<VorlaEngine::Events::VorlaAction<T...>>
{
    static Class* const* Get() { return VorlaEngine::Events::FamilySlot<VorlaEngine::Events::ActionFamily, T...>(); }
};

template <class... T>
struct TypeSlotOf<VorlaEngine::Events::VorlaEvent<T...>>
{
    static Class* const* Get() { return VorlaEngine::Events::FamilySlot<VorlaEngine::Events::EventFamily, T...>(); }
};
} // namespace Managed
