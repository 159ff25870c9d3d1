/*
 * Formats the failed request into a stack buffer, reports it as an error and aborts, so control
 * never returns to the caller.
 */
#include "Runtime/Core/Containers/dynamic_array.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>
#include <cstdlib>

void DynamicArrayAllocationFailed(size_t count, size_t elementSize)
{
    char message[160];
    snprintf(message, sizeof(message), "dynamic_array: could not get memory for %zu elements of %zu bytes", count,
             elementSize);
    ReportMessage(message, 0, "", __LINE__, kReportError, 0);
    abort();
}
