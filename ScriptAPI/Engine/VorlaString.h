#pragma once

#include "Platform/Managed/ManagedTypes.h"

// VorlaEngine.VorlaString: the formatting the script-side API builds its texts with.
namespace VorlaEngine
{
struct VorlaString
{
    // System.String.Format (fmt, args) of the class library.
    static Managed::String* Format(Managed::String* fmt, Managed::ArrayOf<Managed::Object*>* args);
};
} // namespace VorlaEngine
