/*
 * Builds, combines, removes and invokes managed delegates, and creates the classes that describe
 * them. A delegate holds either one target and method or an array of single delegates; Flatten and
 * FromList convert between these forms and a plain list, which combining and removing work on.
 * Each delegate class gets Invoke, BeginInvoke and EndInvoke methods whose thunks unpack the
 * arguments and forward to the native functions here. BeginInvokeDelegate stores its outcome in a
 * handle, and EndInvokeDelegate hands that outcome over once. RegisterDelegates fills the shared
 * corlib table that the other functions read, so it has to run before they are used.
 */
#include "Platform/Managed/Delegates.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

#include <string>
#include <vector>

namespace Managed
{
// The handle of a delegate invocation begun with BeginInvoke. The invocation runs at once on the
// calling thread (it completes synchronously): camera events and most engine calls belong to the
// main thread, so running them on a worker would be unsound. The result or the managed exception
// waits here for EndInvoke.
struct DelegateAsyncResult : Object
{
    Object* m_AsyncState;
    // Compared by identity in EndInvokeDelegate, so the handle can be ended only through the very
    // delegate object that began it.
    Delegate* m_AsyncDelegate;
    // Meaningful only when m_Exception is null; an invocation that threw never assigns it.
    Object* m_Result;
    Object* m_Exception;
    bool m_Completed;
    bool m_EndInvokeCalled;
};

namespace
{
// Adds no fields, as do the types derived from it, so sizeof(Delegate) is the right instance size
// for the delegate classes made below.
struct MulticastDelegateObject : Delegate
{
};

struct ActionObject : MulticastDelegateObject
{
};

// System.IAsyncResult, the handle BeginInvoke returns and EndInvoke takes.
struct AsyncResultInterface : Object
{
};

// System.AsyncCallback: told the handle once the invocation has ended.
struct AsyncCallbackObject : MulticastDelegateObject
{
};

Object* AsyncResultState(DelegateAsyncResult* self)
{
    return self->m_AsyncState;
}

bool AsyncResultCompleted(DelegateAsyncResult* self)
{
    return self->m_Completed;
}

bool AsyncResultCompletedSynchronously(DelegateAsyncResult*)
{
    // BeginInvokeDelegate finishes the invocation before the handle reaches a callback or the
    // caller.
    return true;
}

// Two separate delegate objects count as the same when target and method are identical pointers.
// This lets RemoveDelegate take out a handler using a freshly made delegate.
bool SameInvocation(const Delegate* a, const Delegate* b)
{
    return a->m_Target == b->m_Target && a->m_Method == b->m_Method;
}

// Gives the single delegates in call order. Null gives an empty list, and a delegate without an
// invocation array stands for itself.
std::vector<Delegate*> Flatten(Delegate* delegate)
{
    std::vector<Delegate*> list;
    if (!delegate)
    {
        return list;
    }
    if (!delegate->m_Invocations)
    {
        list.push_back(delegate);
        return list;
    }
    for (int32_t i = 0; i < delegate->m_Invocations->m_Length; ++i)
    {
        // Entries are not expanded further. They are already single, because CombineDelegates
        // flattens both of its sides before building an array.
        list.push_back(ArrayAt<Delegate*>(delegate->m_Invocations, i));
    }
    return list;
}

// The reverse of Flatten. An empty list gives null, which is how managed code sees a delegate with
// no handlers, and a failed allocation gives null as well.
Delegate* FromList(Class* delegateClass, const std::vector<Delegate*>& list)
{
    if (list.empty())
    {
        return nullptr;
    }
    if (list.size() == 1)
    {
        // A lone entry is returned as it is, not wrapped, so an array made here has at least two
        // entries.
        return list.front();
    }
    Delegate* combined = reinterpret_cast<Delegate*>(NewObject(delegateClass));
    Array* invocations = NewArray(GetCorlib().delegate, static_cast<int32_t>(list.size()));
    if (!combined || !invocations)
    {
        return nullptr;
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        ArrayAt<Delegate*>(invocations, static_cast<int32_t>(i)) = list[i];
    }
    // The combined delegate shows the target and method of its last entry. Invocation goes through
    // the array and does not use these two.
    combined->m_Target = list.back()->m_Target;
    combined->m_Method = list.back()->m_Method;
    combined->m_Invocations = invocations;
    return combined;
}

// The "Invoke" method of every delegate class.
Object* InvokeThunk(const Method* method, void* target, void* const* args)
{
    // The count comes from the signature of the delegate class; InvokeDelegate compares it with
    // that of each target method.
    return InvokeDelegate(static_cast<Delegate*>(target), args, method->GetParamCount());
}

// BeginInvoke (the parameters of Invoke, an AsyncCallback, a state object) of every delegate class.
Object* BeginInvokeThunk(const Method* method, void* target, void* const* args)
{
    // The last two parameters are the callback and the state. For a delegate of two parameters the
    // method has four, so count is 2, the callback is args[2] and the state args[3].
    const int32_t count = method->GetParamCount() - 2;
    return reinterpret_cast<Object*>(BeginInvokeDelegate(static_cast<Delegate*>(target), args, count,
                                                         static_cast<Delegate*>(args[count]),
                                                         static_cast<Object*>(args[count + 1])));
}

Object* EndInvokeThunk(const Method*, void* target, void* const* args)
{
    return EndInvokeDelegate(static_cast<Delegate*>(target), static_cast<Object*>(args[0]));
}

// Adds the asynchronous pair to a class. The parameters are copied, so callers run this before
// they move the same vector into NewInvokeMethod. A null returnSlot stands for void.
void AddAsyncMethods(Class* klass, const std::vector<Class* const*>& parameters, Class* const* returnSlot)
{
    Method* begin = new Method;
    begin->name = "BeginInvoke";
    begin->klass = klass;
    begin->flags = kMethodPublic | kMethodVirtual;
    begin->paramSlots = parameters;
    // A slot is the address of a class pointer, not the class itself, so a signature can name a
    // class that is registered later. RegisterDelegates depends on this for Action, which is set
    // up before AsyncCallback exists.
    begin->paramSlots.push_back(TypeSlot<AsyncCallbackObject*>());
    begin->paramSlots.push_back(TypeSlot<Object*>());
    begin->returnSlot = TypeSlot<AsyncResultInterface*>();
    begin->invoker = &BeginInvokeThunk;
    klass->methods.push_back(begin);
    Method* end = new Method;
    end->name = "EndInvoke";
    end->klass = klass;
    end->flags = kMethodPublic | kMethodVirtual;
    end->paramSlots = {TypeSlot<AsyncResultInterface*>()};
    // The result type of Invoke appears here, because BeginInvoke itself returns only the handle.
    end->returnSlot = returnSlot;
    end->invoker = &EndInvokeThunk;
    klass->methods.push_back(end);
}

// Makes the method without attaching it; the caller adds it to klass->methods.
Method* NewInvokeMethod(Class* klass, std::vector<Class* const*> parameters, Class* const* returnSlot)
{
    Method* invoke = new Method;
    invoke->name = "Invoke";
    invoke->klass = klass;
    invoke->flags = kMethodPublic | kMethodVirtual;
    invoke->paramSlots = std::move(parameters);
    invoke->returnSlot = returnSlot;
    invoke->invoker = &InvokeThunk;
    return invoke;
}

// Completes a closed Action type: its type arguments become the parameters of Invoke, in order,
// and there is no result.
void InstantiateAction(Class* instance)
{
    std::vector<Class* const*> parameters;
    for (Class* argument : instance->genericArguments)
    {
        parameters.push_back(&argument->self);
    }
    instance->instanceSize = static_cast<int32_t>(sizeof(Delegate));
    AddAsyncMethods(instance, parameters, nullptr);
    instance->methods.push_back(NewInvokeMethod(instance, std::move(parameters), nullptr));
}

// Completes a closed Func type, whose last type argument is the result and the others the
// parameters: three arguments A, B, C give Invoke(A, B) returning C. At least one type argument is
// required, since back() is read.
void InstantiateFunc(Class* instance)
{
    std::vector<Class* const*> parameters;
    // Written as i + 1 < size, because size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < instance->genericArguments.size(); ++i)
    {
        parameters.push_back(&instance->genericArguments[i]->self);
    }
    instance->instanceSize = static_cast<int32_t>(sizeof(Delegate));
    AddAsyncMethods(instance, parameters, &instance->genericArguments.back()->self);
    instance->methods.push_back(
        NewInvokeMethod(instance, std::move(parameters), &instance->genericArguments.back()->self));
}

// Makes an open generic definition. It carries no methods of its own, since their signatures
// depend on the type arguments; the instantiate function adds them to a closed instance.
Class* NewGenericDelegate(const char* name, void (*instantiate)(Class*), Image* image = GetCorlibImage(),
                          const char* namespaze = "System")
{
    Class* klass = new Class;
    klass->namespaze = namespaze;
    klass->name = name;
    klass->image = image;
    klass->parentSlot = TypeSlot<MulticastDelegateObject>();
    klass->flags = kClassPublic | kClassSealed | kClassSerializable;
    klass->genericDefinition = true;
    klass->instantiate = instantiate;
    klass->instanceSize = static_cast<int32_t>(sizeof(Delegate));
    klass->byvalType = {kTypeClass, klass};
    Detail::AddClass(klass);
    return klass;
}
} // namespace

Class* RegisterActionDelegate(const char* imageName, const char* namespaze, const char* name)
{
    return RegisterDelegate(imageName, namespaze, name, {});
}

Class* RegisterDelegate(const char* imageName, const char* namespaze, const char* name,
                        std::vector<Class* const*> parameters, Class* const* returnSlot)
{
    Class* klass = new Class;
    klass->namespaze = namespaze;
    klass->name = name;
    klass->image = GetOrCreateImage(imageName);
    klass->parentSlot = TypeSlot<MulticastDelegateObject>();
    klass->flags = kClassPublic | kClassSealed | kClassSerializable;
    klass->instanceSize = static_cast<int32_t>(sizeof(Delegate));
    klass->byvalType = {kTypeClass, klass};
    // Must come before the next line, which moves the parameters away.
    AddAsyncMethods(klass, parameters, returnSlot);
    klass->methods.push_back(NewInvokeMethod(klass, std::move(parameters), returnSlot));
    Detail::AddClass(klass);
    return klass;
}

Class* RegisterGenericActionDelegate(const char* imageName, const char* namespaze, const char* name)
{
    return NewGenericDelegate(name, &InstantiateAction, GetOrCreateImage(imageName), namespaze);
}

Delegate* NewDelegate(Class* delegateClass, Object* target, const Method* method)
{
    // An instance method needs a target, while a static one may go without. Bad input gives null
    // here and raises nothing, so callers have to check the result.
    if (!method || (!method->IsStatic() && !target) || !IsSubclassOf(delegateClass, GetCorlib().delegate))
    {
        return nullptr;
    }
    Delegate* delegate = reinterpret_cast<Delegate*>(NewObject(delegateClass));
    if (delegate)
    {
        delegate->m_Target = target;
        delegate->m_Method = method;
    }
    return delegate;
}

// Neither input is changed: the result is a new object, so code holding the old delegate still
// sees the old list. Handlers of a come before those of b, and duplicates are kept. Null on one
// side returns the other side itself.
Delegate* CombineDelegates(Delegate* a, Delegate* b)
{
    if (!a)
    {
        return b;
    }
    if (!b)
    {
        return a;
    }
    std::vector<Delegate*> list = Flatten(a);
    std::vector<Delegate*> tail = Flatten(b);
    list.insert(list.end(), tail.begin(), tail.end());
    // The result takes the class of a; the class of b is not compared with it.
    return FromList(GetObjectClass(a), list);
}

// Removes the last run of entries that matches the whole of value, in order and without gaps.
// Taking [A, B] from [A, B, C, A, B] leaves [A, B, C], while taking [A, C] from [A, B, C] finds no
// match and returns source itself.
Delegate* RemoveDelegate(Delegate* source, Delegate* value)
{
    if (!source || !value)
    {
        return source;
    }
    std::vector<Delegate*> list = Flatten(source);
    std::vector<Delegate*> removed = Flatten(value);
    // Also keeps the unsigned subtraction in the loop below from wrapping around.
    if (removed.size() > list.size())
    {
        return source;
    }
    // Counts down from the last possible start to 0. With four entries and two to remove it tries
    // 2, 1 and 0; the decrement inside the condition lets an unsigned index reach 0 and stop.
    for (size_t start = list.size() - removed.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
        {
            match = SameInvocation(list[start + i], removed[i]);
        }
        if (match)
        {
            list.erase(list.begin() + static_cast<ptrdiff_t>(start),
                       list.begin() + static_cast<ptrdiff_t>(start + removed.size()));
            // Removing all entries gives null, and leaving one gives that single delegate.
            return FromList(GetObjectClass(source), list);
        }
    }
    return source;
}

// Calls the entries in order with the same argument array and returns the result of the last one.
// An exception from one entry passes to the caller, and the entries after it do not run.
Object* InvokeDelegate(Delegate* delegate, void* const* args, int32_t count)
{
    if (!delegate)
    {
        RaiseNullReference();
    }
    Object* result = nullptr;
    // The list is copied first: a target may change the delegate fields it reads from.
    std::vector<Delegate*> list = Flatten(delegate);
    for (Delegate* single : list)
    {
        // Checked as each entry is reached, so entries before a mismatched one have already run.
        if (single->m_Method->GetParamCount() != count)
        {
            RaiseArgument("Parameter count mismatch.");
        }
        result = CallMethod(single->m_Method, single->m_Method->IsStatic() ? nullptr : single->m_Target, args);
    }
    return result;
}

DelegateAsyncResult* BeginInvokeDelegate(Delegate* delegate, void* const* args, int32_t count, Delegate* callback,
                                         Object* state)
{
    if (!delegate)
    {
        RaiseNullReference();
    }
    auto* result = reinterpret_cast<DelegateAsyncResult*>(NewObject(ClassOf<DelegateAsyncResult>()));
    // The handle is made before the delegate runs, so if this fails no target has been called.
    if (!result)
    {
        RaiseInvalidOperation("The invocation record could not be made.");
    }
    result->m_AsyncState = state;
    result->m_AsyncDelegate = delegate;
    try
    {
        result->m_Result = InvokeDelegate(delegate, args, count);
    }
    catch (const ManagedException& thrown)
    {
        result->m_Exception = thrown.GetObject();
    }
    // Set after a failure too, and before the callback, which may read the state or call EndInvoke
    // on the handle straight away.
    result->m_Completed = true;
    if (callback)
    {
        // The callback runs outside the try block, so an exception it throws reaches the caller of
        // BeginInvoke and is not stored in the handle.
        void* callbackArgs[] = {result};
        InvokeDelegate(callback, callbackArgs, 1);
    }
    return result;
}

// Checks the handle, then gives back the stored result or raises the stored exception.
Object* EndInvokeDelegate(Delegate* delegate, Object* asyncResult)
{
    if (!asyncResult)
    {
        RaiseArgumentNull("result");
    }
    // The exact class is required before the cast below, because another implementation of
    // IAsyncResult would have a different layout.
    if (GetObjectClass(asyncResult) != ClassOf<DelegateAsyncResult>())
    {
        RaiseArgument("The IAsyncResult object was not returned from the corresponding asynchronous method.");
    }
    auto* result = reinterpret_cast<DelegateAsyncResult*>(asyncResult);
    if (result->m_AsyncDelegate != delegate)
    {
        RaiseInvalidOperation("The IAsyncResult object provided does not match this delegate.");
    }
    if (result->m_EndInvokeCalled)
    {
        RaiseInvalidOperation("EndInvoke can only be called once for each asynchronous operation.");
    }
    // Set before the exception is raised, so a failed invocation also counts as ended and a second
    // call gets the error above.
    result->m_EndInvokeCalled = true;
    if (result->m_Exception)
    {
        Raise(result->m_Exception);
    }
    return result->m_Result;
}

namespace
{
// Value types, strings and delegates cross to native code as values, text or entry points.
bool CanMarshal(const Class* klass)
{
    // A null class stands for a void result. It is tested first because the next test reads
    // through the pointer.
    return klass == nullptr || klass->valueType || klass == GetCorlib().string ||
           IsSubclassOf(klass, GetCorlib().delegate);
}

struct MarshalTag
{
};
} // namespace

// Returns no pointer on any path; it only chooses which error to raise. The signature is examined
// first, so a type that cannot be marshalled is reported by name, and a delegate that passes gets
// the not-supported error.
void* GetFunctionPointerForDelegate(Delegate* delegate)
{
    if (!delegate)
    {
        RaiseArgumentNull("d");
    }
    const Class* klass = GetObjectClass(delegate);
    for (const Method* method : klass->methods)
    {
        // The asynchronous methods must be skipped: the state object and the handle in their
        // signatures are reference types that CanMarshal refuses, so no delegate would get
        // through.
        if (method->name != "Invoke")
        {
            continue;
        }
        for (int32_t i = 0; i < method->GetParamCount(); ++i)
        {
            const Class* parameter = method->GetParamClass(i);
            if (!CanMarshal(parameter))
            {
                Raise(GetCorlib().marshalDirective,
                      ("Cannot marshal type '" + GetClassFullName(parameter) + "'.").c_str());
            }
        }
        const Class* result = method->GetReturnClass();
        if (!CanMarshal(result))
        {
            Raise(GetCorlib().marshalDirective, ("Cannot marshal type '" + GetClassFullName(result) + "'.").c_str());
        }
    }
    Raise(GetCorlib().notSupported, "Delegates cannot be called from native code in this runtime.");
}

namespace Internal
{
void RegisterDelegates()
{
    // GetCorlib gives read access to the shared table; the const is cast away here to fill in the
    // delegate entries.
    CorlibClasses& c = const_cast<CorlibClasses&>(GetCorlib());
    c.delegate = ClassBuilder<Delegate>("mscorlib.dll", "System", "Delegate")
                     .Abstract()
                     .Field<&Delegate::m_Target>("m_target", kFieldPrivate)
                     .Register();
    // The array member is declared in the native Delegate struct but registered on this class, so
    // reflection finds it here and not on Delegate.
    c.multicastDelegate = ClassBuilder<MulticastDelegateObject>("mscorlib.dll", "System", "MulticastDelegate")
                              .Parent<Delegate>()
                              .Abstract()
                              .Field<&Delegate::m_Invocations>("delegates", kFieldPrivate)
                              .Register();
    c.action = ClassBuilder<ActionObject>("mscorlib.dll", "System", "Action")
                   .Parent<MulticastDelegateObject>()
                   .Flags(kClassSealed)
                   .Register();
    // Invoke is added by hand, as in RegisterDelegate, so that it goes through InvokeThunk and not
    // to one fixed native function.
    c.action->methods.push_back(NewInvokeMethod(c.action, {}, nullptr));
    AddAsyncMethods(c.action, {}, nullptr);
    ClassBuilder<AsyncResultInterface>("mscorlib.dll", "System", "IAsyncResult")
        .Interface()
        .AbstractMethod<Object*()>("get_AsyncState")
        .AbstractMethod<bool()>("get_IsCompleted")
        .AbstractMethod<bool()>("get_CompletedSynchronously")
        .Register();
    ClassBuilder<DelegateAsyncResult>("mscorlib.dll", "System.Runtime.Remoting.Messaging", "AsyncResult")
        .Implements<AsyncResultInterface>()
        .Flags(kClassSealed)
        .Field<&DelegateAsyncResult::m_AsyncState>("async_state", kFieldPrivate)
        .Field<&DelegateAsyncResult::m_AsyncDelegate>("async_delegate", kFieldPrivate)
        .Field<&DelegateAsyncResult::m_Result>("return_value", kFieldPrivate)
        .Field<&DelegateAsyncResult::m_Exception>("exception", kFieldPrivate)
        .Field<&DelegateAsyncResult::m_Completed>("completed", kFieldPrivate)
        .Field<&DelegateAsyncResult::m_EndInvokeCalled>("endinvoke_called", kFieldPrivate)
        .InstanceMethod<&AsyncResultState>("get_AsyncState", kMethodPublic | kMethodVirtual)
        .InstanceMethod<&AsyncResultCompleted>("get_IsCompleted", kMethodPublic | kMethodVirtual)
        .InstanceMethod<&AsyncResultCompletedSynchronously>("get_CompletedSynchronously",
                                                            kMethodPublic | kMethodVirtual)
        .Register();
    // MarshalTag only gives the builder a type to register this static class under; it has no
    // data.
    ClassBuilder<MarshalTag>("mscorlib.dll", "System.Runtime.InteropServices", "Marshal")
        .Method<&GetFunctionPointerForDelegate>("GetFunctionPointerForDelegate")
        .StaticClass()
        .Register();
    // RegisterDelegate works from names alone, so the holder for the native type is set by hand.
    // The BeginInvoke signatures refer to AsyncCallback through that type.
    ClassHolder<AsyncCallbackObject>::klass =
        RegisterDelegate("mscorlib.dll", "System", "AsyncCallback", {TypeSlot<AsyncResultInterface*>()});
    // The number after the backtick is the count of type arguments. For Func it includes the
    // result, so Func`3 takes two parameters.
    NewGenericDelegate("Action`1", &InstantiateAction);
    NewGenericDelegate("Action`2", &InstantiateAction);
    NewGenericDelegate("Func`1", &InstantiateFunc);
    NewGenericDelegate("Func`2", &InstantiateFunc);
    NewGenericDelegate("Func`3", &InstantiateFunc);
}
} // namespace Internal
} // namespace Managed
