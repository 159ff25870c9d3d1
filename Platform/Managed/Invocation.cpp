/*
 * Runs managed methods from native code, turns what they throw into exception objects, and binds
 * script-side names to native functions. Invoke goes through the inline fast path and falls back
 * to InvokeSlow, which refuses bad calls, dispatches bodiless methods and converts arguments
 * before it runs the invoker. CallMethod and the Raise functions instead throw ManagedException,
 * which passes through managed callers until an invoke catches it and stores the object in its
 * slot. Running methods are linked in a per-thread list of frames, from which new exceptions take
 * their stack trace. The internal-call table is shared by all threads under a mutex.
 */
#include "Platform/Managed/Invocation.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/InvocationInternal.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/RuntimeInternal.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>

namespace Managed
{
namespace
{
struct InternalCallRegistry
{
    // Guards the map in registration, reservation and lookup alike, since a lookup must not run
    // while an insert rehashes.
    Mutex mutex;
    std::unordered_map<std::string, InternalCallFunction> functions;
};

InternalCallRegistry& GetInternalCalls()
{
    // Allocated on first use and never deleted, so registrations made during static initialization
    // find it ready and lookups during process exit still work.
    static InternalCallRegistry* registry = new InternalCallRegistry;
    return *registry;
}

// Largest value a parameter can take when a null argument stands for a zero value.
constexpr size_t kMaxZeroValue = 256;
// Size of the conversion buffer on InvokeSlow's stack; PrepareSlow checks the count against it
// before writing an entry.
constexpr int32_t kMaxConvertedArguments = 32;

// Builds the exception for a refused call. NewException allocates managed objects, so a thread
// that is not attached gets the dedicated exception instead, and the class and message are
// ignored.
Object* RefusalException(Class* klass, const char* message)
{
    if (!Internal::CurrentThread().attached)
    {
        return Internal::GetUnattachedThreadException();
    }
    return NewException(klass, message);
}
} // namespace

ManagedException::ManagedException(Object* exception)
    : m_Handle(NewHandle(exception, HandleKind::kStrong))
{
}

// Each copy takes a handle of its own, because every destructor frees one; sharing the number
// would free it twice when the language copies an exception.
ManagedException::ManagedException(const ManagedException& other)
    : m_Handle(NewHandle(other.GetObject(), HandleKind::kStrong))
{
}

ManagedException::~ManagedException()
{
    FreeHandle(m_Handle);
}

Object* ManagedException::GetObject() const
{
    return GetHandleTarget(m_Handle);
}

ManagedFrame::ManagedFrame(const Method* method)
{
    Internal::PushFrame(Internal::CurrentThread(), m_Record, method);
}

ManagedFrame::~ManagedFrame()
{
    // Restores the caller saved in this record, so frames on a thread must end in the reverse
    // order of their creation, as nested scopes do.
    Internal::PopFrame(Internal::CurrentThread(), m_Record.caller);
}

namespace
{
// The refusals, the virtual dispatch and the argument conversion. False, with `*slot` set, when
// the call is refused.
bool PrepareSlow(const Method* method, const Method*& callee, void* target, void* const*& args, int32_t count,
                 Object** slot, uint32_t flags, void** converted)
{
    const CorlibClasses& corlib = GetCorlib();
    if (!method)
    {
        *slot = RefusalException(corlib.argumentNull, "method");
        return false;
    }
    // A null argument array is accepted only for a count of zero. The count must match exactly
    // because the invoker receives no count and reads as many entries as the method has
    // parameters.
    if (count != method->GetParamCount() || (count > 0 && !args))
    {
        *slot = RefusalException(corlib.argument, "Parameter count mismatch.");
        return false;
    }
    if (!method->IsStatic() && !target)
    {
        *slot = RefusalException(corlib.nullReference, "Object reference not set to an instance of an object");
        return false;
    }
    callee = method;
    // Only a method without a body of its own is dispatched on the target's class. One that has an
    // invoker runs as given, even if the target's class overrides it; a caller wanting the
    // override resolves it with GetVirtualMethod first.
    if (!callee->invoker && target)
    {
        callee = GetVirtualMethod(static_cast<Object*>(target), method);
    }
    if (!callee || !callee->invoker)
    {
        *slot = RefusalException(corlib.missingMethod, method->GetFullName().c_str());
        return false;
    }
    // Shared storage that null arguments for value-type parameters point to. The alignment lets it
    // stand for values that need up to 16 bytes.
    alignas(16) static const unsigned char zeroValue[kMaxZeroValue] = {};
    if ((flags & kInvokeConvertArguments) == 0 || count == 0)
    {
        return true;
    }
    if (count > kMaxConvertedArguments)
    {
        *slot = RefusalException(corlib.argument, "Too many arguments to convert.");
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Class* parameter = method->GetParamClass(i);
        Object* argument = static_cast<Object*>(args[i]);
        if (parameter && parameter->valueType)
        {
            // A boxed value must match the parameter's class, with one exception: an enum
            // parameter also takes its boxed underlying type, so a boxed int passes for an enum
            // whose element class is int.
            if (argument && !IsInstanceOf(argument, parameter) &&
                !(parameter->isEnum && GetObjectClass(argument) == parameter->elementClass))
            {
                *slot = RefusalException(corlib.argument, "Object type cannot be converted to target type.");
                return false;
            }
            // The invoker reads valueSize bytes from the pointer, so a null for a 300-byte struct
            // would run past the 256 zero bytes.
            if (!argument && static_cast<size_t>(parameter->valueSize) > kMaxZeroValue)
            {
                *slot = RefusalException(corlib.argument, "Value too large for a null argument.");
                return false;
            }
            converted[i] = argument ? Unbox(argument) : const_cast<unsigned char*>(zeroValue);
        }
        else
        {
            // References go through as they are, null included, with no check against the
            // parameter's class.
            converted[i] = argument;
        }
    }
    // From here the caller's args points into its own buffer, which must outlive the invoker call.
    args = converted;
    return true;
}
} // namespace

// Rethrows the exception being handled to sort it by type, so it must run inside a catch block;
// without an active exception the bare throw terminates the process. Managed exceptions give back
// their own object, native ones are wrapped in a new managed exception.
Object* Internal::CaughtException()
{
    const CorlibClasses& corlib = GetCorlib();
    try
    {
        throw;
    }
    catch (const ManagedException& thrown)
    {
        return thrown.GetObject();
    }
    catch (const std::bad_alloc&)
    {
        // Must precede the std::exception handler, which is a base of bad_alloc and would take it
        // first.
        return RefusalException(corlib.outOfMemory, "Out of memory.");
    }
    catch (const std::exception& native)
    {
        return RefusalException(corlib.exception, native.what());
    }
    catch (...)
    {
        return RefusalException(corlib.exception, "A native exception was thrown by managed code.");
    }
}

Object* Internal::InvokeSlow(const Method* method, void* target, void* const* args, int32_t count, Object** slot,
                             uint32_t flags)
{
    ThreadState& thread = CurrentThread();
    // Tested before anything else, since the later refusals create managed objects.
    if (!thread.attached)
    {
        *slot = GetUnattachedThreadException();
        return nullptr;
    }
    const Method* callee = method;
    void* converted[kMaxConvertedArguments];
    if (!PrepareSlow(method, callee, target, args, count, slot, flags, converted))
    {
        return nullptr;
    }
    FrameRecord frame;
    // The resolved callee is pushed, not the requested method, so traces name the implementation
    // that really runs.
    const FrameRecord* caller = PushFrame(thread, frame, callee);
    try
    {
        Object* result = callee->invoker(callee, target, args);
        PopFrame(thread, caller);
        return result;
    }
    catch (...)
    {
        // The frame goes first, so an exception built by CaughtException for a native error has a
        // trace starting at the caller, and no record of this finished call stays listed.
        PopFrame(thread, caller);
        *slot = CaughtException();
    }
    return nullptr;
}

Object* Invoke(const Method* method, void* target, void* const* args, int32_t count, Object** exception, uint32_t flags)
{
    Object* ignored = nullptr;
    // InvokeInline writes to the slot unconditionally, so a null one is replaced by a local; the
    // exception is then dropped and the caller sees just a null result.
    return Internal::InvokeInline(method, target, args, count, exception ? exception : &ignored, flags);
}

const Method* GetVirtualMethod(const Object* object, const Method* method)
{
    Class* klass = GetObjectClass(object);
    if (!klass || !method)
    {
        return nullptr;
    }
    // A slot number has meaning only within the hierarchy of the class that declares it. The
    // subclass test keeps a method of an unrelated class from picking whatever entry has the same
    // index.
    if (method->slot >= 0 && static_cast<size_t>(method->slot) < klass->vtable.size() &&
        IsSubclassOf(klass, method->klass))
    {
        return klass->vtable[static_cast<size_t>(method->slot)];
    }
    if (method->klass && method->klass->IsInterface())
    {
        // Interface methods resolve by signature, most derived class first, explicit
        // implementations ("Namespace.Interface.Method") before implicit ones.
        std::string explicitName = GetClassFullName(method->klass) + "." + method->name;
        for (const Class* current = klass; current; current = current->parent)
        {
            for (const Method* candidate : current->methods)
            {
                // Candidates without a body are passed over, so the search can go on to a parent
                // class.
                if (candidate->IsStatic() || candidate->GetParamCount() != method->GetParamCount() ||
                    !candidate->invoker)
                {
                    continue;
                }
                if (candidate->name == explicitName || candidate->name == method->name)
                {
                    // The match may sit in a base class while a more derived class overrides it,
                    // so its slot is read from the object's own vtable.
                    return candidate->slot >= 0 ? klass->vtable[static_cast<size_t>(candidate->slot)] : candidate;
                }
            }
        }
        // Both callers turn this null into a missing-method exception.
        return nullptr;
    }
    return method;
}

const Method* FindParameterlessConstructor(const Class* klass, const Class** declaring)
{
    // A declared constructor calls its parent's itself, so the walk stops at the first class that
    // declares any: only one runs, and constructors with parameters are not inherited.
    for (const Class* owner = klass; owner; owner = owner->parent)
    {
        const Method* parameterless = nullptr;
        bool declares = false;
        for (const Method* method : owner->methods)
        {
            if (method->name != ".ctor" || method->IsStatic())
            {
                continue;
            }
            declares = true;
            if (method->GetParamCount() == 0)
            {
                parameterless = method;
                break;
            }
        }
        // A class that declares only a constructor with parameters ends the walk too: the result
        // is null, yet declaring names that class. Both are null only when no class in the chain
        // declares a constructor.
        if (declares)
        {
            if (declaring)
            {
                *declaring = owner;
            }
            return parameterless;
        }
    }
    if (declaring)
    {
        *declaring = nullptr;
    }
    return nullptr;
}

void RunConstructor(Object* object, Object** exception)
{
    Object* ignored = nullptr;
    Object** slot = exception ? exception : &ignored;
    *slot = nullptr;
    Class* klass = GetObjectClass(object);
    if (!klass)
    {
        return;
    }
    // Finding no parameterless constructor is not an error: nothing runs and the slot stays null.
    if (const Method* constructor = FindParameterlessConstructor(klass))
    {
        // A value type's constructor works on its unboxed data.
        void* target = klass->valueType ? Unbox(object) : object;
        Invoke(constructor, target, nullptr, 0, slot);
    }
}

// The throwing counterpart of Invoke. It takes no count, so args must already hold one entry per
// parameter in the form the invoker expects.
Object* CallMethod(const Method* method, void* target, void* const* args)
{
    if (!method)
    {
        RaiseArgumentNull("method");
    }
    if (!method->IsStatic() && !target)
    {
        RaiseNullReference();
    }
    const Method* callee = method->invoker || !target ? method : GetVirtualMethod(static_cast<Object*>(target), method);
    if (!callee || !callee->invoker)
    {
        Raise(GetCorlib().missingMethod, method->GetFullName().c_str());
    }
    // The scope object pops the frame on a normal return and while an exception unwinds alike, so
    // no handler is needed here.
    ManagedFrame frame(callee);
    return callee->invoker(callee, target, args);
}

// Fills the fields directly without running a managed constructor, so the class must have the
// ExceptionObject layout. The trace is taken here, at creation, not when the object is thrown.
Object* NewException(Class* exceptionClass, const char* message)
{
    ExceptionObject* exception = reinterpret_cast<ExceptionObject*>(NewObject(exceptionClass));
    if (!exception)
    {
        return nullptr;
    }
    exception->m_Message = message ? NewString(message) : nullptr;
    std::string trace = GetManagedStackTrace();
    exception->m_StackTrace = NewString(trace);
    return exception;
}

void Raise(Object* exception)
{
    throw ManagedException(exception);
}

void Raise(Class* exceptionClass, const char* message)
{
    throw ManagedException(NewException(exceptionClass, message));
}

void RaiseNullReference(const char* message)
{
    Raise(GetCorlib().nullReference, message ? message : "Object reference not set to an instance of an object");
}

void RaiseArgument(const char* message)
{
    Raise(GetCorlib().argument, message);
}

void RaiseArgumentNull(const char* parameterName)
{
    ExceptionObject* exception =
        reinterpret_cast<ExceptionObject*>(NewException(GetCorlib().argumentNull, "Argument cannot be null."));
    if (exception && parameterName)
    {
        exception->m_ParamName = NewString(parameterName);
    }
    Raise(exception);
}

void RaiseArgumentOutOfRange(const char* parameterName)
{
    ExceptionObject* exception =
        reinterpret_cast<ExceptionObject*>(NewException(GetCorlib().argumentOutOfRange, "Argument is out of range."));
    if (exception && parameterName)
    {
        exception->m_ParamName = NewString(parameterName);
    }
    Raise(exception);
}

void RaiseInvalidOperation(const char* message)
{
    Raise(GetCorlib().invalidOperation, message);
}

void RaiseIndexOutOfRange()
{
    Raise(GetCorlib().indexOutOfRange, "Array index is out of range.");
}

std::string GetExceptionMessage(const Object* exception)
{
    // The class test makes the cast below valid; null and objects that are not exceptions give an
    // empty text.
    if (!exception || !IsInstanceOf(exception, GetCorlib().exception))
    {
        return std::string();
    }
    return ToUtf8(static_cast<const ExceptionObject*>(exception)->m_Message);
}

std::string GetExceptionStackTrace(const Object* exception)
{
    if (!exception || !IsInstanceOf(exception, GetCorlib().exception))
    {
        return std::string();
    }
    return ToUtf8(static_cast<const ExceptionObject*>(exception)->m_StackTrace);
}

std::string GetManagedStackTrace()
{
    std::string trace;
    // Walks from the innermost frame outwards. If A called B, B's line comes first, and each line,
    // the last included, ends in a newline.
    for (const Internal::FrameRecord* frame = Internal::CurrentThread().top; frame; frame = frame->caller)
    {
        trace += frame->method->GetFullName();
        trace += '\n';
    }
    return trace;
}

void RegisterInternalCall(const char* name, InternalCallFunction function)
{
    if (!name)
    {
        return;
    }
    InternalCallRegistry& registry = GetInternalCalls();
    ScopedMutexLock lock(registry.mutex);
    registry.functions[name] = function;
}

void ReserveInternalCalls(size_t count)
{
    InternalCallRegistry& registry = GetInternalCalls();
    ScopedMutexLock lock(registry.mutex);
    registry.functions.reserve(count);
}

InternalCallFunction ResolveInternalCall(const char* signature)
{
    if (!signature)
    {
        return nullptr;
    }
    InternalCallRegistry& registry = GetInternalCalls();
    ScopedMutexLock lock(registry.mutex);
    // The full text goes first, so an overload registered with its parameter list wins over an
    // entry under the bare name.
    auto it = registry.functions.find(signature);
    if (it != registry.functions.end())
    {
        return it->second;
    }
    const char* open = std::strchr(signature, '(');
    if (!open)
    {
        return nullptr;
    }
    // "A.B::C(int)" has its parenthesis at offset 6, so the second lookup uses "A.B::C".
    it = registry.functions.find(std::string(signature, static_cast<size_t>(open - signature)));
    return it == registry.functions.end() ? nullptr : it->second;
}

// Threads may get here together; each looks the name up and stores what it found, so no lock is
// held for the site. A failed lookup is not stored and the next call tries again, while a resolved
// site keeps its function even if the name is registered anew.
InternalCallFunction InternalCallSite::Resolve()
{
    InternalCallFunction function = __atomic_load_n(&m_Function, __ATOMIC_ACQUIRE);
    if (function)
    {
        return function;
    }
    function = ResolveInternalCall(m_Signature);
    if (!function)
    {
        std::string message = "Internal call not found: ";
        message += m_Signature;
        Raise(GetCorlib().missingMethod, message.c_str());
    }
    // The release store pairs with the acquire loads here and in Get.
    __atomic_store_n(&m_Function, function, __ATOMIC_RELEASE);
    return function;
}
} // namespace Managed
