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

// libFuzzer scans the whole heap for leaks after every input that leaves more memory allocated than
// it freed, and gives up only after a thousand scans of tens of milliseconds each. The records of
// these targets are freed by the collector inputs later, so nearly every input was scanned: the
// per-input check is turned off from LLVMFuzzerInitialize, ahead of the command line's flags so an
// explicit -detect_leaks still wins. The leak check at exit still runs.
inline void SkipPerInputLeakScans(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char flag[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = int(args.size() - 1);
    *argv = args.data();
}
