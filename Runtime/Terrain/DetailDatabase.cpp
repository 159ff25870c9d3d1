/*
 * Serializes a terrain's detail layers and prototypes, answers questions about single patches and
 * removes layers whose prototype is gone. The tree instances and prototypes travel in the same
 * record, although the TreeDatabase holds them. Work on loading and on the atlas goes to an
 * optional table of callbacks; without a table, or with an empty entry, only the database's own
 * fields change.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <atomic>

namespace
{
// Only the pointer is kept, so the table must stay alive as long as it is installed.
std::atomic<const DetailDatabaseSteps*> g_DetailSteps{nullptr};

// The acquire pairs with the release in SetDetailDatabaseSteps: a thread that sees the pointer
// also sees the entries filled in before it was set. Callers load once and then test and call
// through that copy, so a table replaced meanwhile cannot come between the check and the call.
const DetailDatabaseSteps* DetailSteps()
{
    return g_DetailSteps.load(std::memory_order_acquire);
}
} // namespace

void SetDetailDatabaseSteps(const DetailDatabaseSteps* steps)
{
    g_DetailSteps.store(steps, std::memory_order_release);
}

template <class TransferT>
void DetailPrototype::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kVersion);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    TerrainTransfer::Color(transfer, healthyColor, "healthyColor");
    TerrainTransfer::Color(transfer, dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Stands after the field reads because it needs the prototype reference and has to overwrite
    // the usePrototypeMesh just read.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The first version kept no mesh switch that can be trusted: a prototype that resolves
        // means a mesh.
        if (transfer.FileVersionEquals(1))
        {
            usePrototypeMesh = DereferenceInstanceID(prototype.GetInstanceID()) != nullptr ? 1 : 0;
        }
    }
}

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_Owner(owner)
    , m_Trees(trees)
{
}

DetailDatabase::~DetailDatabase() = default;

void DetailDatabase::AwakeFromLoadThreaded()
{
    // Set before the callback, which therefore finds the prototypes marked, and set even when no
    // callback is installed.
    m_PrototypesDirty = true;
    if (const DetailDatabaseSteps* steps = DetailSteps(); steps != nullptr && steps->awakeFromLoadThreaded != nullptr)
    {
        steps->awakeFromLoadThreaded(*this);
    }
}

void DetailDatabase::AwakeFromLoad()
{
    if (const DetailDatabaseSteps* steps = DetailSteps(); steps != nullptr && steps->awakeFromLoad != nullptr)
    {
        steps->awakeFromLoad(*this);
    }
}

void DetailDatabase::DestroyAtlas()
{
    if (const DetailDatabaseSteps* steps = DetailSteps(); steps != nullptr && steps->destroyAtlas != nullptr)
    {
        steps->destroyAtlas(*this);
    }
    // Dropped after the callback, so that it can still read the pending rectangles.
    m_PendingAtlasRects.reset();
}

// Compacts each patch in place, moving layer indices and their blocks of counts together. With 2
// prototypes, 4 cells and layers {0, 5, 1}, layer 5 is dropped, layer 1 moves to slot 1 and its
// counts from 8..11 to 4..7; the arrays then shrink to 2 and 8 entries.
void DetailDatabase::RemoveInvalidLayers()
{
    const size_t prototypes = m_DetailPrototypes.size();
    // Clamped first, as a negative sample count would turn into a huge size_t.
    const size_t cells = size_t(std::max(m_PatchSamples, 0)) * size_t(std::max(m_PatchSamples, 0));
    // One flag for each possible uint8_t layer, so a layer found in many patches is reported once.
    bool removed[256] = {};
    for (DetailPatch& patch : m_Patches)
    {
        size_t kept = 0;
        for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        {
            const uint8_t layer = patch.layerIndices[k];
            if (layer >= prototypes)
            {
                removed[layer] = true;
                continue;
            }
            if (kept != k)
            {
                patch.layerIndices[kept] = layer;
                // The read checks promise cells counts a layer; a patch that breaks it keeps its counts.
                if ((k + 1) * cells <= patch.numberOfObjects.size())
                {
                    // kept is below k here, so the target block ends no later than the source
                    // begins and no unread counts are overwritten.
                    std::copy_n(patch.numberOfObjects.begin() + k * cells, cells,
                                patch.numberOfObjects.begin() + kept * cells);
                }
            }
            ++kept;
        }
        if (kept != patch.layerIndices.size())
        {
            patch.layerIndices.resize_uninitialized(kept);
            // The minimum keeps a patch with too few counts from growing by uninitialized ones.
            patch.numberOfObjects.resize_uninitialized(std::min(patch.numberOfObjects.size(), kept * cells));
        }
    }
    const int32_t owner = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    for (int32_t layer = 0; layer < 256; ++layer)
    {
        if (removed[layer])
        {
            ErrorStringObject(FormatString("Detail removed: invalid detail layer %d", layer).c_str(), owner);
        }
    }
}

// Positions outside the grid count as empty. Patches lie row by row: with a patch count of 4, (1,
// 2) is index 9. The size check covers an m_Patches shorter than the grid promises.
bool DetailDatabase::IsPatchEmpty(int32_t px, int32_t pz) const
{
    if (px < 0 || pz < 0 || px >= m_PatchCount || pz >= m_PatchCount)
    {
        return true;
    }
    const size_t index = size_t(px) + size_t(pz) * size_t(m_PatchCount);
    return index >= m_Patches.size() || m_Patches[index].numberOfObjects.empty();
}

// Uses the same index as IsPatchEmpty, but a patch outside the grid or the array counts as
// unchanged.
bool DetailDatabase::IsPatchChanged(int32_t px, int32_t pz) const
{
    if (px < 0 || pz < 0 || px >= m_PatchCount || pz >= m_PatchCount)
    {
        return false;
    }
    const size_t index = size_t(px) + size_t(pz) * size_t(m_PatchCount);
    return index < m_Patches.size() && m_Patches[index].dirty;
}

// One sequence of calls serves reading, writing, type trees and remapping, so a change here alters
// all of them together. m_Trees is used without a check and must be set and alive for any
// transfer.
template <class TransferT>
void DetailDatabase::Transfer(TransferT& transfer)
{
    TerrainTransfer::Array(transfer, m_Patches, "m_Patches");
    TerrainTransfer::Array(transfer, m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    TerrainTransfer::Array(transfer, m_RandomRotations, "m_RandomRotations");
    TerrainTransfer::Color(transfer, m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    TerrainTransfer::Array(transfer, m_Trees->m_Instances, "m_TreeInstances");
    TerrainTransfer::Array(transfer, m_Trees->m_TreePrototypes, "m_TreePrototypes");
    TerrainTransfer::Array(transfer, m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

// The template bodies exist only in this file, so each transfer type needs its line below; a type
// without one would fail at link time.
#define VORLA_TERRAIN_DETAIL_TRANSFERS(TransferT)                                                                      \
    template void DetailPrototype::Transfer(TransferT&);                                                               \
    template void DetailDatabase::Transfer(TransferT&);

VORLA_TERRAIN_DETAIL_TRANSFERS(BinaryWriteTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(BinaryReadTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(SwappedReadTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(SafeReadTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(TypeTreeTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(RemapTransfer)
