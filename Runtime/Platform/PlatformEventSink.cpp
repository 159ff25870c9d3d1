/*
 * Keeps one process-wide sink pointer that is never null, so callers can use the sink without
 * checking.
 */
#include "Runtime/Platform/PlatformEventSink.h"

namespace
{
PlatformEventSink g_DefaultPlatformEventSink;
PlatformEventSink* g_PlatformEventSink = &g_DefaultPlatformEventSink;
} // namespace

void SetPlatformEventSink(PlatformEventSink* sink)
{
    g_PlatformEventSink = sink != nullptr ? sink : &g_DefaultPlatformEventSink;
}

PlatformEventSink& GetPlatformEventSink()
{
    return *g_PlatformEventSink;
}
