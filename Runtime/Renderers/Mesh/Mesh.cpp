/*
 * Holds a mesh's vertex, index and skin data in a reference-counted block that can be shared with
 * other holders. Methods that write to the block call UnshareData first, so other holders keep
 * what they acquired. Layout changes go through ResizeVertices, and the dirty flags and user
 * messages tell the rest of the engine that buffers or bounds need renewing. Colours may be stored
 * in the device's byte order, which m_ColorsInDeviceOrder records and the colour getters undo in
 * their output. CleanupBeforeDelete ends the mesh's use: it gives up the data block and the
 * handle.
 */
#include "Runtime/Renderers/Mesh/Mesh.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Pools/HandleAllocator.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
HandleAllocator* g_MeshHandleAllocator = nullptr;

void CreateMeshHandleAllocator()
{
    // The object is built by placement new in labelled memory, so it must be destroyed by an
    // explicit destructor call and a free with the same label, as DestroyMeshHandleAllocator does.
    void* memory = MemAllocLabelled(sizeof(HandleAllocator), kMemGeometry, alignof(HandleAllocator), "", __LINE__);
    g_MeshHandleAllocator = new (memory) HandleAllocator(kMemGeometry);
}

void DestroyMeshHandleAllocator()
{
    if (g_MeshHandleAllocator != nullptr)
    {
        g_MeshHandleAllocator->~HandleAllocator();
        MemFreeLabelled(g_MeshHandleAllocator, kMemGeometry);
        // Meshes may be cleaned up after this point; they test the pointer and skip the free when
        // it is null.
        g_MeshHandleAllocator = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_MeshHandleCallbacks(&CreateMeshHandleAllocator, &DestroyMeshHandleAllocator, 0);

// Registers the class during static initialization, as a side effect of setting the flag.
const bool g_MeshClassProvided = []
{
    Mesh::RegisterClass();
    return true;
}();

// A stream-0 layout of one channel over a caller's array, as the destination of a read-out.
SingleChannelSource DescribeOutput(void* array, uint32_t vertexCount, int channel, uint8_t format, uint8_t dimension)
{
    return DescribeSingleChannelSource(array, vertexCount, channel, format, dimension);
}
} // namespace

HandleAllocator* GetMeshHandleAllocator()
{
    return g_MeshHandleAllocator;
}

void Mesh::RegisterClass()
{
    RegisterClassImplementation(
        kClassID, ClassImplementation{&ProduceObject<Mesh>, int32_t(sizeof(Mesh)), nullptr, nullptr, nullptr});
}

Mesh::Mesh(MemLabelIdentifier label, int32_t)
    : NamedObject(label)
    , m_SharedMeshData(SharedMeshData::Create(label))
    , m_SubMeshes(label)
    , m_Shapes(label)
    , m_BoneNameHashes(label)
    , m_BoneBoundsCache(label)
    , m_Users(this)
{
    // A new mesh starts with one default submesh.
    m_SubMeshes.emplace_back();
}

Mesh::~Mesh()
{
    // Null when CleanupBeforeDelete has already released the block, so the reference is dropped
    // only once.
    if (m_SharedMeshData != nullptr)
    {
        m_SharedMeshData->Release();
    }
}

void Mesh::AfterRead()
{
    m_Collision.AfterRead(*this);
}

void Mesh::AfterLoad(int32_t)
{
    m_Collision.AfterLoad();
    // The readable flag is passed as it stands, so loading never changes it.
    UploadAndReleaseCpuData(!m_IsReadable);
    // Handle 0 means none. A mesh that is loaded again keeps the handle it has, and none is
    // assigned while the allocator does not exist.
    if (m_RuntimeHandle == 0 && g_MeshHandleAllocator != nullptr)
    {
        m_RuntimeHandle = g_MeshHandleAllocator->Allocate();
    }
}

// Users are told first, while the data block and handle still exist, and only then are the lists
// cleared and the resources released. Afterwards m_SharedMeshData is null, so methods that
// dereference it without a test, such as UnshareData, must not be called any more.
void Mesh::CleanupBeforeDelete()
{
    NotifyUsers(kDidModifyMeshDelete);
    m_Users.Clear();
    m_IntermediateUsers.Notify(IntermediateUserList::kSourceDestroyed);
    m_IntermediateUsers.Clear();
    m_Collision.Clear();
    ReleaseGpuBuffers();
    m_VertexFormat = nullptr;
    ReleaseSkinBuffers();
    m_VerticesDirty = true;
    m_IndicesDirty = true;
    if (m_SharedMeshData != nullptr)
    {
        m_SharedMeshData->Release();
        m_SharedMeshData = nullptr;
    }
    if (m_RuntimeHandle != 0 && g_MeshHandleAllocator != nullptr)
    {
        g_MeshHandleAllocator->Free(m_RuntimeHandle);
    }
    m_RuntimeHandle = 0;
}

// Copy on write: a sole owner keeps its block, otherwise the mesh switches to a copy. With a count
// of 2, the old block loses this mesh's reference and stays with the other holder. References or
// pointers into the data taken before this call may refer to the old block afterwards.
void Mesh::UnshareData()
{
    if (m_SharedMeshData->GetRefCount() == 1)
    {
        return;
    }
    // Copied before the release, because another holder could let go in the meantime and the
    // release could then free the source.
    SharedMeshData* copy = SharedMeshData::CreateCopy(*m_SharedMeshData);
    m_SharedMeshData->Release();
    m_SharedMeshData = copy;
}

// The caller gets its own reference and must release it. While it is held, the next UnshareData
// makes a copy, so the acquired block does not receive the mesh's later edits.
SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedMeshData->AddRef();
    return m_SharedMeshData;
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetPointer(this, kClassID);
    m_Users.SendMessageToUsers(message, data);
}

void Mesh::NotifyBoundsChanged()
{
    NotifyUsers(kDidModifyMeshBounds);
    m_IntermediateUsers.Notify(IntermediateUserList::kSourceChanged);
}

void Mesh::MarkDataChanged(uint32_t changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
    {
        m_VerticesDirty = true;
    }
    if (indicesChanged)
    {
        m_IndicesDirty = true;
    }
    // Only positions and indices affect the collision data and the bone bounds. A change of
    // colours alone marks the vertices dirty and keeps both, but the users are still told.
    if ((changedChannels & ChannelBit(kShaderChannelVertex)) != 0 || indicesChanged)
    {
        m_Collision.MarkChanged();
        m_BoneBoundsCache.clear();
    }
    NotifyUsers(kDidModifyMesh);
}

void Mesh::ClearDerivedCaches()
{
    m_BoneBoundsCache.clear();
    // The skin caches lie in the shared block, so a caller should unshare first, as SetBoneWeights
    // does; otherwise other holders would lose theirs too.
    m_SharedMeshData->m_TwoBoneSkinCache.clear();
    m_SharedMeshData->m_OneBoneSkinCache.clear();
    m_HighestBoneIndex = -1;
    ReleaseSkinBuffers();
}

void Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    UnshareData();
    dynamic_array<BoneInfluence>& skin = m_SharedMeshData->m_Skin;
    // A null array or a count of zero removes the skin altogether, which also changes the stream
    // layout chosen by GetStreamLayout.
    if (weights == nullptr || count == 0)
    {
        skin.clear();
    }
    else
    {
        // One entry per vertex: a short array is padded with zero weights, a long one cut.
        skin.resize_initialized(GetVertexCount(), BoneInfluence{});
        std::copy_n(weights, std::min(count, GetVertexCount()), skin.data());
    }
    ClearDerivedCaches();
}

VertexStreamMasks Mesh::GetStreamLayout() const
{
    if (!m_SharedMeshData->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        // Skinned or shape-animated meshes use a fixed split: channel bits 0, 1 and 7 go in stream
        // 0 and bits 2 to 6 in stream 1. The masks do not overlap and together make 0xFF.
        return VertexStreamMasks{{0x83, 0x7C, 0, 0}};
    }
    VertexStreamMasks streams = GetVertexData().GetStreamMasks();
    // Streams 1 to 3 stay as they are and stream 0 takes every remaining channel, present or not,
    // so a newly added channel has a stream to go to.
    streams.masks[0] = kAllVertexChannelsMask & ~(streams.masks[1] | streams.masks[2] | streams.masks[3]);
    return streams;
}

// The shared path for changing the vertex count, channels or formats. channelMask is the complete
// set wanted afterwards, and extraMask names channels to lay out again even if they are already
// present. It marks the vertices dirty but sends no message to users.
void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, uint32_t extraMask,
                          const VertexChannelFormats& formats, const VertexStreamMasks& streams)
{
    const VertexData& current = GetVertexData();
    // Without this test a call that changes nothing would still copy a shared block. The extraMask
    // condition lets pure format changes through.
    if (vertexCount == current.GetVertexCount() && extraMask == 0 && channelMask == current.GetChannelMask())
    {
        return;
    }
    UnshareData();
    // Read again from the mesh, because UnshareData may have replaced the block that `current`
    // refers to.
    const uint32_t currentMask = GetChannelMask();
    const uint32_t colorBit = ChannelBit(kShaderChannelColor);
    // Colours leaving the packed colour format must be back in RGBA order first; otherwise the
    // conversion would take blue for red, and the getters, which swap only packed colours, would
    // not correct it.
    if ((currentMask & extraMask & colorBit) != 0 && formats[kShaderChannelColor].format != kChannelFormatColor)
    {
        RestoreColorOrder(true);
    }
    // Going from mask 0x05 to 0x0D adds 0x08 and removes nothing; going back removes 0x08.
    // Channels in extraMask count as added even when present, which makes Resize apply their new
    // format.
    const uint32_t added = extraMask | (channelMask & ~currentMask);
    const uint32_t removed = currentMask & ~channelMask;
    GetWritableVertexData().Resize(vertexCount, added, removed, streams, formats);
    dynamic_array<BoneInfluence>& skin = m_SharedMeshData->m_Skin;
    // Keeps one skin entry per vertex. An empty skin stays empty, since a non-empty one would mark
    // the mesh as skinned.
    if (!skin.empty())
    {
        skin.resize_initialized(vertexCount, BoneInfluence{});
    }
    m_VerticesDirty = true;
}

void Mesh::SetVertexCountAndChannels(uint32_t vertexCount, uint32_t channelMask)
{
    ResizeVertices(vertexCount, channelMask, 0, DefaultChannelFormats, GetStreamLayout());
}

void Mesh::SetVertexCountAndChannelsWithFormats(uint32_t vertexCount, uint32_t channelMask, uint32_t extraMask,
                                                const VertexChannelFormats& formats)
{
    ResizeVertices(vertexCount, channelMask, extraMask, formats, GetStreamLayout());
}

void Mesh::RemoveChannel(int channel)
{
    // If the channel is not there, the mask is unchanged and ResizeVertices returns at once.
    SetVertexCountAndChannels(GetVertexCount(), GetChannelMask() & ~ChannelBit(channel));
}

// Changes channels whose format the device cannot read to float, then brings the colours into the
// device's byte order. The loop only collects the changes, so all channels are laid out again in
// one step and the references into the data are not used after it.
void Mesh::ConvertVertexFormatsForDevice()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const VertexData& data = GetVertexData();
    VertexChannelFormats formats = data.GetChannelFormats();
    uint32_t relaid = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        if (info.dimension == 0)
        {
            continue;
        }
        const bool unreadable = (info.format == kChannelFormatFloat16 && !caps.hasVertexHalfFloat) ||
                                (info.format == kChannelFormatByte && !caps.hasVertexSignedByte);
        if (unreadable)
        {
            formats[channel].format = kChannelFormatFloat;
            if (channel == kShaderChannelNormal)
            {
                formats[channel].dimension = 3;
            }
            relaid |= ChannelBit(channel);
        }
    }
    if (relaid != 0)
    {
        // The channel mask itself stays the same, so the channels must be named in extraMask;
        // otherwise ResizeVertices would see nothing to do.
        SetVertexCountAndChannelsWithFormats(GetVertexCount(), GetChannelMask(), relaid, formats);
    }
    ApplyDeviceColorOrder(true);
}

// Exchanges the first and third byte of every colour. Running it twice restores the original, and
// it does not update m_ColorsInDeviceOrder, so callers check the packed format beforehand and set
// the flag afterwards.
void Mesh::SwapColorBytes()
{
    UnshareData();
    VertexData& data = GetWritableVertexData();
    uint8_t* p = data.GetChannelDataPtr(kShaderChannelColor);
    if (p == nullptr)
    {
        return;
    }
    const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, p += stride)
    {
        std::swap(p[0], p[2]); // RGBA <-> BGRA
    }
}

// Makes the stored byte order and the flag match the device, in either direction. With convert
// false only the flag changes, for bytes that already have the device's order.
void Mesh::ApplyDeviceColorOrder(bool convert)
{
    const ChannelInfo& color = GetVertexData().GetChannel(kShaderChannelColor);
    if (color.dimension == 0 || color.format != kChannelFormatColor)
    {
        // With no colours, or colours in another format, there is no byte order to track, and a
        // stale flag would cause a wrong swap later.
        m_ColorsInDeviceOrder = false;
        return;
    }
    const bool deviceOrder = GetGraphicsCaps().vertexColorByteOrder != 0;
    if (m_ColorsInDeviceOrder == deviceOrder)
    {
        return;
    }
    if (convert)
    {
        SwapColorBytes();
    }
    m_ColorsInDeviceOrder = deviceOrder;
}

void Mesh::RestoreColorOrder(bool convert)
{
    if (!m_ColorsInDeviceOrder)
    {
        return;
    }
    const ChannelInfo& color = GetVertexData().GetChannel(kShaderChannelColor);
    if (convert && color.dimension != 0 && color.format == kChannelFormatColor)
    {
        SwapColorBytes();
    }
    m_ColorsInDeviceOrder = false;
}

MeshChannelPointer Mesh::GetChannelPointer(int channel, uint8_t format, uint8_t minDimension)
{
    // Must come before the lookup, so that the pointer leads into this mesh's own block and the
    // const_cast below cannot write into shared data. Nothing is marked dirty here.
    UnshareData();
    const MeshChannelPointerConst found = GetChannelPointerConst(channel, format, minDimension);
    return MeshChannelPointer{const_cast<uint8_t*>(found.pointer), found.stride, const_cast<uint8_t*>(found.end)};
}

MeshChannelPointerConst Mesh::GetChannelPointerConst(int channel, uint8_t format, uint8_t minDimension) const
{
    const VertexData& data = GetVertexData();
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.dimension == 0 || data.GetDataPtr() == nullptr)
    {
        // The stride tells the two failures apart: 1 for a missing channel or no data, 0 for a
        // channel whose format or dimension does not fit.
        return MeshChannelPointerConst{nullptr, 1, nullptr};
    }
    if (info.format != format || info.dimension < minDimension)
    {
        return MeshChannelPointerConst{nullptr, 0, nullptr};
    }
    const uint8_t* p = data.GetChannelDataPtr(channel);
    const uint32_t stride = data.GetChannelStride(channel);
    // The end is one stride past the last vertex's start, so a loop adding the stride stops
    // exactly there: stride 24 and 4 vertices give p + 96. The cast keeps the product out of 32
    // bits.
    return MeshChannelPointerConst{p, stride, p + size_t(stride) * data.GetVertexCount()};
}

void Mesh::ExtractPositions(Vector3f* out) const
{
    const VertexData& data = GetVertexData();
    // Describing the caller's array as a one-channel layout lets the general channel copy do the
    // unpacking. `out` needs room for one vector per vertex.
    SingleChannelSource target =
        DescribeOutput(out, data.GetVertexCount(), kShaderChannelVertex, kChannelFormatFloat, 3);
    CopyChannels(data.GetVertexCount(), ChannelBit(kShaderChannelVertex), data.GetLayout(), data.GetDataPtr(),
                 target.Layout(), reinterpret_cast<uint8_t*>(out));
}

void Mesh::ExtractTexCoords(int texCoord, float* out, int dimension) const
{
    // An invalid set or dimension leaves `out` untouched. Otherwise it needs vertex count times
    // `dimension` floats.
    if (texCoord < 0 || texCoord > 3 || dimension < 1 || dimension > 4)
    {
        return;
    }
    const VertexData& data = GetVertexData();
    const int channel = kShaderChannelTexCoord0 + texCoord;
    SingleChannelSource target =
        DescribeOutput(out, data.GetVertexCount(), channel, kChannelFormatFloat, uint8_t(dimension));
    CopyChannels(data.GetVertexCount(), ChannelBit(channel), data.GetLayout(), data.GetDataPtr(), target.Layout(),
                 reinterpret_cast<uint8_t*>(out));
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    const VertexData& data = GetVertexData();
    SingleChannelSource target =
        DescribeOutput(out, data.GetVertexCount(), kShaderChannelColor, kChannelFormatColor, 4);
    CopyChannels(data.GetVertexCount(), ChannelBit(kShaderChannelColor), data.GetLayout(), data.GetDataPtr(),
                 target.Layout(), reinterpret_cast<uint8_t*>(out));
    // Only packed colours are ever byte-swapped. The order is corrected in the output, since this
    // method is const and must leave the mesh as it is.
    const bool stored = data.GetChannel(kShaderChannelColor).format == kChannelFormatColor;
    if (m_ColorsInDeviceOrder && stored && GetGraphicsCaps().vertexColorByteOrder != 0 && data.GetDataPtr() != nullptr)
    {
        for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        {
            std::swap(out[v].r, out[v].b);
        }
    }
}

void Mesh::GetColorsFloat(ColorRGBAf* out) const
{
    const VertexData& data = GetVertexData();
    SingleChannelSource target =
        DescribeOutput(out, data.GetVertexCount(), kShaderChannelColor, kChannelFormatFloat, 4);
    CopyChannels(data.GetVertexCount(), ChannelBit(kShaderChannelColor), data.GetLayout(), data.GetDataPtr(),
                 target.Layout(), reinterpret_cast<uint8_t*>(out));
    const bool stored = data.GetChannel(kShaderChannelColor).format == kChannelFormatColor;
    if (m_ColorsInDeviceOrder && stored && GetGraphicsCaps().vertexColorByteOrder != 0 && data.GetDataPtr() != nullptr)
    {
        for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        {
            // Swapping red and blue after the conversion to float gives the same result as
            // swapping the bytes before it.
            std::swap(out[v].r, out[v].b);
        }
    }
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t count = 0;
    for (const SubMesh& submesh : m_SubMeshes)
    {
        // The leading :: is needed because the member of the same name hides the free function.
        count += ::GetPrimitiveCount(submesh.topology, submesh.indexCount);
    }
    return count;
}

const uint16_t* Mesh::GetSubMeshIndexData(uint32_t submesh) const
{
    const dynamic_array<uint8_t>& indices = m_SharedMeshData->m_IndexBuffer;
    if (submesh >= m_SubMeshes.size() || indices.empty() || m_SubMeshes[submesh].firstByte >= indices.size())
    {
        return nullptr;
    }
    // firstByte is an offset in bytes, not an index number: a submesh that follows 36 16-bit
    // indices starts at 72.
    return reinterpret_cast<const uint16_t*>(indices.data() + m_SubMeshes[submesh].firstByte);
}

// Counts what an index count draws, ignoring incomplete remainders. Quads count as two triangles
// each, so 8 indices give 4 and 7 give 2. An unknown topology counts as 0.
uint32_t GetPrimitiveCount(int32_t topology, uint32_t indexCount)
{
    switch (topology)
    {
        case kMeshTopologyTriangles:
            return indexCount / 3;
        case kMeshTopologyTriangleStrip:
            // The test prevents unsigned wrap-around: with one index, the subtraction would give
            // 4294967295. Five indices give 3 triangles.
            return indexCount > 2 ? indexCount - 2 : 0;
        case kMeshTopologyQuads:
            return (indexCount / 4) * 2;
        case kMeshTopologyLines:
            return indexCount / 2;
        case kMeshTopologyLineStrip:
            return indexCount > 1 ? indexCount - 1 : 0;
        case kMeshTopologyPoints:
            return indexCount;
        default:
            return 0;
    }
}
