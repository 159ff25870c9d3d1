// Brings the managed runtime up once before any test runs and installs the test classes.
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"

#include <gtest/gtest.h>

namespace
{
class ScriptSerializationEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* argv[] = {""};
        ASSERT_TRUE(CreateScriptingRootDomain("Data/Managed", "Data/Managed", 1, argv));
        FieldTest::InstallTestSerializationClasses();
    }

    void TearDown() override { ShutdownScriptingRuntime(); }
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptSerializationEnvironment);
} // namespace
