/*
 * Ties the navigation mesh data a scene refers to with the surfaces the navigation manager holds,
 * and keeps the map from scene name to surface id. Both a lone settings object after loading and
 * the adoption of another scene's data end in LoadForScene, which asks the manager for a surface
 * and records its id. Deletion walks the same map to give the surfaces back. A process-wide count
 * of live objects tells the lone object from an added one. The class hooks create and destroy the
 * manager, without which nothing loads.
 */
#include "Runtime/Navigation/NavMeshSettings.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <set>

namespace
{
constexpr int32_t kNavMeshSettingsVersion = 2;

// Raised in the constructor and lowered in CleanupBeforeDelete, not in the destructor.
int32_t g_LiveSettings = 0;

// As for every typed reference, an object of another class is no navigation mesh data.
NavMeshData* DereferenceData(int32_t instanceID)
{
    return dynamic_cast<NavMeshData*>(DereferenceInstanceID(instanceID));
}
} // namespace

NavMeshSettings::NavMeshSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
{
    ++g_LiveSettings;
}

int32_t NavMeshSettings::GetLiveCount()
{
    return g_LiveSettings;
}

void NavMeshSettings::CleanupBeforeDelete()
{
    if (NavigationManager* manager = GetNavigationManager())
    {
        for (const auto& [scene, surfaceId] : m_LoadedSceneData)
        {
            manager->RemoveSurface(surfaceId);
        }
    }
    m_LoadedSceneData.clear();
    m_NavMeshData.SetInstanceID(0);
    --g_LiveSettings;
    LevelGameManager::CleanupBeforeDelete();
}

void NavMeshSettings::AfterLoad(int32_t mode)
{
    LevelGameManager::AfterLoad(mode);
    // A second live object makes the count 2 and leaves here without touching the manager, so the
    // surfaces already loaded stay.
    if (g_LiveSettings != 1)
    {
        return;
    }
    if (DereferenceData(m_NavMeshData.GetInstanceID()) == nullptr)
    {
        if (NavigationManager* manager = GetNavigationManager())
        {
            // Drops every surface at once, so the recorded ids name nothing any more and the map
            // is emptied with it.
            manager->Cleanup();
        }
        m_LoadedSceneData.clear();
        return;
    }
    LoadForScene(GetLoadedLevelName().c_str(), m_NavMeshData.GetInstanceID());
}

bool NavMeshSettings::HasNavMeshData() const
{
    return DereferenceInstanceID(m_NavMeshData.GetInstanceID()) != nullptr;
}

void NavMeshSettings::LoadForScene(const std::string& sceneName, int32_t dataInstanceID)
{
    // The first load under a name wins; a second call returns before it reaches the manager, so a
    // name never stands for two surfaces.
    if (m_LoadedSceneData.count(sceneName) != 0)
    {
        return;
    }
    NavMeshData* data = DereferenceData(dataInstanceID);
    NavigationManager* manager = GetNavigationManager();
    if (data == nullptr || manager == nullptr)
    {
        return;
    }
    // An id of 0 means the load failed; leaving it out of the map keeps the name free for another
    // try.
    if (const int32_t surfaceId = manager->LoadNavMeshData(*data); surfaceId != 0)
    {
        m_LoadedSceneData.emplace(sceneName, surfaceId);
    }
}

void NavMeshSettings::AdoptSceneNavMeshData(const char* sceneName, NavMeshSettings& other)
{
    if (DereferenceData(other.m_NavMeshData.GetInstanceID()) == nullptr)
    {
        return;
    }
    LoadForScene(sceneName != nullptr ? sceneName : "", other.m_NavMeshData.GetInstanceID());
    other.m_NavMeshData.SetInstanceID(0);
}

template <class TransferT>
void NavMeshSettings::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kNavMeshSettingsVersion);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A file of version 1 or lower names its mesh under another field. That reference is read
        // only to find out whether to report the need for a rebake, and is then dropped.
        if (transfer.FileVersionAtMost(1))
        {
            PPtr<NavMeshObsolete> old;
            transfer.Transfer(old, "m_NavMesh");
            if (old.GetInstanceID() != 0)
            {
                ErrorString(kNavMeshRebakeError);
            }
        }
    }
    if ((transfer.GetFlags() & kCollectUnusedAssetReferences) != 0)
    {
        // Keeps every loaded asset reachable, also those of added scenes whose settings are gone.
        std::set<int32_t> loaded;
        if (NavigationManager* manager = GetNavigationManager())
        {
            manager->CollectLoadedData(loaded);
        }
        for (int32_t instanceID : loaded)
        {
            PPtr<Object> reference(instanceID);
            transfer.Transfer(reference, "");
        }
    }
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
