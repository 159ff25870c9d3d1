#include "Runtime/Terrain/Heightmap.h"

#include "Runtime/Terrain/TerrainTransfer.h"

Heightmap::Heightmap(TerrainData* owner)
    : m_Heights(kMemTerrain)
    , m_PrecomputedError(kMemTerrain)
    , m_MinMaxPatchHeights(kMemTerrain)
    , m_Owner(owner)
{
}

void Heightmap::MakeEmpty()
{
    m_Heights.clear();
    m_PrecomputedError.clear();
    m_MinMaxPatchHeights.clear();
    m_Width = 0;
    m_Height = 0;
    m_Levels = 0;
}

template <class TransferT>
void Heightmap::Transfer(TransferT& transfer)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        TerrainTransfer::TakeReadLabel(m_Heights, transfer.GetMemLabel());
        TerrainTransfer::TakeReadLabel(m_PrecomputedError, transfer.GetMemLabel());
        TerrainTransfer::TakeReadLabel(m_MinMaxPatchHeights, transfer.GetMemLabel());
    }
    TerrainTransfer::Array(transfer, m_Heights, "m_Heights");
    transfer.Align();
    TerrainTransfer::Array(transfer, m_PrecomputedError, "m_PrecomputedError");
    TerrainTransfer::Array(transfer, m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    // Stored before the levels, held after them.
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale", kMathRecordMetaFlag);
}

template void Heightmap::Transfer(BinaryWriteTransfer&);
template void Heightmap::Transfer(BinaryReadTransfer&);
template void Heightmap::Transfer(SwappedReadTransfer&);
template void Heightmap::Transfer(SafeReadTransfer&);
template void Heightmap::Transfer(TypeTreeTransfer&);
template void Heightmap::Transfer(RemapTransfer&);
