// Brings the managed runtime up once, on the main thread, before any test runs.
#include "Platform/Managed/Runtime.h"
#include "Runtime/Testing/TestSetup.h"

namespace
{
// The runtime on its own: these tests sit below the scripting bridge and its root domain.
struct ManagedRuntime
{
    ManagedRuntime() { Managed::InitializeRuntime(); }

    ~ManagedRuntime() { Managed::ShutdownRuntime(); }
};
} // namespace

VORLA_TEST_SETUP(ManagedRuntime);
