#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Events/EventGenerics.h"

// Callable listeners: a listener with no or up to four typed arguments over a VorlaAction delegate,
// a stored listener with its cached constant argument, and the listener list of one event. One set
// of bodies serves every instance; the instance's type arguments say what each argument must be.
namespace VorlaEngine
{
class Object;
}

namespace VorlaEngine::Events
{
template <class... T>
struct VorlaAction;

struct BaseInvokableCall : Managed::Object
{
    // Null target: System.ArgumentNullException "target"; null function: "function".
    static void Construct(BaseInvokableCall* self, Managed::Object* target, Managed::MethodInfoObject* function);

    // Dispatch on the call's class.
    void Invoke(Managed::ArrayOf<Managed::Object*>* args);
    bool Find(Managed::Object* targetObj, Managed::MethodInfoObject* method);

    // A static method, or a target that is not a null reference (a destroyed engine object passes).
    static bool AllowInvoke(Managed::Delegate* delegate);
    // System.ArgumentException when arg is set and not of the type.
    static void ThrowOnInvalidArg(Managed::Object* arg, Managed::Class* type);
};

// What every invokable call holds: the listener delegate.
struct InvokableCallFields : BaseInvokableCall
{
    Managed::Delegate* Delegate;
};

// The listener with N = sizeof...(T) typed arguments.
template <class... T>
struct InvokableCall : InvokableCallFields
{
};

struct CachedInvokableCallFields : InvokableCallFields
{
    Managed::ArrayOf<Managed::Object*>* m_Arg1;
};

// A stored listener with its constant argument; the event's own arguments are ignored.
template <class T>
struct CachedInvokableCall : CachedInvokableCallFields
{
};

// The shared bodies.
namespace InvokableCalls
{
// A new call of class `klass` (an InvokableCall instance) bound to the target's method.
BaseInvokableCall* New(Managed::Class* klass, Managed::Object* target, Managed::MethodInfoObject* function);
// A new one-argument call of class `klass` over a delegate the caller made.
BaseInvokableCall* NewFromDelegate(Managed::Class* klass, Managed::Delegate* callback);
// A new cached call of class `klass` (a CachedInvokableCall instance); `argument` is boxed for a value type.
BaseInvokableCall* NewCached(Managed::Class* klass, Managed::Object* target, Managed::MethodInfoObject* function,
                             Managed::Object* argument);
} // namespace InvokableCalls

// The listeners of one event: built from the stored ones, added at run time, and the snapshot being
// run. Listeners added or removed while it fires take effect at the next firing.
struct InvokableCallList : Managed::Object
{
    Managed::List<BaseInvokableCall*>* m_PersistentCalls;
    Managed::List<BaseInvokableCall*>* m_RuntimeCalls;
    Managed::List<BaseInvokableCall*>* m_ExecutingCalls;

    static void Construct(InvokableCallList* self);
    void AddPersistentInvokableCall(BaseInvokableCall* call);
    void AddListener(BaseInvokableCall* call);
    // Every runtime call whose Find is true goes; stored calls never do.
    void RemoveListener(Managed::Object* targetObj, Managed::MethodInfoObject* method);
    void ClearPersistent();
    // Stored listeners first, then runtime ones, each in order. A listener's exception ends the
    // firing and reaches the caller; the snapshot is emptied on that path too.
    void Invoke(Managed::ArrayOf<Managed::Object*>* parameters);
};
} // namespace VorlaEngine::Events

namespace Managed
{
template <class... T>
struct TypeSlotOf<VorlaEngine::Events::InvokableCall<T...>>
{
    static Class* const* Get() { return VorlaEngine::Events::FamilySlot<VorlaEngine::Events::CallFamily, T...>(); }
};

template <class T>
struct TypeSlotOf<VorlaEngine::Events::CachedInvokableCall<T>>
{
    static Class* const* Get() { return VorlaEngine::Events::FamilySlot<VorlaEngine::Events::CachedCallFamily, T>(); }
};
} // namespace Managed
