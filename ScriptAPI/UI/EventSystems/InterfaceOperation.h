#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <unordered_map>

// One operation of a script interface, called on an object whose class implements it. The
// implementing method is looked up once per class and kept, so a steady stream of calls to the same
// classes does no lookups.
namespace VorlaEngine::UI::Detail
{
class InterfaceOperation
{
public:
    InterfaceOperation(Managed::Class* const* interfaceSlot, const char* name);
    InterfaceOperation(const InterfaceOperation&) = delete;
    InterfaceOperation& operator=(const InterfaceOperation&) = delete;

    // A managed exception of the called method passes through; a target that does not implement
    // the operation raises System.MissingMethodException.
    Managed::Object* Call(void* target, void* const* args);

private:
    const Managed::Method* Resolve(const Managed::Object* target);

    Managed::Class* const* m_InterfaceSlot;
    const char* m_Name;
    const Managed::Method* m_Declared = nullptr;
    std::unordered_map<const Managed::Class*, const Managed::Method*> m_ByClass;
};
} // namespace VorlaEngine::UI::Detail
