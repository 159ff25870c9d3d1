// Brings the start-up services and the managed runtime up once before any test runs and installs
// the test classes.
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Testing/TestSetup.h"

namespace
{
// The checked read converts basic values through the start-up conversion table.
struct Conversions
{
    Conversions() { RegisterAllConversions(); }
};

struct TestSerializationClasses
{
    TestSerializationClasses() { FieldTest::InstallTestSerializationClasses(); }
};
} // namespace

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, Conversions, TestSetup::ScriptingRuntime, TestSerializationClasses);
