#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"

#include <gtest/gtest.h>

namespace
{
// Brings the class registry up as engine start-up does: the input manager's initialise hook builds
// the key-name table.
class RegistryEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterAllEngineClasses();
        RunClassRegistration();
        RunClassInitHooks();
        RunClassPostInitHooks();
    }

    void TearDown() override { RunClassCleanupHooks(); }
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new RegistryEnvironment);
} // namespace
