// A NavMeshSettings record from arbitrary bytes through the binary, byte-swapped and checked reads,
// queued as the manager of an additively loaded scene and merged into the active settings by the
// navigation module's scene callback, with the engine's navigation manager loading the data.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read in either byte
// order; bit 2: load mode 1 or 5; bit 3: merge under a scene path that already holds data), then
// the record's bytes. Two navigation mesh data assets of one bake hold the instance ids 2 and 4, so
// a record can name loadable data. Afterwards the added settings must be gone from the instance-id map, the
// active settings must still be the manager in slot 22, and the data must be alive.
//
// Each input merges into active settings of its own, which it destroys after: the active settings
// keep an entry per scene path, and one object kept over the run grew by an entry an input, which
// also made libFuzzer scan for leaks after nearly every input.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <cstdlib>

namespace
{
constexpr InstanceID kDataIDs[] = {2, 4};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<NavMeshSettings>("NavMeshSettings", kMemBaseObject);
    if (GetNavigationManager() == nullptr)
    {
        CreateNavigationManager();
    }
    NavMeshDataRecipe recipe;
    recipe.layout.squaresPerSide = 2;
    for (InstanceID id : kDataIDs)
    {
        FillNavMeshData(*static_cast<NavMeshData*>(CreateObjectByClassID(kNavMeshDataClassID, id, kMemBaseObject)),
                        recipe);
    }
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
    NavMeshSettings* active = NewFuzzRecordObject<NavMeshSettings>(kMemBaseObject);
    SetManagerBySlot(kNavMeshSettingsSlot, active);
    const int32_t mergeMode = (mode & 4) != 0 ? 5 : 1;
    const char* path = "Assets/Scene.scene";
    if ((mode & 8) != 0)
    {
        NavMeshSettings* earlier = NewFuzzRecordObject<NavMeshSettings>(kMemBaseObject);
        earlier->SetNavMeshDataID(kDataIDs[0]);
        LoadedObjectQueue queue(kMemTempAlloc);
        queue.Add(earlier);
        MergeAdditiveNavMeshSettings(path, queue, mergeMode);
    }
    NavMeshSettings* added = NewFuzzRecordObject<NavMeshSettings>(kMemBaseObject);
    const InstanceID addedID = added->GetInstanceID();
    ReadFuzzRecordEitherOrder(*added, mode, FuzzRecordTree<NavMeshSettings>(), "NavMeshSettings", stream);

    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Add(added);
    MergeAdditiveNavMeshSettings(path, queue, mergeMode);

    if (FindLoadedObject(addedID) != nullptr || GetManagerBySlot(kNavMeshSettingsSlot) != active ||
        FindLoadedObject(active->GetInstanceID()) != active)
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
    for (const auto& [scenePath, handle] : active->GetLoadedSceneData())
    {
        if (handle == 0)
        {
            std::abort();
        }
    }
    SetManagerBySlot(kNavMeshSettingsSlot, nullptr);
    DeleteObjectNow(active);
    if (!GetNavigationManager()->GetSurfaces().empty())
    {
        std::abort();
    }
    return 0;
}
