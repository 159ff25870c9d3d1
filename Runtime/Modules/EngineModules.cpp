/*
 * Keeps one entry of function pointers per engine module and calls them at start-up. Classes
 * register in enum order, while life-cycle hooks install in a separate order of their own. Entries
 * have to be filled before these passes, because a null pointer is skipped silently.
 */
#include "Runtime/Modules/EngineModules.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"

namespace
{
EngineModuleEntry g_EngineModuleEntries[kEngineModuleCount];

// Each module must appear exactly once: a missing initialiser would become 0, which is the UI
// canvas, and install its hooks twice.
constexpr EngineModule kModuleHookOrder[kEngineModuleCount] = {
    kEngineModuleUICanvas,        kEngineModuleNavigation,      kEngineModuleAnimation,     kEngineModuleAudio,
    kEngineModuleParticleSystems, kEngineModuleLegacyParticles, kEngineModulePhysics,       kEngineModulePhysics2D,
    kEngineModuleTerrain,         kEngineModuleTerrainCollider, kEngineModuleTextRendering, kEngineModuleOcclusion,
};

void InstallModuleHooksInOrder(EngineLifecycleHooks& hooks)
{
    for (EngineModule module : kModuleHookOrder)
    {
        if (g_EngineModuleEntries[module].installHooks != nullptr)
        {
            g_EngineModuleEntries[module].installHooks(hooks);
        }
    }
}
} // namespace

EngineModuleEntry& GetEngineModuleEntry(EngineModule module)
{
    return g_EngineModuleEntries[module];
}

void RegisterModuleClasses()
{
    for (const EngineModuleEntry& entry : g_EngineModuleEntries)
    {
        if (entry.registerClasses != nullptr)
        {
            entry.registerClasses();
        }
    }
}

void InitializeEngineModules()
{
    SetEngineModuleHookRegistration(&InstallModuleHooksInOrder);
    RunEngineLifecycleHooksOnce(GetEngineLifecycleHooks());
}
