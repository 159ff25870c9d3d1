#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <string>

// The navigation mesh data asset (class 238); the class table's stand-in serves it until the
// navigation mesh lands, so the reference only names its type.
struct NavMeshData;
constexpr int32_t kNavMeshDataClassID = 238;
VORLA_PPTR_TYPE_STRING(NavMeshData, "NavMeshData")

// A scene's navigation settings (scene manager slot 22): the scene's navigation mesh data and, for
// the active settings, the handle of the data loaded for every scene path that brought some.
class NavMeshSettings final : public LevelGameManager
{
public:
    static constexpr int32_t kClassID = 196;

    explicit NavMeshSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    int32_t GetNavMeshDataID() const { return m_NavMeshData.GetInstanceID(); }

    void SetNavMeshDataID(int32_t instanceID) { m_NavMeshData.SetInstanceID(instanceID); }

    // Scene path to the non-zero handle the navigation manager gave its data.
    const std::map<std::string, int32_t>& GetLoadedSceneData() const { return m_LoadedSceneData; }

    // Takes the navigation mesh data of another scene's settings: when `other` names data that
    // resolves, it is loaded under `scenePath` unless that path already holds an entry, and a
    // non-zero handle is recorded; `other` then names no data, whether or not anything loaded.
    // Data that resolves to nothing changes neither.
    void AdoptSceneNavMeshData(const char* scenePath, NavMeshSettings& other);

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_NavMeshData, "m_NavMeshData");
    }

    static void InitializeClass();
    static void CleanupClass();

protected:
    ~NavMeshSettings() override = default;

private:
    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int32_t> m_LoadedSceneData;
};

// The active settings (manager slot 22), or none.
NavMeshSettings* GetNavMeshSettings();
