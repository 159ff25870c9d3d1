#include "Runtime/Testing/TestSetup.h"

// The file system, the managed runtime, the engine's classes and the scripting manager, in start-up order.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager);
