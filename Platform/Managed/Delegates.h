#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <vector>

// Delegates: a target and a method, or a multicast list of such delegates invoked in order.
namespace Managed
{
struct Delegate : Object
{
    Object* m_Target;
    const Method* m_Method;
    // Multicast: the single delegates in call order; null for a single delegate.
    Array* m_Invocations;
};

// Delegate classes of other assemblies: a plain one whose Invoke takes nothing and returns nothing,
// and a generic definition ("Name`n") whose instances' Invoke takes the type arguments.
Class* RegisterActionDelegate(const char* imageName, const char* namespaze, const char* name);
Class* RegisterGenericActionDelegate(const char* imageName, const char* namespaze, const char* name);
// A delegate class whose Invoke takes the classes of `parameters` and returns that of `returnSlot`
// (null: nothing); the slots are read when the class is completed.
Class* RegisterDelegate(const char* imageName, const char* namespaze, const char* name,
                        std::vector<Class* const*> parameters, Class* const* returnSlot = nullptr);

// `delegateClass` is System.Action, an Action`n/Func`n instance or a class derived from
// System.MulticastDelegate.
Delegate* NewDelegate(Class* delegateClass, Object* target, const Method* method);
// Either side may be null; the result is a new delegate when both are set.
Delegate* CombineDelegates(Delegate* a, Delegate* b);
// Removes the last occurrence of `value`'s invocation list from `source`.
Delegate* RemoveDelegate(Delegate* source, Delegate* value);
// Calls every target in order and returns the last result; a managed exception passes through.
Object* InvokeDelegate(Delegate* delegate, void* const* args, int32_t count);

// What the BeginInvoke and EndInvoke members of every registered delegate class do. The invocation
// runs at once on the calling thread; its result or managed exception is kept in the returned
// System.IAsyncResult, `callback` (may be null) is then called with it, and EndInvoke hands over the
// result or raises the exception. EndInvoke refuses a result of another delegate or a second call.
struct DelegateAsyncResult;
DelegateAsyncResult* BeginInvokeDelegate(Delegate* delegate, void* const* args, int32_t count, Delegate* callback,
                                         Object* state);
Object* EndInvokeDelegate(Delegate* delegate, Object* asyncResult);

// System.Runtime.InteropServices.Marshal.GetFunctionPointerForDelegate. The runtime makes no native
// entry points, so this never answers: a parameter or result of a class type other than string or a
// delegate raises System.Runtime.InteropServices.MarshalDirectiveException "Cannot marshal type
// 'Namespace.Name'.", any other delegate System.NotSupportedException, null the argument-null one.
void* GetFunctionPointerForDelegate(Delegate* delegate);
} // namespace Managed
