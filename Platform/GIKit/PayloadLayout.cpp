/*
 * Turns the raw blocks of precomputed objects into typed views that point into the same memory, so
 * a view lasts only as long as its object. A validator clears the view, copies the header and
 * checks its counts where there are any, then takes the arrays off each block with a BlockCursor.
 * Apart from leading counts, nothing in a block is read until the cursor has ended exactly at the
 * block's end. Only then are indices, ranges and floats walked. SystemCorePayloadSize states the
 * core's layout as a byte count.
 */
#include "Platform/GIKit/PayloadLayout.h"

#include <cmath>
#include <cstring>

namespace VorlaGI
{
namespace
{
// Hands out consecutive arrays of a block, each checked against what is left of it.
class BlockCursor
{
public:
    // A null block and one with a zero or negative length both count as empty, so a missing block
    // behaves like one with no bytes.
    explicit BlockCursor(const DataBlock& block)
        : m_Bytes(static_cast<const uint8_t*>(block.data))
        , m_Length(block.data != nullptr && block.length > 0 ? uint64_t(block.length) : 0)
    {
    }

    // Advances only on success. A failure is remembered and makes later calls return null, so a
    // caller can take several arrays and test once at the end.
    template <class T>
    const T* Take(uint64_t count)
    {
        // Zero items can't cause a failure, even on a null block, which lets an absent block stand
        // for an empty array. The pointer may be null or sit at the block's end, so it must not be
        // read.
        if (count == 0)
        {
            return m_Failed || m_Bytes == nullptr ? nullptr : reinterpret_cast<const T*>(m_Bytes + m_Offset);
        }
        // Dividing the bytes left avoids the overflow that count * sizeof(T) could have. With 20
        // bytes left and 8-byte records, 20 / 8 is 2, so a count of 3 fails.
        if (m_Failed || m_Bytes == nullptr || count > (m_Length - m_Offset) / sizeof(T))
        {
            m_Failed = true;
            return nullptr;
        }
        const T* items = reinterpret_cast<const T*>(m_Bytes + m_Offset);
        m_Offset += count * sizeof(T);
        return items;
    }

    // True when every array was there and the block holds nothing more.
    bool Exhausted() const { return !m_Failed && m_Offset == m_Length; }

    bool Failed() const { return m_Failed; }

private:
    const uint8_t* m_Bytes;
    uint64_t m_Length;
    uint64_t m_Offset = 0;
    bool m_Failed = false;
};

bool Finite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
        {
            return false;
        }
    }
    return true;
}

// Gives the header its own aligned storage. The static_asserts in PayloadLayout.h tie
// sizeof(Header) to the size of the object's header bytes.
template <class Header, class T>
void CopyHeader(const T& object, Header& header)
{
    std::memcpy(&header, object.header, sizeof(Header));
}

bool ValidSystems(const Guid* systems, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (systems[i].IsZero())
        {
            return false;
        }
    }
    return true;
}
} // namespace

// The counts must already be known to be non-negative, since a negative one would turn into a huge
// unsigned value. The albedo grid is half the output on each side, rounded down: a 5 x 3 output
// has 15 texels and 2 x 1 = 2 albedo texels. There is one offset more than there are clusters.
uint64_t SystemCorePayloadSize(const SystemCoreHeader& header)
{
    const uint64_t texels = uint64_t(header.outputWidth) * uint64_t(header.outputHeight);
    const uint64_t albedoTexels = uint64_t(header.outputWidth / 2) * uint64_t(header.outputHeight / 2);
    return uint64_t(header.systemCount) * sizeof(Guid) + uint64_t(header.clusterCount) * sizeof(ClusterRecord) +
           (uint64_t(header.clusterCount) + 1) * sizeof(uint32_t) +
           uint64_t(header.transferCount) * sizeof(TransferRecord) + texels * sizeof(TexelRange) +
           uint64_t(header.weightCount) * sizeof(TexelWeight) + albedoTexels * sizeof(uint32_t);
}

bool ValidateInputWorkspace(const InputWorkspace* object, InputWorkspaceView& view)
{
    // Cleared first so that a failed call can't leave pointers from an earlier object in the view.
    view = InputWorkspaceView{};
    if (object == nullptr)
    {
        return false;
    }
    CopyHeader(*object, view.header);
    BlockCursor points(object->blocks[kWorkspacePointsBlock]);
    const CountPrefix* prefix = points.Take<CountPrefix>(1);
    if (prefix == nullptr || prefix->count < 0)
    {
        return false;
    }
    // With a short block this is null while the count is not zero, so Exhausted has to be tested
    // before the loop reads a point.
    view.points = points.Take<SamplePointRecord>(uint64_t(prefix->count));
    if (!points.Exhausted())
    {
        return false;
    }
    for (int32_t i = 0; i < prefix->count; ++i)
    {
        const SamplePointRecord& point = view.points[i];
        if (!Finite(point.position, 3) || !Finite(point.normal, 3) || !std::isfinite(point.skyVisibility))
        {
            return false;
        }
    }
    const DataBlock& debugBlock = object->blocks[kWorkspaceDebugBlock];
    if (debugBlock.data != nullptr)
    {
        BlockCursor debug(debugBlock);
        const CountPrefix* debugPrefix = debug.Take<CountPrefix>(1);
        if (debugPrefix == nullptr || debugPrefix->count != prefix->count)
        {
            return false;
        }
        view.debugPoints = debug.Take<DebugPointRecord>(uint64_t(prefix->count));
        if (!debug.Exhausted())
        {
            return false;
        }
    }
    // Set last, so the count stays 0 after a failure even if the pointers were filled.
    view.pointCount = prefix->count;
    return true;
}

bool ValidateRadSystemCore(const RadSystemCore* object, SystemCoreView& view)
{
    view = SystemCoreView{};
    if (object == nullptr)
    {
        return false;
    }
    CopyHeader(*object, view.header);
    const SystemCoreHeader& h = view.header;
    // These limits come before the size sum, which needs non-negative counts. At least one system
    // is required because slot 0 is compared with the header's own guid below.
    if (h.system.IsZero() || h.outputWidth < 1 || h.outputHeight < 1 || h.outputWidth > kMaxOutputSide ||
        h.outputHeight > kMaxOutputSide || h.environmentResolution < 1 ||
        h.environmentResolution > kMaxEnvironmentResolution || h.clusterCount < 0 || h.transferCount < 0 ||
        h.weightCount < 0 || h.systemCount < 1)
    {
        return false;
    }
    const DataBlock& block = object->blocks[kCorePayloadBlock];
    if (block.data == nullptr || uint64_t(block.length) != SystemCorePayloadSize(h))
    {
        return false;
    }
    // The order of these calls is the layout itself and has to match the order in which MakeSystem
    // appends the arrays.
    BlockCursor cursor(block);
    view.systems = cursor.Take<Guid>(uint64_t(h.systemCount));
    view.clusters = cursor.Take<ClusterRecord>(uint64_t(h.clusterCount));
    view.transferOffsets = cursor.Take<uint32_t>(uint64_t(h.clusterCount) + 1);
    view.transfers = cursor.Take<TransferRecord>(uint64_t(h.transferCount));
    const uint64_t texelCount = uint64_t(h.outputWidth) * uint64_t(h.outputHeight);
    view.texels = cursor.Take<TexelRange>(texelCount);
    view.weights = cursor.Take<TexelWeight>(uint64_t(h.weightCount));
    view.albedoWidth = h.outputWidth / 2;
    view.albedoHeight = h.outputHeight / 2;
    view.albedoClusters = cursor.Take<uint32_t>(uint64_t(view.albedoWidth) * uint64_t(view.albedoHeight));
    // Exhausted goes first: the condition stops there on failure, so systems[0] is read only when
    // the array exists.
    if (!cursor.Exhausted() || view.systems[0] != h.system || !ValidSystems(view.systems, h.systemCount))
    {
        return false;
    }
    const uint32_t clusterCount = uint32_t(h.clusterCount);
    for (uint32_t c = 0; c < clusterCount; ++c)
    {
        const ClusterRecord& cluster = view.clusters[c];
        if (!Finite(cluster.centre, 3) || !Finite(cluster.halfU, 3) || !Finite(cluster.halfV, 3) ||
            !Finite(cluster.normal, 3) || !std::isfinite(cluster.area) || cluster.area < 0.0f ||
            !Finite(cluster.albedo, 3) || !Finite(cluster.emission, 3))
        {
            return false;
        }
    }
    // Offsets start at 0, never fall and end at the transfer count.
    if (view.transferOffsets[0] != 0 || view.transferOffsets[clusterCount] != uint32_t(h.transferCount))
    {
        return false;
    }
    // Cluster c owns the transfers from offsets[c] up to, but not including, offsets[c + 1].
    // Offsets 0, 2, 2, 5 pass and give the middle cluster none; 0, 3, 2 would give the second
    // cluster a negative range.
    for (uint32_t c = 0; c < clusterCount; ++c)
    {
        if (view.transferOffsets[c] > view.transferOffsets[c + 1])
        {
            return false;
        }
    }
    for (int32_t t = 0; t < h.transferCount; ++t)
    {
        const TransferRecord& transfer = view.transfers[t];
        // Only slot 0's cluster index can be compared with a count held here. Other slots index
        // clusters of other systems, whose counts aren't stored in this object, so success says
        // nothing about those indices.
        if (transfer.system >= uint32_t(h.systemCount) || !std::isfinite(transfer.factor) || transfer.factor < 0.0f ||
            (transfer.system == 0 && transfer.cluster >= clusterCount))
        {
            return false;
        }
    }
    for (uint64_t t = 0; t < texelCount; ++t)
    {
        const TexelRange& range = view.texels[t];
        // Adding in 64 bits matters: first 4294967295 with count 1 would wrap to 0 in 32 bits and
        // pass.
        if (uint64_t(range.first) + uint64_t(range.count) > uint64_t(h.weightCount))
        {
            return false;
        }
    }
    for (int32_t w = 0; w < h.weightCount; ++w)
    {
        if (view.weights[w].cluster >= clusterCount || !std::isfinite(view.weights[w].weight))
        {
            return false;
        }
    }
    const uint64_t albedoCount = uint64_t(view.albedoWidth) * uint64_t(view.albedoHeight);
    for (uint64_t a = 0; a < albedoCount; ++a)
    {
        // kNoCluster lies above any cluster count, so it has to be let through before the bound is
        // tested.
        if (view.albedoClusters[a] != kNoCluster && view.albedoClusters[a] >= clusterCount)
        {
            return false;
        }
    }
    return true;
}

bool ValidateTextureAlbedoWorkspaceMaterialData(const TextureAlbedoWorkspaceMaterialData* object, AlbedoDataView& view)
{
    view = AlbedoDataView{};
    if (object == nullptr)
    {
        return false;
    }
    CopyHeader(*object, view.header);
    BlockCursor prefixCursor(object->blocks[kAlbedoPrefixBlock]);
    const AlbedoDataPrefix* prefix = prefixCursor.Take<AlbedoDataPrefix>(1);
    if (prefix == nullptr || !prefixCursor.Exhausted() || prefix->width < 0 || prefix->height < 0 ||
        prefix->width > kMaxOutputSide || prefix->height > kMaxOutputSide || prefix->materialCount < 0 ||
        prefix->indexCount < 0)
    {
        return false;
    }
    view.prefix = *prefix;
    const DataBlock& materialBlock = object->blocks[kAlbedoMaterialBlock];
    // Without a material block the call succeeds with null materials and indices, while the prefix
    // may still hold non-zero counts. Readers must test the pointers, not the counts.
    if (materialBlock.data == nullptr)
    {
        return true;
    }
    BlockCursor cursor(materialBlock);
    const MaterialRecord* materials = cursor.Take<MaterialRecord>(uint64_t(prefix->materialCount));
    const uint32_t* indices = cursor.Take<uint32_t>(uint64_t(prefix->indexCount));
    if (!cursor.Exhausted())
    {
        return false;
    }
    for (int32_t m = 0; m < prefix->materialCount; ++m)
    {
        if (uint64_t(materials[m].first) + uint64_t(materials[m].count) > uint64_t(prefix->indexCount))
        {
            return false;
        }
    }
    const uint64_t texels = uint64_t(prefix->width) * uint64_t(prefix->height);
    for (int32_t i = 0; i < prefix->indexCount; ++i)
    {
        if (indices[i] >= texels)
        {
            return false;
        }
    }
    view.materials = materials;
    view.indices = indices;
    return true;
}

bool ValidateRadProbeSetCore(const RadProbeSetCore* object, ProbeSetView& view)
{
    view = ProbeSetView{};
    if (object == nullptr)
    {
        return false;
    }
    CopyHeader(*object, view.header);
    const ProbeSetHeader& h = view.header;
    if (h.probeSet.IsZero() || h.probeCount < 0 || h.systemCount < 0 || h.entryCount < 0 ||
        h.environmentResolution < 1 || h.environmentResolution > kMaxEnvironmentResolution)
    {
        return false;
    }
    BlockCursor systems(object->blocks[kProbeSystemsBlock]);
    BlockCursor positions(object->blocks[kProbePositionsBlock]);
    // The offsets hold one element even for zero probes, so this block can't be absent. The other
    // four can be when their counts are zero.
    BlockCursor offsets(object->blocks[kProbeOffsetsBlock]);
    BlockCursor entries(object->blocks[kProbeEntriesBlock]);
    BlockCursor environment(object->blocks[kProbeEnvironmentBlock]);
    view.systems = systems.Take<Guid>(uint64_t(h.systemCount));
    view.positions = positions.Take<float>(uint64_t(h.probeCount) * 3);
    view.offsets = offsets.Take<uint32_t>(uint64_t(h.probeCount) + 1);
    view.entries = entries.Take<ProbeEntry>(uint64_t(h.entryCount));
    view.environment = environment.Take<float>(uint64_t(h.probeCount) * kProbeEnvironmentWeights);
    if (!systems.Exhausted() || !positions.Exhausted() || !offsets.Exhausted() || !entries.Exhausted() ||
        !environment.Exhausted() || !ValidSystems(view.systems, h.systemCount))
    {
        // Leaves no half-filled set of pointers behind. h refers into the view, so its counts are
        // gone after this line.
        view = ProbeSetView{};
        return false;
    }
    if (!Finite(view.positions, h.probeCount * 3) ||
        !Finite(view.environment, h.probeCount * kProbeEnvironmentWeights) || view.offsets[0] != 0 ||
        view.offsets[h.probeCount] != uint32_t(h.entryCount))
    {
        return false;
    }
    for (int32_t p = 0; p < h.probeCount; ++p)
    {
        if (view.offsets[p] > view.offsets[p + 1])
        {
            return false;
        }
    }
    for (int32_t e = 0; e < h.entryCount; ++e)
    {
        // The cluster index is left to the reader, since the probe set does not store how many
        // clusters a system has.
        if (view.entries[e].system >= uint32_t(h.systemCount) || !Finite(view.entries[e].weights, 4))
        {
            return false;
        }
    }
    return true;
}

bool ValidateRadCubeMapCore(const RadCubeMapCore* object, CubeMapView& view)
{
    view = CubeMapView{};
    if (object == nullptr)
    {
        return false;
    }
    CopyHeader(*object, view.header);
    const CubeMapHeader& h = view.header;
    if (h.cubeMap.IsZero() || h.resolution < 1 || h.resolution > kMaxCubeMapResolution || h.systemCount < 0 ||
        h.environmentResolution < 1 || h.environmentResolution > kMaxEnvironmentResolution || !Finite(h.position, 3))
    {
        return false;
    }
    BlockCursor systems(object->blocks[kCubeSystemsBlock]);
    BlockCursor texels(object->blocks[kCubeTexelsBlock]);
    view.systems = systems.Take<Guid>(uint64_t(h.systemCount));
    // Six square faces: resolution 256, the largest allowed, gives 6 x 65536 = 393216 texels.
    const uint64_t texelCount = 6 * uint64_t(h.resolution) * uint64_t(h.resolution);
    view.texels = texels.Take<CubeTexelRecord>(texelCount);
    if (!systems.Exhausted() || !texels.Exhausted() || !ValidSystems(view.systems, h.systemCount))
    {
        return false;
    }
    for (uint64_t t = 0; t < texelCount; ++t)
    {
        const CubeTexelRecord& texel = view.texels[t];
        // Both marker values are larger than any int32_t system count, so they are excused before
        // the bound is tested.
        if (texel.system != kEnvironmentSource && texel.system != kBlockedSource &&
            texel.system >= uint32_t(h.systemCount))
        {
            return false;
        }
    }
    return true;
}

bool ValidateVisibilityData(const VisibilityData* object, VisibilityView& view)
{
    view = VisibilityView{};
    if (object == nullptr || object->length < 0)
    {
        return false;
    }
    // Presents the object's bytes as a block so the cursor can walk them. The const_cast only
    // suits the block's pointer type; the cursor reads and never writes.
    DataBlock block;
    block.length = object->length;
    block.data = const_cast<uint8_t*>(object->Bytes());
    BlockCursor cursor(block);
    const CountPrefix* prefix = cursor.Take<CountPrefix>(1);
    if (prefix == nullptr || prefix->count < 0)
    {
        return false;
    }
    const OccluderQuad* quads = cursor.Take<OccluderQuad>(uint64_t(prefix->count));
    if (!cursor.Exhausted())
    {
        return false;
    }
    for (int32_t q = 0; q < prefix->count; ++q)
    {
        if (!Finite(quads[q].origin, 3) || !Finite(quads[q].edgeU, 3) || !Finite(quads[q].edgeV, 3))
        {
            return false;
        }
    }
    view.quadCount = prefix->count;
    view.quads = quads;
    return true;
}
} // namespace VorlaGI
