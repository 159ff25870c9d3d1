// Brings the managed runtime up once, on the main thread, before any test runs.
#include "Platform/Managed/Runtime.h"

#include <gtest/gtest.h>

namespace
{
class ManagedRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override { Managed::InitializeRuntime(); }

    void TearDown() override { Managed::ShutdownRuntime(); }
};

const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ManagedRuntimeEnvironment);
} // namespace
