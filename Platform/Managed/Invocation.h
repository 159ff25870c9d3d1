#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <string>

// Calling managed methods from native code, managed exceptions and internal calls.
namespace Managed
{
// A managed exception in flight. It keeps its exception object alive through a strong handle, so a
// collection during unwinding cannot free it.
class ManagedException
{
public:
    explicit ManagedException(Object* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException&) = delete;
    ~ManagedException();

    Object* GetObject() const;

private:
    GCHandle m_Handle;
};

enum InvokeFlags : uint32_t
{
    // Every argument is an object: value-type parameters receive the unboxed value, null a zero value.
    kInvokeConvertArguments = 1,
};

// Invokes `method` on `target` (null for static methods) with `count` argument pointers. Returns the
// result (boxed for value types, null for void). A managed exception never escapes: it lands in
// `*exception` (null when none) and the result is null. A wrong argument count, a missing instance
// and a thread that is not attached are refused through the exception slot as well.
Object* Invoke(const Method* method, void* target, void* const* args, int32_t count, Object** exception,
               uint32_t flags = 0);

// The implementation of a virtual or interface method for the object's class; non-virtual methods
// come back unchanged.
const Method* GetVirtualMethod(const Object* object, const Method* method);

// Calls a method from managed code: a managed exception passes through to the managed caller.
// Abstract and interface methods dispatch on the target's class.
Object* CallMethod(const Method* method, void* target, void* const* args);

// Throws a new managed exception of a core-library class; `message` may be null.
[[noreturn]] void Raise(Class* exceptionClass, const char* message);
[[noreturn]] void Raise(Object* exception);
[[noreturn]] void RaiseNullReference(const char* message = nullptr);
[[noreturn]] void RaiseArgument(const char* message);
[[noreturn]] void RaiseArgumentNull(const char* parameterName);
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName);
[[noreturn]] void RaiseInvalidOperation(const char* message);
[[noreturn]] void RaiseIndexOutOfRange();

// Builds an exception object with its message and the current managed stack trace.
Object* NewException(Class* exceptionClass, const char* message);
std::string GetExceptionMessage(const Object* exception);
std::string GetExceptionStackTrace(const Object* exception);

// The managed frames of the calling thread, innermost first, one "Namespace.Class:Method (Params)"
// line each.
std::string GetManagedStackTrace();

namespace Internal
{
// One frame of a thread's shadow stack, the managed methods being run on it. The records live on
// the native stack of the calls they describe, so pushing allocates nothing and needs no bound.
struct FrameRecord
{
    const Method* method;
    const FrameRecord* caller;
};
} // namespace Internal

// Keeps a frame on the calling thread's shadow stack for the lifetime of the scope.
class ManagedFrame
{
public:
    explicit ManagedFrame(const Method* method);
    ~ManagedFrame();
    ManagedFrame(const ManagedFrame&) = delete;
    ManagedFrame& operator=(const ManagedFrame&) = delete;

private:
    Internal::FrameRecord m_Record;
};

// Internal calls by script-side name "Namespace.Class::Method"; registering again replaces.
using InternalCallFunction = void (*)();
void RegisterInternalCall(const char* name, InternalCallFunction function);
// Room for that many entries in all, made at once.
void ReserveInternalCalls(size_t count);
// Looks the full signature text up first, then the text before the first "(".
InternalCallFunction ResolveInternalCall(const char* signature);

// A managed method's binding to its internal call, resolved on first use. An unregistered name
// raises System.MissingMethodException in the calling managed code.
class InternalCallSite
{
public:
    explicit constexpr InternalCallSite(const char* signature)
        : m_Signature(signature)
    {
    }

    // Once resolved, the call is one load here: internal calls sit on the scripts' hottest paths.
    template <class Function>
    Function* Get()
    {
        InternalCallFunction function = __atomic_load_n(&m_Function, __ATOMIC_ACQUIRE);
        return reinterpret_cast<Function*>(function != nullptr ? function : Resolve());
    }

private:
    InternalCallFunction Resolve();

    const char* m_Signature;
    InternalCallFunction m_Function = nullptr;
};
} // namespace Managed
