/*
 * Stores a block of tree wind parameters and lazily derives a hash from it. The binary, remap and
 * type tree transfers pass through the one Transfer template, so they agree on the layout: the
 * name first, then the block. A read that replaces the block only marks the hash stale, and the
 * next GetParamsHash call recomputes it. The safe read also restores its earlier state if the data
 * proves corrupt.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindTransfer.h"

#include <bit>
#include <cstring>

// The block's floats enter the hash as they lie in memory, which is their stored byte order here.
static_assert(std::endian::native == std::endian::little);

// The block starts at its defaults, and the hash starts stale, so the first request computes it
// even if nothing was ever read.
SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelIdentifier label)
    : NamedObject(label)
{
    ResetSpeedTreeWindParams(m_Wind);
}

template <class TransferT>
void SpeedTreeWindAsset::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    const bool read = WindParamsTransfer::Record(transfer, m_Wind, "m_Wind");
    // Writing and remapping leave the block's hash alone. Marking it stale is needed after a read,
    // or the asset would go on sharing the simulation of its old parameters.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        if (read)
        {
            m_HashStale = true;
        }
    }
}

// For the type trees generated from a live object (GenerateTypeTree).
template void SpeedTreeWindAsset::Transfer(TypeTreeTransfer&);

void SpeedTreeWindAsset::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void SpeedTreeWindAsset::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void SpeedTreeWindAsset::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void SpeedTreeWindAsset::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void SpeedTreeWindAsset::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the name, the block and the hash as they were.
void SpeedTreeWindAsset::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The transfer writes straight into the members, so copies have to be taken first. The stale
    // flag is among them, because a partial read may already have set it.
    const EngineString name = NameForTransfer();
    const SpeedTreeWindParams wind = m_Wind;
    const bool stale = m_HashStale;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        NameForTransfer() = name;
        m_Wind = wind;
        m_HashStale = stale;
    }
}

uint32_t SpeedTreeWindAsset::GetParamsHash()
{
    if (m_HashStale)
    {
        m_ParamsHash = ComputeParamsHash(m_Wind);
        m_HashStale = false;
    }
    return m_ParamsHash;
}

// Feeding the ranges one after another gives the same CRC as one pass over their joined bytes, and
// leaves out any padding between the members. Changing the order changes the hash.
uint32_t SpeedTreeWindAsset::ComputeParamsHash(const SpeedTreeWindParams& params)
{
    uint32_t crc = CRC32Begin();
    crc = CRC32Update(crc, &params.m_sParams, sizeof(params.m_sParams));
    crc = CRC32Update(crc, params.BranchWindAnchor, sizeof(params.BranchWindAnchor));
    crc = CRC32Update(crc, &params.m_fMaxBranchLevel1Length, sizeof(params.m_fMaxBranchLevel1Length));
    crc = CRC32Update(crc, params.m_abOptions, sizeof(params.m_abOptions));
    return CRC32Finish(crc);
}
