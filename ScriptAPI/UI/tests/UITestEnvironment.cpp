#include "Runtime/Testing/TestSetup.h"

// Graphics start-up in the booted engine makes the recording test device.
VORLA_TEST_SETUP(TestSetup::RecordingGfxDevice);
