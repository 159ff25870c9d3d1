/*
 * Keeps a terrain's splat settings, checks and serialises them, and forwards the texture work to
 * an installed table of functions. The table is published through one atomic pointer; the two
 * awake methods and DestroyBasemaps each load it and call their entry if there is one. Changed
 * material needs only set the dirty flag here, and no base map is built.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include <atomic>

namespace
{
std::atomic<const SplatDatabaseSteps*> g_Steps{nullptr};
} // namespace

void SetSplatDatabaseSteps(const SplatDatabaseSteps* steps)
{
    // The release store pairs with the acquire loads below, so a thread that sees the pointer also
    // sees the table's contents. Only the pointer is kept, so the table must outlive its use.
    g_Steps.store(steps, std::memory_order_release);
}

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_Owner(owner)
{
}

void SplatDatabase::AwakeFromLoadThreaded()
{
    // One load into a local makes the test and the call use the same table, even if another is
    // installed meanwhile.
    const SplatDatabaseSteps* steps = g_Steps.load(std::memory_order_acquire);
    if (steps != nullptr && steps->awakeFromLoadThreaded != nullptr)
    {
        steps->awakeFromLoadThreaded(*this);
    }
}

void SplatDatabase::AwakeFromLoad()
{
    const SplatDatabaseSteps* steps = g_Steps.load(std::memory_order_acquire);
    if (steps != nullptr && steps->awakeFromLoad != nullptr)
    {
        steps->awakeFromLoad(*this);
    }
}

void SplatDatabase::DestroyBasemaps()
{
    const SplatDatabaseSteps* steps = g_Steps.load(std::memory_order_acquire);
    if (steps != nullptr && steps->destroyBasemaps != nullptr)
    {
        steps->destroyBasemaps(*this);
    }
}

const char* SplatDatabase::DescribeResolutionFault() const
{
    if (m_AlphamapResolution < 1 || m_AlphamapResolution > kMaxResolution)
    {
        return "the alphamap resolution is outside 1 to 4096";
    }
    if (m_BaseMapResolution < 1 || m_BaseMapResolution > kMaxResolution)
    {
        return "the base map resolution is outside 1 to 4096";
    }
    // The product is taken in 64 bits. At a side of 4096, 16 splats need exactly 268435456 bytes
    // and pass, while 17 are refused.
    const int64_t side = m_AlphamapResolution;
    if (int64_t(m_Splats.size()) * side * side > kMaxCombinedWeightBytes)
    {
        return "its splats' weights at the alphamap resolution would take more than 256 MiB";
    }
    return nullptr;
}

void SplatDatabase::SetMaterialRequiresMetallic(bool required)
{
    if (m_MaterialRequiresMetallic != required)
    {
        m_MaterialRequiresMetallic = required;
        m_BaseMapDirty = true;
    }
}

void SplatDatabase::SetMaterialRequiresSmoothness(bool required)
{
    if (m_MaterialRequiresSmoothness != required)
    {
        m_MaterialRequiresSmoothness = required;
        m_BaseMapDirty = true;
    }
}

// The order of these calls is the serialised field order, so reordering them changes the binary
// layout. The dirty flag is not transferred and keeps its in-memory value.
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

// The template body is visible only in this source file, so each transfer type used elsewhere
// needs its instantiation here.
template void SplatDatabase::Transfer(BinaryWriteTransfer&);
template void SplatDatabase::Transfer(BinaryReadTransfer&);
template void SplatDatabase::Transfer(SwappedReadTransfer&);
template void SplatDatabase::Transfer(SafeReadTransfer&);
template void SplatDatabase::Transfer(TypeTreeTransfer&);
template void SplatDatabase::Transfer(RemapTransfer&);
