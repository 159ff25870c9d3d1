// The operations through which scripts and engine code set a mesh's vertices and bounds, clear it
// and copy another mesh through a transform. The index lists are in MeshIndices.cpp.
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
// clang-format on

// Packed elements of `Size` bytes into a strided channel; the fixed size keeps each copy a few moves.
template <size_t Size>
void CopyToStride(uint8_t* destination, uint32_t stride, const uint8_t* source, uint32_t count)
{
    // A stride equal to the element size means the channel is alone in its stream, so one copy
    // does. Otherwise the elements are placed one by one and the bytes between them, which belong
    // to other channels, stay untouched.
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

// Starts inverted, with min at plus and max at minus infinity, so that the first point sets both
// without a special case.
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
        // Without this test a box that received no points would be built from the infinite start
        // values; it stays a default AABB instead.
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
    // Written as a negated comparison so that a NaN length also ends up as zero instead of
    // spreading through the division.
    if (!(length > 0.00001f))
    {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    return v / length;
}
} // namespace

// Returns the mesh's own positions when they are tightly packed float triples, and otherwise a
// converted copy in scratch. The result is read-only, is null when there are no positions, and
// holds only as long as both scratch and the vertex data stay unchanged.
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

// The checks that can refuse the call run before the mesh is touched, so a refused call leaves it
// as it was. With a null positions pointer the vertices are resized but no positions are written.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Only shrinking can strand an index, so growing skips the scan. If the largest index in use
    // is 5, a count of 6 is accepted and 5 is refused.
    if (count < oldCount)
    {
        const dynamic_array<uint8_t>& indices = m_SharedMeshData->m_IndexBuffer;
        for (size_t i = 0; i < indices.size() / 2; ++i)
        {
            if (ReadMeshIndex(indices.data(), i) >= count)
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
            // The caller supplies positions only, so the other channels of the added vertices,
            // oldCount up to count, are given default values.
            GetWritableVertexData().FillDefaults(others, oldCount, count - oldCount);
        }
    }
    const ChannelInfo& position = GetVertexData().GetChannel(kShaderChannelVertex);
    // The copy below writes raw float triples, so a channel stored in another format is laid out
    // again first.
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
    // With an unchanged count the bounds are not recomputed here; a caller that only moves
    // vertices has to ask for that separately.
    if (count != oldCount)
    {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
}

// Sets, replaces or removes one texture coordinate: null values or a count of 0 remove the
// channel, and any other count must equal the vertex count. Coordinates outside 0 to 3 and
// dimensions outside 1 to 4 are ignored without a message.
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
        // An absent channel has dimension 0, so this test adds a missing channel as well as
        // changing the format of an existing one.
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
            // The element size is a template argument, so each dimension needs its own call: four
            // bytes per component, 12 for a 3D coordinate.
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
    // Reading the array as plain floats relies on Vector2f being exactly two packed floats.
    SetTexCoords(texCoord, reinterpret_cast<const float*>(values), 2, count);
}

// Replaces the box of the whole mesh only; the boxes of the submeshes stay as they are.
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
                // Each blend-shape entry is an offset from its base vertex, so the box covers
                // every entry applied alone at full strength. Several shapes that push the same
                // vertex at once can still reach beyond it.
                box.Add(positions[moved.index] + moved.vertex);
            }
        }
    }
    m_LocalAABB = vertexCount != 0 ? box.ToAABB() : AABB();
    // The submesh boxes are built from the indices and the base positions, so they do not include
    // the blend-shape offsets added above.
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

// Covers only the vertices that the submesh's indices name. An unknown submesh number is ignored,
// and a submesh without usable indices gets a default box.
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
    // The count takes the buffer size into account as well as the submesh, so the loop does not
    // depend on the submesh's own numbers alone.
    const uint32_t count = GetAvailableIndexCount(target, buffer.size());
    const uint32_t vertexCount = GetVertexCount();
    MeshBoundsAccumulator box;
    if (positions != nullptr)
    {
        // firstByte is an offset in bytes, so it is added to the byte pointer before the data is
        // read as 16-bit indices.
        const uint8_t* bytes = buffer.data() + target.firstByte;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = ReadMeshIndex(bytes, i);
            // Indices beyond the current vertices are passed over, as they would read outside the
            // position array.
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
    // Taken before the vertices go, because the change notice at the end has to name the channels
    // that existed until now.
    const uint32_t oldMask = GetChannelMask();
    m_SubMeshes.clear();
    // A cleared mesh still has one submesh, an empty one, rather than none.
    m_SubMeshes.emplace_back();
    m_Shapes.Clear();
    m_SharedMeshData->m_IndexBuffer.clear();
    VertexData& data = GetWritableVertexData();
    if (data.GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            // Drops the vertices but passes the current streams and formats back in, so the layout
            // survives for the next fill.
            data.Resize(0, 0, 0, data.GetStreamMasks(), data.GetChannelFormats());
        }
        else
        {
            VertexData empty(data.GetMemoryLabel());
            // The swap hands the old vertices to the local object, which frees them at the end of
            // this block.
            data.Swap(empty);
            m_VerticesDirty = true;
        }
    }
    m_SharedMeshData->m_Skin.clear();
    m_ColorsInDeviceOrder = false;
    ClearDerivedCaches();
    MarkDataChanged(oldMask, true);
}

// Positions, normals and tangents go through the matrix when they are float vectors, and the
// remaining channels are copied. The source may be this mesh or share its data, so everything is
// read through the reference acquired here until it is released near the end.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Our own reference keeps the source's geometry readable while this mesh is re-laid, also when
    // the source is this mesh.
    SharedMeshData* from = source.AcquireSharedMeshData();
    // Has to be decided before UnshareData, which can give this mesh a different data block.
    const bool sameData = from == m_SharedMeshData;
    const VertexData& sourceData = from->m_VertexData;
    const uint32_t vertexCount = sourceData.GetVertexCount();
    const uint32_t mask = sourceData.GetChannelMask();

    UnshareData();
    ResizeVertices(vertexCount, mask, mask, sourceData.GetChannelFormats(), sourceData.GetStreamMasks());
    VertexData& data = GetWritableVertexData();

    Matrix3x3f normalMatrix;
    normalMatrix.SetFromMatrix4x4(matrix);
    // Copied before the inversion, because normals and tangents need different matrices.
    // Stretching x by 2 turns the tangent (1, -1, 0) into (2, -1, 0); the normal (1, 1, 0) must
    // become (0.5, 1, 0) to stay perpendicular, which is what the inverse transpose gives.
    Matrix3x3f tangentMatrix = normalMatrix;
    normalMatrix.InvertTranspose();

    const uint8_t* sourceBytes = sourceData.GetDataPtr();
    uint8_t* bytes = data.GetDataPtr();
    // Collects the channels that are copied without a transform; the loop adds any vector channel
    // whose format it cannot handle.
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
            // Goes through a local value with memcpy, so the channel data needs no particular
            // alignment. The stride steps over the other channels of the same stream.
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
                // The tangent's fourth component lies behind the three transformed floats and is
                // carried over unchanged.
                std::memcpy(out + 12, in + 12, sizeof(float)); // w
            }
            std::memcpy(out, &value, sizeof(value));
        }
    }
    CopyChannels(vertexCount, copied, sourceData.GetLayout(), sourceBytes, data.GetLayout(), bytes);

    // When both meshes started from the same data block, this mesh already has these indices and
    // weights, so only a different source needs copying.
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
    // The last use of the source's data is above; sourceData and the byte pointers taken from it
    // must not be used after this.
    from->Release();
    MarkDataChanged(mask, true);
    ClearDerivedCaches();
}
