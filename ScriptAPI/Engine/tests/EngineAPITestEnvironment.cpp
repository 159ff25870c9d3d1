/*
 * Sets up the process that the API tests run in and turns managed results into plain text they can
 * compare. RaisedBy catches managed exceptions alone, so a native one passes through to the
 * caller.
 */
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

// The file system, the managed runtime, the engine's classes and the scripting manager, in start-up order.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager);

namespace EngineAPITest
{
const std::string& CommonClassesReport()
{
    return TestSetup::ScriptingManager::Reports();
}

std::string RaisedBy(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::GetClassFullName(Managed::GetObjectClass(e.GetObject())) + ": " +
               Managed::GetExceptionMessage(e.GetObject());
    }
    return "";
}

std::string Text(const Managed::String* string)
{
    // Null gets a text of its own, so a failed comparison tells it apart from an empty string.
    return string ? Managed::ToUtf8(string) : std::string("<null>");
}
} // namespace EngineAPITest
