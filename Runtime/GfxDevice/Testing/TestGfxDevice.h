#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Memory-backed objects of the recording test device. An update stores its bytes while buffers
// may grow.
template <class BufferBase>
class TestBuffer : public BufferBase
{
public:
    std::vector<uint8_t> bytes;
    int32_t usage = 0;
    int32_t mode = 0;
    int32_t updates = 0;

    void SetSize(size_t size)
    {
        bytes.resize(size);
        this->m_BufferSize = size;
    }

    void Store(int32_t newUsage, int32_t newMode, size_t size, const void* data)
    {
        usage = newUsage;
        mode = newMode;
        ++updates;
        SetSize(size);
        if (data != nullptr && size != 0)
        {
            std::memcpy(bytes.data(), data, size);
        }
    }

    // The bytes from `offset`, `size` of them or (size 0) to the end; null past the buffer.
    void* BeginWrite(size_t offset, size_t size)
    {
        if (offset > bytes.size())
        {
            return nullptr;
        }
        if (size == 0)
        {
            size = bytes.size() - offset;
        }
        return size <= bytes.size() - offset ? bytes.data() + offset : nullptr;
    }
};

class TestIndexBuffer : public TestBuffer<IndexBuffer>
{
};

class TestVertexBuffer : public TestBuffer<VertexBuffer>
{
};

struct TestRenderSurface : RenderSurfaceBase
{
    std::vector<uint8_t> bytes;
};

// The program the test device makes of any program text: it keeps the text and what it was last
// applied with.
class TestGpuProgram : public GpuProgram
{
public:
    explicit TestGpuProgram(std::string inSource)
        : source(std::move(inSource))
    {
    }

    void ApplyGpuProgram(const ProgramParamLayout& layout, const uint8_t* values) override
    {
        lastLayout = &layout;
        lastValues = values;
        ++applyCount;
    }

    void SetSupported(bool supported) { m_NotSupported = !supported; }

    std::string source;
    const ProgramParamLayout* lastLayout = nullptr;
    const uint8_t* lastValues = nullptr;
    int applyCount = 0;
};

struct TestTexture
{
    int32_t dimension = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t format = 0;
    int32_t mipCount = 0;
    int32_t uploads = 0;
    std::vector<uint8_t> bytes;
};

struct TestTextureBinding
{
    TextureID texture = 0;
    int32_t dimension = 0;
    float mipBias = 0.0f;
};

// One chunk drawn through the test device's dynamic buffer.
struct TestDynamicChunk
{
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

// One range drawn through DrawBuffers with what its first stream and index buffer held then.
struct TestDrawnBuffers
{
    DrawBuffersRange range;
    bool indexed = false;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices; // the range's vertices of stream 0
    std::vector<uint16_t> indices;
};

// A device that runs every base behaviour for real and records each operation it implements, in
// order with its main arguments, in a call log ("Name arg arg ..."). It keeps what its getters
// answer, backs buffers, textures, surfaces and compute buffers with memory and fills read-backs
// with a settable colour. Renderer type 4 unless the kind is set.
class TestGfxDevice : public GfxThreadableDevice
{
public:
    TestGfxDevice();
    ~TestGfxDevice() override;

    // Renderer type (4, 8, 11 or 16), OpenGL conventions, half-texel offset, threadable. Clear, the
    // device takes SetShadersMainThread like a main-thread device; set, it refuses it.
    void SetDeviceKind(int32_t rendererType, bool openGLConventions, bool halfTexelOffset, bool threadable);

    const std::vector<std::string>& GetCallLog() const { return m_CallLog; }

    // The log so far, leaving it empty.
    std::vector<std::string> TakeCallLog();

    void ClearCallLog()
    {
        m_CallLog.clear();
        m_AppliedPropertyNames.clear();
    }

    // The name ids of the property records ApplyShaderProperties took since the log was cleared.
    const std::vector<int32_t>& GetAppliedPropertyNames() const { return m_AppliedPropertyNames; }

    // Log entries that start with `name` followed by a space or the end.
    int CountCalls(const char* name) const;

    // A player running for long keeps no log; devices made afterwards start with this setting.
    void SetCallLogging(bool enabled) { m_CallLogging = enabled; }

    bool IsCallLogging() const { return m_CallLogging; }

    static void SetDefaultCallLogging(bool enabled);

    void SetValidState(bool valid) { m_Valid = valid; }

    void SetHandleInvalidStateAnswer(bool answer) { m_HandleInvalidStateAnswer = answer; }

    int GetPresentCount() const { return m_PresentCount; }

    // Presents of every test device in the process (a device may be gone when a test asks).
    static int GetPresentTotal();

    // Buffers that never grow model a device whose allocations fail.
    void SetBuffersGrow(bool grow) { m_BuffersGrow = grow; }

    void SetCanCreateBuffers(bool can) { m_CanCreateBuffers = can; }

    // Models a dynamic buffer out of memory: every chunk request fails.
    void SetDynamicChunksFail(bool fail) { m_DynamicChunksFail = fail; }

    bool DynamicChunksFail() const { return m_DynamicChunksFail; }

    void SetReadbackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    void SetReadbackAnswer(bool answer) { m_ReadbackAnswer = answer; }

    void SetRecording(bool recording) { m_IsRecording = recording; }

    enum ProgramFailure
    {
        kProgramFailsAtCreation, // no program is made
        kProgramFailsAtFirstUse, // the program is made but cannot run
    };

    // Program texts containing `text` fail from now on.
    void SetProgramFailure(const std::string& text, ProgramFailure when);

    void ClearProgramFailures() { m_ProgramFailures.clear(); }

    const std::vector<std::pair<int32_t, int32_t>>& GetRegisteredConstantBuffers() const
    {
        return m_RegisteredConstantBuffers;
    }

    const TestTextureBinding& GetBoundTexture(int32_t unit) const { return m_BoundTextures[unit]; }

    const TestTexture* FindTexture(TextureID texture) const;
    const std::vector<uint8_t>* FindComputeBuffer(ComputeBufferID buffer) const;

    // Buffers made past this many bytes keep no zeroed copy; they stay empty until data is set.
    void SetKeptComputeBufferBytes(size_t bytes) { m_KeptComputeBufferBytes = bytes; }

    // Chunks, like drawn buffers, are kept while call logging is on.
    const std::vector<TestDynamicChunk>& GetDrawnChunks() const { return m_DrawnChunks; }

    void ClearDrawnChunks() { m_DrawnChunks.clear(); }

    // Kept while call logging is on.
    const std::vector<TestDrawnBuffers>& GetDrawnBuffers() const { return m_DrawnBuffers; }

    void ClearDrawnBuffers() { m_DrawnBuffers.clear(); }

    const RenderTargetBinding& GetRenderTargets() const { return m_RenderTargets; }

    const ShaderStageBinding& GetBoundShader(int32_t shaderType) const { return m_Shaders[shaderType]; }

    // A copy of the values a stage was bound with (the caller frees its block after the call).
    const std::vector<uint8_t>& GetBoundValues(int32_t shaderType) const { return m_BoundValues[shaderType]; }

    int32_t GetLightType(int32_t index) const { return m_LightTypes[index]; }

    int32_t GetCreatedVertexDeclarationCount() const { return m_CreatedDeclarations; }

    size_t GetInternedStateCount() const;

    void InvalidateState() override;

    // Fences are numbered from 1, so that what a caller stamps with one can be told from none.
    uint32_t InsertCPUFence() override { return m_NextFence++; }

    uint32_t GetNextCPUFence() override { return m_NextFence; }

    void WaitOnCPUFence(uint32_t fence) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    const InternedBlendState* CreateBlendState(const BlendStateDesc& state) override;
    const InternedDepthState* CreateDepthState(const DepthStateDesc& state) override;
    const InternedStencilState* CreateStencilState(const StencilStateDesc& state) override;
    const InternedRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void SetBlendState(const InternedBlendState* state, float alphaRef) override;
    void SetRasterState(const InternedRasterState* state) override;
    void SetDepthState(const InternedDepthState* state) override;
    void SetStencilState(const InternedStencilState* state, int32_t stencilRef) override;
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

    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }

    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinValues.matrices[kBuiltinMatrixView]; }

    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }

    const Matrix4x4f& GetDeviceProjectionMatrix() const override
    {
        return m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    }

    void SetOddNegativeScale(bool mirror) override;

    bool GetOddNegativeScale() const { return m_OddNegativeScale; }

    void SetColor(const float color[4]) override;
    void SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
                     float shininess) override;
    void EnableFog(const FogSettings& fog) override;
    void DisableFog() override;
    void RegisterConstantBuffer(int32_t name, int32_t size) override;

    const Vector4f& GetColor() const { return m_Color; }

    void SetViewport(const int32_t rect[4]) override;
    void GetViewport(int32_t rect[4]) const override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;

    bool IsScissorEnabled() const override { return m_ScissorEnabled; }

    void GetScissorRect(int32_t rect[4]) const override;
    TextureCombiners* CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                             const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                             bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, int32_t dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMap, int32_t colorSpace) override;
    void ApplyShaderProperties(const ShaderPropertyValues& values) override;
    // Every text that is not empty gives a test program, whatever the renderer kind.
    GpuProgram* CreateGpuProgram(const std::string& source, ProgramBuildResult& output) override;
    void SetShadersMainThread(const ShaderStageBinding stages[kShaderTypeCount]) override;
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

    RenderSurfaceRef CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t depth, int32_t dimension, int32_t format,
                                              uint32_t flags) override;
    RenderSurfaceRef CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t dimension, int32_t depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceRef& surface) override;
    void SetRenderTargets(const RenderTargetBinding& binding) override;
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID arguments, int32_t offset) override;
    void ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination) override;
    void DiscardContents(RenderSurfaceRef& surface) override;
    RenderSurfaceRef GetActiveRenderColorSurface(int32_t index) const override;

    RenderSurfaceRef GetActiveRenderDepthSurface() const override { return m_RenderTargets.depth; }

    int32_t GetActiveRenderColorSurfaceCount() const override { return m_RenderTargets.colorCount; }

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

    bool ShouldRenderFrame() const override { return true; }

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithRect(const int32_t* rect) override;
    // Logged with the thread they ran on ("main" or "other").
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void NotifyThreadChange(bool onRenderThread) override;

    bool IsValidState() override { return m_Valid; }

    bool HandleInvalidState() override;
    void FinishRendering() override;
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image) override;
    bool ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t destinationX, int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    void ReloadResources() override;
    void IssuePluginEvent(int32_t eventID) override;

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    DynamicVBO* CreateDynamicVBO() override;

    void SetTextureCombinersThreadable(TextureCombiners* combiners, const Prismark::TexEnvBindingValue* textures,
                                       const Matrix4x4f* matrices, const Vector4f* colors) override;
    void SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount]) override;

    // The chunk buffer calls back here when a chunk is drawn.
    void RecordDrawnChunk(TestDynamicChunk chunk);

private:
    class DeclarationCache;
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void BindShaders(const ShaderStageBinding* stages);
    // Both read-backs write the read-back colour over the rectangle's part inside the image.
    bool FillReadback(GfxReadbackImage& destination, int32_t width, int32_t height, int32_t destinationX,
                      int32_t destinationY) const;
    void RecordDrawnBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, const DrawBuffersRange& range);
    template <class TestBufferT, class BufferT>
    BufferT* CreateTestBuffer(void (GfxDevice::*registerBuffer)(BufferT*), const char* kind);
    template <class TestBufferT, class BufferT>
    void UpdateTestBuffer(BufferT* buffer, const char* kind, int32_t usage, int32_t mode, size_t bytes,
                          const void* data, uint32_t flags);
    template <class BufferT>
    void DeleteTestBuffer(BufferT* buffer, void (GfxDevice::*unregisterBuffer)(BufferT*), const char* kind);

    std::vector<std::string> m_CallLog;
    std::vector<int32_t> m_AppliedPropertyNames;
    std::vector<std::pair<std::string, ProgramFailure>> m_ProgramFailures;
    std::vector<std::pair<int32_t, int32_t>> m_RegisteredConstantBuffers;
    bool m_CallLogging = true;
    bool m_Valid = true;
    bool m_HandleInvalidStateAnswer = false;
    int m_PresentCount = 0;
    bool m_BuffersGrow = true;
    bool m_CanCreateBuffers = true;
    bool m_DynamicChunksFail = false;
    bool m_ReadbackAnswer = true;
    uint8_t m_ReadbackColor[4] = {255, 0, 255, 255};

    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_OddNegativeScale = false;
    bool m_ScissorEnabled = false;
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
    mutable Matrix4x4f m_WorldView;
    Vector4f m_Color;
    Vector4f m_Ambient;
    int32_t m_LightTypes[8] = {};
    ShaderStageBinding m_Shaders[kShaderTypeCount];
    std::vector<uint8_t> m_BoundValues[kShaderTypeCount];
    TestTextureBinding m_BoundTextures[32];
    RenderTargetBinding m_RenderTargets;

    std::vector<std::unique_ptr<InternedBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<InternedDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<InternedStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<InternedRasterState>> m_RasterStates;
    std::map<TextureID, TestTexture> m_Textures;
    std::map<ComputeBufferID, std::vector<uint8_t>> m_ComputeBuffers;
    // Tests make buffers of many gigabytes to check size arithmetic.
    size_t m_KeptComputeBufferBytes = size_t(64) << 20;
    std::vector<TestDynamicChunk> m_DrawnChunks;
    std::vector<TestDrawnBuffers> m_DrawnBuffers;
    std::unique_ptr<DeclarationCache> m_Declarations;
    uint32_t m_NextFence = 1;
    int32_t m_CreatedDeclarations = 0;
};
