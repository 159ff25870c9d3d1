/*
 * Starts the class registry before the first test runs and supplies the report helpers that the
 * tests share. Output printed during start-up is captured and kept, so a test can examine it
 * later.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/tests/BaseClassesTestSupport.h"

#include <gtest/gtest.h>

namespace
{
std::string g_StartupReports;

// Brings the class registry up the way engine start-up does, once per test process.
class BaseClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        RegisterAllEngineClasses();
        RunClassRegistration();
        AssignMessageIDs();
        RunClassInitHooks();
        RunClassPostInitHooks();
        BuildMessageDispatch();
        g_StartupReports = testing::internal::GetCapturedStdout();
    }
};

// Registered during static initialization, ahead of the test run; the test framework takes
// ownership of the environment and deletes it.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new BaseClassesEnvironment);
} // namespace

std::string CaptureReports(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The needle must not be empty,
// because the search advances by its length.
size_t CountOccurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    {
        ++count;
    }
    return count;
}

const std::string& StartupReports()
{
    return g_StartupReports;
}
