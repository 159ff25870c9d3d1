#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <coroutine>
#include <exception>
#include <type_traits>

// C++20 coroutines as managed enumerators. A script method returning Coroutine yields objects:
//
//     Managed::Coroutine FadeOut(float seconds)
//     {
//         co_yield NewWaitForSeconds(seconds);
//         co_yield nullptr;
//     }
//
// Calling it gives a System.Collections.IEnumerator object; nothing runs before the first MoveNext.
// The frame lives on the collector heap, so managed references held by its locals stay alive, and
// it is kept by the enumerator object. In signatures and in `.Implements<Managed::Coroutine>()` the
// type stands for the System.Collections.IEnumerator interface.
namespace Managed
{
// System.Collections.IEnumerable in signatures and in `.Implements<Managed::EnumerableInterface>()`:
// its one member, GetEnumerator, gives a System.Collections.IEnumerator.
struct EnumerableInterface : Object
{
};

class Coroutine
{
public:
    struct promise_type
    {
        Object* current = nullptr;
        std::exception_ptr error;

        static void* operator new(size_t size) noexcept;
        static void operator delete(void* frame) noexcept;

        static Coroutine get_return_object_on_allocation_failure() noexcept { return Coroutine(nullptr); }

        Coroutine get_return_object() noexcept;

        std::suspend_always initial_suspend() noexcept { return {}; }

        std::suspend_always final_suspend() noexcept { return {}; }

        void return_void() noexcept {}

        void unhandled_exception() noexcept { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            current = nullptr;
            return {};
        }

        template <class T>
        requires std::is_pointer_v<T> std::suspend_always yield_value(T value)
        noexcept
        {
            current = reinterpret_cast<Object*>(value);
            return {};
        }

        // Numbers are boxed, as a managed iterator yielding them would.
        std::suspend_always yield_value(int32_t value) noexcept;
        std::suspend_always yield_value(float value) noexcept;
    };

    explicit Coroutine(Object* enumerator)
        : m_Enumerator(enumerator)
    {
    }

    // The enumerator object; null when the frame could not be allocated.
    Object* ToObject() const { return m_Enumerator; }

private:
    Object* m_Enumerator;
};

// IEnumerator operations on any enumerator object (coroutines or managed classes implementing the
// interface). A managed exception from the coroutine body passes through to the caller.
bool EnumeratorMoveNext(Object* enumerator);
Object* EnumeratorCurrent(Object* enumerator);
} // namespace Managed
