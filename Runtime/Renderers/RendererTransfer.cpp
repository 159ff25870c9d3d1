/*
 * Moves the renderer's fields through a transfer, with one template serving writing, reading,
 * type-tree building and reference remapping. The order of the Transfer and Align calls is the
 * record's layout, so moving or adding a field here changes the stored form for writers and
 * readers together. Fields whose form in memory differs from the stored one pass through a local,
 * which is then copied back to the member.
 */
#include "Runtime/Renderers/RendererTransfer.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

#include <type_traits>

namespace
{
// The stored form of a material slot. The material classes sit beside this module, so the slots
// are transferred through this stand-in type that carries the same type name.
struct StoredMaterialReference;
} // namespace

VORLA_PPTR_TYPE_STRING(StoredMaterialReference, "Material")

template <class TransferT>
void Renderer::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_Switches.enabled, "m_Enabled", 1);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    transfer.Transfer(m_LightmapIndex[0], "m_LightmapIndex", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndex[1], "m_LightmapIndexDynamic", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset[0], "m_LightmapTilingOffset",
                      kRendererLightmapMetaFlags | kMathRecordMetaFlag);
    transfer.Transfer(m_LightmapTilingOffset[1], "m_LightmapTilingOffsetDynamic",
                      kRendererLightmapMetaFlags | kMathRecordMetaFlag);
    // The loop carries the instance IDs over one at a time, since the stored array has its own
    // element type. It also fills every slot that the uninitialised resize left without a value
    // before the transfer reads it.
    dynamic_array<PPtr<StoredMaterialReference>> materials(kMemTempAlloc);
    materials.resize_uninitialized(m_Materials.size());
    for (size_t i = 0; i < m_Materials.size(); ++i)
    {
        materials[i] = PPtr<StoredMaterialReference>(m_Materials[i].GetInstanceID());
    }
    transfer.Transfer(materials, "m_Materials");
    // The size comes from the temporary because a read may bring a different number of slots. For
    // the other kinds m_Materials stays as it is.
    if constexpr (kIsReadingTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>)
    {
        m_Materials.resize_uninitialized(materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
        {
            m_Materials[i] = PPtr<Material>(materials[i].GetInstanceID());
        }
    }
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    // Stored as a flag; every kind that stores into the fields (and the remap) normalises it.
    bool useLightProbes = m_LightProbeUsage != 0;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    // A usage of 3, for example, becomes true and comes back as 1.
    if constexpr (kIsReadingTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>)
    {
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    }
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    // The member is a bare instance ID, so a typed reference is built around it. The copy back
    // runs for every kind and stores whatever ID the transfer left.
    PPtr<Transform> probeAnchor(m_ProbeAnchor);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    m_ProbeAnchor = probeAnchor.GetInstanceID();
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Renderer)

// For the renderer kinds, whose records start with the renderer's.
template void Renderer::Transfer(BinaryWriteTransfer&);
template void Renderer::Transfer(BinaryReadTransfer&);
template void Renderer::Transfer(SwappedReadTransfer&);
template void Renderer::Transfer(SafeReadTransfer&);
template void Renderer::Transfer(TypeTreeTransfer&);
template void Renderer::Transfer(RemapTransfer&);
