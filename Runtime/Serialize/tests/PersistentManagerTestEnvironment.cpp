#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/tests/PersistentManagerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Brings the start-up callbacks and the class registry up the way engine start-up does.
class PersistentManagerEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        CaptureConsole(
            []
            {
                if (!FileSystem::IsCreated())
                {
                    FileSystem::Create();
                }
                RunInitCallbacks();
                RegisterAllEngineClasses();
                RunClassRegistration();
                AssignMessageIDs();
                RunClassInitHooks();
                RunClassPostInitHooks();
                BuildMessageDispatch();
            });
    }
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new PersistentManagerEnvironment);
} // namespace

std::string CaptureConsole(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}
