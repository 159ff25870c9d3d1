#pragma once

#include "Platform/Managed/Corlib.h"

// VorlaEngine.VorlaException: the engine API's own exception; engine range and state errors reach
// scripts as this type with the engine's message.
namespace VorlaEngine
{
struct VorlaException : Managed::ExceptionObject
{
    // E_POINTER, the HResult every managed constructor stores.
    static constexpr int32_t Result = -2147467261;

    // The constructors of the script side; each stores Result as the HResult.
    static void Construct(VorlaException* self);
    static void Construct(VorlaException* self, Managed::String* message);
    static void Construct(VorlaException* self, Managed::String* message, Managed::ExceptionObject* innerException);
    // The serialization constructor: the runtime never serializes exceptions, so it restores
    // nothing and, unlike the others, leaves the HResult as it is.
    static void Construct(VorlaException* self, Managed::SerializationInfoObject* info,
                          Managed::StreamingContext context);
};
} // namespace VorlaEngine
