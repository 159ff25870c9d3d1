#include "Runtime/Navigation/NavMeshSettings.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"

NavMeshSettings::NavMeshSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
{
}

void NavMeshSettings::AdoptSceneNavMeshData(const char* scenePath, NavMeshSettings& other)
{
    // As for every typed reference, an object of another class is no navigation mesh data.
    Object* data = DereferenceInstanceID(other.m_NavMeshData.GetInstanceID());
    if (data == nullptr || !ClassDerivesFrom(data->GetClassID(), kNavMeshDataClassID))
    {
        return;
    }
    const std::string path = scenePath != nullptr ? scenePath : "";
    if (m_LoadedSceneData.find(path) == m_LoadedSceneData.end())
    {
        NavigationManager* manager = GetNavigationManager();
        const int32_t handle = manager != nullptr ? manager->LoadNavMeshData(*data) : 0;
        if (handle != 0)
        {
            m_LoadedSceneData.emplace(path, handle);
        }
    }
    other.m_NavMeshData.SetInstanceID(0);
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(NavMeshSettings, "NavMeshSettings")

void NavMeshSettings::InitializeClass()
{
    CreateNavigationManager();
}

void NavMeshSettings::CleanupClass()
{
    DestroyNavigationManager();
}

NavMeshSettings* GetNavMeshSettings()
{
    return dynamic_cast<NavMeshSettings*>(GetManagerBySlot(kNavMeshSettingsSlot));
}
