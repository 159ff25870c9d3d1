/*
 * Names the startup steps these tests need before they run.
 */
#include "Runtime/Testing/TestSetup.h"

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);
