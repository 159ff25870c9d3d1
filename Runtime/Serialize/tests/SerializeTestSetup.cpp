#include "Runtime/Testing/TestSetup.h"

// The conversion, renamed-field and interned-string tables are made by start-up callbacks.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks);
