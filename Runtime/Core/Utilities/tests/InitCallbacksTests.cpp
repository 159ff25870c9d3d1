#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_Trace;
InitCallbackTable* g_Table = nullptr;

void InitA()
{
    g_Trace += "A";
}

void InitB()
{
    g_Trace += "B";
}

void InitC()
{
    g_Trace += "C";
}

void CleanA()
{
    g_Trace += "a";
}

void CleanB()
{
    g_Trace += "b";
}

void CleanC()
{
    g_Trace += "c";
}

void InitLate()
{
    g_Trace += "L";
}

void InitRegistersMore()
{
    g_Trace += "R";
    g_Table->Register(InitLate, nullptr, -5);
}
} // namespace

TEST(InitCallbackTable, RunsByAscendingOrderAndCleansUpInReverse)
{
    g_Trace.clear();
    InitCallbackTable table;
    table.Register(InitA, CleanA, 1);
    table.Register(InitB, CleanB, 0);
    table.Register(InitC, CleanC, 1);
    table.RunInit();
    EXPECT_EQ(g_Trace, "BAC");
    table.RunInit();
    EXPECT_EQ(g_Trace, "BAC");
    g_Trace.clear();
    table.RunCleanup();
    EXPECT_EQ(g_Trace, "cab");
}

TEST(InitCallbackTable, LateEntriesRunInTheSameWalkAndCleanupsRunWithoutInit)
{
    g_Trace.clear();
    InitCallbackTable table;
    g_Table = &table;
    table.Register(InitRegistersMore, nullptr, 0);
    table.Register(nullptr, CleanA, 3);
    table.RunInit();
    EXPECT_EQ(g_Trace, "RL");
    EXPECT_EQ(table.GetCount(), 3u);
    g_Trace.clear();
    table.RunCleanup();
    EXPECT_EQ(g_Trace, "a");
}

TEST(InitCallbackTableDeathTest, RegistrationPastTheCapacityStopsTheProgram)
{
    EXPECT_DEATH(
        {
            InitCallbackTable table;
            for (size_t i = 0; i <= InitCallbackTable::kCapacity; ++i)
            {
                table.Register(InitA, nullptr, 0);
            }
        },
        "Too many start-up callbacks");
}

namespace
{
int g_Hits = 0;

void Hit()
{
    ++g_Hits;
}

void OtherHit()
{
    g_Hits += 100;
}

void Sum(int* total, int value)
{
    *total += value;
}
} // namespace

TEST(GlobalCallbackList, DropsPastCapacityAndRemovesEveryCopy)
{
    GlobalCallbackList<> list{};
    for (int i = 0; i < 22; ++i)
    {
        list.Register(Hit);
    }
    list.Register(OtherHit); // the 23rd is ignored
    g_Hits = 0;
    list.Invoke();
    EXPECT_EQ(g_Hits, 22);

    GlobalCallbackList<> twice{};
    twice.Register(Hit);
    twice.Register(OtherHit);
    twice.Register(Hit);
    twice.Unregister(Hit);
    EXPECT_EQ(twice.CountRegistered(), 1);
    g_Hits = 0;
    twice.Invoke();
    EXPECT_EQ(g_Hits, 100);

    GlobalCallbackList<int*, int> withArgs{};
    withArgs.Register(Sum);
    withArgs.Register(Sum);
    int total = 0;
    withArgs.Invoke(&total, 3);
    EXPECT_EQ(total, 6);
}

namespace
{
std::string g_Phases;

void FirstRunHook()
{
    g_Phases += "3";
}

void ShutdownHook()
{
    g_Phases += "2";
}

void RegisterModules(EngineLifecycleHooks& hooks)
{
    g_Phases += "M";
    hooks.Add(EngineLifecycleHooks::kFirstRun, FirstRunHook);
    hooks.Add(EngineLifecycleHooks::kShutdown, ShutdownHook);
}

void StartupInit()
{
    g_Phases += "S";
}
} // namespace

TEST(EngineLifecycleHooks, ShutdownWithoutInitialisationStillDoesTheFirstRun)
{
    // Uses the process-wide start-up table, as engine shutdown does.
    g_Phases.clear();
    RegisterInitAndCleanupCallbacks(StartupInit, nullptr, 0);
    SetEngineModuleHookRegistration(RegisterModules);
    EngineLifecycleHooks hooks{};
    RunEngineLifecycleHooksOnce(hooks);
    hooks.CallList(EngineLifecycleHooks::kShutdown);
    EXPECT_EQ(g_Phases, "MS32");
    RunEngineLifecycleHooksOnce(hooks);
    EXPECT_EQ(g_Phases, "MS32");
    SetEngineModuleHookRegistration(nullptr);

    for (int i = 0; i < 23; ++i)
    {
        hooks.Add(EngineLifecycleHooks::kInitialize, Hit);
    }
    g_Hits = 0;
    hooks.CallList(EngineLifecycleHooks::kInitialize);
    EXPECT_EQ(g_Hits, 22);
    EXPECT_EQ(&GetEngineLifecycleHooks(), &GetEngineLifecycleHooks());
    EXPECT_FALSE(GetEngineLifecycleHooks().done);
}
