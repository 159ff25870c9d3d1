/*
 * Holds the state and default behaviour that concrete rendering devices inherit, together with the
 * process-wide pointers to the current and the real device. Default operations do nothing, answer
 * none, or build on virtual calls that a device overrides: DrawCustomIndexed creates, sizes, fills
 * and draws its index buffer purely through such calls. Vertex writes run as jobs between
 * BeginAsyncVertexWrites, which maps the buffers, and the ending calls, which wait and then unmap.
 * Live buffers are kept in intrusive lists under one lock. A device calls ReleaseDeviceBuffers
 * from its own destructor, because virtual calls made by the base destructor no longer reach its
 * overrides.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Changed through SetGfxDevice, so that the built-in shader values in use always belong to the
// same device.
GfxDevice* g_CurrentDevice = nullptr;
// Null when no client stands in front of a device; GetRealGfxDevice then falls back to the current
// one.
GfxDevice* g_RealDevice = nullptr;
std::atomic<uint32_t> g_DeviceGeneration{0};
int32_t g_ThreadingMode = 0;
std::atomic<int32_t> g_TextureIDCounter{10};
std::atomic<int32_t> g_ComputeBufferIDCounter{0};
std::vector<NativeRenderingCallback> g_NativeCallbacks;
// The index is the flag bit that ReloadGraphicsResources tests; a null entry is skipped.
GraphicsReloadStep g_ReloadSteps[3] = {};

constexpr int kAsyncWriteBatchSize = 64;
constexpr size_t kAsyncWriteReserve = 128;
// Two 32-bit words per vertex, matching the pairs that GetDefaultVertexStream writes; the two must
// change together.
constexpr int32_t kDefaultStreamStride = 8;

// The threaded client links its buffer records into the real device's lists on the main thread
// while the render thread links the real buffers it makes into them, so the lists of live buffers
// change and are counted only under this lock (buffers are made and deleted too rarely for one lock
// over every device to matter).
Mutex& LiveBuffersLock()
{
    // A function-local static is constructed on first use, and the language makes that
    // construction thread-safe.
    static Mutex lock;
    return lock;
}

// An empty list is a head that points at itself both ways, so linking and unlinking need no
// special case for the first or last buffer.
void LinkHead(std::unique_ptr<GfxBufferListNode>& head)
{
    head = std::make_unique<GfxBufferListNode>();
    head->prev = head.get();
    head->next = head.get();
}

// Appends at the tail, just before the head. The head must exist and the caller holds
// LiveBuffersLock. A node that is already linked stays where it is, since linking it twice would
// break the ring.
void LinkBuffer(GfxBufferListNode* head, GfxBufferListNode& node)
{
    if (node.IsLinked())
    {
        return;
    }
    // The node takes the old tail from head->prev before that is overwritten. With A in the list,
    // adding B gives B.prev = A, B.next = head, A.next = B and finally head.prev = B.
    node.prev = head->prev;
    node.next = head;
    head->prev->next = &node;
    head->prev = &node;
}

// Needs only the node's neighbours, not the head, so one function serves both lists. Unlinking a
// node that is in no list does nothing.
void UnlinkBuffer(GfxBufferListNode& node)
{
    if (!node.IsLinked())
    {
        return;
    }
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}

// Buffers may outlive the device's lists, so each one is detached before the head goes;
// unregistering such a buffer later then finds it unlinked and returns.
void FreeHead(std::unique_ptr<GfxBufferListNode>& head)
{
    if (head == nullptr)
    {
        return;
    }
    // Buffers still alive keep no pointer into a freed head.
    while (head->next != head.get())
    {
        UnlinkBuffer(*head->next);
    }
    head.reset();
}

// Walks the whole ring, so the cost grows with the number of buffers. The head itself is not
// counted, and a missing head counts as 0.
int32_t CountLinked(const GfxBufferListNode* head)
{
    int32_t count = 0;
    for (const GfxBufferListNode* node = head != nullptr ? head->next : nullptr; node != nullptr && node != head;
         node = node->next)
    {
        ++count;
    }
    return count;
}

// Gives the smallest power of two not below the value: 600 becomes 1024, 1024 stays 1024, and both
// 0 and 1 give 1. The value must not exceed the largest power of two that size_t can hold.
size_t NextPowerOfTwo(size_t value)
{
    size_t result = 1;
    while (result < value)
    {
        result <<= 1;
    }
    return result;
}

// Uses only the upper 3x3 part, so translation has no effect and w comes out as 0. The result is
// not normalised: any scale in the matrix stays in it.
Vector4f TransformDirection(const Matrix4x4f& m, const Vector4f& v)
{
    return Vector4f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z, 0.0f);
}

// The rotated and scaled vector plus the translation in column 3. The input's w is not read; the
// point counts as having w 1.
Vector4f TransformPoint(const Matrix4x4f& m, const Vector4f& v)
{
    const Vector4f d = TransformDirection(m, v);
    return Vector4f(d.x + m.Get(0, 3), d.y + m.Get(1, 3), d.z + m.Get(2, 3), 1.0f);
}
} // namespace

// Compares every colour slot, also those at or beyond colorCount, so two bindings that differ only
// in an unused slot count as different.
bool RenderTargetBinding::SameTargets(const RenderTargetBinding& other) const
{
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        if (color[i] != other.color[i])
        {
            return false;
        }
    }
    return depth == other.depth && colorCount == other.colorCount && mipLevel == other.mipLevel &&
           cubeFace == other.cubeFace && flags == other.flags;
}

GfxDevice::GfxDevice()
    : m_PendingWrites(kMemGfxDevice)
    , m_WriteHandles(kMemGfxDevice)
{
    // The same mark InvalidateState leaves, so the cache does not pass for fog that was really set
    // on the device.
    m_FogCache.mode = -1;
    GfxDeviceReset();
}

// May run more than once on a device, so the immediate-mode state and the list heads are made only
// when absent. The custom index buffer and default streams are merely forgotten, not deleted; any
// that exist must go through ReleaseDeviceBuffers first.
void GfxDevice::GfxDeviceReset()
{
    m_Stats.ResetStats();
    m_SavedStats.ResetStats();
    m_ActiveRenderTexture = nullptr;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_StencilRefBits = 0;
    m_ActiveCubeFace = -1;
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_InvertProjectionMatrix = false;
    m_FrontFaceFlip = false;
    m_ForcedCullMode = kCullUnknown;
    // Each shader stage points at the device's own empty block, so GetBuiltinMatrixParams has
    // something valid to return before a program supplies its own.
    for (const BuiltinMatrixParams*& params : m_BuiltinMatrixParams)
    {
        params = &m_EmptyBuiltinMatrixParams;
    }
    m_DynamicVBO.reset();
    m_DefaultVertexStreams[0] = nullptr;
    m_DefaultVertexStreams[1] = nullptr;
    m_CustomIndexBuffer = nullptr;
    if (m_Immediate == nullptr)
    {
        m_Immediate = std::make_unique<ImmediateModeState>(*this);
    }
    // An existing head has to stay: replacing it would leave the linked buffers pointing into
    // freed memory.
    if (m_LiveIndexBuffers == nullptr)
    {
        LinkHead(m_LiveIndexBuffers);
    }
    if (m_LiveVertexBuffers == nullptr)
    {
        LinkHead(m_LiveVertexBuffers);
    }
    GetTextureIdMap().Initialize();
}

GfxDevice::~GfxDevice()
{
    // Jobs may still be writing into mapped memory, so they are awaited first. Virtual calls reach
    // only the base versions here, where EndWriteVertices is empty; a device that needs a real
    // unmap ends its writes in its own destructor.
    EndAllAsyncVertexWrites();
    DeleteDynamicVBO();
    {
        ScopedMutexLock lock(LiveBuffersLock());
        FreeHead(m_LiveIndexBuffers);
        FreeHead(m_LiveVertexBuffers);
    }
    m_Immediate.reset();
    // Relaxed order is enough because the number is only compared for equality and publishes no
    // other data.
    g_DeviceGeneration.fetch_add(1, std::memory_order_relaxed);
    // Covers a device deleted directly instead of through DestroyGfxDevice. Going through
    // SetGfxDevice also detaches the shader value lookups from m_BuiltinValues, which is about to
    // disappear with the device.
    if (g_CurrentDevice == this)
    {
        SetGfxDevice(nullptr);
    }
    if (g_RealDevice == this)
    {
        g_RealDevice = nullptr;
    }
}

// Forgets cached state that native code outside the device may have changed. Depth bias, stencil
// bits and the inverted-projection flag are kept.
void GfxDevice::InvalidateState()
{
    m_FrontFaceFlip = false;
    m_ForcedCullMode = kCullUnknown;
    m_FogCache.mode = -1;
    m_FogCache.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogCache.start = -1.0f;
    m_FogCache.end = -1.0f;
    m_FogCache.density = -1.0f;
    ResetImmediateVertex();
}

// State is invalidated on both sides of plug-in rendering: before it, and again in
// EndPluginRendering, because the plug-in may leave the native state changed.
void GfxDevice::BeginPluginRendering()
{
    InvalidateState();
}

void GfxDevice::EndPluginRendering()
{
    InvalidateState();
}

void GfxDevice::SetDeviceParameter(int32_t value)
{
    m_DeviceParameter = value;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The negations below toggle the matrix, so repeating the same setting would undo it. The
    // early return keeps the flag and the matrix in step.
    if (enable == m_InvertProjectionMatrix)
    {
        return;
    }
    m_InvertProjectionMatrix = enable;
    m_BuiltinValues.vectors[kBuiltinVectorProjectionParams].x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

// Shared by the default recording operations: the call is reported as an error and otherwise
// dropped, so recording works only on a device that overrides them.
void GfxDevice::ReportRecordingUnsupported()
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordSetBlendState(const InternedBlendState*, const ShaderFloatParam&, const Prismark::PropertySheet*,
                                    GfxPatchInfo*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::SetStencilRefBits(int32_t bits)
{
    m_StencilRefBits = bits;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    // Bit 2 of the type marks a mirroring transform: type 4 sets the odd negative scale, types 0
    // to 3 clear it.
    SetOddNegativeScale(((type >> 2) & 1) != 0);
}

// Stores the fade and the same fade rounded down to sixteenths: 0.7 gives floor(11.2) = 11, so
// 0.6875. A fade of 1 would give 16 steps and is held at 15/16 = 0.9375. Negative values are not
// clamped.
void GfxDevice::SetLODFade(float value)
{
    const float steps = std::floor(16.0f * value);
    const float quantized = steps > 15.0f ? 0.9375f : steps / 16.0f;
    m_BuiltinValues.vectors[kBuiltinVectorLODFade] = Vector4f(value, quantized, 0.0f, 0.0f);
}

// The first two floats are the scale, the last two the offset. They are stored both as a vector
// and as a matrix with the offset in column 3, so both forms must be updated together. With scale
// 0.5 and offset 0.25, coordinate 1 maps to 0.75.
void GfxDevice::SetLightmapScaleOffset(const float scaleOffset[4])
{
    m_BuiltinValues.vectors[kBuiltinVectorLightmapST] =
        Vector4f(scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]);
    Matrix4x4f& matrix = m_BuiltinValues.matrices[kBuiltinMatrixLightmap];
    matrix.SetIdentity();
    matrix.Get(0, 0) = scaleOffset[0];
    matrix.Get(1, 1) = scaleOffset[1];
    matrix.Get(0, 3) = scaleOffset[2];
    matrix.Get(1, 3) = scaleOffset[3];
}

void GfxDevice::SetFFLighting(bool, bool, int32_t) {}

void GfxDevice::RecordSetMaterial(const ShaderVectorParam&, const ShaderVectorParam&, const ShaderVectorParam&,
                                  const ShaderVectorParam&, const ShaderFloatParam&, const Prismark::PropertySheet*,
                                  GfxPatchInfo*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::SetMaterial(const float*, const float*, const float*, const float*, float) {}

void GfxDevice::RecordSetColor(const ShaderVectorParam&, const Prismark::PropertySheet*, GfxPatchInfo*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::SetColor(const float*) {}

void GfxDevice::RecordEnableFog(const ShaderFogParams&, const Prismark::PropertySheet*, GfxPatchInfo*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::EnableFog(const FogSettings&) {}

void GfxDevice::DisableFog() {}

void GfxDevice::SetTextureCombiners(TextureCombiners*, const Prismark::PropertySheet*) {}

void GfxDevice::RecordSetShaders(const ShaderStageBinding*, const Prismark::PropertySheet*,
                                 const Prismark::PropertySheet*)
{
    ReportRecordingUnsupported();
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, ProgramBuildResult& output)
{
    return CreateGpuProgramFromText(source, m_Renderer, output);
}

// Programs are released with plain delete, so they must come from new; a null program is accepted.
// A device whose programs need other cleanup overrides this.
void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

namespace
{
SubProgramDeleter g_SubProgramDeleter = nullptr;
} // namespace

void SetSubProgramDeleter(SubProgramDeleter deleter)
{
    g_SubProgramDeleter = deleter;
}

void DeleteSubProgram(Prismark::SubProgram* subProgram)
{
    if (subProgram != nullptr && g_SubProgramDeleter != nullptr)
    {
        g_SubProgramDeleter(subProgram);
    }
}

void GfxDevice::RegisterConstantBuffer(int32_t, int32_t) {}

// A null answer means the device has no index buffers. DrawCustomIndexed tests for it and draws
// nothing.
IndexBuffer* GfxDevice::CreateIndexBuffer()
{
    return nullptr;
}

void GfxDevice::UpdateIndexBuffer(IndexBuffer*, int32_t, int32_t, size_t, const void*, uint32_t) {}

void* GfxDevice::BeginWriteIndices(IndexBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxDevice::EndWriteIndices(IndexBuffer*, size_t) {}

void GfxDevice::DeleteIndexBuffer(IndexBuffer*) {}

VertexBuffer* GfxDevice::CreateVertexBuffer()
{
    return nullptr;
}

void GfxDevice::UpdateVertexBuffer(VertexBuffer*, int32_t, int32_t, size_t, const void*, uint32_t) {}

// Null means the range could not be mapped. BeginAsyncVertexWrites passes that null on to the
// job's slot and records no buffer to unmap.
void* GfxDevice::BeginWriteVertices(VertexBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxDevice::EndWriteVertices(VertexBuffer*, size_t) {}

void GfxDevice::DeleteVertexBuffer(VertexBuffer*) {}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelLayout&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(IndexBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                            VertexDeclaration*, const ShaderChannelBindings&)
{
}

// Draws triangles from indices in the caller's memory by copying them into one index buffer that
// the device keeps and reuses. The buffer is created on first use and grows but never shrinks.
// Each failure returns before drawing.
void GfxDevice::DrawCustomIndexed(const uint16_t* indices, int32_t indexCount, const VertexStreamSource* streams,
                                  int32_t streamCount, int32_t firstVertex, int32_t vertexCount,
                                  VertexDeclaration* declaration, const ShaderChannelBindings& bindings)
{
    if (indices == nullptr || indexCount <= 0)
    {
        return;
    }
    const size_t byteSize = size_t(indexCount) * sizeof(uint16_t);
    if (m_CustomIndexBuffer == nullptr)
    {
        m_CustomIndexBuffer = CreateIndexBuffer();
        if (m_CustomIndexBuffer == nullptr)
        {
            return;
        }
    }
    // Rounding up keeps slowly growing index counts from resizing on each call: 300 indices need
    // 600 bytes and reserve 1024, which then serves up to 512 indices.
    const size_t capacity = NextPowerOfTwo(byteSize);
    if (m_CustomIndexBuffer->GetBufferSize() < capacity)
    {
        // Null data asks for storage only; the indices are copied in below. The call returns no
        // result, so the size is read again to find out whether it worked.
        UpdateIndexBuffer(m_CustomIndexBuffer, 1, 1, capacity, nullptr, 0);
        if (m_CustomIndexBuffer->GetBufferSize() < capacity)
        {
            ErrorString(FormatString("Could not create custom index buffer of size %ld", long(capacity)).c_str());
            return;
        }
    }
    void* mapped = BeginWriteIndices(m_CustomIndexBuffer, 0, byteSize);
    if (mapped == nullptr)
    {
        ErrorString("Failed to lock custom index buffer");
        return;
    }
    std::memcpy(mapped, indices, byteSize);
    EndWriteIndices(m_CustomIndexBuffer, byteSize);
    // The copy starts at byte 0 and the base vertex is 0, so the indices address the given streams
    // directly.
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstIndexByte = 0;
    range.indexCount = indexCount;
    range.baseVertex = 0;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    DrawBuffers(m_CustomIndexBuffer, streams, streamCount, &range, 1, declaration, bindings);
}

// Maps each requested range on the calling thread and schedules one job per request to fill it.
// Handles come from the allocator behind GetVertexWriteHandles, and each must be ended later so
// that its job is awaited and its buffer unmapped.
void GfxDevice::BeginAsyncVertexWrites(JobFunc* function, const VertexWriteRequest* requests, int32_t count)
{
    JobBatchDispatcher dispatcher(kAsyncWriteBatchSize);
    m_PendingWrites.reserve(kAsyncWriteReserve);
    for (int32_t i = 0; i < count; ++i)
    {
        const VertexWriteRequest& request = requests[i];
        // The low bits of the handle are the slot index; the remaining bits play no part in
        // finding the slot.
        const size_t index = request.handle & HandleAllocator::kIndexMask;
        if (m_PendingWrites.size() < index + 1)
        {
            m_PendingWrites.resize_initialized(index + 1, PendingVertexWrite());
        }
        PendingVertexWrite& entry = m_PendingWrites[index];
        VertexBuffer* buffer = static_cast<VertexBuffer*>(request.buffer);
        void* mapped = buffer != nullptr ? BeginWriteVertices(buffer, request.offset, request.byteCount) : nullptr;
        // The buffer is recorded only when mapping worked, so FinishVertexWrite ends exactly the
        // writes that were begun.
        if (mapped != nullptr)
        {
            entry.buffer = buffer;
            entry.byteCount = request.byteCount;
        }
        // The address is stored before the job is scheduled, because the job gets this slot as its
        // data and reads the address from it. The slot must therefore stay alive until the write
        // is ended.
        if (request.mappedSlot != nullptr)
        {
            *request.mappedSlot = mapped;
        }
        // The job runs even when mapping failed; the job function tests its slot for none.
        dispatcher.ScheduleJob(entry.job, function, request.mappedSlot);
    }
    dispatcher.KickJobs();
}

// The job is awaited before the unmap, since it writes into the mapped memory. Clearing the entry
// afterwards keeps a second finish from ending the same vertex write twice.
void GfxDevice::FinishVertexWrite(PendingVertexWrite& entry)
{
    AwaitJobBatch(entry.job);
    entry.job = JobBatchHandle();
    if (entry.buffer != nullptr)
    {
        EndWriteVertices(entry.buffer, entry.byteCount);
        entry.buffer = nullptr;
    }
}

void GfxDevice::EndAsyncVertexWrite(uint32_t handle)
{
    // Zero and handles the allocator does not accept are ignored, so ending the same write again
    // does no harm.
    if (handle == 0 || !m_WriteHandles.IsValid(handle))
    {
        return;
    }
    m_WriteHandles.Free(handle);
    const size_t index = handle & HandleAllocator::kIndexMask;
    // A handle can be allocated without ever reaching BeginAsyncVertexWrites, in which case its
    // index may lie beyond the array.
    if (index < m_PendingWrites.size())
    {
        FinishVertexWrite(m_PendingWrites[index]);
    }
}

// Uses only the index bits and makes no validity test, because the handle may belong to another
// device's allocator.
void GfxDevice::FinishAsyncVertexWrite(uint32_t handle)
{
    const size_t index = handle & HandleAllocator::kIndexMask;
    if (index < m_PendingWrites.size())
    {
        FinishVertexWrite(m_PendingWrites[index]);
    }
}

// Idle slots hold no buffer, so finishing them unmaps nothing. The handles are freed once all jobs
// are done, and the slot array keeps its size for later writes.
void GfxDevice::EndAllAsyncVertexWrites()
{
    for (size_t i = 0; i < m_PendingWrites.size(); ++i)
    {
        FinishVertexWrite(m_PendingWrites[i]);
    }
    m_WriteHandles.FreeAll();
}

void GfxDevice::AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t objects)
{
    m_Stats.AddStaticBatch(primitives, vertices, objects);
}

void GfxDevice::AddDynamicBatchStats(int32_t primitives, int32_t vertices, int32_t objects)
{
    m_Stats.AddDynamicBatch(primitives, vertices, objects);
}

void GfxDevice::IncrementSetPassCount()
{
    ++m_Stats.m_SetPassCalls;
}

void GfxDevice::ReleaseSharedMeshData(const ThreadSharedObject* data)
{
    if (data != nullptr)
    {
        ThreadSharedObject::Release(data, kMemVertexData);
    }
}

void GfxDevice::ReleaseSharedTextureData(const ThreadSharedObject* data)
{
    if (data != nullptr)
    {
        ThreadSharedObject::Release(data, kMemTexture);
    }
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}

void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) {}

void GfxDevice::SkinOnGPU(const VertexStreamSource&, VertexBuffer*, GPUSkinPoseBuffer*, VertexBuffer*, int32_t, int32_t,
                          uint32_t, bool)
{
}

void GfxDevice::ResetActiveTargetsClearFlag() {}

void GfxDevice::ResetSurfaceClearFlag(RenderSurfaceRef) {}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceRef, RenderSurfaceRef) {}

RenderSurfaceRef GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceRef GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorSurface(RenderSurfaceRef surface)
{
    m_BackBufferColor = surface;
}

void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceRef surface)
{
    m_BackBufferDepth = surface;
}

// Only the upper size limit is tested: a side equal to the limit passes, and format and sample
// count are ignored. Devices with tighter rules override this.
bool GfxDevice::IsRenderTextureSizeSupported(int32_t width, int32_t height, int32_t, int32_t) const
{
    const int32_t limit = GetGraphicsCaps().maxRenderBufferSize;
    return width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    // The counter is shared by all devices and fetch_add returns the old value, so the first ID is
    // 11 and threads never receive the same one at once. Freeing is a no-op by default, so IDs are
    // not reused.
    return g_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, uint64_t native)
{
    GetTextureIdMap().Register(texture, native);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    GetTextureIdMap().Unregister(texture);
}

// Both outputs are written even though the query does nothing, so a caller never reads
// uninitialised values.
void GfxDevice::QueryTextureValues(const void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t out[2])
{
    out[0] = 1;
    out[1] = 1;
}

void GfxDevice::UploadTextureBlock(const void*, int32_t, int32_t, int32_t, const void*, int32_t, int32_t) {}

void GfxDevice::PresentFrameWithRect(const int32_t*)
{
    PresentFrame();
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ReservedOpA() {}

// Together with GetNextCPUFence, which also answers 0, and a WaitOnCPUFence that returns at once,
// this lets fence-using callers run unchanged on a device without fences.
uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t) {}

void GfxDevice::AcquireThreadOwnership() {}

void GfxDevice::ReleaseThreadOwnership() {}

void GfxDevice::ReservedOpB() {}

void GfxDevice::ReservedSyncOp(int64_t) {}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetStats();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameTimer();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameTimer();
}

// There is a single saved copy, so saves do not nest: a second one replaces the first. The
// reference is to that copy itself, and changes made through it come back with RestoreStats.
GfxDeviceStats& GfxDevice::SaveStats()
{
    GfxDeviceStats::CopyStats(m_SavedStats, m_Stats);
    return m_SavedStats;
}

void GfxDevice::RestoreStats()
{
    GfxDeviceStats::CopyStats(m_Stats, m_SavedStats);
}

void GfxDevice::SynchronizeStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::SetTextureName(TextureID, const char*) {}

void GfxDevice::SetRenderSurfaceName(RenderSurfaceRef, const char*) {}

void GfxDevice::SetVertexBufferName(VertexBuffer*, const char*) {}

void GfxDevice::SetIndexBufferName(IndexBuffer*, const char*) {}

void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}

int32_t GfxDevice::GetCurrentTargetWidth() const
{
    return 0;
}

int32_t GfxDevice::GetCurrentTargetHeight() const
{
    return 0;
}

void GfxDevice::ReservedOpC() {}

void GfxDevice::ReservedOpD() {}

// Converts a projection in OpenGL conventions in place. With usesOpenGLConventions set, the matrix
// is left alone and invertY is ignored too. Apply it once per matrix, since a second pass would
// remap the depth again.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLConventions, bool invertY) const
{
    if (usesOpenGLConventions)
    {
        return;
    }
    // Row 2 becomes the average of rows 2 and 3 while row 3 stays as it is: a point with z = -w
    // ends at 0, and one with z = w stays at w.
    for (int column = 0; column < 4; ++column)
    {
        if (invertY)
        {
            matrix.Get(1, column) = -matrix.Get(1, column);
        }
        // Clip depth from -1..1 to 0..1.
        matrix.Get(2, column) = 0.5f * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
    }
}

int32_t GfxDevice::GetDefaultRTFormat() const
{
    return 0;
}

int32_t GfxDevice::GetDefaultHDRRTFormat() const
{
    return 2;
}

void* GfxDevice::GetNativeDevicePointer()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

uint32_t GfxDevice::LookupNativeTexture(TextureID texture) const
{
    return GetTextureIdMap().Lookup(texture);
}

void GfxDevice::IssuePluginEvent(int32_t eventID)
{
    // DispatchPluginDeviceEvent would also call the plug-ins without a device; this entry point
    // drops the event instead.
    if (!HasGfxDevice())
    {
        return;
    }
    DispatchPluginDeviceEvent(eventID);
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    // Counts up from 0 and adds 1 to the old value, so the first ID is 1 and the initial 0 is not
    // handed out.
    return g_ComputeBufferIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}

void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}

void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}

void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}

void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}

void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID) {}

void GfxDevice::ClearRandomWriteTargets() {}

ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return ComputeProgramHandle();
}

void GfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    program = ComputeProgramHandle();
}

void GfxDevice::CreateComputeConstantBuffers(int32_t, const uint32_t*, ConstantBufferHandle*) {}

// Resets the caller's handles so that they no longer name a buffer. A device with native buffers
// has to release them before clearing the handles.
void GfxDevice::DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    for (int32_t i = 0; i < count; ++i)
    {
        buffers[i] = ConstantBufferHandle();
    }
}

void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}

void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}

void GfxDevice::UpdateComputeConstantBuffers(int32_t, ConstantBufferHandle*, uint32_t, const uint32_t*, const uint32_t*,
                                             const uint8_t*)
{
}

void GfxDevice::UpdateComputeResources(const ComputeResources&) {}

void GfxDevice::PrepareComputeProgram(ComputeProgramHandle&) {}

void GfxDevice::DispatchComputeProgram(ComputeProgramHandle&, int32_t, int32_t, int32_t) {}

void GfxDevice::DrawNullGeometry(int32_t, int32_t, int32_t) {}

void GfxDevice::DrawNullGeometryIndirect(int32_t, ComputeBufferID, int32_t) {}

void GfxDevice::SetStereoTarget(int32_t) {}

bool GfxDevice::ReservedQueryA()
{
    return true;
}

int64_t GfxDevice::GetPerFrameValue()
{
    return 0;
}

int32_t GfxDevice::ReservedOpE()
{
    return 0;
}

bool GfxDevice::SetCameraStereoMode(int32_t)
{
    return false;
}

// Created on first use through a pure virtual call, so it must not be reached while the base
// constructor or destructor runs. CreateDynamicVBO has to return an object, as the result is
// dereferenced untested.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
    {
        m_DynamicVBO.reset(CreateDynamicVBO());
    }
    return *m_DynamicVBO;
}

// References from GetDynamicVBO die here; the next request builds a new object.
void GfxDevice::DeleteDynamicVBO()
{
    m_DynamicVBO.reset();
}

void GfxDevice::RegisterIndexBuffer(IndexBuffer* buffer)
{
    ScopedMutexLock lock(LiveBuffersLock());
    LinkBuffer(m_LiveIndexBuffers.get(), buffer->m_ListNode);
}

// The list is not named, since the node knows its neighbours; a buffer already detached by
// FreeHead passes through unharmed.
void GfxDevice::UnregisterIndexBuffer(IndexBuffer* buffer)
{
    ScopedMutexLock lock(LiveBuffersLock());
    UnlinkBuffer(buffer->m_ListNode);
}

void GfxDevice::RegisterVertexBuffer(VertexBuffer* buffer)
{
    ScopedMutexLock lock(LiveBuffersLock());
    LinkBuffer(m_LiveVertexBuffers.get(), buffer->m_ListNode);
}

void GfxDevice::UnregisterVertexBuffer(VertexBuffer* buffer)
{
    ScopedMutexLock lock(LiveBuffersLock());
    UnlinkBuffer(buffer->m_ListNode);
}

int32_t GfxDevice::GetLiveIndexBufferCount() const
{
    ScopedMutexLock lock(LiveBuffersLock());
    return CountLinked(m_LiveIndexBuffers.get());
}

int32_t GfxDevice::GetLiveVertexBufferCount() const
{
    ScopedMutexLock lock(LiveBuffersLock());
    return CountLinked(m_LiveVertexBuffers.get());
}

// Deletes through the virtual calls, which is why it belongs in the concrete device's destructor,
// while its overrides and native API still work. Pointers are cleared as they go, so a second call
// does nothing. Immediate mode stays absent until GfxDeviceReset makes it again.
void GfxDevice::ReleaseDeviceBuffers()
{
    if (m_Immediate != nullptr)
    {
        // The immediate-mode buffers are released while the state that holds them still exists;
        // the reset below destroys that state.
        m_Immediate->ReleaseBuffers();
    }
    m_Immediate.reset();
    if (m_CustomIndexBuffer != nullptr)
    {
        DeleteIndexBuffer(m_CustomIndexBuffer);
        m_CustomIndexBuffer = nullptr;
    }
    for (VertexBuffer*& stream : m_DefaultVertexStreams)
    {
        if (stream != nullptr)
        {
            DeleteVertexBuffer(stream);
            stream = nullptr;
        }
    }
}

// Returns a stream of constant values for channels a mesh lacks, using one shared buffer per kind.
// Any kind other than 1 uses slot 0. If no buffer can be created, the source comes back with just
// its stride set.
VertexStreamSource GfxDevice::GetDefaultVertexStream(int32_t kind, int32_t vertexCount)
{
    VertexStreamSource source;
    source.stride = kDefaultStreamStride;
    const int slot = kind == 1 ? 1 : 0;
    // Zero and negative counts are treated as one vertex.
    size_t count = size_t(vertexCount > 1 ? vertexCount : 1);
    VertexBuffer*& buffer = m_DefaultVertexStreams[slot];
    if (buffer == nullptr)
    {
        buffer = CreateVertexBuffer();
        if (buffer == nullptr)
        {
            return source;
        }
    }
    source.buffer = buffer;
    // Each vertex holds the same values, so a larger buffer serves smaller requests unchanged and
    // refilling is needed only to grow. For 100 vertices the count rounds up to 128, or 1024
    // bytes, and a later request for 120 uploads nothing.
    if (buffer->GetBufferSize() < kDefaultStreamStride * count)
    {
        count = NextPowerOfTwo(count);
        // Kind 1: a normal pointing forward and an opaque colour; kind 0: zero and all bits set.
        const uint32_t first = slot == 1 ? 255u : 0u;
        const uint32_t second = slot == 1 ? 16711680u : 0xFFFFFFFFu;
        uint32_t* words = static_cast<uint32_t*>(VORLA_MALLOC(kMemGfxDevice, kDefaultStreamStride * count));
        for (size_t i = 0; i < count; ++i)
        {
            words[2 * i] = first;
            words[2 * i + 1] = second;
        }
        // The words are freed right after this call, so an override must have taken the data by
        // the time it returns.
        UpdateVertexBuffer(buffer, 0, 1, kDefaultStreamStride * count, words, 0);
        VORLA_FREE(kMemGfxDevice, words);
    }
    return source;
}

// Reads the current view matrix, so the view must be set first and lights set again after it
// changes. Indices outside 0 to 7 are ignored.
void GfxDevice::SetLightBuiltins(int32_t index, const GfxLight& light)
{
    if (index < 0 || index >= 8)
    {
        return;
    }
    const Matrix4x4f& view = m_BuiltinValues.matrices[kBuiltinMatrixView];
    Vector4f* vectors = m_BuiltinValues.vectors;
    vectors[kBuiltinVectorLightColor0 + index] = light.color;
    if (light.type == kLightDirectional)
    {
        // For a directional light the position field holds a direction. It is turned into view
        // space and negated, with w 0 telling it apart from a point's w 1.
        const Vector4f direction = TransformDirection(view, light.position);
        vectors[kBuiltinVectorLightPosition0 + index] = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
    }
    else
    {
        vectors[kBuiltinVectorLightPosition0 + index] = TransformPoint(view, light.position);
    }
    const float rangeSquared = light.range * light.range;
    if (light.spotAngle > 0.0f)
    {
        const Vector4f direction = TransformDirection(view, light.spotDirection);
        vectors[kBuiltinVectorSpotDirection0 + index] = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
        // Despite the name, this is the whole spot angle in radians; dividing by 4 and 2 below
        // gives a quarter and a half of the cone.
        const float halfAngle = light.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const float cosQuarter = std::cos(halfAngle / 4.0f);
        const float cosHalf = std::cos(halfAngle / 2.0f);
        // Scales the fade so that (cosine - cosHalf) * inverse runs from 0 at the cone's edge to 1
        // at a quarter of the angle. For 60 degrees the cosines are 0.9659 and 0.8660, giving
        // about 10.01. Very narrow cones can make both cosines equal, and 1 then avoids dividing
        // by zero.
        const float inverse = cosQuarter != cosHalf ? 1.0f / (cosQuarter - cosHalf) : 1.0f;
        vectors[kBuiltinVectorLightAtten0 + index] = Vector4f(cosHalf, inverse, light.quadAtten, rangeSquared);
    }
    else
    {
        vectors[kBuiltinVectorSpotDirection0 + index] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        // No cosine is below -1, so a light without a cone reaches in all directions under the
        // same formula.
        vectors[kBuiltinVectorLightAtten0 + index] = Vector4f(-1.0f, 1.0f, light.quadAtten, rangeSquared);
    }
}

// Runs from bit 2 down to bit 0, so with flags 7 textures go first, then shaders, then render
// textures. Higher bits and steps not registered are skipped.
void GfxDevice::ReloadGraphicsResources(uint32_t flags)
{
    for (int bit = 2; bit >= 0; --bit)
    {
        if ((flags & (1u << bit)) != 0 && g_ReloadSteps[bit] != nullptr)
        {
            g_ReloadSteps[bit]();
        }
    }
}

bool HasGfxDevice()
{
    return g_CurrentDevice != nullptr;
}

// Requires a current device; where there may be none, test HasGfxDevice first or use
// GetUncheckedGfxDevice.
GfxDevice& GetGfxDevice()
{
    return *g_CurrentDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return g_CurrentDevice;
}

// The values pointer leads into the device itself, so the current device must be cleared here
// before its memory goes away.
void SetGfxDevice(GfxDevice* device)
{
    g_CurrentDevice = device;
    SetCurrentBuiltinShaderValues(device != nullptr ? &device->GetBuiltinValues() : nullptr);
}

GfxDevice& GetRealGfxDevice()
{
    return g_RealDevice != nullptr ? *g_RealDevice : *g_CurrentDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    g_RealDevice = device;
}

void DestroyRealGfxDevice()
{
    if (g_RealDevice == nullptr)
    {
        return;
    }
    GfxDevice* device = g_RealDevice;
    // Cleared before the delete, so that code run by the destructor cannot reach a half-destroyed
    // device through GetRealGfxDevice.
    g_RealDevice = nullptr;
    delete device;
}

uint32_t GetGfxDeviceGeneration()
{
    return g_DeviceGeneration.load(std::memory_order_relaxed);
}

void DestroyGfxDevice()
{
    GfxDevice* device = g_CurrentDevice;
    // Cleared first for the same reason as in DestroyRealGfxDevice. A separate real device behind
    // a client stays registered and needs its own DestroyRealGfxDevice call. Without a current
    // device the delete does nothing.
    SetGfxDevice(nullptr);
    if (g_RealDevice == device)
    {
        g_RealDevice = nullptr;
    }
    delete device;
}

void SetGfxThreadingMode(int32_t mode)
{
    g_ThreadingMode = mode;
}

int32_t GetGfxThreadingMode()
{
    return g_ThreadingMode;
}

void RegisterNativeRenderingCallback(const NativeRenderingCallback& callback)
{
    g_NativeCallbacks.push_back(callback);
}

void ClearNativeRenderingCallbacks()
{
    g_NativeCallbacks.clear();
}

int32_t GetNativePluginCount()
{
    return static_cast<int32_t>(g_NativeCallbacks.size());
}

int32_t GetPluginAudioEffectDefinitions(int32_t index, void** definitions)
{
    if (index < 0 || index >= GetNativePluginCount())
    {
        return 0;
    }
    const PluginAudioEffectsCallback effects = g_NativeCallbacks[static_cast<size_t>(index)].audioEffects;
    // An entry without an audio function also answers 0 and leaves the definitions untouched.
    return effects != nullptr ? effects(definitions) : 0;
}

// Each plug-in gets its own bracket, so state changed by one does not carry over to the next.
// Callbacks must not add entries or clear the list, because either would invalidate this loop.
void DispatchPluginDeviceEvent(int32_t eventID)
{
    for (const NativeRenderingCallback& callback : g_NativeCallbacks)
    {
        if (callback.renderEvent == nullptr)
        {
            continue;
        }
        // Looked up anew for each entry, and the same pointer then closes the bracket it opened.
        GfxDevice* real = HasGfxDevice() ? &GetRealGfxDevice() : nullptr;
        if (real != nullptr)
        {
            real->BeginPluginRendering();
        }
        callback.renderEvent(eventID);
        if (real != nullptr)
        {
            real->EndPluginRendering();
        }
    }
}

namespace
{
// The list exists empty from the start-up callbacks to the matching clean-up.
void CreateNativePluginList()
{
    g_NativeCallbacks.clear();
}

void DestroyNativePluginList()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<NativeRenderingCallback>().swap(g_NativeCallbacks);
}

const RegisterInitCallbacksOnLoad s_NativePluginListCallbacks(&CreateNativePluginList, &DestroyNativePluginList, 0);
} // namespace

// Bits outside 0 to 2 are ignored. A later step for the same bit replaces the earlier one, and
// null removes it.
void SetGraphicsReloadStep(int bit, GraphicsReloadStep step)
{
    if (bit >= 0 && bit < 3)
    {
        g_ReloadSteps[bit] = step;
    }
}
