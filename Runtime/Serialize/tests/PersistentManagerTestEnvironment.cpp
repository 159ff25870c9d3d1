/*
 * Requests the file system, startup callbacks and engine classes for tests.
 */
#include "Runtime/Testing/TestSetup.h"

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::StartupCallbacks, TestSetup::EngineClasses);
