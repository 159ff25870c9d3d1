/*
 * Ties the engine's init and cleanup callbacks to the lifetime of one object.
 */
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
StartupCallbacks::StartupCallbacks()
{
    RunInitCallbacks();
}

StartupCallbacks::~StartupCallbacks()
{
    RunCleanupCallbacks();
}
} // namespace TestSetup
