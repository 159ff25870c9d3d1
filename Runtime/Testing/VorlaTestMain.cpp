#include "Runtime/Core/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

// Brings the memory manager up on the main thread the way the player does, runs the tests, then
// tears it down the way the player's clean-up does.
int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return result;
}
