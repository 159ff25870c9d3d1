// The stored "Mesh" record (version 8) in the six transfer kinds. Writing stores the geometry
// plainly or, at a compression level above 0, bit-packed in "m_CompressedMesh" with the plain
// fields written empty. Every read goes into locals that are checked against each other (counts
// against the bytes, indices against the vertex count, submesh ranges against the index buffer,
// skin and blend shapes against the vertices) before the mesh takes them, so a refused record
// leaves the mesh as it was.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/MeshCompression.h"
#include "Runtime/Renderers/StoredAABB.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
// Transfer flag: store and read the plain geometry even for a compressed mesh.
constexpr uint32_t kMeshTransferPlainGeometry = 0x40;
constexpr int32_t kMeshFieldMetaFlag = 1;
// Declared by every transfer kind. Only the checked read looks at the stored version, and takes
// records of version 5 and below as separate vertex arrays.
constexpr int32_t kMeshRecordVersion = 8;

struct SerializedSubMesh
{
    // Counted in bytes, whereas indexCount counts 16-bit indices: firstByte 12 with 6 indices
    // covers bytes 12 to 23.
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    StoredAABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        // Only the checked read can ask for the stored version, so the test has to be resolved at
        // compile time. The other kinds take the current layout without asking.
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            if (transfer.FileVersionAtMost(1))
            {
                uint32_t isTriStrip = 0;
                transfer.Transfer(isTriStrip, "isTriStrip");
                // Version 1 knew two shapes only: any non-zero value becomes a strip, and zero,
                // which also stands when the field is absent, becomes a triangle list.
                topology = isTriStrip != 0 ? kMeshTopologyTriangleStrip : kMeshTopologyTriangles;
            }
            else
            {
                transfer.Transfer(topology, "topology");
            }
        }
        else
        {
            transfer.Transfer(topology, "topology");
        }
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct SerializedBoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    static const char* GetTypeString() { return "BoneInfluence"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kWeightNames[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kIndexNames[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        // All four weights go before all four bone indices, the same order as the members. The two
        // loops cannot be merged without changing the record.
        for (int i = 0; i < 4; ++i)
        {
            transfer.Transfer(weight[i], kWeightNames[i]);
        }
        for (int i = 0; i < 4; ++i)
        {
            transfer.Transfer(boneIndex[i], kIndexNames[i]);
        }
    }
};

// Skin arrays are copied with memcpy between the two types in both directions, which needs equal
// element sizes. A member added to one of them has to be added to the other at the same place.
static_assert(sizeof(SerializedBoneInfluence) == sizeof(BoneInfluence));

// Stored row after row ("eRC" is row R, column C); in memory the matrix is column-major.
struct SerializedMatrix4x4
{
    Matrix4x4f matrix;

    static const char* GetTypeString() { return "Matrix4x4f"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                // Going through Get(row, column) separates the stored order from the memory order.
                // Row 1, column 2 gives name number 1 * 4 + 2 = 6, "e12".
                transfer.Transfer(matrix.Get(row, column), kNames[row * 4 + column]);
            }
        }
    }
};

struct SerializedBlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    // Number of the mesh vertex this entry belongs to; FirstFault requires it to be below the
    // mesh's vertex count.
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

// ToSerializedShapes and FromSerializedShapes copy whole vertex arrays as raw bytes and rely on
// this.
static_assert(sizeof(SerializedBlendShapeVertex) == sizeof(BlendShapeVertex));

struct SerializedMeshBlendShape
{
    // Position in the blend-shape vertex list, not in the mesh's own vertices.
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        // The two bools before this leave the stream between alignment steps, so writing and
        // reading both have to align here to stay in step.
        transfer.Align();
    }
};

struct SerializedBlendShapeChannel
{
    EngineString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct SerializedBlendShapeData
{
    // The lists refer to one another by position: a channel names a run of shapes, and a shape
    // names a run of these vertices. A channel with frameIndex 2 and frameCount 3 uses shapes 2, 3
    // and 4. FirstFault checks both kinds of run before a read is accepted.
    dynamic_array<SerializedBlendShapeVertex> vertices{kMemGeometry};
    std::vector<SerializedMeshBlendShape> shapes;
    std::vector<SerializedBlendShapeChannel> channels;
    dynamic_array<float> fullWeights = dynamic_array<float>(kMemGeometry);

    static const char* GetTypeString() { return "BlendShapeData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

SerializedBlendShapeData ToSerializedShapes(const BlendShapeData& data)
{
    SerializedBlendShapeData out;
    out.vertices.resize_uninitialized(data.vertices.size());
    // An empty array may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!data.vertices.empty())
    {
        std::memcpy(static_cast<void*>(out.vertices.data()), data.vertices.data(),
                    data.vertices.size() * sizeof(BlendShapeVertex));
    }
    for (const MeshBlendShape& shape : data.shapes)
    {
        out.shapes.push_back({shape.firstVertex, shape.vertexCount, shape.hasNormals, shape.hasTangents});
    }
    for (const MeshBlendShapeChannel& channel : data.channels)
    {
        out.channels.push_back(
            {EngineString(channel.name.c_str()), channel.nameHash, channel.frameIndex, channel.frameCount});
    }
    out.fullWeights = data.fullWeights;
    return out;
}

// The reverse of ToSerializedShapes. It replaces everything in out and checks no range itself, so
// Mesh::Transfer calls it only after FirstFault has passed the data.
void FromSerializedShapes(const SerializedBlendShapeData& in, BlendShapeData& out)
{
    // The shapes and channels below are appended, so old entries would otherwise stay in front of
    // the new ones.
    out.Clear();
    out.vertices.resize_uninitialized(in.vertices.size());
    if (!in.vertices.empty())
    {
        std::memcpy(static_cast<void*>(out.vertices.data()), in.vertices.data(),
                    in.vertices.size() * sizeof(BlendShapeVertex));
    }
    for (const SerializedMeshBlendShape& shape : in.shapes)
    {
        out.shapes.push_back({shape.firstVertex, shape.vertexCount, shape.hasNormals, shape.hasTangents});
    }
    for (const SerializedBlendShapeChannel& channel : in.channels)
    {
        MeshBlendShapeChannel converted;
        converted.name.SetCString(channel.name.c_str());
        converted.nameHash = channel.nameHash;
        converted.frameIndex = channel.frameIndex;
        converted.frameCount = channel.frameCount;
        out.channels.push_back(std::move(converted));
    }
    out.fullWeights = in.fullWeights;
}

// The vertex data field with the refusal of its read carried out.
struct SerializedMeshVertexData
{
    // Refers to the caller's object, so the vertex data lands there directly and must outlive this
    // wrapper.
    VertexData& data;
    bool refused = false;

    static const char* GetTypeString() { return VertexData::GetTypeString(); }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The transfer interface has no return value for a nested field. The flag keeps the
        // refusal until Mesh::Transfer looks at it after all fields have gone through.
        data.Transfer(transfer, &refused);
    }
};

// Older records' 32-bit colours: a "ColorRGBA" holding the packed word "rgba".
struct SerializedLegacyColor
{
    uint32_t rgba = 0;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(rgba, "rgba");
    }
};

struct SerializedLegacyVector4
{
    Vector4f value;

    static const char* GetTypeString() { return "Vector4f"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

void ReportMeshRecord(const char* what, int32_t instanceID)
{
    char message[256];
    // snprintf cuts a message that would not fit and still terminates it.
    std::snprintf(message, sizeof(message), "Mesh (instance id %d) refused: %s", int(instanceID), what);
    ErrorStringObject(message, instanceID);
}

// Copies one legacy array into its channel of `data` for min(vertex count, array length) vertices.
void CopyLegacyChannel(VertexData& data, int channel, const void* values, size_t count, uint8_t format,
                       uint8_t dimension)
{
    // The shorter side wins, so neither the array nor the vertex data is overrun. With 100
    // vertices and 80 stored values, the last 20 vertices are not written by this copy.
    const uint32_t n = uint32_t(count < data.GetVertexCount() ? count : data.GetVertexCount());
    if (n == 0)
    {
        return;
    }
    SingleChannelSource source = DescribeSingleChannelSource(values, n, channel, format, dimension);
    CopyChannels(n, ChannelBit(channel), source.Layout(), source.data, data.GetLayout(), data.GetDataPtr());
}

// The vertex layout the arrays of a version-5 or older record describe, filled from them.
template <class TransferT>
void ReadLegacyVertexArrays(TransferT& transfer, VertexData& data)
{
    // Each array stays empty when the record has no such field, and emptiness is what later
    // decides whether its channel exists.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc);
    dynamic_array<Vector2f> uv1(kMemTempAlloc);
    dynamic_array<SerializedLegacyVector4> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<SerializedLegacyColor> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices", kMeshFieldMetaFlag);
    transfer.Transfer(uv0, "m_UV", kMeshFieldMetaFlag);
    transfer.Transfer(uv1, "m_UV1", kMeshFieldMetaFlag);
    transfer.Transfer(tangents, "m_Tangents", kMeshFieldMetaFlag);
    transfer.Transfer(normals, "m_Normals", kMeshFieldMetaFlag);
    transfer.Transfer(colors, "m_Colors", kMeshFieldMetaFlag);

    // Positions alone set the vertex count. A record with normals but no positions ends up with
    // zero vertices, and the copies below then do nothing.
    const uint32_t n = uint32_t(positions.size());
    uint32_t mask = n > 0 ? ChannelBit(kShaderChannelVertex) : 0;
    mask |= normals.empty() ? 0 : ChannelBit(kShaderChannelNormal);
    mask |= tangents.empty() ? 0 : ChannelBit(kShaderChannelTangent);
    mask |= uv0.empty() ? 0 : ChannelBit(kShaderChannelTexCoord0);
    mask |= uv1.empty() ? 0 : ChannelBit(kShaderChannelTexCoord1);
    mask |= colors.empty() ? 0 : ChannelBit(kShaderChannelColor);
    // The layout is rebuilt only when the vertex count or the set of channels differs; otherwise
    // the copies write over the existing one.
    if (n != data.GetVertexCount() || mask != data.GetChannelMask())
    {
        data.Resize(n, mask, kAllVertexChannelsMask & ~mask, kDefaultStreamMasks, DefaultChannelFormats);
    }
    CopyLegacyChannel(data, kShaderChannelVertex, positions.data(), positions.size(), kChannelFormatFloat, 3);
    CopyLegacyChannel(data, kShaderChannelTexCoord0, uv0.data(), uv0.size(), kChannelFormatFloat, 2);
    CopyLegacyChannel(data, kShaderChannelTexCoord1, uv1.data(), uv1.size(), kChannelFormatFloat, 2);
    // The elements are passed as raw memory described as four floats, so SerializedLegacyVector4
    // must hold nothing but its vector.
    CopyLegacyChannel(data, kShaderChannelTangent, tangents.data(), tangents.size(), kChannelFormatFloat, 4);
    CopyLegacyChannel(data, kShaderChannelNormal, normals.data(), normals.size(), kChannelFormatFloat, 3);
    // The packed words are first turned into ColorRGBA32 values, because the copy describes its
    // source as four components in the colour format.
    dynamic_array<ColorRGBA32> bytes(colors.size(), kMemTempAlloc);
    for (size_t i = 0; i < colors.size(); ++i)
    {
        bytes[i] = ColorRGBA32::FromWord(colors[i].rgba);
    }
    CopyLegacyChannel(data, kShaderChannelColor, bytes.data(), bytes.size(), kChannelFormatColor, 4);
}

void SwapIndexBufferBytes(dynamic_array<uint8_t>& indexBuffer)
{
    // Works on pairs, so bytes 1, 2, 3, 4 become 2, 1, 4, 3. A single byte left at the end stays
    // as it is, and running it twice restores the buffer.
    for (size_t i = 0; i + 1 < indexBuffer.size(); i += 2)
    {
        std::swap(indexBuffer[i], indexBuffer[i + 1]);
    }
}

// The checks a read record passes before the mesh takes it; the first failure is reported.
struct MeshRecordCheck
{
    uint32_t vertexCount;
    // Held in 64 bits so that it compares directly with the widened sums below.
    uint64_t indexBytes;
    // The lists are borrowed, not copied, so a check must not outlive the locals it was built
    // from.
    const std::vector<SerializedSubMesh>& submeshes;
    const SerializedBlendShapeData& shapes;
    size_t skinCount;
    const dynamic_array<uint8_t>* plainIndices; // null in the compressed form (checked by the codec)

    // Returns null when the record passes, otherwise a string literal that needs no freeing. The
    // tests only read, so nothing has to be undone after a failure.
    const char* FirstFault() const
    {
        // Each index takes two bytes, so an odd size means that one of them is incomplete.
        if ((indexBytes & 1) != 0)
        {
            return "the index buffer holds an odd number of bytes";
        }
        if (plainIndices != nullptr)
        {
            // Covers the whole buffer, including indices that no submesh refers to. The loop steps
            // in bytes and the reader in indices, so byte 6 is index 3.
            for (size_t i = 0; i + 1 < plainIndices->size(); i += 2)
            {
                if (ReadMeshIndex(plainIndices->data(), i / 2) >= vertexCount)
                {
                    return "an index is not below the vertex count";
                }
            }
        }
        for (const SerializedSubMesh& submesh : submeshes)
        {
            // The sum is made in 64 bits because it could wrap in 32: firstByte 0xFFFFFFFE with
            // one index would come to 0 and pass. An odd start is refused since it would begin in
            // the middle of an index. An empty submesh exactly at the end of the buffer is
            // allowed.
            if (uint64_t(submesh.firstByte) + uint64_t(submesh.indexCount) * 2 > indexBytes ||
                (submesh.firstByte & 1) != 0)
            {
                return "a submesh runs past the index buffer";
            }
        }
        // Either no vertex has bone weights or each one has; a partial list is refused.
        if (skinCount != 0 && skinCount != vertexCount)
        {
            return "the bone weights do not match the vertex count";
        }
        for (const SerializedBlendShapeVertex& vertex : shapes.vertices)
        {
            if (vertex.index >= vertexCount)
            {
                return "a blend-shape vertex index is not below the vertex count";
            }
        }
        for (const SerializedMeshBlendShape& shape : shapes.shapes)
        {
            // The first operand is widened before the addition, so a large start and count cannot
            // wrap to a small sum.
            if (uint64_t(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
            {
                return "a blend shape runs past the blend-shape vertices";
            }
        }
        for (const SerializedBlendShapeChannel& channel : shapes.channels)
        {
            // Negative values are ruled out before the casts. A frameIndex of -1 would become the
            // largest 64-bit value, and adding a frameCount of 1 would wrap the sum to 0.
            if (channel.frameIndex < 0 || channel.frameCount < 0 ||
                uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > shapes.shapes.size())
            {
                return "a blend-shape channel runs past the blend shapes";
            }
        }
        return nullptr;
    }
};

template <class TransferT>
bool MeshReadFailed(TransferT& transfer)
{
    // The transfer types report trouble through different calls, so the choice is made at compile
    // time and each instantiation contains only the call its type uses.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.IsCorrupt();
    }
    else
    {
        return transfer.GetCachedReader().IsOutOfBounds();
    }
}
} // namespace

void Mesh::SwapIndexBytes()
{
    // The swap happens in place, so the data is unshared first to keep other holders of it
    // unaffected.
    UnshareData();
    SwapIndexBufferBytes(m_SharedMeshData->m_IndexBuffer);
}

// One body serves all transfer kinds. Mesh state is copied into locals, the locals go through the
// transfer, and reading kinds check them before assigning them back. The order of the Transfer and
// Align calls is the order of the record, so writing and reading stay in step only while both
// follow this one sequence.
template <class TransferT>
void Mesh::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kMeshRecordVersion);
    NamedObject::Transfer(transfer);
    constexpr bool kReading = kIsReadingTransfer<TransferT>;
    constexpr bool kWriting = std::is_same_v<TransferT, BinaryWriteTransfer>;

    bool colorsWereInDeviceOrder = false;
    if constexpr (kReading || kWriting)
    {
        UnshareData();
        // Remembered before the restore, because both the normal end and the refusal path have to
        // put the device order back. The record itself always carries colours in the restored
        // order.
        colorsWereInDeviceOrder = m_ColorsInDeviceOrder;
        RestoreColorOrder(true);
    }

    std::vector<SerializedSubMesh> submeshes;
    // The locals start with the mesh's current values in every kind. Writing needs them, and a
    // checked read that does not find a field keeps them.
    for (const SubMesh& submesh : m_SubMeshes)
    {
        submeshes.push_back({submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                             submesh.vertexCount, StoredAABB::From(submesh.localAABB)});
    }
    SerializedBlendShapeData shapes = ToSerializedShapes(m_Shapes);
    dynamic_array<SerializedMatrix4x4> bindPoses(kMemTempAlloc);
    for (const Matrix4x4f& pose : m_SharedMeshData->m_BindPose)
    {
        bindPoses.push_back({pose});
    }
    dynamic_array<uint32_t> boneNameHashes = m_BoneNameHashes;
    uint32_t rootBoneNameHash = m_RootBoneNameHash;
    uint8_t compression = m_MeshCompression;
    bool readable = m_IsReadable;
    bool keepVertices = m_KeepVertices;
    bool keepIndices = m_KeepIndices;

    transfer.Transfer(submeshes, "m_SubMeshes", kMeshFieldMetaFlag);
    transfer.Transfer(shapes, "m_Shapes", kMeshFieldMetaFlag);
    transfer.Transfer(bindPoses, "m_BindPose", kMeshFieldMetaFlag);
    transfer.Transfer(boneNameHashes, "m_BoneNameHashes", kMeshFieldMetaFlag);
    transfer.Transfer(rootBoneNameHash, "m_RootBoneNameHash", kMeshFieldMetaFlag);
    transfer.Transfer(compression, "m_MeshCompression", kMeshFieldMetaFlag);
    transfer.Transfer(readable, "m_IsReadable", kMeshFieldMetaFlag);
    transfer.Transfer(keepVertices, "m_KeepVertices", kMeshFieldMetaFlag);
    transfer.Transfer(keepIndices, "m_KeepIndices", kMeshFieldMetaFlag);
    // The single-byte values before this need padding before the larger fields that follow.
    transfer.Align();

    // Has to come after the transfer of m_MeshCompression: when reading, the local now holds the
    // record's level and not the mesh's former one. A level above 0 still counts as plain if the
    // flag is set.
    const bool plain = compression == 0 || (transfer.GetFlags() & kMeshTransferPlainGeometry) != 0;
    dynamic_array<uint8_t> indexBuffer(kMemGeometry);
    dynamic_array<SerializedBoneInfluence> skin(kMemGeometry);
    VertexData vertexData(GetVertexData().GetMemoryLabel());
    // When writing compressed, neither branch runs, so the index buffer, skin and vertex fields go
    // out empty.
    if (plain && kWriting)
    {
        indexBuffer = m_SharedMeshData->m_IndexBuffer;
        skin.resize_uninitialized(m_SharedMeshData->m_Skin.size());
        if (!skin.empty())
        {
            std::memcpy(static_cast<void*>(skin.data()), m_SharedMeshData->m_Skin.data(),
                        skin.size() * sizeof(BoneInfluence));
        }
        vertexData = GetVertexData();
    }
    else if (plain)
    {
        // A field missing from a checked read leaves the mesh's own.
        vertexData = GetVertexData();
    }
    SerializedMeshVertexData vertexField{vertexData};
    bool legacyLayout = false;
    transfer.Transfer(indexBuffer, "m_IndexBuffer", kMeshFieldMetaFlag);
    transfer.Align();
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The index buffer travels as single bytes, so the transfer has no 16-bit values to
        // convert and the swap is done here. The checked read learns only at run time whether it
        // is needed; the swapped read below does it for every plain record.
        if (plain && transfer.ConvertEndianess())
        {
            SwapIndexBufferBytes(indexBuffer);
        }
        transfer.Transfer(skin, "m_Skin", kMeshFieldMetaFlag);
        // Remains false for the other kinds, which therefore go through m_VertexData. A compressed
        // old record skips both the separate arrays and that field.
        legacyLayout = transfer.FileVersionAtMost(5);
        if (legacyLayout && plain)
        {
            ReadLegacyVertexArrays(transfer, vertexData);
        }
    }
    else
    {
        transfer.Transfer(skin, "m_Skin", kMeshFieldMetaFlag);
    }
    if constexpr (std::is_same_v<TransferT, SwappedReadTransfer>)
    {
        if (plain)
        {
            // Must come before the check at the end, which compares these indices with the vertex
            // count.
            SwapIndexBufferBytes(indexBuffer);
        }
    }
    if (!legacyLayout)
    {
        transfer.Transfer(vertexField, "m_VertexData", kMeshFieldMetaFlag);
        transfer.Align();
    }

    CompressedMesh compressed;
    if constexpr (kWriting)
    {
        if (!plain)
        {
            // Reads straight from the mesh, whose colours were put in stored order at the top. For
            // plain geometry the object stays empty but is still transferred, so the field is
            // present in either form.
            compressed.Compress(*this, GetMeshCompressionBits(compression));
        }
    }
    transfer.Transfer(compressed, "m_CompressedMesh", kMeshFieldMetaFlag);
    bool compressedPresent = true;
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A checked read may find no such field. The record is then neither plain nor
        // decompressed, and the mesh keeps its own geometry.
        compressedPresent = transfer.DidReadLastField();
    }

    StoredAABB bounds = StoredAABB::From(m_LocalAABB);
    int32_t usageFlags = m_MeshUsageFlags;
    // The cooked collision meshes are always written empty; read ones go to the physics module.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc);
    dynamic_array<uint8_t> bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bounds, "m_LocalAABB", kMeshFieldMetaFlag);
    transfer.Transfer(usageFlags, "m_MeshUsageFlags", kMeshFieldMetaFlag);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", kMeshFieldMetaFlag);
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", kMeshFieldMetaFlag);
    transfer.Align();

    if constexpr (kReading)
    {
        const bool decompress = !plain && compressedPresent;
        // The indices the check decodes are the ones the mesh gets.
        dynamic_array<uint16_t> checkedIndices(kMemTempAlloc);
        const char* fault = nullptr;
        // Tested first, since after a failed read the other locals may be only partly filled.
        if (MeshReadFailed(transfer))
        {
            fault = "the record is cut short or corrupt";
        }
        else if (vertexField.refused)
        {
            fault = "the vertex data cannot be used";
        }
        else if (decompress && !compressed.CanDecompress(&checkedIndices))
        {
            fault = "Corrupt compressed mesh";
        }
        else
        {
            // The three cases follow where the geometry will come from: the compressed data, the
            // plain fields, or the mesh itself. Compressed positions are stored as single
            // components, so 24 items are 8 vertices.
            const uint32_t vertexCount = decompress ? compressed.m_Vertices.m_NumItems / 3
                                         : plain    ? vertexData.GetVertexCount()
                                                    : GetVertexCount();
            // Compressed triangles are counted in indices and the check wants bytes: 36 items give
            // 72.
            const uint64_t indexBytes = decompress ? uint64_t(compressed.m_Triangles.m_NumItems) * 2
                                        : plain    ? indexBuffer.size()
                                                   : m_SharedMeshData->m_IndexBuffer.size();
            // For compressed data the count is passed as 0, which skips the comparison in
            // FirstFault.
            const size_t skinCount = plain ? skin.size() : (decompress ? 0 : m_SharedMeshData->m_Skin.size());
            MeshRecordCheck check{vertexCount, indexBytes, submeshes,
                                  shapes,      skinCount,  plain ? &indexBuffer : nullptr};
            fault = check.FirstFault();
        }
        if (fault != nullptr)
        {
            ReportMeshRecord(fault, GetInstanceID());
            // The colours were reordered before anything was read, so this return has to undo it
            // just as the normal end does.
            if (colorsWereInDeviceOrder)
            {
                ApplyDeviceColorOrder(true);
            }
            return;
        }

        // From here on nothing is refused any more, so the members can be replaced one by one
        // without leaving a mix of old and new.
        m_SubMeshes.clear();
        for (const SerializedSubMesh& stored : submeshes)
        {
            SubMesh submesh;
            submesh.firstByte = stored.firstByte;
            submesh.indexCount = stored.indexCount;
            submesh.topology = stored.topology;
            submesh.firstVertex = stored.firstVertex;
            submesh.vertexCount = stored.vertexCount;
            submesh.localAABB = stored.localAABB.ToAABB();
            m_SubMeshes.push_back(submesh);
        }
        FromSerializedShapes(shapes, m_Shapes);
        m_SharedMeshData->m_BindPose.clear();
        for (const SerializedMatrix4x4& pose : bindPoses)
        {
            m_SharedMeshData->m_BindPose.push_back(pose.matrix);
        }
        m_BoneNameHashes = boneNameHashes;
        m_RootBoneNameHash = rootBoneNameHash;
        m_MeshCompression = compression;
        m_IsReadable = readable;
        m_KeepVertices = keepVertices;
        m_KeepIndices = keepIndices;
        // If neither branch applies, the index buffer, skin and vertices stay as they were, and
        // the check above was made against exactly those.
        if (plain)
        {
            m_SharedMeshData->m_IndexBuffer = indexBuffer;
            m_SharedMeshData->m_Skin.resize_uninitialized(skin.size());
            if (!skin.empty())
            {
                std::memcpy(static_cast<void*>(m_SharedMeshData->m_Skin.data()), skin.data(),
                            skin.size() * sizeof(BoneInfluence));
            }
            // Swapping hands over the checked vertex data without copying it again; the former
            // contents go into the local.
            GetWritableVertexData().Swap(vertexData);
        }
        else if (decompress)
        {
            compressed.ApplyTo(*this, &checkedIndices); // checked above
        }
        m_LocalAABB = bounds.ToAABB();
        m_MeshUsageFlags = usageFlags;
        // Cooked collision meshes become collision meshes only once a physics module is installed.
        if (IPhysics* physics = GetIPhysics(); physics != nullptr && (!bakedConvex.empty() || !bakedTriangles.empty()))
        {
            void* convex = !bakedConvex.empty()
                               ? physics->CreateCollisionMeshFromBakedData(true, bakedConvex.data(), bakedConvex.size())
                               : nullptr;
            void* triangles =
                !bakedTriangles.empty()
                    ? physics->CreateCollisionMeshFromBakedData(false, bakedTriangles.data(), bakedTriangles.size())
                    : nullptr;
            m_Collision.SetBakedMeshes(triangles, convex);
        }
        // Comes after the new geometry is in place, so that nothing worked out from the old one is
        // used with it.
        ClearDerivedCaches();
        m_VerticesDirty = true;
        m_IndicesDirty = true;
    }
    if constexpr (kReading || kWriting)
    {
        if (colorsWereInDeviceOrder)
        {
            // After a read this converts the colours that have just arrived; after a write it
            // returns the mesh to the order it had before.
            ApplyDeviceColorOrder(true);
        }
    }
}

void Mesh::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    // Each of these entry points passes a different transfer type and so instantiates the template
    // here, which lets its body stay in this source file.
    Transfer(transfer);
}

void Mesh::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Mesh::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

// The stored tree and the checked read are rooted under the class name.
void Mesh::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The begin and end calls have to stay paired around the transfer, so that every mesh field
    // becomes a child of the root.
    transfer.BeginField(CommonName::Base(), "Mesh", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Mesh::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Mesh::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "Mesh");
}
