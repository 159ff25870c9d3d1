// Brings the start-up services and the managed runtime up once before any test runs and installs
// the test classes.
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/TypeConversions.h"

#include <gtest/gtest.h>

namespace
{
class ScriptSerializationEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The checked read converts basic values through the start-up conversion table.
        RunInitCallbacks();
        RegisterAllConversions();
        const char* argv[] = {""};
        ASSERT_TRUE(CreateScriptingRootDomain("Data/Managed", "Data/Managed", 1, argv));
        FieldTest::InstallTestSerializationClasses();
    }

    void TearDown() override
    {
        ShutdownScriptingRuntime();
        RunCleanupCallbacks();
    }
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptSerializationEnvironment);
} // namespace
