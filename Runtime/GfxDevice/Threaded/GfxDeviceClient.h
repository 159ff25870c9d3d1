#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

class GfxDeviceWorker;
class ThreadedStreamBuffer;

// The device the engine sees when a real device is wrapped. Main thread only. Each operation is
// answered from the client's own copies, written as a command into the current stream while the
// client serializes (threaded, or recording a display list), or called on the real device. The
// operations that have no command of their own yet run on the real device while the main thread
// holds it (the render thread is paused for the call), and mark a recording failed.
class GfxDeviceClient final : public GfxDevice, public ThreadedDynamicVBOOwner
{
public:
    // Unless client-only, makes the worker (display-list depth 4) on the main command queue: an
    // 8 MiB ring when threaded, none otherwise.
    GfxDeviceClient(bool threaded, bool clientOnly);
    ~GfxDeviceClient() override;

    // Starts the worker (and, when asked, the render thread) with the real device of the kind;
    // false when there is none. Copies the device's identity into the client.
    bool StartWorker(int32_t rendererType, bool runOnThread, bool ignored);
    // The identity of a client without a real device.
    void SetClientOnlyIdentity();

    GfxDeviceWorker* GetWorker() const { return m_Worker.get(); }

    GfxDevice* GetRealDevice() const { return m_RealDevice; }

    bool IsThreaded() const { return m_Threaded; }

    bool IsSerializing() const { return m_Serializing; }

    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream; }

    ThreadedStreamBuffer* GetMainStream() const { return m_MainStream.get(); }

    // Later operations are recorded into a display list until EndDisplayListRecording; false (with
    // an error, the open recording going on unchanged) while one is open.
    bool BeginDisplayListRecording();
    // Ends the recording and plays it once. False, with no list, when the recording held an
    // operation that cannot be replayed; its commands have still run once.
    bool EndDisplayListRecording(GfxDisplayList** outList, const Prismark::PropertySheet* globalSheet);
    // Plays a list: queued with its patch values while serializing (recorded into an open
    // recording, which keeps a reference), else patched in place and played at once.
    void CallDisplayList(ThreadedDisplayList* list, const Prismark::PropertySheet* globalSheet);

    int32_t GetRecordingDepth() const { return m_RecordingDepth; }

    const DisplayListRecordingContext& GetCurrentContext() const { return *m_CurrentContext; }

    // ThreadedDynamicVBOOwner
    ThreadedStreamBuffer* GetSerializingStream() override;

    void InvalidateState() override;
    void SetDeviceParameter(int32_t value) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    const InternedBlendState* CreateBlendState(const BlendStateDesc& state) override;
    const InternedDepthState* CreateDepthState(const DepthStateDesc& state) override;
    const InternedStencilState* CreateStencilState(const StencilStateDesc& state) override;
    const InternedRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void SetBlendState(const InternedBlendState* state, float alphaRef) override;
    void SetRasterState(const InternedRasterState* state) override;
    void SetDepthState(const InternedDepthState* state) override;
    void SetStencilState(const InternedStencilState* state, int32_t stencilRef) override;
    void SetStencilRefBits(int32_t bits) override;
    void SetSRGBWrite(bool enable) override;

    bool GetSRGBWrite() override { return m_SRGBWrite; }

    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int32_t mode) override;
    void SetWireframe(bool enable) override;

    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;

    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }

    const Matrix4x4f& GetViewMatrix() const override;

    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }

    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetLODFade(float value) override;
    void SetLightmapScaleOffset(const float scaleOffset[4]) override;
    void SetOddNegativeScale(bool mirror) override;
    void SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;
    void EnableFog(const FogSettings& fog) override;
    void RecordSetBlendState(const InternedBlendState* state, const ShaderFloatParam& alphaRef,
                             const Prismark::PropertySheet* sheet, GfxPatchInfo* patches) override;
    void RecordSetMaterial(const ShaderVectorParam& ambient, const ShaderVectorParam& diffuse,
                           const ShaderVectorParam& specular, const ShaderVectorParam& emissive,
                           const ShaderFloatParam& shininess, const Prismark::PropertySheet* sheet,
                           GfxPatchInfo* patches) override;
    void RecordSetColor(const ShaderVectorParam& color, const Prismark::PropertySheet* sheet,
                        GfxPatchInfo* patches) override;
    void RecordEnableFog(const ShaderFogParams& fog, const Prismark::PropertySheet* sheet,
                         GfxPatchInfo* patches) override;
    void DisableFog() override;
    void SetViewport(const int32_t rect[4]) override;
    void GetViewport(int32_t rect[4]) const override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;

    bool IsScissorEnabled() const override { return m_ScissorState == 1; }

    void GetScissorRect(int32_t rect[4]) const override;
    TextureCombiners* CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                             const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                             bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    // Serializing, the stages' textures, matrices and colours are resolved here; while recording,
    // values that can change between replays become patches.
    void SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet) override;
    void SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, int32_t dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMap, int32_t colorSpace) override;
    void ApplyShaderProperties(const ShaderPropertyValues& values) override;
    // With a render thread, built there while this thread waits (also while recording).
    GpuProgram* CreateGpuProgram(const std::string& source, ProgramBuildResult& output) override;
    void SetShadersMainThread(const ShaderStageBinding stages[kShaderTypeCount]) override;
    void RecordSetShaders(const ShaderStageBinding stages[kShaderTypeCount], const Prismark::PropertySheet* sheet,
                          const Prismark::PropertySheet* globalSheet) override;
    bool IsShaderActive(int32_t shaderType) const override;
    void DestroySubProgram(Prismark::SubProgram* subProgram) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                           uint32_t flags) override;
    void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size) override;
    void EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                            uint32_t flags) override;
    void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size) override;
    void EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ShaderChannelBindings& bindings) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t topology, const ShaderChannelBindings* bindings) override;
    void ImmediateEnd() override;

    RenderSurfaceRef CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t depth, int32_t dimension, int32_t format,
                                              uint32_t flags) override;
    RenderSurfaceRef CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t dimension, int32_t depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceRef& surface) override;
    void SetRenderTargets(const RenderTargetBinding& binding) override;
    void ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination) override;
    void DiscardContents(RenderSurfaceRef& surface) override;
    void ResetActiveTargetsClearFlag() override;
    void ResetSurfaceClearFlag(RenderSurfaceRef surface) override;
    RenderSurfaceRef GetActiveRenderColorSurface(int32_t index) const override;

    RenderSurfaceRef GetActiveRenderDepthSurface() const override { return m_ActiveDepthSurface; }

    int32_t GetActiveRenderColorSurfaceCount() const override { return m_ActiveColorSurfaceCount; }

    bool IsRenderTextureSizeSupported(int32_t width, int32_t height, int32_t format, int32_t samples) const override;
    void SetSurfaceFlags(RenderSurfaceRef surface, int32_t flags, int32_t keepFlags) override;

    void UploadTexture2D(TextureID texture, int32_t dimension, const void* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usage,
                         int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, int32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const void* data, int32_t dataSize, int32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const void* data, int32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    bool ShouldRenderFrame() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    GfxDeviceStats& SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;

    uint32_t GetNextCPUFence() override { return m_Threaded ? m_CPUFenceCounter + 1 : 0; }

    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image) override;
    bool ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t destinationX, int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;

    void ReloadResources() override {}

    void BeginPluginRendering() override {}

    void EndPluginRendering() override {}

    int32_t GetDefaultRTFormat() const override;
    int32_t GetDefaultHDRRTFormat() const override;

    int64_t GetPerFrameValue() override { return m_PerFrameValue; }

    DynamicVBO* CreateDynamicVBO() override;

private:
    // The stream to write into when the operation's command is written while serializing.
    ThreadedStreamBuffer* SerializedStream() const { return m_Serializing ? m_CurrentStream : nullptr; }

    GfxProxyMode ProxyMode();
    // Writes a command's fixed fields into the current stream and publishes when the command does.
    void WriteCommand(uint32_t id, const void* const* values);
    void WriteCommand(uint32_t id);
    // True when a render thread answers the synchronous commands; without one they run here.
    bool HasRenderThread() const;
    void WriteSynchronous(uint32_t id);
    void WriteSynchronous(uint32_t id, const void* const* values);
    // Writes an upload's record and its data block to the current stream.
    void WriteTextureUpload(uint32_t id, TextureID texture, std::initializer_list<int32_t> words, const void* data,
                            int32_t dataSize, uint32_t uploadFlags);
    // Runs `call` on the real device: at once when not serializing, else with the main thread
    // holding the device and a recording marked failed.
    template <class Call>
    void CallReal(Call&& call);
    void MarkRecordingFailed();
    // Writes a recording form's id and reserves its values; the values are filled in place so the
    // patch offsets are those of the recording stream.
    float* BeginRecordedValues(uint32_t id, uint32_t size, uint32_t alignment);
    void RecordFloat(const ShaderFloatParam& param, float* destination, const Prismark::PropertySheet* sheet);
    void RecordVector(const ShaderVectorParam& param, float* destination, const Prismark::PropertySheet* sheet);
    void TrackSurfaceState(RenderSurfaceRef surface, int32_t state);
    // Sheets given while recording: the values are prepared again into the stream with patches.
    void WriteShaders(const ShaderStageBinding stages[kShaderTypeCount], const Prismark::PropertySheet* sheet,
                      const Prismark::PropertySheet* globalSheet);
    void WriteImmediateFloats(uint32_t id, std::initializer_list<float> values);
    // True when a call on this surface goes through the stream.
    bool StreamsSurfaceCommand(RenderSurfaceRef surface);

    std::unique_ptr<GfxDeviceWorker> m_Worker;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serializing;
    int32_t m_RecordingDepth = 0;
    std::unique_ptr<ThreadedStreamBuffer> m_MainStream;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    DisplayListRecordingContext m_RecordingContexts[2];
    DisplayListRecordingContext* m_CurrentContext = &m_RecordingContexts[0];
    std::unique_ptr<ThreadedResources> m_Resources;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable int32_t m_MatrixDirty = 7;
    int32_t m_Viewport[4] = {};
    int32_t m_ScissorRect[4] = {};
    int32_t m_ScissorState = -1;
    RenderSurfaceRef m_ActiveColorSurfaces[8] = {};
    RenderSurfaceRef m_ActiveDepthSurface = nullptr;
    int32_t m_ActiveColorSurfaceCount = 1;
    int64_t m_PerFrameValue = 0;
    uint32_t m_CPUFenceCounter = 0;
    int32_t m_ThreadOwnershipCount = 0;
    int32_t m_PresentCounter = 0;
    bool m_PresentOutstanding = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_SurfaceTracking = true;
};

// The wrapped creation for flags without the direct bit: logs, builds the client and its worker
// (and, with the threaded bit, the render thread), runs the ownership handshake and sets the
// threading mode. None, with nothing left behind, when the worker makes no real device.
GfxDevice* CreateGfxDeviceClient(int32_t rendererType, uint32_t flags);
// Lets CreateGraphicsDevice build clients; programs that link the threaded device call it.
void RegisterGfxDeviceClientCreator();
