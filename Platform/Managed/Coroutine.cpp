/*
 * Lets a C++ coroutine serve as a managed IEnumerator. Starting one allocates its frame from the
 * collector, and get_return_object wraps that frame in a CoroutineEnumerator. Each MoveNext
 * resumes the body up to its next yield, which boxes the value into the promise, where get_Current
 * finds it. The frame is destroyed once, either when the body finishes or by the finalizer, and a
 * null m_Frame records that this has happened.
 */
#include "Platform/Managed/Coroutine.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/RuntimeInternal.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

namespace Managed
{
namespace
{
struct EnumeratorInterface : Object
{
};

struct CoroutineEnumerator : Object
{
    // The coroutine frame, a collector block; null once the body has finished.
    void* m_Frame;
};

using Handle = std::coroutine_handle<Coroutine::promise_type>;

Method* g_MoveNext = nullptr;
Method* g_GetCurrent = nullptr;

bool CoroutineMoveNext(CoroutineEnumerator* self)
{
    if (!self->m_Frame)
    {
        return false;
    }
    Handle handle = Handle::from_address(self->m_Frame);
    handle.resume();
    if (!handle.done())
    {
        return true;
    }
    // The promise lives inside the frame, so the error is copied out before destroy ends its
    // lifetime.
    std::exception_ptr error = handle.promise().error;
    handle.promise().current = nullptr;
    // Cleared before destroy and before the rethrow, so after a failure a further MoveNext returns
    // false and the finalizer does not destroy the frame again.
    self->m_Frame = nullptr;
    handle.destroy();
    if (error)
    {
        std::rethrow_exception(error);
    }
    return false;
}

Object* CoroutineCurrent(CoroutineEnumerator* self)
{
    return self->m_Frame ? Handle::from_address(self->m_Frame).promise().current : nullptr;
}

void CoroutineReset(CoroutineEnumerator*)
{
    Raise(GetCorlib().notSupported, "A coroutine cannot be reset.");
}

// An abandoned coroutine still runs the destructors of its locals.
void FinalizeCoroutine(Object* object)
{
    CoroutineEnumerator* self = reinterpret_cast<CoroutineEnumerator*>(object);
    if (self->m_Frame)
    {
        void* frame = self->m_Frame;
        self->m_Frame = nullptr;
        Handle::from_address(frame).destroy();
    }
}
} // namespace

// Scanned memory lets managed references in the coroutine's locals and promise keep their objects
// alive. An unattached thread gets null instead of a frame.
void* Coroutine::promise_type::operator new(size_t size) noexcept
{
    if (!Internal::CurrentThread().attached)
    {
        return nullptr;
    }
    return Internal::AllocateScanned(size);
}

void Coroutine::promise_type::operator delete(void* frame) noexcept
{
    GC_FREE(frame);
}

Coroutine Coroutine::promise_type::get_return_object() noexcept
{
    CoroutineEnumerator* enumerator =
        reinterpret_cast<CoroutineEnumerator*>(NewObject(GetCorlib().coroutineEnumerator));
    Handle handle = Handle::from_promise(*this);
    if (!enumerator)
    {
        // Without an enumerator nobody could resume the frame; the caller sees null.
        return Coroutine(nullptr);
    }
    enumerator->m_Frame = handle.address();
    return Coroutine(enumerator);
}

std::suspend_always Coroutine::promise_type::yield_value(int32_t value) noexcept
{
    // The value is boxed because get_Current returns an Object; the promise holds the box until
    // the next yield replaces it.
    current = Box(GetCorlib().int32, &value);
    return {};
}

std::suspend_always Coroutine::promise_type::yield_value(float value) noexcept
{
    current = Box(GetCorlib().single, &value);
    return {};
}

bool EnumeratorMoveNext(Object* enumerator)
{
    if (!enumerator)
    {
        RaiseNullReference();
    }
    // Shortcut that avoids a managed call. Comparing the exact class is enough, as
    // CoroutineEnumerator is sealed.
    if (GetObjectClass(enumerator) == GetCorlib().coroutineEnumerator)
    {
        return CoroutineMoveNext(reinterpret_cast<CoroutineEnumerator*>(enumerator));
    }
    Object* result = CallMethod(g_MoveNext, enumerator, nullptr);
    // Through CallMethod the bool arrives boxed; a null result counts as the end of the sequence.
    return result && *static_cast<bool*>(Unbox(result));
}

Object* EnumeratorCurrent(Object* enumerator)
{
    if (!enumerator)
    {
        RaiseNullReference();
    }
    if (GetObjectClass(enumerator) == GetCorlib().coroutineEnumerator)
    {
        return CoroutineCurrent(reinterpret_cast<CoroutineEnumerator*>(enumerator));
    }
    return CallMethod(g_GetCurrent, enumerator, nullptr);
}

namespace Internal
{
void RegisterCoroutines()
{
    // The table behind GetCorlib is not itself const, so writing through the cast is well defined.
    CorlibClasses& c = const_cast<CorlibClasses&>(GetCorlib());
    c.enumerator = ClassBuilder<EnumeratorInterface>("mscorlib.dll", "System.Collections", "IEnumerator")
                       .Interface()
                       .AbstractMethod<bool()>("MoveNext")
                       .AbstractMethod<Object*()>("get_Current")
                       .AbstractMethod<void()>("Reset")
                       .Register();
    ClassBuilder<EnumerableInterface>("mscorlib.dll", "System.Collections", "IEnumerable")
        .Interface()
        .AbstractMethod<Coroutine()>("GetEnumerator")
        .Register();
    // The indexes follow the AbstractMethod order above: 0 is MoveNext, 1 is get_Current.
    // Reordering those calls would make the enumerator functions invoke the wrong method.
    g_MoveNext = c.enumerator->methods[0];
    g_GetCurrent = c.enumerator->methods[1];
    // Makes the C++ return type Coroutine stand for IEnumerator in managed signatures.
    ClassHolder<Coroutine>::klass = c.enumerator;
    c.coroutineEnumerator =
        ClassBuilder<CoroutineEnumerator>("mscorlib.dll", "System.Runtime.CompilerServices", "CoroutineEnumerator")
            .Implements<EnumeratorInterface>()
            .Flags(kClassSealed)
            .InstanceMethod<&CoroutineMoveNext>("MoveNext", kMethodPublic | kMethodVirtual)
            .InstanceMethod<&CoroutineCurrent>("get_Current", kMethodPublic | kMethodVirtual)
            .InstanceMethod<&CoroutineReset>("Reset", kMethodPublic | kMethodVirtual)
            .Finalizer(&FinalizeCoroutine)
            .Register();
}
} // namespace Internal
} // namespace Managed
