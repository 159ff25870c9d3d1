// Script-side Application: log handlers and the engine's hook, level loads, loading state and the
// platform facts.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AsyncOperation.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Application;
using VorlaEngine::LogType;

// Shared by the recorder's handlers and cleared in SetUp, so each log test sees just its own
// lines. Entries are pushed without a lock: a test that logs from a worker thread has to join it
// before it reads the list or logs again.
std::vector<std::string> g_AppLogLines;

// Script handlers that record "<name>: message (type)".
struct AppLogRecorder : Managed::Object
{
    // The type is written as its integer value, so a warning "first" that reaches handler B is
    // stored as "b: first (2)". The second string a handler receives is ignored.
    static void Record(const char* name, Managed::String* condition, LogType type)
    {
        g_AppLogLines.push_back(std::string(name) + ": " + Text(condition) + " (" +
                                std::to_string(static_cast<int>(type)) + ")");
    }

    static void A(Managed::String* condition, Managed::String*, LogType type) { Record("a", condition, type); }

    static void B(Managed::String* condition, Managed::String*, LogType type) { Record("b", condition, type); }

    static void Threaded(Managed::String* condition, Managed::String*, LogType type)
    {
        Record("threaded", condition, type);
    }
};

// Registered during static initialisation, before any test runs. The names given here are the ones
// AppHandler searches for, so both must change together.
Managed::Class* const s_AppLogRecorder =
    Managed::ClassBuilder<AppLogRecorder>("Assembly-CSharp.dll", "", "AppLogRecorder")
        .Method<&AppLogRecorder::A>("A")
        .Method<&AppLogRecorder::B>("B")
        .Method<&AppLogRecorder::Threaded>("Threaded")
        .Register();

// Makes a new delegate on each call; the target is null because the recorder's handlers are
// static. An unknown name gives null, which RegisterLogCallback takes as a plain removal, so a
// misspelt name shows up as missing log lines.
Application::LogCallback* AppHandler(const char* name)
{
    for (const Managed::Method* method : s_AppLogRecorder->methods)
    {
        if (method->name == name)
        {
            return static_cast<Application::LogCallback*>(
                Managed::NewDelegate(Managed::ClassOf<Application::LogCallback>(), nullptr, method));
        }
    }
    return nullptr;
}

class ScriptApplicationLog : public testing::Test
{
protected:
    void SetUp() override { g_AppLogLines.clear(); }

    void TearDown() override
    {
        // The handlers and the hook are static state that outlives the test. Handlers added
        // through the add_ functions are not undone by this call, so the two handler fields are
        // cleared directly as well.
        Application::RegisterLogCallback(nullptr);
        Application::s_LogCallbackHandler = nullptr;
        Application::s_LogCallbackHandlerThreaded = nullptr;
        // Removing handlers leaves the engine's hook in place, so it has to be switched off
        // separately.
        Application::SetLogCallbackDefined(false, false);
    }
};

TEST_F(ScriptApplicationLog, RegisteringReplacesTheLastHandlerAndNullOnlyRemovesIt)
{
    Application::RegisterLogCallback(AppHandler("A"));
    // B takes A's place instead of joining it: "first" is recorded once, by B alone.
    Application::RegisterLogCallback(AppHandler("B"));
    CaptureReports([] { WarningString("first"); });
    Application::RegisterLogCallback(nullptr);
    CaptureReports([] { LogString("second"); });
    EXPECT_EQ(g_AppLogLines, std::vector<std::string>{"b: first (2)"});
    // Once B is removed the handler field is null again, and "second" has left no line.
    EXPECT_EQ(Application::s_LogCallbackHandler, nullptr);
}

TEST_F(ScriptApplicationLog, TheHookStaysAndOtherThreadsReachOnlyTheThreadedHandlers)
{
    Application::LogCallback* a = AppHandler("A");
    Application::add_logMessageReceived(a);
    Application::add_logMessageReceivedThreaded(AppHandler("Threaded"));
    // A is gone before anything is logged, so "main" is recorded by the threaded handler alone,
    // although it is logged on the main thread.
    Application::remove_logMessageReceived(a);
    CaptureReports([] { ErrorString("main"); });
    // The join sits inside the captured call, so the worker has finished logging before the
    // capture ends.
    CaptureReports([] { std::thread([] { LogString("worker"); }).join(); });
    // A is registered again, yet "worker again" gives no "a:" line: a handler that is not threaded
    // is not called for a message from another thread.
    Application::add_logMessageReceived(a);
    CaptureReports([] { std::thread([] { LogString("worker again"); }).join(); });
    // The numbers are the log types: 0 for the error, 3 for the two plain logs.
    EXPECT_EQ(g_AppLogLines,
              (std::vector<std::string>{"threaded: main (0)", "threaded: worker (3)", "threaded: worker again (3)"}));
}

TEST(ScriptApplication, PlatformFactsOfThisPlayer)
{
    EXPECT_EQ(Application::get_platform(), VorlaEngine::RuntimePlatform::IPhonePlayer);
    EXPECT_TRUE(Application::get_isMobilePlatform());
    EXPECT_FALSE(Application::get_isWebPlayer());
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_TRUE(Application::get_isPlaying());
    // The platform setting fixes the answer that the machine's interfaces would give.
    GetUserDefaults().SetString("VorlaPlatform.InternetReachability", "1");
    EXPECT_EQ(Application::get_internetReachability(),
              VorlaEngine::NetworkReachability::ReachableViaCarrierDataNetwork);
    GetUserDefaults().SetString("VorlaPlatform.InternetReachability", "0");
    EXPECT_EQ(Application::get_internetReachability(), VorlaEngine::NetworkReachability::NotReachable);
    // The setting is process-wide, so it is removed to keep later tests from reading the "0" left
    // by the last check.
    GetUserDefaults().Remove("VorlaPlatform.InternetReachability");
}

// Build settings of four levels whose level 3 file ("level2" in the working folder) exists; nothing
// is ever loaded from it: the queued loads are cancelled before the loading thread starts.
class ScriptApplicationLevels : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager already in the slot is kept aside and put back by TearDown.
        m_Saved = GetManagerBySlot(kBuildSettingsSlot);
        m_Settings = static_cast<BuildSettings*>(CreateManagerFromCode(kBuildSettingsSlot));
        ASSERT_NE(m_Settings, nullptr);
        SetManagerBySlot(kBuildSettingsSlot, m_Settings);
        // Remembers whether the file was there before, so that TearDown deletes only a file this
        // fixture made.
        m_MadeLevelFile = !std::filesystem::exists(kAppLevelFile);
        if (m_MadeLevelFile)
        {
            // The file only has to exist, so it is created empty. The path is relative and depends
            // on the working folder.
            std::FILE* file = std::fopen(kAppLevelFile, "wb");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        }
        // Four names make 3 the last valid build index, and that is the index the test below
        // loads.
        m_Settings->levels = {"zero", "one", "two", "three"};
        m_Settings->AfterLoad(0);
    }

    void TearDown() override
    {
        // Queued loads are dropped first, while the build settings they were made with are still
        // in place.
        GetPreloadManager().Stop();
        // The old manager goes back before the temporary one is deleted, so the slot does not
        // point at a deleted object.
        SetManagerBySlot(kBuildSettingsSlot, m_Saved);
        DeleteObjectNow(m_Settings);
        if (m_MadeLevelFile)
        {
            std::remove(kAppLevelFile);
        }
    }

    static constexpr const char* kAppLevelFile = "level2";
    GameManager* m_Saved = nullptr;
    BuildSettings* m_Settings = nullptr;
    bool m_MadeLevelFile = false;
};

TEST_F(ScriptApplicationLevels, LoadLevelQueuesAReplacingLoadThatMustCompleteNextFrame)
{
    EXPECT_FALSE(Application::get_isLoadingLevel());
    // LoadLevel returns no handle, so the loading state is what shows that something was queued.
    Application::LoadLevel(3);
    EXPECT_TRUE(Application::get_isLoadingLevel());
    // With a build index the name is not looked at.
    VorlaEngine::AsyncOperation* handle =
        Application::LoadLevelAsync(Managed::NewString("NoSuchLevel"), 3, true, false);
    ASSERT_NE(handle, nullptr);
    // The script handle keeps the native operation in m_Ptr; the leading :: picks the native
    // AsyncOperation, not the script class of the same name. The downcast is unchecked and relies
    // on a level load having made this operation.
    auto* operation = static_cast<LoadLevelOperation*>(static_cast<::AsyncOperation*>(handle->m_Ptr));
    EXPECT_FALSE(operation->RequiresImmediateCompletion());
    // InternalDestroy clears m_Ptr, so the native operation has to be examined before this call.
    handle->InternalDestroy();
    EXPECT_EQ(handle->m_Ptr, nullptr);
    // A null name is accepted because index 3 decides. Both flags are flipped from the first call:
    // (true, false) gave an operation that may finish later, (false, true) gives one that must
    // complete at once.
    handle = Application::LoadLevelAsync(nullptr, 3, false, true);
    ASSERT_NE(handle, nullptr);
    operation = static_cast<LoadLevelOperation*>(static_cast<::AsyncOperation*>(handle->m_Ptr));
    EXPECT_TRUE(operation->RequiresImmediateCompletion());
    handle->InternalDestroy();
}

TEST(ScriptApplication, AnUnknownLevelGivesNullAndQueuesNothing)
{
    VorlaEngine::AsyncOperation* operation = nullptr;
    // Index -1 makes the load go by name. The name is in no build list, so the call returns null
    // and the report names the level.
    const std::string reports = CaptureReports(
        [&] { operation = Application::LoadLevelAsync(Managed::NewString("NoSuchLevel"), -1, false, false); });
    EXPECT_EQ(operation, nullptr);
    EXPECT_NE(reports.find("NoSuchLevel"), std::string::npos) << reports;
    // The preload manager is shared by the whole process, so this also relies on earlier tests
    // having left nothing pending.
    EXPECT_FALSE(Application::get_isLoadingLevel());
}

// An operation that is queued and has nothing to do: a load of no scene at all.
class AppIdleOperation final : public PreloadManagerOperation
{
public:
    void Perform() override {}

private:
    // Being private, the destructor keeps a test from deleting the operation directly or putting
    // it on the stack; it is given up through Release.
    ~AppIdleOperation() override = default;
};

TEST(ScriptApplication, AnyPendingOperationCountsAsLoading)
{
    auto* operation = new AppIdleOperation();
    // The test keeps its own reference while the operation is queued, and gives it up with Release
    // at the end.
    GetPreloadManager().AddToQueue(operation);
    EXPECT_TRUE(Application::get_isLoadingLevel());
    // Returns once the queue has been worked off, which is what turns the loading state back to
    // false.
    GetPreloadManager().WaitForAllOperations();
    EXPECT_FALSE(Application::get_isLoadingLevel());
    operation->Release();
}

TEST(ScriptApplication, OpeningAnAddressLogsItWithoutItsQuery)
{
    const std::string reports =
        CaptureReports([] { Application::OpenURL(Managed::NewString("https://example.org/page?token=secret#part")); });
    EXPECT_NE(reports.find("https://example.org/page"), std::string::npos) << reports;
    // Looks for the token's value alone, so it would be found wherever in the report it appeared.
    EXPECT_EQ(reports.find("secret"), std::string::npos) << reports;
}
} // namespace
} // namespace EngineAPITest
