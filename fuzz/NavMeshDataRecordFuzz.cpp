// The navigation assets from arbitrary bytes: a navigation mesh data asset, the area table, the
// navigation settings and the old asset type through the binary, byte-swapped and checked reads;
// the data asset is then loaded into the engine's navigation manager beside a well-formed asset,
// heights are sampled around it and it is deleted again, which must leave only the other surface.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read in either byte
// order; bits 2-3: which record, 0 and 1 the data asset, 2 the areas, 3 the settings or the old
// asset by bit 4), then the record's bytes.
#include "FuzzRecordStream.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <cmath>
#include <cstdlib>

namespace
{
NavMeshData* g_Resident = nullptr;

template <class T>
void ReadRecord(uint8_t mode, const char* className, FuzzRecordStream& stream)
{
    T* object = NewFuzzRecordObject<T>(kMemBaseObject);
    ReadFuzzRecordEitherOrder(*object, mode, FuzzRecordTree<T>(), className, stream);
    DeleteObjectNow(object);
}

void LoadAndSample(NavMeshData& data)
{
    NavigationManager& manager = *GetNavigationManager();
    const int32_t id = manager.LoadNavMeshData(data);
    if (HeightMeshQuery* query = manager.GetHeightMeshQuery())
    {
        for (float x : {-1.0f, 0.5f, 3.0f, 7.5f})
        {
            for (float z : {-1.0f, 2.0f, 6.0f})
            {
                Vector3f position(x, 1.0f, z);
                query->sampleHeight(position);
            }
        }
    }
    if (id != 0)
    {
        dynamic_array<NavTileBounds> bounds(kMemTempAlloc);
        manager.CollectTileBounds(bounds);
        for (const NavTileBounds& tile : bounds)
        {
            manager.FindBakedTile(tile.surfaceId, tile.x, tile.y);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    if (GetNavigationManager() == nullptr)
    {
        CreateNavigationManager();
    }
    GenerateFuzzRecordTree<NavMeshData>("NavMeshData", kMemBaseObject);
    GenerateFuzzRecordTree<NavMeshAreas>("NavMeshAreas", kMemBaseObject);
    GenerateFuzzRecordTree<NavMeshSettings>("NavMeshSettings", kMemBaseObject);
    GenerateFuzzRecordTree<NavMeshObsolete>("NavMeshObsolete", kMemBaseObject);
    NavMeshDataRecipe recipe;
    recipe.layout.squaresPerSide = 2;
    recipe.layout.tilesX = 2;
    recipe.heightMesh = true;
    g_Resident = BuildNavMeshData(recipe, "Resident");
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
    NavigationManager& manager = *GetNavigationManager();
    switch ((mode >> 2) & 3)
    {
        case 2:
            ReadRecord<NavMeshAreas>(mode, "NavMeshAreas", stream);
            return 0;
        case 3:
            if ((mode & 16) != 0)
            {
                ReadRecord<NavMeshObsolete>(mode, "NavMeshObsolete", stream);
            }
            else
            {
                ReadRecord<NavMeshSettings>(mode, "NavMeshSettings", stream);
            }
            return 0;
        default:
            break;
    }
    const bool resident = manager.LoadNavMeshData(*g_Resident) != 0;
    NavMeshData* asset = NewFuzzRecordObject<NavMeshData>(kMemBaseObject);
    ReadFuzzRecordEitherOrder(*asset, mode, FuzzRecordTree<NavMeshData>(), "NavMeshData", stream);
    LoadAndSample(*asset);
    DeleteObjectNow(asset);
    for (const auto& [id, surface] : manager.GetSurfaces())
    {
        if (surface.asset != g_Resident)
        {
            std::abort();
        }
    }
    manager.RemoveData(g_Resident);
    if (!resident || manager.GetNavMesh() != nullptr)
    {
        std::abort();
    }
    return 0;
}
