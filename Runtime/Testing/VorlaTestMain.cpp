#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

// Brings the memory manager up on the main thread the way the player does, runs the tests, then
// tears it down the way the player's clean-up does. The executable's own set-up steps (see
// VORLA_TEST_SETUP) run inside, as a GoogleTest environment.
int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
