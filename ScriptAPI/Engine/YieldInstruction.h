#pragma once

#include "Platform/Managed/ManagedTypes.h"

// VorlaEngine.YieldInstruction: the field-less base of what a coroutine yields to wait on. It
// crosses to native code as an empty record: nothing is copied either way.
namespace VorlaEngine
{
struct YieldInstruction : Managed::Object
{
    struct Marshalled
    {
    };

    static void Construct(YieldInstruction*) {}

    Marshalled ToMarshalled() const { return {}; }

    void FromMarshalled(const Marshalled&) {}
};
} // namespace VorlaEngine
