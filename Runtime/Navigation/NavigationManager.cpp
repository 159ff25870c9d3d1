#include "Runtime/Navigation/NavigationManager.h"

#include "Runtime/Modules/PlayerLoopHooks.h"

#include <memory>

namespace
{
NavigationManager* g_NavigationManager = nullptr;
std::unique_ptr<NavigationManager> g_OwnedManager;

// The agents and obstacles that these hooks move do not exist yet.
void NavigationPreUpdate() {}

void NavigationPostUpdate() {}
} // namespace

int32_t NavigationManager::LoadNavMeshData(Object&)
{
    return 0;
}

NavigationManager* GetNavigationManager()
{
    return g_NavigationManager;
}

NavigationManager* SetNavigationManager(NavigationManager* manager)
{
    NavigationManager* previous = g_NavigationManager;
    g_NavigationManager = manager;
    return previous;
}

void CreateNavigationManager()
{
    if (g_OwnedManager == nullptr)
    {
        g_OwnedManager = std::make_unique<NavigationManager>();
    }
    g_NavigationManager = g_OwnedManager.get();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.navigationPreUpdate = &NavigationPreUpdate;
    hooks.navigationPostUpdate = &NavigationPostUpdate;
}

void DestroyNavigationManager()
{
    if (g_NavigationManager == g_OwnedManager.get())
    {
        g_NavigationManager = nullptr;
    }
    g_OwnedManager.reset();
}
