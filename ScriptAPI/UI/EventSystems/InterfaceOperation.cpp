/*
 * Calls an interface's operation by finding the method that the target's class implements it with.
 * Resolve looks in three places in turn: the last class seen, the map of known classes, then the
 * method tables. Each new entry is paired with an unboxed body if one was registered for that
 * exact method.
 */
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

#include <string>
#include <vector>

namespace VorlaEngine::UI::Detail
{
namespace
{
struct RegisteredBody
{
    // The slot and not the class, read at lookup, so a body can be registered before the class
    // pointer is filled in.
    Managed::Class* const* classSlot;
    const char* name;
    UnboxedBody body;
};

std::vector<RegisteredBody>& RegisteredBodies()
{
    // A local static is built on first use, so static initialisers in other files can register in
    // any order.
    static std::vector<RegisteredBody> bodies;
    return bodies;
}

// Matches the class that declares the resolved method. A subclass that inherits the method still
// finds the body, while one that overrides it gets null and takes the boxing path.
UnboxedBody BodyFor(const Managed::Method* method)
{
    for (const RegisteredBody& registered : RegisteredBodies())
    {
        if (*registered.classSlot == method->klass && method->name == registered.name)
        {
            return registered.body;
        }
    }
    return nullptr;
}
} // namespace

void InterfaceOperation::RegisterUnboxedBody(Managed::Class* const* classSlot, const char* name, UnboxedBody body)
{
    RegisteredBodies().push_back({classSlot, name, body});
}

InterfaceOperation::InterfaceOperation(Managed::Class* const* interfaceSlot, const char* name)
    : m_InterfaceSlot(interfaceSlot)
    , m_Name(name)
{
}

const InterfaceOperation::Resolved& InterfaceOperation::Resolve(const Managed::Object* target)
{
    const Managed::Class* klass = Managed::GetObjectClass(target);
    if (klass == m_LastClass && m_Last != nullptr)
    {
        return *m_Last;
    }
    auto found = m_ByClass.find(klass);
    if (found != m_ByClass.end())
    {
        m_LastClass = klass;
        m_Last = &found->second;
        return found->second;
    }
    // Looked up late and kept, because the interface's slot may still be empty when the operation
    // is constructed.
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
    // Raised before anything is stored, so a failing class is looked up again on its next call.
    if (resolved == nullptr || resolved->invoker == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().missingMethod, m_Name);
    }
    const Resolved& added = m_ByClass.emplace(klass, Resolved{resolved, BodyFor(resolved)}).first->second;
    m_LastClass = klass;
    m_Last = &added;
    return added;
}

// The null check must come first, since Resolve reads the target's class.
const InterfaceOperation::Resolved& InterfaceOperation::ResolveTarget(void* target)
{
    if (target == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return Resolve(static_cast<const Managed::Object*>(target));
}

Managed::Object* InterfaceOperation::CallResolved(const Resolved& resolved, void* target, void* const* args)
{
    return Managed::CallMethod(resolved.method, target, args);
}

// Null stays null here, and CallValue turns it into a default value.
const void* InterfaceOperation::UnboxedData(Managed::Object* boxed)
{
    return boxed != nullptr ? Managed::Unbox(boxed) : nullptr;
}

Managed::Object* InterfaceOperation::Call(void* target, void* const* args)
{
    return Managed::CallMethod(ResolveTarget(target).method, target, args);
}
} // namespace VorlaEngine::UI::Detail
