// A NavMeshSettings record from arbitrary bytes through the binary, byte-swapped and checked reads,
// queued as the manager of an additively loaded scene and merged into the active settings by the
// navigation module's scene callback, with a navigation manager that accepts every data object.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read in either byte
// order; bit 2: load mode 1 or 5; bit 3: merge under the same scene path each time), then the
// record's bytes. Two navigation mesh data objects hold the instance ids 2 and 4, so a record can
// name loadable data. Afterwards the added settings must be gone from the instance-id map, the
// active settings must still be the manager in slot 22, and the data must be alive.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"

#include <cstdlib>
#include <string>

namespace
{
constexpr InstanceID kDataIDs[] = {2, 4};

class AcceptingNavigationManager final : public NavigationManager
{
public:
    int32_t LoadNavMeshData(Object&) override { return ++m_Loads; }

private:
    int32_t m_Loads = 0;
};

AcceptingNavigationManager g_Manager;
NavMeshSettings* g_Active = nullptr;
uint32_t g_Round = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<NavMeshSettings>("NavMeshSettings", kMemBaseObject);
    SetNavigationManager(&g_Manager);
    for (InstanceID id : kDataIDs)
    {
        CreateObjectByClassID(kNavMeshDataClassID, id, kMemBaseObject);
    }
    g_Active = NewFuzzRecordObject<NavMeshSettings>(kMemBaseObject);
    SetManagerBySlot(kNavMeshSettingsSlot, g_Active);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    NavMeshSettings* added = NewFuzzRecordObject<NavMeshSettings>(kMemBaseObject);
    const InstanceID addedID = added->GetInstanceID();
    ReadFuzzRecordEitherOrder(*added, mode, FuzzRecordTree<NavMeshSettings>(), "NavMeshSettings", stream);

    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Add(added);
    const std::string path = (mode & 8) != 0 ? "Assets/Same.scene" : "Assets/Scene" + std::to_string(g_Round++);
    MergeAdditiveNavMeshSettings(path.c_str(), queue, (mode & 4) != 0 ? 5 : 1);

    if (FindLoadedObject(addedID) != nullptr || GetManagerBySlot(kNavMeshSettingsSlot) != g_Active ||
        FindLoadedObject(g_Active->GetInstanceID()) != g_Active)
    {
        std::abort();
    }
    for (InstanceID id : kDataIDs)
    {
        if (FindLoadedObject(id) == nullptr)
        {
            std::abort();
        }
    }
    for (const auto& [scenePath, handle] : g_Active->GetLoadedSceneData())
    {
        if (handle == 0)
        {
            std::abort();
        }
    }
    return 0;
}
