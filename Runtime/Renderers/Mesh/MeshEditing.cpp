// The operations through which scripts and engine code build and change a mesh.
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// clang-format off
const char* const kVerticesTooSmallMessage = "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.";
constexpr const char kIndicesOutOfBoundsFormat[] = "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d";

// clang-format on

uint16_t ReadIndex16(const uint8_t* bytes, size_t index)
{
    uint16_t value;
    std::memcpy(&value, bytes + index * 2, sizeof(value));
    return value;
}

uint32_t ReadSuppliedIndex(const void* indices, size_t i, bool sixteenBit)
{
    if (sixteenBit)
    {
        return static_cast<const uint16_t*>(indices)[i];
    }
    return static_cast<const uint32_t*>(indices)[i];
}

// Packed elements of `Size` bytes into a strided channel; the fixed size keeps each copy a few moves.
template <size_t Size>
void CopyToStride(uint8_t* destination, uint32_t stride, const uint8_t* source, uint32_t count)
{
    if (stride == Size)
    {
        std::memcpy(destination, source, size_t(count) * Size);
        return;
    }
    for (uint32_t v = 0; v < count; ++v, destination += stride, source += Size)
    {
        std::memcpy(destination, source, Size);
    }
}

// The submesh's index run, cut to what the buffer holds.
uint32_t AvailableIndexCount(const SubMesh& submesh, size_t bufferBytes)
{
    if (submesh.firstByte >= bufferBytes)
    {
        return 0;
    }
    return uint32_t(std::min<size_t>(submesh.indexCount, (bufferBytes - submesh.firstByte) / 2));
}

struct MeshBoundsAccumulator
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
    bool any = false;

    void Add(const Vector3f& p)
    {
        min = Min(min, p);
        max = Max(max, p);
        any = true;
    }

    AABB ToAABB() const
    {
        AABB box;
        if (any)
        {
            box.SetMinMax(min, max);
        }
        return box;
    }
};

// A transformed direction, normalised; one no longer than 0.00001 becomes zero.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    if (!(length > 0.00001f))
    {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    return v / length;
}
} // namespace

const Vector3f* Mesh::ReadPositions(dynamic_array<Vector3f>& scratch) const
{
    const MeshChannelPointerConst direct = GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (direct.pointer != nullptr && direct.stride == sizeof(Vector3f))
    {
        return reinterpret_cast<const Vector3f*>(direct.pointer);
    }
    const VertexData& data = GetVertexData();
    if (data.GetDataPtr() == nullptr || !data.HasChannel(kShaderChannelVertex))
    {
        return nullptr;
    }
    scratch.resize_initialized(data.GetVertexCount(), Vector3f(0.0f, 0.0f, 0.0f));
    ExtractPositions(scratch.data());
    return scratch.data();
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount)
    {
        const dynamic_array<uint8_t>& indices = m_SharedMeshData->m_IndexBuffer;
        for (size_t i = 0; i < indices.size() / 2; ++i)
        {
            if (ReadIndex16(indices.data(), i) >= count)
            {
                ErrorStringObject(kVerticesTooSmallMessage, GetInstanceID());
                return;
            }
        }
    }

    UnshareData();
    const uint32_t positionBit = ChannelBit(kShaderChannelVertex);
    if (count != oldCount)
    {
        const uint32_t mask = GetChannelMask();
        SetVertexCountAndChannels(count, mask | positionBit);
        const uint32_t others = mask & ~positionBit;
        if (oldCount != 0 && count > oldCount && others != 0)
        {
            GetWritableVertexData().FillDefaults(others, oldCount, count - oldCount);
        }
    }
    const ChannelInfo& position = GetVertexData().GetChannel(kShaderChannelVertex);
    if (position.format != kChannelFormatFloat || position.dimension != 3)
    {
        VertexChannelFormats formats = DefaultChannelFormats;
        SetVertexCountAndChannelsWithFormats(count, GetChannelMask() | positionBit, positionBit, formats);
    }
    const MeshChannelPointer target = GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (target.pointer != nullptr && positions != nullptr)
    {
        CopyToStride<sizeof(Vector3f)>(target.pointer, target.stride, reinterpret_cast<const uint8_t*>(positions),
                                       std::min(GetVertexCount(), count));
    }
    MarkDataChanged(positionBit, false);
    if (count != oldCount)
    {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
}

void Mesh::SetTexCoords(int texCoord, const float* values, int dimension, uint32_t count)
{
    if (texCoord < 0 || texCoord > 3 || dimension < 1 || dimension > 4)
    {
        return;
    }
    UnshareData();
    const int channel = kShaderChannelTexCoord0 + texCoord;
    const uint32_t bit = ChannelBit(channel);
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            const EngineString message = FormatString(
                "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                texCoord == 1 ? "uv2" : "uv");
            ErrorString(message.c_str());
            return;
        }
        const ChannelInfo& info = GetVertexData().GetChannel(channel);
        if (info.format != kChannelFormatFloat || info.dimension != dimension)
        {
            VertexChannelFormats formats = DefaultChannelFormats;
            formats[channel] = ChannelFormat{kChannelFormatFloat, uint8_t(dimension)};
            SetVertexCountAndChannelsWithFormats(count, GetChannelMask() | bit, bit, formats);
        }
        const MeshChannelPointer target = GetChannelPointer(channel, kChannelFormatFloat, uint8_t(dimension));
        if (target.pointer != nullptr)
        {
            const uint8_t* source = reinterpret_cast<const uint8_t*>(values);
            switch (dimension)
            {
                case 1:
                    CopyToStride<4>(target.pointer, target.stride, source, count);
                    break;
                case 2:
                    CopyToStride<8>(target.pointer, target.stride, source, count);
                    break;
                case 3:
                    CopyToStride<12>(target.pointer, target.stride, source, count);
                    break;
                default:
                    CopyToStride<16>(target.pointer, target.stride, source, count);
                    break;
            }
        }
    }
    else
    {
        RemoveChannel(channel);
    }
    MarkDataChanged(bit, false);
}

void Mesh::SetUv(int texCoord, const Vector2f* values, uint32_t count)
{
    SetTexCoords(texCoord, reinterpret_cast<const float*>(values), 2, count);
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, uint32_t submesh, int32_t topology)
{
    return SetIndices(indices, count, submesh, topology, kSetIndicesMarkCollision);
}

bool Mesh::SetTriangles(const uint16_t* indices, uint32_t count, uint32_t submesh, int32_t topology)
{
    return SetIndices(indices, count, submesh, topology, kSetIndicesMarkCollision | kSetIndices16Bit);
}

bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t submesh, int32_t topology, uint32_t flags)
{
    UnshareData();
    const bool onlyResize = (flags & kSetIndicesOnlyResize) != 0;
    if (indices == nullptr && count != 0 && !onlyResize)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    if (!onlyResize)
    {
        const bool sixteenBit = (flags & kSetIndices16Bit) != 0;
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (ReadSuppliedIndex(indices, i, sixteenBit) >= vertexCount)
            {
                const EngineString message = FormatString(kIndicesOutOfBoundsFormat, int(count), int(vertexCount));
                ErrorStringObject(message.c_str(), GetInstanceID());
                return false;
            }
        }
    }

    WriteSubMeshIndices(submesh, indices, count, topology, flags);

    if ((flags & kSetIndicesWholeMesh) != 0)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(submesh);
        if ((flags & kSetIndicesKeepBounds) == 0)
        {
            RecalculateSubMeshBounds(submesh);
            NotifyBoundsChanged();
        }
    }
    // The collision meshes' change mark (kSetIndicesMarkCollision) joins with the collision data.
    MarkDataChanged(0, true);
    return true;
}

void Mesh::WriteSubMeshIndices(uint32_t submesh, const void* indices, uint32_t count, int32_t topology, uint32_t flags)
{
    dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    SubMesh& target = m_SubMeshes[submesh];
    const size_t first = std::min<size_t>(target.firstByte, buffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(target.indexCount) * 2, buffer.size() - first);
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldBytes)
    {
        // Zero bytes at the end of the old range; everything behind moves up.
        const size_t grow = newBytes - oldBytes;
        const size_t oldSize = buffer.size();
        buffer.resize_uninitialized(oldSize + grow);
        uint8_t* at = buffer.data() + first + oldBytes;
        std::memmove(at + grow, at, oldSize - (first + oldBytes));
        std::memset(at, 0, grow);
    }
    else if (newBytes < oldBytes)
    {
        // Bytes leave from the start of the range.
        buffer.erase(buffer.begin() + first, buffer.begin() + first + (oldBytes - newBytes));
    }
    target.firstByte = uint32_t(first);
    target.indexCount = count;
    target.topology = topology;
    for (size_t i = submesh + 1; i < m_SubMeshes.size(); ++i)
    {
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;
    }
    if ((flags & kSetIndicesOnlyResize) != 0 || indices == nullptr)
    {
        return;
    }
    uint8_t* out = buffer.data() + first;
    if ((flags & kSetIndices16Bit) != 0)
    {
        std::memcpy(out, indices, newBytes);
        return;
    }
    const uint32_t* wide = static_cast<const uint32_t*>(indices);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t value = uint16_t(wide[i]); // the low 16 bits
        std::memcpy(out + size_t(i) * 2, &value, sizeof(value));
    }
}

void Mesh::UpdateSubMeshVertexRange(uint32_t submesh)
{
    if (submesh >= m_SubMeshes.size())
    {
        return;
    }
    SubMesh& target = m_SubMeshes[submesh];
    const dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    const uint32_t count = AvailableIndexCount(target, buffer.size());
    if (count == 0)
    {
        target.firstVertex = 0;
        target.vertexCount = 0;
        return;
    }
    uint32_t low = 0xFFFF;
    uint32_t high = 0;
    const uint8_t* bytes = buffer.data() + target.firstByte;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = ReadIndex16(bytes, i);
        low = std::min(low, index);
        high = std::max(high, index);
    }
    target.firstVertex = low;
    target.vertexCount = high - low + 1;
}

void Mesh::AppendTriangles(const SubMesh& submesh, dynamic_array<int32_t>& out) const
{
    const dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    if (submesh.topology != kMeshTopologyTriangles && submesh.topology != kMeshTopologyTriangleStrip &&
        submesh.topology != kMeshTopologyQuads)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return;
    }
    const uint32_t count = AvailableIndexCount(submesh, buffer.size());
    if (count == 0)
    {
        return;
    }
    dynamic_array<uint16_t> indices(count, kMemTempAlloc);
    std::memcpy(indices.data(), buffer.data() + submesh.firstByte, size_t(count) * 2);
    switch (submesh.topology)
    {
        case kMeshTopologyTriangles:
            for (uint16_t index : indices)
            {
                out.push_back(index);
            }
            break;
        case kMeshTopologyTriangleStrip:
            AppendStripTriangles(indices.data(), count, out);
            break;
        default:
            for (uint32_t q = 0; q + 3 < count; q += 4)
            {
                const int32_t quad[6] = {indices[q], indices[q + 1], indices[q + 2],
                                         indices[q], indices[q + 2], indices[q + 3]};
                for (int32_t index : quad)
                {
                    out.push_back(index);
                }
            }
            break;
    }
}

void Mesh::GetTriangles(dynamic_array<int32_t>& out) const
{
    out.clear();
    for (const SubMesh& submesh : m_SubMeshes)
    {
        AppendTriangles(submesh, out);
    }
}

bool Mesh::GetTriangles(dynamic_array<int32_t>& out, uint32_t submesh) const
{
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    AppendTriangles(m_SubMeshes[submesh], out);
    return true;
}

void Mesh::SetSubMeshCount(uint32_t count, bool recomputeBounds)
{
    UnshareData();
    dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    if (count == 0)
    {
        buffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        buffer.resize_uninitialized(std::min<size_t>(m_SubMeshes[count].firstByte, buffer.size()));
        m_SubMeshes.resize_uninitialized(count);
        return;
    }
    if (count > m_SubMeshes.size())
    {
        SubMesh added;
        added.firstByte = uint32_t(buffer.size());
        m_SubMeshes.resize_initialized(count, added);
        if (recomputeBounds)
        {
            RecalculateBounds();
            NotifyBoundsChanged();
        }
    }
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const Vector3f* positions = ReadPositions(scratch);
    const uint32_t vertexCount = GetVertexCount();
    MeshBoundsAccumulator box;
    if (positions != nullptr)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            box.Add(positions[v]);
        }
        for (const BlendShapeVertex& moved : m_Shapes.vertices)
        {
            // Shrinking the vertices can leave blend-shape entries naming vertices that are gone.
            if (moved.index < vertexCount)
            {
                box.Add(positions[moved.index] + moved.vertex);
            }
        }
    }
    m_LocalAABB = vertexCount != 0 ? box.ToAABB() : AABB();
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        RecalculateSubMeshBounds(i);
    }
}

void Mesh::RecalculateBoundsAndNotify()
{
    RecalculateBounds();
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubMeshBounds(uint32_t submesh)
{
    if (submesh >= m_SubMeshes.size())
    {
        return;
    }
    SubMesh& target = m_SubMeshes[submesh];
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const Vector3f* positions = ReadPositions(scratch);
    const dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    const uint32_t count = AvailableIndexCount(target, buffer.size());
    const uint32_t vertexCount = GetVertexCount();
    MeshBoundsAccumulator box;
    if (positions != nullptr)
    {
        const uint8_t* bytes = buffer.data() + target.firstByte;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = ReadIndex16(bytes, i);
            if (index < vertexCount)
            {
                box.Add(positions[index]);
            }
        }
    }
    target.localAABB = box.ToAABB();
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareData();
    const uint32_t oldMask = GetChannelMask();
    m_SubMeshes.clear();
    m_SubMeshes.emplace_back();
    m_Shapes.Clear();
    m_SharedMeshData->m_IndexBuffer.clear();
    VertexData& data = GetWritableVertexData();
    if (data.GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            data.Resize(0, 0, 0, data.GetStreamMasks(), data.GetChannelFormats());
        }
        else
        {
            VertexData empty(data.GetMemoryLabel());
            data.Swap(empty);
            m_VerticesDirty = true;
        }
    }
    m_SharedMeshData->m_Skin.clear();
    m_ColorsInDeviceOrder = false;
    ClearDerivedCaches();
    MarkDataChanged(oldMask, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Our own reference keeps the source's geometry readable while this mesh is re-laid, also when
    // the source is this mesh.
    SharedMeshData* from = source.AcquireSharedMeshData();
    const bool sameData = from == m_SharedMeshData;
    const VertexData& sourceData = from->m_VertexData;
    const uint32_t vertexCount = sourceData.GetVertexCount();
    const uint32_t mask = sourceData.GetChannelMask();

    UnshareData();
    ResizeVertices(vertexCount, mask, mask, sourceData.GetChannelFormats(), sourceData.GetStreamMasks());
    VertexData& data = GetWritableVertexData();

    Matrix3x3f normalMatrix;
    normalMatrix.SetFromMatrix4x4(matrix);
    Matrix3x3f tangentMatrix = normalMatrix;
    normalMatrix.InvertTranspose();

    const uint8_t* sourceBytes = sourceData.GetDataPtr();
    uint8_t* bytes = data.GetDataPtr();
    uint32_t copied = mask & 0x7C;
    for (int channel : {int(kShaderChannelVertex), int(kShaderChannelNormal), int(kShaderChannelTangent)})
    {
        const ChannelInfo& info = sourceData.GetChannel(channel);
        if (info.dimension == 0 || sourceBytes == nullptr || bytes == nullptr)
        {
            continue;
        }
        const uint32_t needed = channel == kShaderChannelTangent ? 4 : 3;
        if (info.format != kChannelFormatFloat || info.dimension < needed)
        {
            copied |= ChannelBit(channel); // not a float vector: carried over as it is
            continue;
        }
        const uint8_t* in = sourceData.GetChannelDataPtr(channel);
        const uint32_t inStride = sourceData.GetChannelStride(channel);
        uint8_t* out = data.GetChannelDataPtr(channel);
        const uint32_t outStride = data.GetChannelStride(channel);
        for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
        {
            Vector3f value;
            std::memcpy(&value, in, sizeof(value));
            if (channel == kShaderChannelVertex)
            {
                value = matrix.MultiplyPoint3(value);
            }
            else if (channel == kShaderChannelNormal)
            {
                value = NormalizeOrZero(normalMatrix.MultiplyVector3(value));
            }
            else
            {
                value = NormalizeOrZero(tangentMatrix.MultiplyVector3(value));
                std::memcpy(out + 12, in + 12, sizeof(float)); // w
            }
            std::memcpy(out, &value, sizeof(value));
        }
    }
    CopyChannels(vertexCount, copied, sourceData.GetLayout(), sourceBytes, data.GetLayout(), bytes);

    if (!sameData)
    {
        m_SharedMeshData->m_IndexBuffer = from->m_IndexBuffer;
        m_SharedMeshData->m_Skin = from->m_Skin;
    }
    if (&source != this)
    {
        m_SubMeshes = source.m_SubMeshes;
    }
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    m_LocalAABB = source.m_LocalAABB;
    from->Release();
    MarkDataChanged(mask, true);
    ClearDerivedCaches();
}
