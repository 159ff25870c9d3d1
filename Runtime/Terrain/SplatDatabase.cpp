#include "Runtime/Terrain/SplatDatabase.h"

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_Owner(owner)
{
}

template <class TransferT>
void SplatDatabase::Transfer(TransferT& transfer)
{
    TerrainTransfer::Array(transfer, m_Splats, "m_Splats");
    TerrainTransfer::Array(transfer, m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_MaterialRequiresMetallic, "m_MaterialRequiresMetallic");
    transfer.Transfer(m_MaterialRequiresSmoothness, "m_MaterialRequiresSmoothness");
    transfer.Align();
}

template void SplatDatabase::Transfer(BinaryWriteTransfer&);
template void SplatDatabase::Transfer(BinaryReadTransfer&);
template void SplatDatabase::Transfer(SwappedReadTransfer&);
template void SplatDatabase::Transfer(SafeReadTransfer&);
template void SplatDatabase::Transfer(TypeTreeTransfer&);
template void SplatDatabase::Transfer(RemapTransfer&);
