/*
 * Holds the single table of engine services that internal calls forward to, replaced whole on
 * installation and read by reference, and logs the error for a missing entry.
 */
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>

namespace
{
PendingScriptServices g_Services;
} // namespace

void SetPendingScriptServices(const PendingScriptServices& services)
{
    g_Services = services;
}

const PendingScriptServices& GetPendingScriptServices()
{
    return g_Services;
}

void ReportMissingScriptService(const char* callName)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s: not available in this build", callName);
    ErrorString(text);
}
