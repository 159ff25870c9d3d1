#include "Runtime/Testing/TestSetup.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>

namespace TestSetup
{
MemoryManager::MemoryManager()
{
    GetMemoryManager().InitializeCurrentThread(0);
}

// As the player's clean-up does.
MemoryManager::~MemoryManager()
{
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
}

void Detail::StepList::TearDown()
{
    while (!m_Held.empty())
    {
        m_Held.pop_back();
    }
}

testing::Environment* Register(testing::Environment* environment)
{
    // Two lists would bring services up twice, in an order nobody chose.
    static bool registered = false;
    if (registered)
    {
        std::fprintf(stderr, "VORLA_TEST_SETUP is used more than once in this test executable\n");
        std::abort();
    }
    registered = true;
    return testing::AddGlobalTestEnvironment(environment);
}
} // namespace TestSetup
