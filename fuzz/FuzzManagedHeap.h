#pragma once

// Script wrappers that own native records (styles, GUI contents, meshes) free them only when the
// collector finalises the wrapper, and the collector runs by the growth of its own heap, which
// those small wrappers hardly move. Over a fast run the records would pile up past the memory
// limit, so a target that makes such wrappers collects every `period` inputs: a full collection
// costs tens of milliseconds, a few percent of the run at this period. The finalizers hand the
// records to the main thread's release queue, which the player loop drains once a frame; a target
// has no player loop, so it drains the queue itself after the collection.
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "fuzz/FuzzLeakScans.h"

#include <cstdint>
#include <vector>

inline void CollectManagedGarbageEvery(uint32_t period)
{
    static uint32_t inputs = 0;
    if (++inputs % period == 0)
    {
        CollectScriptingGarbage();
        DrainMainThreadReleases();
    }
}

