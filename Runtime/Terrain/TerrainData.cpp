/*
 * Builds, reads, checks and tears down the terrain asset, and keeps the sorted list of game object
 * ids that use it. A reading transfer ends in a check that empties the heightmap or the detail
 * patches when their arrays disagree with the stored sizes, so later indexing can rely on them.
 * After loading, the databases are refreshed before users are told to rebuild. Notices go through
 * one process-wide handler and class id, and a user whose id no longer resolves is passed over.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <algorithm>
#include <atomic>
#include <new>

// Members are built in the order the header declares them, not the order of this list. The tree
// database comes before the detail database there, so the pointer passed on refers to a finished
// object and outlives its holder.
TerrainData::TerrainData(MemLabelIdentifier label)
    : NamedObject(label)
    , m_SplatDatabase(this)
    , m_TreeDatabase(this)
    , m_DetailDatabase(this, &m_TreeDatabase)
    , m_Heightmap(this)
    , m_Users(kMemTerrain)
{
}

Object* TerrainData::CreateInstance(MemLabelIdentifier label, int32_t)
{
    void* memory = AllocateObjectMemory(sizeof(TerrainData), 16, label);
    if (memory == nullptr)
    {
        return nullptr;
    }
    try
    {
        return new (memory) TerrainData(label);
    }
    catch (...)
    {
        // Placement new does not give the block back when the constructor throws, so it is
        // released here under the label it was allocated with.
        FreeObjectMemory(memory, label);
        throw;
    }
}

// The size check is compiled in for reading transfers alone, since it may empty what it checks and
// writing must not change the asset. It comes last because it compares members that the calls
// above have filled. The user list is not transferred, so a freshly read asset starts without
// users.
template <class TransferT>
void TerrainData::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
    }
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        CheckReadSizes();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(TerrainData)

void TerrainData::CheckReadSizes()
{
    // Every product in 64 bits: stored sizes are outside data.
    Heightmap& map = m_Heightmap;
    // Holds the first fault found; later tests are skipped once it is set. It is cleared and used
    // again for the detail patches, so a bad heightmap does not cost the asset its details, or the
    // reverse.
    EngineString fault;
    const int64_t width = map.m_Width;
    const int64_t height = map.m_Height;
    // All three at zero is a valid heightmap without samples. It needs its own case because the
    // side computed for level 0 would otherwise be compared with a width of 0.
    const bool empty = width == 0 && height == 0 && map.m_Levels == 0;
    if (!empty)
    {
        // The level must pass this range test before it is used to compute a side or a patch
        // count.
        if (map.m_Levels < 0 || map.m_Levels > Heightmap::kMaxLevels)
        {
            fault = FormatString("\"m_Levels\" is %d where 0 to %d are allowed", map.m_Levels, Heightmap::kMaxLevels);
        }
        else if (const int64_t side = Heightmap::SamplesPerSide(map.m_Levels); width != side || height != side)
        {
            fault = FormatString(
                "\"%s\" is %lld where \"m_Levels\" %d needs %lld", width != side ? "m_Width" : "m_Height",
                static_cast<long long>(width != side ? width : height), map.m_Levels, static_cast<long long>(side));
        }
    }
    if (fault.empty())
    {
        // Width and height are by now either both 0 or the side of an allowed level, so the
        // product is bounded. The empty map needs 0 samples and 0 patches, and stray array
        // contents are still caught.
        const int64_t samples = width * height;
        const int64_t patches = empty ? 0 : Heightmap::PatchCount(map.m_Levels);
        if (int64_t(map.m_Heights.size()) != samples)
        {
            fault = FormatString("\"m_Heights\" holds %zu samples where \"m_Width\" x \"m_Height\" make %lld",
                                 map.m_Heights.size(), static_cast<long long>(samples));
        }
        else if (int64_t(map.m_PrecomputedError.size()) != patches)
        {
            fault = FormatString("\"m_PrecomputedError\" holds %zu floats where %lld patches need %lld",
                                 map.m_PrecomputedError.size(), static_cast<long long>(patches),
                                 static_cast<long long>(patches));
        }
        else if (int64_t(map.m_MinMaxPatchHeights.size()) != 2 * patches)
        {
            // Two floats belong to each patch here against one in the error array: 5 patches need
            // 10 floats.
            fault = FormatString("\"m_MinMaxPatchHeights\" holds %zu floats where %lld patches need %lld",
                                 map.m_MinMaxPatchHeights.size(), static_cast<long long>(patches),
                                 static_cast<long long>(2 * patches));
        }
    }
    if (!fault.empty())
    {
        ErrorStringObject(
            FormatString("Terrain data \"%s\": %s; its heightmap is emptied", GetName(), fault.c_str()).c_str(),
            GetInstanceID());
        map.MakeEmpty();
    }

    DetailDatabase& details = m_DetailDatabase;
    fault.clear();
    const int64_t patchCount = details.m_PatchCount;
    // The sign is tested first because squaring hides it: a count of -2 would otherwise match an
    // array of 4 patches.
    if (patchCount < 0 || int64_t(details.m_Patches.size()) != patchCount * patchCount)
    {
        fault = FormatString("\"m_Patches\" holds %zu patches where \"m_PatchCount\" %lld needs %lld",
                             details.m_Patches.size(), static_cast<long long>(patchCount),
                             static_cast<long long>(patchCount < 0 ? 0 : patchCount * patchCount));
    }
    else if (!details.m_Patches.empty() &&
             (details.m_PatchSamples < 1 || details.m_PatchSamples > DetailDatabase::kMaxPatchSamples))
    {
        fault = FormatString("\"m_PatchSamples\" is %d where 1 to %d are allowed", details.m_PatchSamples,
                             DetailDatabase::kMaxPatchSamples);
    }
    else
    {
        // A patch stores one count per cell for each of its layers: 8 samples a side make 64
        // cells, so 3 layers need 192 counts. With no patches the loop does nothing, which is why
        // the sample range is not enforced then.
        const int64_t cells = int64_t(details.m_PatchSamples) * details.m_PatchSamples;
        for (size_t i = 0; i < details.m_Patches.size(); ++i)
        {
            const DetailPatch& patch = details.m_Patches[i];
            const int64_t needed = int64_t(patch.layerIndices.size()) * cells;
            if (int64_t(patch.numberOfObjects.size()) != needed)
            {
                fault = FormatString("patch %zu's \"numberOfObjects\" holds %zu counts where %zu layers of %lld "
                                     "cells need %lld",
                                     i, patch.numberOfObjects.size(), patch.layerIndices.size(),
                                     static_cast<long long>(cells), static_cast<long long>(needed));
                break;
            }
        }
    }
    if (!fault.empty())
    {
        ErrorStringObject(
            FormatString("Terrain data \"%s\": %s; its detail patches are emptied", GetName(), fault.c_str()).c_str(),
            GetInstanceID());
        // One bad patch empties the whole grid. The count goes to 0 together with the array,
        // keeping the rule that the array holds the count squared.
        details.m_Patches.clear();
        details.m_Patches.shrink_to_fit();
        details.m_PatchCount = 0;
    }
}

void TerrainData::AfterRead()
{
    m_SplatDatabase.AwakeFromLoadThreaded();
    m_DetailDatabase.AwakeFromLoadThreaded();
}

// User handlers run inside the notice, so the splats, details and tree prototypes are brought up
// to date before it. The physics height field is recreated after the users have been told.
void TerrainData::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    m_SplatDatabase.AwakeFromLoad();
    m_DetailDatabase.AwakeFromLoad();
    m_TreeDatabase.RefreshPrototypes();
    NotifyUsers(TerrainChangedFlags::RebuildAll);
    m_Heightmap.RecreatePhysicsHeightField();
}

void TerrainData::CheckConsistency()
{
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.RemoveInvalidLayers();
}

void TerrainData::CleanupBeforeDelete()
{
    // Sent first, while the basemaps, trees and atlas still exist, so that users can let go of the
    // data before its resources are released.
    NotifyUsers(TerrainChangedFlags::DataBeingDeleted);
    m_SplatDatabase.DestroyBasemaps();
    m_TreeDatabase.Cleanup();
    m_DetailDatabase.DestroyAtlas();
}

namespace
{
std::atomic<TerrainChangeHandler> g_ChangeHandler{nullptr};
std::atomic<int32_t> g_TerrainClassID{0};

int32_t UserID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

bool TerrainData::AddUser(Vorla::GameObject* user)
{
    const int32_t id = UserID(user);
    // Finds the first id not below the new one, which is both the place to look for a duplicate
    // and the place to insert. With 10, 20, 30 stored, 25 goes in before 30 and 20 is refused.
    int32_t* where = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (where != m_Users.end() && *where == id)
    {
        return false;
    }
    m_Users.insert(where, &id, &id + 1);
    return true;
}

bool TerrainData::RemoveUser(Vorla::GameObject* user)
{
    const int32_t id = UserID(user);
    int32_t* where = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    // The search may stop at a larger id: looking for 25 among 10, 20, 30 lands on 30, so equality
    // has to be tested before erasing.
    if (where == m_Users.end() || *where != id)
    {
        return false;
    }
    m_Users.erase(where);
    return true;
}

bool TerrainData::HasUser(const Object* object) const
{
    return std::binary_search(m_Users.begin(), m_Users.end(), UserID(object));
}

TerrainChangeHandler SetTerrainChangeHandler(int32_t terrainClassID, TerrainChangeHandler handler)
{
    // Stored before the handler is exchanged. The release half of that exchange pairs with the
    // acquire load in NotifyUsers, so a thread that sees the new handler also sees the class id
    // written ahead of it.
    g_TerrainClassID.store(terrainClassID, std::memory_order_relaxed);
    return g_ChangeHandler.exchange(handler, std::memory_order_acq_rel);
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // Read once, so all users in this walk are served by the same handler even if another is
    // installed meanwhile.
    const TerrainChangeHandler handler = g_ChangeHandler.load(std::memory_order_acquire);
    const int32_t terrainClassID = g_TerrainClassID.load(std::memory_order_relaxed);
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        auto* user = dynamic_cast<Vorla::GameObject*>(DereferenceInstanceID(m_Users[i]));
        if (user == nullptr)
        {
            continue;
        }
        if (handler != nullptr)
        {
            if (Vorla::Component* terrain = user->FindComponentDerivedFrom(terrainClassID))
            {
                handler(*terrain, flags);
            }
        }
        // Sent whether or not a handler is installed or the object has a terrain component, so
        // other components on the object hear of the change too.
        MessageData data;
        data.SetInt(flags, kMessageParamInt);
        user->SendMessageToComponents(kTerrainChanged, data);
    }
}
