#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Terrain/TreeDatabase.h"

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

#define VORLA_TERRAIN_DETAIL_TRANSFERS(TransferT)                                                                      \
    template void DetailPrototype::Transfer(TransferT&);                                                               \
    template void DetailDatabase::Transfer(TransferT&);

VORLA_TERRAIN_DETAIL_TRANSFERS(BinaryWriteTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(BinaryReadTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(SwappedReadTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(SafeReadTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(TypeTreeTransfer)
VORLA_TERRAIN_DETAIL_TRANSFERS(RemapTransfer)
