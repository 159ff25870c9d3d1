#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Pools/HandleAllocator.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct Matrix4x4f;
class ThreadSharedObject;
class GpuProgram;
struct ProgramBuildResult;
struct GfxPatchInfo;
struct ImmediateModeState;
struct VertexBufferData;
struct BatchInstanceTemplate;
struct BatchInstanceData;
struct SpriteVertex;
struct ShaderPropertyValues;
struct ComputeResources;

namespace Prismark
{
class PropertySheet;
class SubProgram;
struct TextureStageDesc;
} // namespace Prismark

// The one rendering interface of the engine: every drawing subsystem reaches the GPU through the
// current device. Operations keep one fixed order; those a device cannot do are empty or answer
// none, and callers test the creating operations for none.
class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    virtual ~GfxDevice();

    virtual void InvalidateState();
    virtual void BeginPluginRendering();
    virtual void EndPluginRendering();
    virtual void SetDeviceParameter(int32_t value);
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);

    virtual const InternedBlendState* CreateBlendState(const BlendStateDesc& state) = 0;
    virtual const InternedDepthState* CreateDepthState(const DepthStateDesc& state) = 0;
    virtual const InternedStencilState* CreateStencilState(const StencilStateDesc& state) = 0;
    virtual const InternedRasterState* CreateRasterState(const RasterStateDesc& state) = 0;
    virtual void RecordSetBlendState(const InternedBlendState* state, const ShaderFloatParam& alphaRef,
                                     const Prismark::PropertySheet* sheet, GfxPatchInfo* patches);
    virtual void SetBlendState(const InternedBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const InternedRasterState* state) = 0;
    virtual void SetDepthState(const InternedDepthState* state) = 0;
    virtual void SetStencilState(const InternedStencilState* state, int32_t stencilRef) = 0;
    virtual void SetStencilRefBits(int32_t bits);
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetFrontFaceFlip(bool flip) = 0;
    virtual void SetForcedCullMode(int32_t mode) = 0;
    virtual void SetWireframe(bool enable) = 0;
    virtual bool GetWireframe() const = 0;

    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void SetLODFade(float value);
    virtual void SetLightmapScaleOffset(const float scaleOffset[4]);
    virtual void SetOddNegativeScale(bool mirror) = 0;

    virtual void SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial);
    virtual void RecordSetMaterial(const ShaderVectorParam& ambient, const ShaderVectorParam& diffuse,
                                   const ShaderVectorParam& specular, const ShaderVectorParam& emissive,
                                   const ShaderFloatParam& shininess, const Prismark::PropertySheet* sheet,
                                   GfxPatchInfo* patches);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emissive[4], float shininess);
    virtual void RecordSetColor(const ShaderVectorParam& color, const Prismark::PropertySheet* sheet,
                                GfxPatchInfo* patches);
    virtual void SetColor(const float color[4]);
    virtual void RecordEnableFog(const ShaderFogParams& fog, const Prismark::PropertySheet* sheet,
                                 GfxPatchInfo* patches);
    virtual void EnableFog(const FogSettings& fog);
    virtual void DisableFog();

    virtual void SetViewport(const int32_t rect[4]) = 0;
    virtual void GetViewport(int32_t rect[4]) const = 0;
    virtual void SetScissorRect(const int32_t rect[4]) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int32_t rect[4]) const = 0;

    virtual TextureCombiners* CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                                     const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                                     bool usesAddSpecular) = 0;
    virtual void DeleteTextureCombiners(TextureCombiners*& combiners) = 0;
    virtual void SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet);
    virtual void SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, int32_t dimension,
                            float mipBias) = 0;
    virtual void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap,
                                  int32_t anisoLevel, bool hasMipMap, int32_t colorSpace) = 0;
    virtual void ApplyShaderProperties(const ShaderPropertyValues& values) = 0;
    // Builds a program from program text; none when the text is not for this device.
    virtual GpuProgram* CreateGpuProgram(const std::string& source, ProgramBuildResult& output);
    virtual void SetShadersMainThread(const ShaderStageBinding stages[kShaderTypeCount]) = 0;
    // The recording form of SetShadersMainThread: the prepared values again, with the sheets they
    // came from, so a replay reads what can change since.
    virtual void RecordSetShaders(const ShaderStageBinding stages[kShaderTypeCount],
                                  const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet);
    virtual bool IsShaderActive(int32_t shaderType) const = 0;
    virtual void DestroySubProgram(Prismark::SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void RegisterConstantBuffer(int32_t name, int32_t size);
    virtual void DisableLights(int32_t startLight) = 0;
    virtual void SetLight(int32_t light, const GfxLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;

    virtual IndexBuffer* CreateIndexBuffer();
    virtual void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                                   uint32_t flags);
    virtual void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size);
    virtual void EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten);
    virtual void DeleteIndexBuffer(IndexBuffer* buffer);
    virtual VertexBuffer* CreateVertexBuffer();
    virtual void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                                    uint32_t flags);
    virtual void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size);
    virtual void EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten);
    virtual void DeleteVertexBuffer(VertexBuffer* buffer);
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                             const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                             const ShaderChannelBindings& bindings);
    virtual void DrawCustomIndexed(const uint16_t* indices, int32_t indexCount, const VertexStreamSource* streams,
                                   int32_t streamCount, int32_t firstVertex, int32_t vertexCount,
                                   VertexDeclaration* declaration, const ShaderChannelBindings& bindings);
    virtual void BeginAsyncVertexWrites(JobFunc* function, const VertexWriteRequest* requests, int32_t count);
    virtual void EndAsyncVertexWrite(uint32_t handle);
    virtual void EndAllAsyncVertexWrites();

    virtual void AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t objects);
    virtual void BeginDynamicBatching(const ShaderChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* declaration, int32_t vertexTotal, int32_t indexTotal,
                                      int32_t topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int32_t firstVertex,
                                  int32_t vertexCount, const uint16_t* indices, int32_t indexCount, uint32_t flags);
    virtual void EndDynamicBatching(TransformType type);
    virtual void DynamicBatchInstances(const BatchInstanceTemplate* const* templates, int32_t templateCount,
                                       const BatchInstanceData* instances, int32_t instanceCount);
    virtual void DynamicBatchGeometry(const Matrix4x4f& matrix, const void* vertices, int32_t vertexCount,
                                      const uint16_t* indices, int32_t indexCount, uint32_t flags);
    // Appends sprite vertices: position by the matrix, the packed colour and uv, and when the batch's
    // channel mask asks for them the normal (minus the matrix's third column) and the tangent (its
    // first column, w -1).
    virtual void DynamicBatchSprite(const Matrix4x4f& matrix, const SpriteVertex* vertices, int32_t vertexCount,
                                    const uint16_t* indices, int32_t indexCount, uint32_t color);
    virtual void AddDynamicBatchStats(int32_t primitives, int32_t vertices, int32_t objects);
    virtual void IncrementSetPassCount();
    virtual void ReleaseSharedMeshData(const ThreadSharedObject* data);
    virtual void ReleaseSharedTextureData(const ThreadSharedObject* data);

    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount);
    virtual void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* boneWeights, GPUSkinPoseBuffer* pose,
                           VertexBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask,
                           bool flush);

    virtual RenderSurfaceRef CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                      int32_t depth, int32_t dimension, int32_t format,
                                                      uint32_t flags) = 0;
    virtual RenderSurfaceRef CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                      int32_t dimension, int32_t depthFormat, uint32_t flags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceRef& surface) = 0;
    virtual void SetRenderTargets(const RenderTargetBinding& binding) = 0;
    virtual void ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination) = 0;
    virtual void DiscardContents(RenderSurfaceRef& surface) = 0;
    virtual void ResetActiveTargetsClearFlag();
    virtual void ResetSurfaceClearFlag(RenderSurfaceRef surface);
    virtual void ResolveDepthIntoTexture(RenderSurfaceRef color, RenderSurfaceRef depth);
    virtual RenderSurfaceRef GetActiveRenderColorSurface(int32_t index) const = 0;
    virtual RenderSurfaceRef GetActiveRenderDepthSurface() const = 0;
    virtual int32_t GetActiveRenderColorSurfaceCount() const = 0;
    virtual RenderSurfaceRef GetBackBufferColorSurface();
    virtual RenderSurfaceRef GetBackBufferDepthSurface();
    virtual void SetBackBufferColorSurface(RenderSurfaceRef surface);
    virtual void SetBackBufferDepthSurface(RenderSurfaceRef surface);
    virtual bool IsRenderTextureSizeSupported(int32_t width, int32_t height, int32_t format, int32_t samples) const;
    virtual void SetSurfaceFlags(RenderSurfaceRef surface, int32_t flags, int32_t keepFlags) = 0;

    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, uint64_t native);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, int32_t dimension, const void* data, int32_t dataSize,
                                 int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                 int32_t usage, int32_t colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const void* data, int32_t dataSize, int32_t mipLevel,
                                        int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                        int32_t colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const void* data, int32_t dataSize, int32_t faceDataSize,
                                   int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                   int32_t colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const void* data, int32_t dataSize, int32_t width, int32_t height,
                                 int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void QueryTextureValues(const void* handle, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                    int32_t out[2]);
    virtual void UploadTextureBlock(const void* handle, int32_t a, int32_t b, int32_t c, const void* data, int32_t size,
                                    int32_t d);

    virtual bool ShouldRenderFrame() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameWithRect(const int32_t* rect);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    virtual void ReservedOpA();
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence();
    virtual uint32_t GetNextCPUFence();
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    virtual void ImmediateShape(int32_t shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    virtual void ImmediateBegin(int32_t topology, const ShaderChannelBindings* bindings);
    virtual void ImmediateEnd();

    virtual bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image) = 0;
    virtual bool ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t destinationX, int32_t destinationY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef depth, int32_t x, int32_t y,
                                       int32_t width, int32_t height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void ReservedOpB();
    virtual void ReservedSyncOp(int64_t value);

    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual GfxDeviceStats& SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);

    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceRef surface, const char* name);
    virtual void SetVertexBufferName(VertexBuffer* buffer, const char* name);
    virtual void SetIndexBufferName(IndexBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    virtual int32_t GetCurrentTargetWidth() const;
    virtual int32_t GetCurrentTargetHeight() const;
    virtual void ReservedOpC();
    virtual void ReservedOpD();
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLConventions, bool invertY) const;
    virtual void ReloadResources() = 0;
    virtual int32_t GetDefaultRTFormat() const;
    virtual int32_t GetDefaultHDRRTFormat() const;
    virtual void* GetNativeDevicePointer();
    virtual void* GetNativeTexturePointer(TextureID texture);
    virtual uint32_t LookupNativeTexture(TextureID texture) const;
    virtual void IssuePluginEvent(int32_t eventID);

    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID buffer);
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size);
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size);
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                        uint32_t destinationOffset);
    virtual void SetRandomWriteTargetTexture(int32_t index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer);
    virtual void ClearRandomWriteTargets();
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);
    virtual void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers);
    virtual void DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers);
    virtual void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(ComputeBufferID buffer);
    virtual void UpdateComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers, uint32_t bindMask,
                                              const uint32_t* sizes, const uint32_t* offsets, const uint8_t* data);
    virtual void UpdateComputeResources(const ComputeResources& resources);
    virtual void PrepareComputeProgram(ComputeProgramHandle& program);
    virtual void DispatchComputeProgram(ComputeProgramHandle& program, int32_t x, int32_t y, int32_t z);
    virtual void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount);
    virtual void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID arguments, int32_t offset);
    virtual void SetStereoTarget(int32_t eye);
    virtual bool ReservedQueryA();
    virtual int64_t GetPerFrameValue();
    virtual int32_t ReservedOpE();
    virtual bool SetCameraStereoMode(int32_t mode);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // Non-virtual helpers of every device.
    DynamicVBO& GetDynamicVBO();
    void DeleteDynamicVBO();
    void RegisterIndexBuffer(IndexBuffer* buffer);
    void UnregisterIndexBuffer(IndexBuffer* buffer);
    void RegisterVertexBuffer(VertexBuffer* buffer);
    void UnregisterVertexBuffer(VertexBuffer* buffer);
    int32_t GetLiveIndexBufferCount() const;
    int32_t GetLiveVertexBufferCount() const;
    // Frees the immediate-mode record, the custom index buffer and the default streams; devices call
    // it in their destructors before the native API goes away.
    void ReleaseDeviceBuffers();
    // The slot part of EndAsyncVertexWrite: waits for the slot's job and ends its vertex write,
    // leaving the handle alone (the render thread's device does not hand out the handles it ends).
    void FinishAsyncVertexWrite(uint32_t handle);
    // The immediate-mode vertex being built becomes all zero with a white colour.
    void ResetImmediateVertex();
    // Kind 1 serves channels that need a normal or tangent, kind 0 every other missing channel.
    VertexStreamSource GetDefaultVertexStream(int32_t kind, int32_t vertexCount);
    // Fills the built-in light vectors of light `index` in view space; devices call it from SetLight.
    void SetLightBuiltins(int32_t index, const GfxLight& light);
    // Bit 2: textures upload again; bit 1: shaders reload; bit 0: render textures release surfaces.
    void ReloadGraphicsResources(uint32_t flags);

    HandleAllocator& GetVertexWriteHandles() { return m_WriteHandles; }

    IndexBuffer* GetCustomIndexBuffer() const { return m_CustomIndexBuffer; }

    BuiltinShaderValues& GetBuiltinValues() { return m_BuiltinValues; }

    const BuiltinShaderValues& GetBuiltinValues() const { return m_BuiltinValues; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }

    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }

    const FogSettings& GetFogCache() const { return m_FogCache; }

    bool IsInsideFrame() const { return m_InsideFrame; }

    bool IsRecording() const { return m_IsRecording; }

    bool IsThreadable() const { return m_IsThreadable; }

    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }

    bool GetFrontFaceFlip() const { return m_FrontFaceFlip; }

    int32_t GetForcedCullMode() const { return m_ForcedCullMode; }

    int32_t GetStencilRefBits() const { return m_StencilRefBits; }

    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }

    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }

    int32_t GetDeviceParameter() const { return m_DeviceParameter; }

    void* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }

    void SetActiveRenderTexture(void* texture) { m_ActiveRenderTexture = texture; }

    int32_t GetActiveCubeFace() const { return m_ActiveCubeFace; }

    const BuiltinMatrixParams* GetBuiltinMatrixParams(int32_t shaderType) const
    {
        return m_BuiltinMatrixParams[shaderType];
    }

    ImmediateModeState* GetImmediateMode() const { return m_Immediate.get(); }

    int32_t GetRenderer() const { return m_Renderer; }

    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }

    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }

    // The six inward planes of the current view and projection, in FrustumPlaneIndex order, as
    // UpdateDeviceFrustumPlanes last stored them; renderer culling and immediate drawing read them.
    const Plane* GetFrustumPlanes() const { return m_FrustumPlanes; }

    void SetFrustumPlanes(const Plane planes[kPlaneFrustumCount])
    {
        for (int i = 0; i < kPlaneFrustumCount; ++i)
        {
            m_FrustumPlanes[i] = planes[i];
        }
    }

protected:
    // Also run by the devices' own construction.
    void GfxDeviceReset();

    BuiltinShaderValues m_BuiltinValues;
    FogSettings m_FogCache;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    void* m_ActiveRenderTexture = nullptr;
    int32_t m_ActiveCubeFace = -1;
    IndexBuffer* m_CustomIndexBuffer = nullptr;
    VertexBuffer* m_DefaultVertexStreams[2] = {};
    const BuiltinMatrixParams* m_BuiltinMatrixParams[kShaderTypeCount] = {};
    BuiltinMatrixParams m_EmptyBuiltinMatrixParams;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int32_t m_StencilRefBits = 0;
    bool m_InvertProjectionMatrix = false;
    bool m_FrontFaceFlip = false;
    int32_t m_ForcedCullMode = kCullUnknown;
    int32_t m_Renderer = kGfxRendererNone;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int32_t m_DeviceParameter = 0;
    RenderSurfaceRef m_BackBufferColor = nullptr;
    RenderSurfaceRef m_BackBufferDepth = nullptr;
    Plane m_FrustumPlanes[kPlaneFrustumCount];
    std::unique_ptr<ImmediateModeState> m_Immediate;

private:
    struct PendingVertexWrite
    {
        VertexBuffer* buffer = nullptr;
        size_t byteCount = 0;
        JobBatchHandle job;
    };

    void FinishVertexWrite(PendingVertexWrite& entry);
    void ReportRecordingUnsupported();

    dynamic_array<PendingVertexWrite> m_PendingWrites;
    HandleAllocator m_WriteHandles;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
    std::unique_ptr<GfxBufferListNode> m_LiveIndexBuffers;
    std::unique_ptr<GfxBufferListNode> m_LiveVertexBuffers;
};

// The destruction DestroySubProgram runs: the shader system installs it, since the devices cannot see
// the sub-program's class. Without one installed the sub-program is left alone.
using SubProgramDeleter = void (*)(Prismark::SubProgram* subProgram);
void SetSubProgramDeleter(SubProgramDeleter deleter);
void DeleteSubProgram(Prismark::SubProgram* subProgram);

// The current device: set by graphics start-up, cleared at shutdown. Plain pointers, written at
// start-up and shutdown only.
bool HasGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
// Also hands the device's built-in values to the property lookups (none: the default block).
void SetGfxDevice(GfxDevice* device);
// The real device behind a client when one is registered, else the current device.
GfxDevice& GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void DestroyRealGfxDevice();
// Destroys the current device and clears it (and the real-device registration when it is the same).
void DestroyGfxDevice();
// Counts the devices destroyed so far. Whatever keeps objects a device made (vertex declarations)
// outside that device compares it with the count it saw when it kept them and drops them once it
// differs, since a device made later may sit at the same address.
uint32_t GetGfxDeviceGeneration();
// 1 threaded client, 2 client without render thread, 0 otherwise.
void SetGfxThreadingMode(int32_t mode);
int32_t GetGfxThreadingMode();

// The native plug-in list: one process-wide list that IssuePluginEvent dispatches to and the audio
// effect registry reads. Nothing in the engine adds an entry; entries without a render-event or
// audio-effect function are skipped by that use.
using RenderEventCallback = void (*)(int32_t eventID);
// Stores where the plug-in's effect definitions are and answers how many there are.
using PluginAudioEffectsCallback = int32_t (*)(void** definitions);

struct NativeRenderingCallback
{
    void* load = nullptr;
    void* unload = nullptr;
    RenderEventCallback renderEvent = nullptr;
    PluginAudioEffectsCallback audioEffects = nullptr;
};

void RegisterNativeRenderingCallback(const NativeRenderingCallback& callback);
void ClearNativeRenderingCallbacks();
int32_t GetNativePluginCount();
// 0 for an index outside the list, without touching `definitions`.
int32_t GetPluginAudioEffectDefinitions(int32_t index, void** definitions);
// The event to every entry's render-event function, inside the real device's plug-in rendering
// bracket when a device exists.
void DispatchPluginDeviceEvent(int32_t eventID);

// Steps of ReloadGraphicsResources that textures, shaders and render textures register when they
// exist; bit is 2 (textures), 1 (shaders) or 0 (render textures).
using GraphicsReloadStep = void (*)();
void SetGraphicsReloadStep(int bit, GraphicsReloadStep step);
