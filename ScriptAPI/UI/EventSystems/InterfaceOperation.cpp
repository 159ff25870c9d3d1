#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

#include <string>

namespace VorlaEngine::UI::Detail
{
InterfaceOperation::InterfaceOperation(Managed::Class* const* interfaceSlot, const char* name)
    : m_InterfaceSlot(interfaceSlot)
    , m_Name(name)
{
}

const Managed::Method* InterfaceOperation::Resolve(const Managed::Object* target)
{
    const Managed::Class* klass = Managed::GetObjectClass(target);
    auto found = m_ByClass.find(klass);
    if (found != m_ByClass.end())
    {
        return found->second;
    }
    if (m_Declared == nullptr && m_InterfaceSlot != nullptr && *m_InterfaceSlot != nullptr)
    {
        for (const Managed::Method* method : (*m_InterfaceSlot)->methods)
        {
            if (method->name == m_Name)
            {
                m_Declared = method;
                break;
            }
        }
    }
    const Managed::Method* resolved = Managed::GetVirtualMethod(target, m_Declared);
    if (resolved == nullptr || resolved->invoker == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().missingMethod, m_Name);
    }
    m_ByClass.emplace(klass, resolved);
    return resolved;
}

Managed::Object* InterfaceOperation::Call(void* target, void* const* args)
{
    if (target == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return Managed::CallMethod(Resolve(static_cast<const Managed::Object*>(target)), target, args);
}
} // namespace VorlaEngine::UI::Detail
