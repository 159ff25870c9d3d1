#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Brings the class registry and the manager table up the way engine start-up does.
class ManagersEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RunInitCallbacks();
        RegisterAllEngineClasses();
        RunClassRegistration();
        RunClassInitHooks();
        RunClassPostInitHooks();
        ResolveManagerClassIDs();
    }
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ManagersEnvironment);
} // namespace

std::string CaptureReports(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

size_t CountOccurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    {
        ++count;
    }
    return count;
}
