// A mesh's device buffers: the lazy upload of its streams and indices, the draw record renderers
// fill from it, and the release of the CPU copy after loading.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"

#include <cstring>

namespace
{
// The upload flag telling the device the data stays valid until it has consumed it; without it the
// device copies the bytes at once.
constexpr uint32_t kMeshUploadDataStaysValid = 1;

// Both refusals in FillDrawBuffers end here, so whatever an earlier call put in the record goes
// too, including when streams were being appended to it.
void ResetDrawBuffers(MeshDrawBuffers& record)
{
    record = MeshDrawBuffers();
}

// Decides both whether UploadIndices needs its slower path and which submeshes it expands there.
// The limits are the smallest counts that give a primitive: three indices for a strip, four for
// quads.
bool HasTriangleListCopy(const SubMesh& submesh)
{
    return (submesh.topology == kMeshTopologyTriangleStrip && submesh.indexCount > 2) ||
           (submesh.topology == kMeshTopologyQuads && submesh.indexCount > 3);
}

// Appends the streams that have a buffer, in order, stopping at the first without one; false when
// the record has no room left for one of them.
bool AppendMeshStreams(MeshDrawBuffers& record, const Mesh& mesh, int32_t& appended)
{
    // The count is for this call alone, which lets FillDrawBuffers tell whether the additional
    // mesh contributed anything.
    appended = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const VertexStreamSource& stream = mesh.GetGpuVertexStream(s);
        if (stream.buffer == nullptr)
        {
            break;
        }
        // Streams appended before the record filled up stay in it, so the caller has to discard
        // the record on false. With three streams already present and a mesh that has two, the
        // first is added and the second fails.
        if (record.streamCount >= 4)
        {
            return false;
        }
        record.streams[record.streamCount++] = stream;
        ++appended;
    }
    return true;
}
} // namespace

// Does nothing while both dirty flags are clear, so it can be called before each draw. Without a
// device it returns with the flags still set: a later call tries again, and
// UploadAndReleaseCpuData can tell that nothing was uploaded.
void Mesh::UploadBuffers()
{
    if (!m_VerticesDirty && !m_IndicesDirty)
    {
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    // The extra reference keeps the geometry block alive for the device, because the updates below
    // hand over pointers into it instead of having the bytes copied at once.
    SharedMeshData* shared = AcquireSharedMeshData();
    const char* name = GetName();
    if (m_VerticesDirty)
    {
        MeshVertexLayoutSnapshot layout;
        GetVertexLayoutSnapshot(layout);
        ReleaseSkinBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = layout.streams[s];
            VertexStreamSource& target = m_GpuVertexBuffers[s];
            if (stream.channelMask != 0 && layout.vertexCount > 0)
            {
                if (layout.data == nullptr)
                {
                    // The CPU copy was given up after loading: the device buffer is all there is.
                    continue;
                }
                if (target.buffer == nullptr)
                {
                    target.buffer = device->CreateVertexBuffer();
                }
                if (target.buffer != nullptr)
                {
                    // Each stream is one contiguous run inside the shared block, starting at its
                    // offset. 100 vertices with a stride of 24 upload 2400 bytes.
                    device->UpdateVertexBuffer(target.buffer, m_BufferUsage, m_BufferMode,
                                               size_t(layout.vertexCount) * stream.stride, layout.data + stream.offset,
                                               kMeshUploadDataStaysValid);
                    device->SetVertexBufferName(target.buffer, name);
                    target.stride = stream.stride;
                }
            }
            else
            {
                // A stream that no longer has channels or vertices loses its buffer. The null left
                // behind is what ends the loop in AppendMeshStreams.
                device->DeleteVertexBuffer(target.buffer);
                target = VertexStreamSource();
            }
        }
        VertexFormatManager* formats = GetVertexFormatManager();
        // Chosen from the same channel layout as the streams just uploaded, so the declaration
        // FillDrawBuffers asks of it matches them. A null format makes that method refuse to draw.
        m_VertexFormat = formats != nullptr ? formats->GetVertexFormat(layout.channels) : nullptr;
    }
    if (m_IndicesDirty)
    {
        UploadIndices();
    }
    // The reference goes back through the device, after the updates that rely on the block, and is
    // not dropped directly here.
    device->ReleaseSharedMeshData(shared);
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    ReleaseSkinBuffers();
}

void Mesh::UploadIndices()
{
    GfxDevice& device = GetGfxDevice();
    const dynamic_array<uint8_t>& indices = m_SharedMeshData->m_IndexBuffer;
    if (indices.empty())
    {
        device.DeleteIndexBuffer(m_GpuIndexBuffer);
        m_GpuIndexBuffer = nullptr;
        return;
    }
    if (m_GpuIndexBuffer == nullptr)
    {
        m_GpuIndexBuffer = device.CreateIndexBuffer();
        if (m_GpuIndexBuffer == nullptr)
        {
            return;
        }
    }
    // A single strip or quads submesh with a copy switches the whole upload to the temporary
    // array, since own indices and copies share one device buffer.
    bool needsCopies = false;
    for (const SubMesh& submesh : m_SubMeshes)
    {
        needsCopies = needsCopies || HasTriangleListCopy(submesh);
    }
    if (!needsCopies)
    {
        device.UpdateIndexBuffer(m_GpuIndexBuffer, m_BufferUsage, m_BufferMode, indices.size(), indices.data(),
                                 kMeshUploadDataStaysValid);
    }
    else
    {
        // The own indices first, each copy behind them; the mesh's CPU buffer never holds the copies.
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        dynamic_array<uint16_t> uploaded(kMemTempAlloc);
        uploaded.resize_uninitialized(indices.size() / 2);
        std::memcpy(uploaded.data(), indices.data(), uploaded.size() * 2);
        for (SubMesh& submesh : m_SubMeshes)
        {
            if (!HasTriangleListCopy(submesh))
            {
                continue;
            }
            // The count is taken against the real size of the index buffer, not read straight from
            // the submesh.
            const uint32_t count = GetAvailableIndexCount(submesh, indices.size());
            const uint8_t* own = indices.data() + submesh.firstByte;
            triangles.clear();
            if (submesh.topology == kMeshTopologyTriangleStrip)
            {
                dynamic_array<uint16_t> strip(kMemTempAlloc);
                strip.resize_uninitialized(count);
                for (uint32_t i = 0; i < count; ++i)
                {
                    strip[i] = ReadMeshIndex(own, i);
                }
                AppendStripAsTriangles32(strip.data(), count, triangles);
            }
            else
            {
                // Only complete groups of four are expanded: six indices give one quad, and the
                // last two are ignored.
                for (uint32_t q = 0; q + 3 < count; q += 4)
                {
                    const int32_t a = ReadMeshIndex(own, q);
                    const int32_t b = ReadMeshIndex(own, q + 1);
                    const int32_t c = ReadMeshIndex(own, q + 2);
                    const int32_t d = ReadMeshIndex(own, q + 3);
                    // Splits the quad along its a-c diagonal and keeps its winding. The quad 0, 1,
                    // 2, 3 becomes 0, 1, 2 and 0, 2, 3.
                    for (int32_t index : {a, b, c, a, c, d})
                    {
                        triangles.push_back(index);
                    }
                }
            }
            // Taken before the copy is appended, so it is the byte where the copy begins. With
            // four strip indices and six others in the mesh, the first copy starts at byte 20.
            // GetSubMeshForDrawing hands out these two values.
            submesh.triangleListFirstByte = uint32_t(uploaded.size() * 2);
            submesh.triangleListIndexCount = uint32_t(triangles.size());
            for (int32_t index : triangles)
            {
                uploaded.push_back(uint16_t(index));
            }
        }
        // No stay-valid flag here: the array is temporary and is gone when this block ends, so the
        // device must copy it during the call.
        device.UpdateIndexBuffer(m_GpuIndexBuffer, m_BufferUsage, m_BufferMode, uploaded.size() * 2, uploaded.data(),
                                 0);
    }
    device.SetIndexBufferName(m_GpuIndexBuffer, GetName());
}

bool Mesh::FillDrawBuffers(MeshDrawBuffers& record, uint32_t wanted, Mesh* additionalStreams, uint32_t flags)
{
    // A mesh that is neither readable nor keeps its vertices is drawn from the buffers it already
    // has; no upload is started from here.
    if (m_IsReadable || m_KeepVertices)
    {
        UploadBuffers();
    }
    if (m_VertexFormat == nullptr || GetVertexCount() == 0)
    {
        ResetDrawBuffers(record);
        return false;
    }
    uint32_t available = GetChannelMask();
    // With flags set, the index buffer and streams of the earlier call stay in the record and this
    // mesh's streams go behind them.
    if (flags == 0)
    {
        record.indexBuffer = m_GpuIndexBuffer;
        record.streamCount = 0;
    }
    int32_t appended = 0;
    bool fits = AppendMeshStreams(record, *this, appended);
    VertexFormat* second = nullptr;
    if (fits && additionalStreams != nullptr)
    {
        if (additionalStreams->m_IsReadable || additionalStreams->m_KeepVertices)
        {
            additionalStreams->UploadBuffers();
        }
        fits = AppendMeshStreams(record, *additionalStreams, appended);
        // The second mesh's channels count as available only if at least one of its streams
        // reached the record.
        if (appended > 0)
        {
            available |= additionalStreams->GetChannelMask();
            second = additionalStreams->m_VertexFormat;
        }
    }
    if (fits && (flags & kFillDrawBuffersAppendStreams) == 0)
    {
        // Has to follow the additional streams, because `available` must already include their
        // channels when the defaults are worked out.
        fits = AddDefaultVertexStreams(record, int32_t(GetVertexCount()), wanted, available);
        record.declaration = m_VertexFormat->GetVertexDeclaration(wanted, second);
    }
    if (!fits)
    {
        // The record has room for four streams; a draw that needs more is skipped.
        ErrorStringObject("Mesh draw needs more than four vertex streams; the draw is skipped.", GetInstanceID());
        ResetDrawBuffers(record);
        return false;
    }
    record.vertexCount = int32_t(GetVertexCount());
    record.availableChannels = available;
    record.vertexData = m_SharedMeshData;
    // Without an index buffer, one stream is enough for a draw.
    return record.indexBuffer != nullptr || record.streamCount > 0;
}

DrawBuffersRange Mesh::GetSubMeshForDrawing(uint32_t submesh, bool stripsAsTriangles) const
{
    DrawBuffersRange range;
    if (m_SubMeshes.empty())
    {
        return range;
    }
    // With three submeshes, a request for submesh 7 gives submesh 2.
    const SubMesh& source = m_SubMeshes[submesh < m_SubMeshes.size() ? submesh : m_SubMeshes.size() - 1];
    range.topology = source.topology;
    range.firstIndexByte = int32_t(source.firstByte);
    range.indexCount = int32_t(source.indexCount);
    range.firstVertex = int32_t(source.firstVertex);
    range.vertexCount = int32_t(source.vertexCount);
    // Only one topology is replaced per call: with `stripsAsTriangles` set, a quads submesh keeps
    // its own range. The vertex range is the same either way, since a copy refers to the same
    // vertices.
    const bool copied =
        stripsAsTriangles ? source.topology == kMeshTopologyTriangleStrip : source.topology == kMeshTopologyQuads;
    if (copied)
    {
        range.topology = kMeshTopologyTriangles;
        range.firstIndexByte = int32_t(source.triangleListFirstByte);
        range.indexCount = int32_t(source.triangleListIndexCount);
    }
    return range;
}

void Mesh::GetVertexLayoutSnapshot(MeshVertexLayoutSnapshot& out) const
{
    const VertexData& data = GetVertexData();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out.channels[c] = data.GetChannel(c);
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        out.streams[s] = data.GetStream(s);
    }
    // Only the address of the block is taken, so the snapshot's data is usable no longer than the
    // block itself. UploadBuffers holds a reference for that reason.
    out.data = data.GetDataPtr();
    out.dataSize = data.GetDataSize();
    out.vertexCount = data.GetVertexCount();
}

void Mesh::UploadAndReleaseCpuData(bool markNotReadable)
{
    if (markNotReadable)
    {
        m_IsReadable = false;
    }
    ClearDerivedCaches();
    // Must come before the upload, so that the buffers receive formats and a colour order the
    // device can read.
    ConvertVertexFormatsForDevice();
    UploadBuffers();
    // Without a device nothing was uploaded, and dropping the CPU copy would lose the geometry.
    const bool uploaded = !m_VerticesDirty && !m_IndicesDirty;
    if (m_IsReadable || !m_SharedMeshData->m_Skin.empty() || !uploaded)
    {
        return;
    }
    // The device may still be reading the block through the reference passed on by UploadBuffers.
    // Making the data private first means the freeing below touches this mesh's copy only.
    UnshareData();
    if (!m_KeepVertices)
    {
        // Drawing goes on afterwards: FillDrawBuffers still takes the vertex count and channel
        // mask from this vertex data.
        GetWritableVertexData().FreeData();
    }
    if (!m_KeepIndices)
    {
        m_SharedMeshData->m_IndexBuffer.clear();
    }
}

void Mesh::ReleaseGpuBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
    {
        device->DeleteIndexBuffer(m_GpuIndexBuffer);
        for (VertexStreamSource& stream : m_GpuVertexBuffers)
        {
            device->DeleteVertexBuffer(stream.buffer);
        }
    }
    // The pointers are cleared even without a device, so none is left dangling. The dirty flags
    // are not touched, so this call alone does not make UploadBuffers fill new buffers.
    m_GpuIndexBuffer = nullptr;
    for (VertexStreamSource& stream : m_GpuVertexBuffers)
    {
        stream = VertexStreamSource();
    }
}

void Mesh::ReleaseSkinBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Iterates by reference so that the null below reaches the member array. A second call in a
    // row, as in UploadBuffers, then finds nothing to delete.
    for (VertexBuffer*& buffer : m_SkinBuffers)
    {
        if (buffer != nullptr && device != nullptr)
        {
            device->DeleteVertexBuffer(buffer);
        }
        buffer = nullptr;
    }
}
