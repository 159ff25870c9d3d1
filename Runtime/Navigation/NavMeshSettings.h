#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <string>

constexpr int32_t kNavMeshDataClassID = NavMeshData::kClassID;

inline constexpr const char* kNavMeshRebakeError = "NavMesh asset format has changed. Please rebake the NavMesh data.";

// The asset of the old navigation format: only its name loads, so old scenes still open.
class NavMeshObsolete final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 194;

    explicit NavMeshObsolete(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

protected:
    ~NavMeshObsolete() override = default;
};

VORLA_PPTR_TYPE_STRING(NavMeshObsolete, "NavMeshObsolete")

// A scene's navigation settings (scene manager slot 22): the scene's navigation mesh data and, for
// the resident settings, the surface id of the data loaded for every scene that brought some.
// Deleting the settings unloads every surface they loaded.
class NavMeshSettings final : public LevelGameManager
{
public:
    static constexpr int32_t kClassID = 196;

    explicit NavMeshSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    // Only the one settings object of a scene loaded alone acts: it loads its data under the
    // loaded scene's name, or unloads everything when it names none.
    void AfterLoad(int32_t mode) override;

    int32_t GetNavMeshDataID() const { return m_NavMeshData.GetInstanceID(); }

    void SetNavMeshDataID(int32_t instanceID) { m_NavMeshData.SetInstanceID(instanceID); }

    bool HasNavMeshData() const;

    // Scene name to the surface id of its data.
    const std::map<std::string, int32_t>& GetLoadedSceneData() const { return m_LoadedSceneData; }

    // Loads the data under `sceneName` unless that name already holds an entry; a non-zero
    // surface id is recorded.
    void LoadForScene(const std::string& sceneName, int32_t dataInstanceID);

    // Takes the navigation mesh data of another scene's settings: when `other` names data, it is
    // loaded under `sceneName` and `other` then names none, whether or not anything loaded.
    void AdoptSceneNavMeshData(const char* sceneName, NavMeshSettings& other);

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferT>
    void Transfer(TransferT& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // Settings objects alive now; an added scene's settings make it 2 for a moment.
    static int32_t GetLiveCount();

protected:
    ~NavMeshSettings() override = default;

private:
    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int32_t> m_LoadedSceneData;
};

// The active settings (manager slot 22), or none.
NavMeshSettings* GetNavMeshSettings();
