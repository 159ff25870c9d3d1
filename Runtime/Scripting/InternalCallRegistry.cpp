#include "Runtime/Scripting/InternalCallRegistry.h"

#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
// Plain pointers with constant initialisation: registrations run in other translation units'
// static initialisers, in any order relative to this one.
const InternalCallRegistration* g_First = nullptr;
InternalCallRegistration* g_Last = nullptr;
int g_Count = 0;
} // namespace

InternalCallRegistration::InternalCallRegistration(const char* name, const void* function, int)
    : m_Name(name)
    , m_Function(function)
    , m_Next(nullptr)
{
    if (g_Last != nullptr)
    {
        g_Last->m_Next = this;
    }
    else
    {
        g_First = this;
    }
    g_Last = this;
    ++g_Count;
}

const InternalCallRegistration* GetFirstInternalCallRegistration()
{
    return g_First;
}

int GetInternalCallRegistrationCount()
{
    return g_Count;
}

void RegisterAllInternalCalls()
{
    ReserveInternalCalls(g_Count);
    for (const InternalCallRegistration* entry = g_First; entry != nullptr; entry = entry->GetNext())
    {
        RegisterInternalCall(entry->GetName(), entry->GetFunction());
    }
}
