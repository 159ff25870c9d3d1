#include "Runtime/Scripting/ScriptingRootDomain.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

#include <clocale>

bool CreateScriptingRootDomain(const char* configFolder, const char* dataFolder, int argc, const char* const* argv)
{
    RegisterAllInternalCalls();
    SetScriptingCommandLine(argc, argv);
    SetScriptingDirectories(configFolder ? configFolder : "", dataFolder ? dataFolder : "");

    // The runtime takes the environment's locale for every category; numbers keep the "C" form so
    // that a decimal-comma locale cannot change how floats are written and read.
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
    return StartScriptingRuntime(kScriptingRootDomainName, kScriptingFrameworkVersion);
}

void ShutdownScriptingRuntime()
{
    SetPreFormatHook(nullptr);
    // The collector finalizes only what it finds unreachable; wrappers still held by statics, lists
    // and running coroutines at exit would keep their native records past the program's end.
    FinalizeAllScriptingObjects();
    DrainMainThreadReleases();
    // The finalizer thread ends with the runtime; what its last pass queued is released here.
    StopScriptingRuntime();
    DrainMainThreadReleases();
}
