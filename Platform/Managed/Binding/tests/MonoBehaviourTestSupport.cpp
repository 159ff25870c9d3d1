#include "Platform/Managed/Binding/tests/MonoBehaviourTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <gtest/gtest.h>

namespace ScriptComponentTest
{
void EnsureEngine()
{
    static const bool done = []
    {
        testing::internal::CaptureStdout();
        RegisterAllEngineClasses();
        RunClassRegistration();
        AssignMessageIDs();
        RunClassInitHooks();
        RunClassPostInitHooks();
        BuildMessageDispatch();
        GetScriptingManager().GetCommonClasses().Init();
        testing::internal::GetCapturedStdout();
        InstallScriptingBridgeHooks();
        return true;
    }();
    (void)done;
}

std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}
} // namespace ScriptComponentTest
