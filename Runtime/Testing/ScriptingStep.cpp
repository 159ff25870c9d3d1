/*
 * Starts the managed runtime and a scripting manager as two set-up steps. The manager step finds
 * the common classes while their console reports are captured, builds the class-id table and then
 * installs the bridge hooks. The captured text sits in a file-level string, so it outlives the
 * step and holds the latest manager's reports.
 */
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
namespace
{
std::string g_ManagerReports;
} // namespace

ScriptingRuntime::ScriptingRuntime()
{
    // A fatal failure here keeps every test from running.
    []
    {
        // ASSERT_TRUE needs a function returning void, which a constructor is not, hence the
        // lambda.
        const char* argv[] = {""};
        ASSERT_TRUE(CreateScriptingRootDomain("Data/Managed", "Data/Managed", 1, argv));
    }();
}

ScriptingRuntime::~ScriptingRuntime()
{
    ShutdownScriptingRuntime();
}

ScriptingManager::ScriptingManager()
    : ScriptingManager(GetEngineClassRegistryView())
{
}

ScriptingManager::ScriptingManager(const ScriptingClassRegistry& registry)
    : m_Manager(std::make_unique<::ScriptingManager>(registry))
{
    g_ManagerReports = CaptureReports([this] { m_Manager->GetCommonClasses().Init(); });
    m_Manager->RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();
}

ScriptingManager::~ScriptingManager() = default;

const std::string& ScriptingManager::Reports()
{
    return g_ManagerReports;
}
} // namespace TestSetup
