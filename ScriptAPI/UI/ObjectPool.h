#pragma once

#include "Platform/Managed/Collections.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cstdint>

// VorlaEngine.UI.ObjectPool`1: a stack of idle elements handed out and taken back. Elements are
// made on demand with their parameterless constructor and never leave the pool's accounting. The
// pool lives on the managed heap (New), so what it holds stays reachable through it.
namespace VorlaEngine::UI
{
namespace Detail
{
Managed::Class*& ObjectPoolDefinition();
// A new T by its class, constructed; logs and answers null when it cannot be made.
Managed::Object* NewPooledElement(Managed::Class* klass);
void ReportDoubleRelease();
} // namespace Detail

template <class T>
class ObjectPool : public Managed::Object
{
public:
    // The callbacks run on every element handed out and given back; either may be null.
    using Action = void (*)(T* element);

    Managed::Stack<T*>* m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_CountAll;

    static ObjectPool* New(Action actionOnGet, Action actionOnRelease);

    int32_t get_countAll() const { return m_CountAll; }

    int32_t get_countInactive() const { return m_Stack->Count(); }

    int32_t get_countActive() const { return get_countAll() - get_countInactive(); }

    T* Get()
    {
        T* element = nullptr;
        if (m_Stack->Count() == 0)
        {
            element = reinterpret_cast<T*>(Detail::NewPooledElement(Managed::ClassOf<T>()));
            ++m_CountAll;
        }
        else
        {
            element = m_Stack->Pop();
        }
        if (m_ActionOnGet != nullptr)
        {
            m_ActionOnGet(element);
        }
        return element;
    }

    // The element on top of the stack given back again is reported and not pushed a second time,
    // so one element is never handed out twice.
    void Release(T* element)
    {
        const int32_t count = m_Stack->Count();
        if (count > 0 && (*reinterpret_cast<Managed::List<T*>*>(m_Stack))[count - 1] == element)
        {
            Detail::ReportDoubleRelease();
            return;
        }
        if (m_ActionOnRelease != nullptr)
        {
            m_ActionOnRelease(element);
        }
        m_Stack->Push(element);
    }
};
} // namespace VorlaEngine::UI

namespace Managed
{
template <class T>
struct TypeSlotOf<VorlaEngine::UI::ObjectPool<T>>
{
    static Class* const* Get()
    {
        static Class* const* const slot =
            Detail::DeferredGenericSlot(&VorlaEngine::UI::Detail::ObjectPoolDefinition(), {TypeSlot<T>()});
        return slot;
    }
};
} // namespace Managed

namespace VorlaEngine::UI
{
template <class T>
ObjectPool<T>* ObjectPool<T>::New(Action actionOnGet, Action actionOnRelease)
{
    auto* pool = reinterpret_cast<ObjectPool*>(Managed::NewObject(Managed::ClassOf<ObjectPool>()));
    pool->m_Stack = Managed::NewStack<T*>();
    pool->m_ActionOnGet = actionOnGet;
    pool->m_ActionOnRelease = actionOnRelease;
    pool->m_CountAll = 0;
    return pool;
}
} // namespace VorlaEngine::UI
