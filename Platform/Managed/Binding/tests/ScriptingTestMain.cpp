// Brings the scripting runtime and the engine's classes up once, as start-up does, before any test
// runs.
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

#include <cstdio>

namespace ScriptingTest
{
namespace
{
// Kept at file level because the hooks are plain functions with no object to write to; every
// LogCapture therefore shares these lists.
std::vector<CapturedLog> g_Entries;
std::vector<std::string> g_ConsoleLines;

bool CaptureConsole(int, const char* format, va_list args)
{
    // Console text beyond 8191 characters is cut off, the last byte being the terminator.
    char text[8192];
    vsnprintf(text, sizeof(text), format, args);
    g_ConsoleLines.emplace_back(text);
    return false;
}

void CaptureLog(const char* message, const char* stackTrace, int32_t logType)
{
    g_Entries.push_back({message, stackTrace, logType});
}
} // namespace

// Appends to classIDs without clearing it, and includes the base class itself. With base 2 and the
// chain 9, 5, 2, id 9 is added on the third comparison.
void TestClassRegistry::CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const
{
    for (const auto& [id, entry] : classes)
    {
        // The limit of 64 steps ends the walk if base ids form a loop.
        for (int32_t current = id, steps = 0; steps < 64; current = classes.at(current).baseID, ++steps)
        {
            // Compared before the root check below, so that asking for base 0 still matches on
            // reaching Object.
            if (current == baseClassID)
            {
                classIDs.push_back(id);
                break;
            }
            // Checking that the base exists keeps the at() calls from throwing on the next step.
            if (current == 0 || classes.count(classes.at(current).baseID) == 0)
            {
                break;
            }
        }
    }
}

// The text belongs to the registry entry and is valid only while that entry stays unchanged.
const char* TestClassRegistry::ClassIDToName(int32_t classID) const
{
    auto it = classes.find(classID);
    return it == classes.end() ? nullptr : it->second.name.c_str();
}

// An unknown id gives 0, the same answer as for a class directly under Object.
int32_t TestClassRegistry::GetBaseClassID(int32_t classID) const
{
    auto it = classes.find(classID);
    return it == classes.end() ? 0 : it->second.baseID;
}

TestClassRegistry& GetTestClassRegistry()
{
    static TestClassRegistry registry;
    return registry;
}

LogCapture::LogCapture()
{
    // Emptied before the hooks go in, so nothing from an earlier capture is mistaken for new
    // output.
    g_Entries.clear();
    g_ConsoleLines.clear();
    SetConsoleHook(&CaptureConsole);
    SetManagedLogCallback(&CaptureLog, true);
}

LogCapture::~LogCapture()
{
    SetManagedLogCallback(nullptr, false);
    SetConsoleHook(nullptr);
}

const std::vector<CapturedLog>& LogCapture::Entries() const
{
    return g_Entries;
}

const std::vector<std::string>& LogCapture::ConsoleLines() const
{
    return g_ConsoleLines;
}

bool LogCapture::ConsoleContains(const std::string& text) const
{
    for (const std::string& line : g_ConsoleLines)
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

std::vector<std::string> GetCommonClassesInitLines()
{
    return SplitLines(TestSetup::ScriptingManager::Reports());
}

namespace
{
// The scripting manager of these tests answers from the registry they fill themselves.
struct TestRegistryScriptingManager : TestSetup::ScriptingManager
{
    // Set-up runs before the tests fill the registry, so a test that adds classes must rebuild the
    // manager's tables itself.
    TestRegistryScriptingManager()
        : TestSetup::ScriptingManager(GetTestClassRegistry())
    {
    }
};

struct LogStackTraces
{
    LogStackTraces() { InstallLogStackTraceHook(); }
};
} // namespace
} // namespace ScriptingTest

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, ScriptingTest::TestRegistryScriptingManager, ScriptingTest::LogStackTraces);
