#pragma once

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/GUI/Event.h"

// What the GUI classes do where managed code would dereference a reference: a null raises the
// null-reference exception instead.
namespace VorlaEngine::GUIChecks
{
template <class T>
T& Checked(T* reference)
{
    if (reference == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *reference;
}

inline Event& CurrentEvent()
{
    return Checked(Event::get_current());
}
} // namespace VorlaEngine::GUIChecks
