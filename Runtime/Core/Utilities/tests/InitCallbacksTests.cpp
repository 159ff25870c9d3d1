/*
 * Checks start-up callback tables, fixed-size callback lists and engine life-cycle hooks by
 * recording what they call. The callbacks are plain functions without captures, so they leave
 * marks in file-scope strings and counters, which a test clears before the calls it measures.
 * Comparing the whole string afterwards shows both which functions ran and in what order. The last
 * test reads captured console text as well, to see how a full list reports a refusal. Some tests
 * work on process-wide state, so what they leave behind is visible to later tests.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
// Upper-case letters mark init calls and lower-case letters mark cleanups, in call order.
std::string g_Trace;
// Must be set before RunInit, because InitRegistersMore registers through it from inside the walk.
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

// Equal orders keep their registration order: B (0), then A and C (both 1) give "BAC". Cleanup
// walks that sequence backwards and gives "cab".
TEST(InitCallbackTable, RunsByAscendingOrderAndCleansUpInReverse)
{
    g_Trace.clear();
    InitCallbackTable table;
    table.Register(InitA, CleanA, 1);
    table.Register(InitB, CleanB, 0);
    table.Register(InitC, CleanC, 1);
    table.RunInit();
    EXPECT_EQ(g_Trace, "BAC");
    // Entries that have run are not run again; a repeat would read "BACBAC".
    table.RunInit();
    EXPECT_EQ(g_Trace, "BAC");
    g_Trace.clear();
    table.RunCleanup();
    EXPECT_EQ(g_Trace, "cab");
}

// InitLate joins with order -5, below the order 0 entry already running, and must still run. The
// entry with a null init is passed over by RunInit, yet its cleanup runs.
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
    // The loop's <= makes one registration more than the table holds. The block runs in a child
    // process, so its end does not take the test program with it.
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

// Adds 100 so that the total tells the callbacks apart: had the full list accepted it, the first
// total would be 122, not 22.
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
    list.Register(OtherHit); // the 23rd is refused
    g_Hits = 0;
    list.Invoke();
    EXPECT_EQ(g_Hits, 22);

    GlobalCallbackList<> twice{};
    twice.Register(Hit);
    twice.Register(OtherHit);
    twice.Register(Hit);
    // Both copies of Hit must go; one left behind would make the total 101.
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
    // The module registration (M) comes before the start-up table (S), then the first-run hook (3)
    // and the shutdown hook (2).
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
    // The done flag belongs to each hooks object, so running the local one leaves the process-wide
    // one untouched.
    EXPECT_FALSE(GetEngineLifecycleHooks().done);
}

namespace
{
std::string g_Console;

bool KeepConsoleLine(int, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    g_Console += line;
    return false;
}

// The console text the action wrote.
std::string ConsoleOf(void (*action)())
{
    g_Console.clear();
    SetConsoleHook(&KeepConsoleLine);
    action();
    SetConsoleHook(nullptr);
    return g_Console;
}

// At file scope because ConsoleOf takes a plain function pointer, which cannot capture a local.
EngineLifecycleHooks g_FullHooks{};

void FillShutdownList()
{
    for (int i = 0; i < EngineLifecycleHooks::kSlotsPerList; ++i)
    {
        g_FullHooks.Add(EngineLifecycleHooks::kShutdown, ShutdownHook);
    }
    // A different function from the 22 stored ones, so an overwritten slot would show.
    g_FullHooks.Add(EngineLifecycleHooks::kShutdown, FirstRunHook);
}

void FillSceneLoadedList()
{
    auto& list = GetGlobalCallbacks().beforeIntegrateAfterLoad;
    // Counts what is registered instead of assuming that the process-wide list starts empty.
    while (list.CountRegistered() < list.kSlots)
    {
        list.Register([](void*, void*, int) {});
    }
    list.Register([](void*, void*, int) { g_Phases += "!"; });
}
} // namespace

// A full list drops nothing silently: it names itself in an error and keeps its entries.
TEST(FullCallbackLists, ReportTheListAndStayUnchanged)
{
    std::string reported = ConsoleOf(&FillShutdownList);
    EXPECT_NE(reported.find("The engine life-cycle list 'shutdown' is full (22 slots)"), std::string::npos) << reported;
    for (int i = 0; i < EngineLifecycleHooks::kSlotsPerList; ++i)
    {
        EXPECT_EQ(g_FullHooks.slots[EngineLifecycleHooks::kShutdown * EngineLifecycleHooks::kSlotsPerList + i],
                  &ShutdownHook);
    }
    // The refused hook must not land in another list's part of the shared slot array either.
    EXPECT_EQ(g_FullHooks.slots[EngineLifecycleHooks::kFirstRun * EngineLifecycleHooks::kSlotsPerList], nullptr);

    reported = ConsoleOf(&FillSceneLoadedList);
    EXPECT_NE(reported.find("The global callback list 'beforeIntegrateAfterLoad' is full (22 slots)"),
              std::string::npos)
        << reported;
    g_Phases.clear();
    auto& list = GetGlobalCallbacks().beforeIntegrateAfterLoad;
    list.Invoke(nullptr, nullptr, 0);
    EXPECT_EQ(g_Phases, "") << "the refused callback is not in the list";
    // Empties the process-wide list so that the filler callbacks do not reach later tests.
    list = {};
}
