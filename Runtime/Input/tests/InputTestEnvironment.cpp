#include "Runtime/Testing/TestSetup.h"

// The input manager's initialise hook builds the key-name table.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);
