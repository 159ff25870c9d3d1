#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace EngineAPITest
{
namespace
{
class EngineRegistryView : public ScriptingClassRegistry
{
public:
    void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const override
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ::CollectDerivedClassIDs(baseClassID, ids, false);
        classIDs.assign(ids.begin(), ids.end());
    }

    const char* ClassIDToName(int32_t classID) const override { return ::ClassIDToName(classID); }

    int32_t GetBaseClassID(int32_t classID) const override { return ::GetBaseClassID(classID); }
};

std::string g_CommonClassesReport;

class EngineAPIEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        const char* argv[] = {""};
        const bool started = CreateScriptingRootDomain("Data/Managed", "Data/Managed", 1, argv);
        RunInitCallbacks();
        RegisterAllEngineClasses();
        RunClassRegistration();
        AssignMessageIDs();
        RunClassInitHooks();
        RunClassPostInitHooks();
        BuildMessageDispatch();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        m_Manager = new ScriptingManager(m_Registry);
        testing::internal::CaptureStdout();
        m_Manager->GetCommonClasses().Init();
        g_CommonClassesReport = testing::internal::GetCapturedStdout();
        m_Manager->RebuildClassIDToScriptingClass();
    }

    void TearDown() override
    {
        delete m_Manager;
        ShutdownScriptingRuntime();
    }

private:
    EngineRegistryView m_Registry;
    ScriptingManager* m_Manager = nullptr;
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new EngineAPIEnvironment);
} // namespace

const std::string& CommonClassesReport()
{
    return g_CommonClassesReport;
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
    return string ? Managed::ToUtf8(string) : std::string("<null>");
}
} // namespace EngineAPITest
