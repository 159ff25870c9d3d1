#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/Intermediate/IntermediateUserList.h"
#include "Runtime/Renderers/Mesh/MeshCollisionData.h"
#include "Runtime/Renderers/Mesh/MeshSkinData.h"
#include "Runtime/Renderers/Mesh/SharedMeshData.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"

#include <cstdint>

class HandleAllocator;
class IndexBuffer;
class MessageIdentifier;
class VertexBuffer;
class VertexFormat;
struct MeshDrawBuffers;
struct ColorRGBA32;
struct ColorRGBAf;
struct Vector2f;

// Where a channel's bytes start, the stream's stride and one past the last vertex. A channel that
// is absent, or vertex data without a block, gives a null pointer and stride 1; a channel stored in
// another format or with fewer components gives a null pointer and stride 0.
template <class Byte>
struct MeshChannelPointerT
{
    Byte* pointer = nullptr;
    uint32_t stride = 0;
    Byte* end = nullptr;
};

using MeshChannelPointer = MeshChannelPointerT<uint8_t>;
using MeshChannelPointerConst = MeshChannelPointerT<const uint8_t>;

// What dynamic batching reads of a mesh's CPU vertex data: the layout, the block and its size.
struct MeshVertexLayoutSnapshot
{
    ChannelInfo channels[kShaderChannelCount] = {};
    StreamInfo streams[kMaxVertexStreams] = {};
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint32_t vertexCount = 0;
};

// Bit 0 of the flags of Mesh::FillDrawBuffers: append the mesh's streams to what the record holds,
// without default streams and without a declaration.
constexpr uint32_t kFillDrawBuffersAppendStreams = 1;

// Bits of the flags of Mesh::SetIndices.
enum MeshSetIndicesFlags : uint32_t
{
    kSetIndices16Bit = 1,         // the indices are unsigned 16-bit, else unsigned 32-bit
    kSetIndicesMarkCollision = 4, // the collision meshes are marked changed
    kSetIndicesOnlyResize = 8,    // only the submesh's range changes size: no array, no check, no copy
    kSetIndicesWholeMesh = 16,    // submesh 0 takes the mesh's vertex range and bounds
    kSetIndicesKeepBounds = 32,   // the submesh's bounds are not recomputed and no one is told
};

// The engine's geometry asset: vertices in up to eight channels and four streams, 16-bit indices in
// submeshes, bounds, bone weights and blend shapes. The geometry lives in a reference-counted
// SharedMeshData so that readers on other threads keep a consistent copy: every edit makes the
// block private first. Main thread only.
class Mesh final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 43;
    static constexpr uint32_t kMaxVertexCount = 65535;

    explicit Mesh(MemLabelIdentifier label, int32_t creationMode = 0);

    // Installs the mesh as the class table's implementation of class 43.
    static void RegisterClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The unused-asset collector does not follow a mesh's references.
    bool ClassQueryA() const override { return true; }

    // Builds the collision meshes the usage flags ask for.
    void AfterRead() override;
    // Uploads the geometry (giving up the CPU copy of a mesh that is neither readable nor skinned)
    // and takes a run-time handle when the mesh has none.
    void AfterLoad(int32_t mode) override;
    // Tells the users the mesh goes, unlinks them, releases the collision meshes and device
    // buffers, drops the geometry and gives the handle back.
    void CleanupBeforeDelete() override;

    // Device buffers and draw preparation
    // Uploads what the dirty flags say changed: one vertex buffer per non-empty stream and the
    // index buffer with triangle-list copies of strip and quads submeshes behind the own indices.
    void UploadBuffers();
    // Fills `record` with the buffers and a declaration for the channels of `wanted`; see
    // kFillDrawBuffersAppendStreams. False, with an empty record, when there is nothing to draw or
    // the streams would not fit in the record.
    bool FillDrawBuffers(MeshDrawBuffers& record, uint32_t wanted, Mesh* additionalStreams, uint32_t flags);
    // The submesh's range; a strip (with `stripsAsTriangles`) or a quads submesh (without it) is
    // given as its uploaded triangle-list copy. A submesh past the end is taken as the last.
    DrawBuffersRange GetSubMeshForDrawing(uint32_t submesh, bool stripsAsTriangles) const;
    void GetVertexLayoutSnapshot(MeshVertexLayoutSnapshot& out) const;
    void UploadAndReleaseCpuData(bool markNotReadable);
    void ReleaseGpuBuffers();
    void ReleaseSkinBuffers();

    IndexBuffer* GetGpuIndexBuffer() const { return m_GpuIndexBuffer; }

    const VertexStreamSource& GetGpuVertexStream(int stream) const { return m_GpuVertexBuffers[stream]; }

    VertexFormat* GetVertexFormat() const { return m_VertexFormat; }

    // Skin data
    // Whether every bone index is in 0 .. bones - 1; a negative index fails until the derived
    // caches are cleared.
    bool ValidateBoneIndices(int32_t bones);
    // One box per bind pose in bone space, computed on demand; empty (reported) when the bone
    // indices do not validate.
    const dynamic_array<MinMaxAABB>& GetBoneBounds();
    // The bone weights for 4 (BoneInfluence), 2 (BoneInfluence2) or 1 (int32_t) bones per vertex;
    // null without bone weights or for another count.
    const void* GetSkinData(int32_t bonesPerVertex);
    // A device buffer of GetSkinData's bytes (strides 32, 16 and 4), made on first request.
    VertexBuffer* GetSkinBuffer(int32_t bonesPerVertex);
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);

    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_SharedMeshData->m_BindPose; }

    // Collision meshes
    MeshCollisionData& GetCollisionData() { return m_Collision; }

    void* GetCollisionTriangleMesh() { return m_Collision.GetTriangleMesh(*this); }

    void* GetCollisionConvexMesh() { return m_Collision.GetConvexMesh(*this); }

    // Lifecycle and shared data
    void UnshareData();
    // The geometry with one more reference; the caller drops it with SharedMeshData::Release.
    SharedMeshData* AcquireSharedMeshData() const;

    const SharedMeshData& GetSharedMeshData() const { return *m_SharedMeshData; }

    void NotifyUsers(const MessageIdentifier& message);
    // Dirty flags; when positions or indices changed, the collision meshes marked changed and the
    // bone-bounds cache dropped; then "OnDidModifyMesh".
    void MarkDataChanged(uint32_t changedChannels, bool indicesChanged);
    void ClearDerivedCaches();

    ObjectUserList& GetUsers() { return m_Users; }

    // The one-frame renderers drawing the mesh: told after each bounds change and when it goes.
    IntermediateUserList& GetIntermediateUsers() { return m_IntermediateUsers; }

    // Vertex data
    VertexStreamMasks GetStreamLayout() const;
    void ResizeVertices(uint32_t vertexCount, uint32_t channelMask, uint32_t extraMask,
                        const VertexChannelFormats& formats, const VertexStreamMasks& streams);
    void SetVertexCountAndChannels(uint32_t vertexCount, uint32_t channelMask);
    // `extraMask` lists channels re-laid with the given formats even when present.
    void SetVertexCountAndChannelsWithFormats(uint32_t vertexCount, uint32_t channelMask, uint32_t extraMask,
                                              const VertexChannelFormats& formats);
    void RemoveChannel(int channel);
    // Half and signed-byte channels the device cannot read become floats; then the device's colour
    // byte order.
    void ConvertVertexFormatsForDevice();
    void ApplyDeviceColorOrder(bool convert);
    void RestoreColorOrder(bool convert);

    // The writable form makes the geometry private first.
    MeshChannelPointer GetChannelPointer(int channel, uint8_t format, uint8_t minDimension);
    MeshChannelPointerConst GetChannelPointerConst(int channel, uint8_t format, uint8_t minDimension) const;

    // Read-outs into caller arrays of vertex-count entries, converted from the stored formats. With
    // no vertex block or no such channel nothing is copied.
    void ExtractPositions(Vector3f* out) const;
    void ExtractTexCoords(int texCoord, float* out, int dimension) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColorsFloat(ColorRGBAf* out) const;

    const VertexData& GetVertexData() const { return m_SharedMeshData->m_VertexData; }

    uint32_t GetVertexCount() const { return GetVertexData().GetVertexCount(); }

    uint32_t GetChannelMask() const { return GetVertexData().GetChannelMask(); }

    // Submeshes and indices
    uint32_t GetPrimitiveCount() const;

    uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }

    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }

    // Null when the index buffer is empty or the submesh starts at or past its end.
    const uint16_t* GetSubMeshIndexData(uint32_t submesh) const;

    uint32_t GetIndexCount() const { return uint32_t(m_SharedMeshData->m_IndexBuffer.size() / 2); }

    // Every submesh's 16-bit indices as stored; null when there are none.
    const uint16_t* GetIndexData() const
    {
        return reinterpret_cast<const uint16_t*>(m_SharedMeshData->m_IndexBuffer.data());
    }

    bool IsReadable() const { return m_IsReadable; }

    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    // Editing. Every operation makes the geometry private first; those that change vertices or
    // indices end in MarkDataChanged. Refusals are reported and leave the mesh as it was.
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetTexCoords(int texCoord, const float* values, int dimension, uint32_t count);
    void SetUv(int texCoord, const Vector2f* values, uint32_t count);
    bool SetIndices(const void* indices, uint32_t count, uint32_t submesh, int32_t topology, uint32_t flags);
    bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t submesh, int32_t topology);
    bool SetTriangles(const uint16_t* indices, uint32_t count, uint32_t submesh, int32_t topology);
    // The triangles of every submesh in order (strips and quads as lists).
    void GetTriangles(dynamic_array<int32_t>& out) const;
    // The triangles of one submesh appended; false (reported) for a submesh past the end.
    bool GetTriangles(dynamic_array<int32_t>& out, uint32_t submesh) const;
    void SetSubMeshCount(uint32_t count, bool recomputeBounds);
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateBoundsAndNotify();
    void RecalculateSubMeshBounds(uint32_t submesh);
    void UpdateSubMeshVertexRange(uint32_t submesh);
    void Clear(bool keepVertexLayout);
    // This mesh becomes the source with its geometry transformed by `matrix`; the bounds are copied
    // untransformed.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    void MarkDynamic() { m_BufferUsage = 1; }

    // Resizes the submesh's byte range in place, moving what follows, and writes the indices (as
    // 16-bit values) unless only the range is asked for.
    void WriteSubMeshIndices(uint32_t submesh, const void* indices, uint32_t count, int32_t topology, uint32_t flags);

    const AABB& GetLocalAABB() const { return m_LocalAABB; }

    BlendShapeData& GetBlendShapeData() { return m_Shapes; }

    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }

    // Bone weights: empty or one per vertex.
    void SetBoneWeights(const BoneInfluence* weights, uint32_t count);

    const dynamic_array<MinMaxAABB>& GetBoneBoundsCache() const { return m_BoneBoundsCache; }

    int32_t GetHighestBoneIndexCache() const { return m_HighestBoneIndex; }

    uint32_t GetRuntimeHandle() const { return m_RuntimeHandle; }

    bool AreVerticesDirty() const { return m_VerticesDirty; }

    bool AreIndicesDirty() const { return m_IndicesDirty; }

    uint8_t GetBufferUsage() const { return m_BufferUsage; }

    uint8_t GetBufferMode() const { return m_BufferMode; }

    void SetBufferMode(uint8_t mode) { m_BufferMode = mode; }

    uint8_t GetMeshCompression() const { return m_MeshCompression; }

    // 0 stores the geometry plainly; 1 to 3 bit-packed, coarser with each level.
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }

    bool GetKeepVertices() const { return m_KeepVertices; }

    bool GetKeepIndices() const { return m_KeepIndices; }

    // Bit 1: build a convex collision mesh after reading; bit 2: a triangle collision mesh.
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }

    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }

    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }

    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }

    // One hash per bind pose, as the stored record keeps them.
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }

    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    bool AreColorsInDeviceOrder() const { return m_ColorsInDeviceOrder; }

    // The stored record "Mesh" (version 8), defined in MeshSerialization.cpp.
    VORLA_DECLARE_OBJECT_TRANSFERS

    // Byte-swaps every 16-bit index, for an index buffer read in the other byte order.
    void SwapIndexBytes();

protected:
    ~Mesh() override;

private:
    friend class CompressedMesh;

    VertexData& GetWritableVertexData() { return m_SharedMeshData->m_VertexData; }

    void AppendTriangles(const SubMesh& submesh, dynamic_array<int32_t>& out) const;
    void NotifyBoundsChanged();
    // The positions as three floats, converted into `scratch` when stored otherwise; null if none.
    const Vector3f* ReadPositions(dynamic_array<Vector3f>& scratch) const;
    void SwapColorBytes();
    void UploadIndices();

    SharedMeshData* m_SharedMeshData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_RuntimeHandle = 0;
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<SubMesh> m_SubMeshes;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    dynamic_array<MinMaxAABB> m_BoneBoundsCache;
    int32_t m_HighestBoneIndex = -1; // -1 not computed, -2 invalid
    AABB m_LocalAABB;
    ObjectUserList m_Users;
    IntermediateUserList m_IntermediateUsers;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    uint8_t m_BufferUsage = 0; // 0 static, 1 dynamic
    uint8_t m_BufferMode = 0;  // passed to the device unchanged
    bool m_ColorsInDeviceOrder = false;
    IndexBuffer* m_GpuIndexBuffer = nullptr;
    VertexStreamSource m_GpuVertexBuffers[kMaxVertexStreams];
    VertexFormat* m_VertexFormat = nullptr;
    VertexBuffer* m_SkinBuffers[3] = {}; // 4, 2 and 1 bones per vertex
    // Last, so that it goes first: its release needs nothing else of the mesh.
    MeshCollisionData m_Collision;
};

// The process-wide allocator of mesh run-time handles: made and freed by a start-up callback pair,
// null outside them.
HandleAllocator* GetMeshHandleAllocator();
