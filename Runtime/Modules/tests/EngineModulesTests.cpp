/*
 * Checks the order in which engine modules register classes and install lifecycle hooks, by having
 * fake modules append their names to one shared string. The string is cleared before each phase
 * and compared whole, so a missing, repeated or swapped call shows.
 */
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
std::string g_ModuleOrder;

void AudioClasses()
{
    g_ModuleOrder += "audio ";
}

void ParticleClasses()
{
    g_ModuleOrder += "particles ";
}

void OcclusionClasses()
{
    g_ModuleOrder += "occlusion ";
}

void ModulesFirstRun()
{
    g_ModuleOrder += "first-run ";
}

void AudioHooks(EngineLifecycleHooks& hooks)
{
    g_ModuleOrder += "audio ";
    // The callback is only queued here; its text must come after the text of all three installers.
    hooks.Add(EngineLifecycleHooks::kFirstRun, &ModulesFirstRun);
}

void ParticleHooks(EngineLifecycleHooks&)
{
    g_ModuleOrder += "particles ";
}

void OcclusionHooks(EngineLifecycleHooks&)
{
    g_ModuleOrder += "occlusion ";
}
} // namespace

TEST(EngineModules, PresentModulesRunInTheirOrdersAndOnlyOnce)
{
    static bool ran = false;
    // exchange returns the old value, so the first run gets false and goes on, while a repeat in
    // the same process skips.
    if (std::exchange(ran, true))
    {
        GTEST_SKIP() << "the process-wide lifecycle hooks run once per process, on the first run";
    }
    g_ModuleOrder.clear();
    // Classes register particle systems before audio; hooks install audio first.
    GetEngineModuleEntry(kEngineModuleAudio) = EngineModuleEntry{&AudioClasses, &AudioHooks};
    GetEngineModuleEntry(kEngineModuleParticleSystems) = EngineModuleEntry{&ParticleClasses, &ParticleHooks};
    GetEngineModuleEntry(kEngineModuleOcclusion) = EngineModuleEntry{&OcclusionClasses, &OcclusionHooks};
    RegisterModuleClasses();
    EXPECT_EQ(g_ModuleOrder, "particles audio occlusion ");

    g_ModuleOrder.clear();
    InitializeEngineModules();
    EXPECT_EQ(g_ModuleOrder, "audio particles occlusion first-run ");
    EXPECT_TRUE(GetEngineLifecycleHooks().done);
    // The shutdown's call finds the modules initialised.
    InitializeEngineModules();
    // Unchanged text shows that the second call ran neither the installers nor the first-run
    // callback again.
    EXPECT_EQ(g_ModuleOrder, "audio particles occlusion first-run ");
    RunCleanupCallbacks();
    SetEngineModuleHookRegistration(nullptr);
    // The entries are process-wide, so they are emptied for whatever test runs next.
    for (int module = 0; module < kEngineModuleCount; ++module)
    {
        GetEngineModuleEntry(EngineModule(module)) = EngineModuleEntry{};
    }
}
