#pragma once

// The device over the newer GPU interface (renderer 16). The shell owns the interface's device, the
// command queue, the drawables and presentation; this device owns the frame's command buffer, the
// render passes and their encoder, the active targets, viewport and scissor, the matrix and
// fixed-function state, and the read-backs. Passes open lazily: a Clear before anything was drawn
// becomes the next pass's load actions. Everything runs on the main thread except
// MetalFrameCompleted, which the layer's completion thread calls.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Metal/BufferMetalImpl.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/Metal/MetalApi.h"
#include "Runtime/GfxDevice/Metal/MetalPipelineCache.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The record behind a RenderSurfaceRef on this device: the engine's surface fields, then the
// primary texture (the target itself, or a depth surface's depth texture) and the secondary one
// (a multisampled colour surface's resolve texture, the back buffer's drawable, a depth surface's
// stencil texture). Both are retained by the record's owner.
struct MetalSurfaceRecord : RenderSurfaceBase
{
    MetalApi::Texture* primaryTexture = nullptr;
    MetalApi::Texture* secondaryTexture = nullptr;
};

struct ActiveRenderTargetsMetal
{
    MetalSurfaceRecord* color[kMaxColorRenderTargets] = {};
    MetalSurfaceRecord* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = 0;

    bool operator==(const ActiveRenderTargetsMetal& other) const = default;
};

enum class MetalPassState : int32_t
{
    PassPending = 0,
    Encoding = 1,
    PassEnded = 2,
};

struct VorlaFrameStats;
struct GfxDeviceCaps;

// What the device asks of the shell and the layers above it. Each call may be missing: the device
// then behaves as on a shell without the interface (no device, no queue, no bundle) or skips the
// step. Installed once at start-up; the defaults are all missing.
struct MetalShellServices
{
    MetalApi::Device* (*getShellMetalDevice)() = nullptr;
    MetalApi::CommandQueue* (*getMainCommandQueue)() = nullptr;
    const MetalApi::Bundle* (*getMetalFrameworkBundle)() = nullptr;
    void (*requestTargetResolution)(int* width, int* height) = nullptr;
    // Takes the next drawable of every display and hands it over through MetalSetBackBufferSurfaces.
    void (*startFrameRenderingOnDisplays)() = nullptr;
    // Whether the system is at 8.1 or later (which decides the stencil faces).
    bool (*isSystem81OrLater)() = nullptr;
    void (*setWindowRect)(int x, int y, int width, int height) = nullptr;
    // Draws a clear inside an open pass (the clear shader over the target).
    void (*drawClear)(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) = nullptr;
    // The frame is done: fills the frame statistics and hands them to the shell's present.
    void (*present)() = nullptr;
};

void SetMetalShellServices(const MetalShellServices& services);
const MetalShellServices& GetMetalShellServices();

// Renderer 16's creator; null without a shell device or with a descriptor class missing.
GfxDevice* CreateGfxDeviceMetal();
void RegisterGfxDeviceMetalCreator();

// The shell's frame functions, in the order of one frame.
void MetalStartFrame(MetalSurfaceRecord* color, MetalSurfaceRecord* depth, int32_t frameIndex);
void MetalSetBackBufferSurfaces(MetalSurfaceRecord* color, MetalSurfaceRecord* depth);
void MetalActivateRenderTargets(const ActiveRenderTargetsMetal* targets);
void MetalEndRenderPass();
MetalApi::CommandBuffer* MetalCurrentCommandBuffer();
// The caller owns the buffer's reference; the device forgets it. From here until its
// MetalFrameCompleted the frame holds one of the device's frame slots.
MetalApi::CommandBuffer* MetalTakeCommandBuffer();
// Frees the oldest frame slot; any thread.
void MetalFrameCompleted(int32_t frameIndex);

// How many frames may be in flight; making the next frame's command buffer waits for a free slot.
constexpr int32_t kMetalFrameSlotCount = 3;

struct MetalFrameSlotStats
{
    int32_t inFlight = 0;
    int32_t mostInFlight = 0; // since the last reset
    int32_t waits = 0;        // times a new command buffer had to wait for a slot
};

MetalFrameSlotStats MetalGetFrameSlotStats();
// Forgets the slots (a device made anew starts with none in flight).
void MetalResetFrameSlots();
// Stores the completed frame index (atomically: the completion thread writes it, the main thread
// reads it when it picks a constant buffer).
void MetalSetCompletedFrame(int32_t frameIndex);
// The last frame index MetalFrameCompleted stored (-1 before the first).
int32_t MetalCompletedFrameIndex();

void MetalBeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth);
void MetalEnsureRenderPass();
MetalPassState MetalGetPassState();
MetalApi::RenderCommandEncoder* MetalCurrentEncoder();
const ActiveRenderTargetsMetal& MetalActiveTargets();

// The shell's interface device while a Metal device lives; none otherwise.
MetalApi::Device* MetalGetDevice();
class GfxDeviceMetal;
// The Metal device while one lives; none otherwise.
GfxDeviceMetal* MetalCurrentDevice();

// Uploads one level (or one slice of a 3D level at `z`) of `format` data into `texture`,
// converting it to `targetFormat` first when they differ.
void UploadTextureLevelMetal(const uint8_t* data, int32_t format, int32_t width, int32_t height,
                             MetalApi::Texture* texture, int32_t targetFormat, int32_t level, int32_t slice, int32_t z);

// The texture format a read-back of pixels of that interface format arrives in.
int32_t ReadbackFormatFor(MetalApi::PixelFormat format);

// The descriptor classes the device needs, looked up in the bundle; false names the first missing.
bool LoadMetalClasses(const MetalApi::Bundle* bundle, std::string* missing);
void InitMetalGraphicsCaps(GfxDeviceCaps& caps, MetalApi::Device* device);

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    void InvalidateState() override;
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

    void SetSRGBWrite(bool) override {}

    bool GetSRGBWrite() override { return false; }

    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int32_t mode) override;
    void SetWireframe(bool enable) override;

    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;

    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }

    const Matrix4x4f& GetViewMatrix() const override { return m_View; }

    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }

    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }

    void SetOddNegativeScale(bool mirror) override;

    void SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;
    void EnableFog(const FogSettings& fog) override;
    void DisableFog() override;

    void SetViewport(const int32_t rect[4]) override;
    void GetViewport(int32_t rect[4]) const override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;

    bool IsScissorEnabled() const override { return false; }

    void GetScissorRect(int32_t rect[4]) const override;

    // Never none on this device: it keeps the stage count and the pass's stage descriptions.
    TextureCombiners* CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                             const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                             bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;

    // Binds when the id differs from the one recorded for (type, unit); the mip bias is not used.
    void SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, int32_t dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMap, int32_t colorSpace) override;
    void ApplyShaderProperties(const ShaderPropertyValues& values) override;
    // False (nothing bound) when the id has no entry; shader types other than 1 and 2 bind nothing.
    bool BindTextureMetal(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture);
    void RegisterNativeTexture(TextureID texture, uint64_t native) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;

    bool IsShaderActive(int32_t shaderType) const override;
    void DestroySubProgram(Prismark::SubProgram* subProgram) override;

    void RegisterConstantBuffer(int32_t, int32_t) override {}

    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;

    // Samples are clamped to 4; a multisampled colour surface gets a single-sample resolve texture.
    RenderSurfaceRef CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t depth, int32_t dimension, int32_t format,
                                              uint32_t flags) override;
    // Depth format 2 adds a Stencil8 texture.
    RenderSurfaceRef CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t dimension, int32_t depthFormat, uint32_t flags) override;
    // Back-buffer surfaces are left alone.
    void DestroyRenderSurface(RenderSurfaceRef& surface) override;

    void SetRenderTargets(const RenderTargetBinding& binding) override;

    void ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination) override;

    void DiscardContents(RenderSurfaceRef& surface) override;

    void ResolveDepthIntoTexture(RenderSurfaceRef, RenderSurfaceRef) override {}

    RenderSurfaceRef GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceRef GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderColorSurfaceCount() const override;

    void SetSurfaceFlags(RenderSurfaceRef, int32_t, int32_t) override {}

    // Uploads refuse data shorter than their levels (and faces or slices) need, with a report,
    // before touching the texture; an id whose texture differs in shape gets a new one.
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

    bool IsValidState() override { return true; }

    bool IsCombineModeSupported(uint32_t) override { return true; }

    void FinishRendering() override {}

    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image) override;
    bool ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t destinationX, int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;

    void SetTextureName(TextureID texture, const char* name) override;

    void SetRenderSurfaceName(RenderSurfaceRef surface, const char* name) override;

    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // Also forgets the pipelines built with the program, so a later program at the same address
    // cannot be handed a pipeline of the old one's function.
    void DestroyGpuProgram(GpuProgram* program) override;

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                           uint32_t flags) override;
    void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size) override;

    void EndWriteIndices(IndexBuffer*, size_t) override {}

    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                            uint32_t flags) override;
    void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size) override;

    void EndWriteVertices(VertexBuffer*, size_t) override {}

    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ShaderChannelBindings& bindings) override;

    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;

    void ReloadResources() override {}

    void* GetNativeDevicePointer() override;

    int32_t ReservedOpE() override { return 0; }

    bool SetCameraStereoMode(int32_t) override { return false; }

    DynamicVBO* CreateDynamicVBO() override;

    void SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet) override;
    // At most four stages; each stage's texture is bound to the fragment unit of its number.
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const Prismark::TexEnvBindingValue* textures,
                                       const Matrix4x4f* matrices, const Vector4f* colors) override;
    // The fixed-function state the generated programs are chosen by.
    void BuildFixedFunctionKeyMetal(FixedFunctionKeyMetal& key, const ShaderChannelBindings& bindings) const;

    int32_t GetTextureStageCount() const { return m_StageCount; }

    const MetalTextureStage& GetTextureStage(int32_t stage) const { return m_TextureStages[stage]; }

    void SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount]) override;

    // Called by the module's frame functions.
    void StartFrame(MetalSurfaceRecord* color, MetalSurfaceRecord* depth, int32_t frameIndex);

    // State the tests and the later steps read.
    const InternedDepthState* GetCurrentDepthState() const { return m_CurrentDepth; }

    const InternedRasterState* GetCurrentRasterState() const { return m_CurrentRaster; }

    bool IsRasterStateDirty() const { return m_RasterDirty; }

    bool IsDepthStencilStateDirty() const { return m_DepthStencilDirty; }

    int32_t GetFrameIndex() const { return m_FrameIndex; }

    int32_t GetLightCount() const { return m_LightCount; }

    int32_t GetLightType(int32_t index) const { return m_LightTypes[index]; }

    const float* GetMaterialAmbient() const { return m_MaterialAmbient; }

    const float* GetMaterialDiffuse() const { return m_MaterialDiffuse; }

    const float* GetMaterialSpecular() const { return m_MaterialSpecular; }

    const float* GetMaterialEmissive() const { return m_MaterialEmissive; }

    float GetMaterialShininess() const { return m_MaterialShininess; }

    bool GetLightingOn() const { return m_LightingOn; }

    bool GetSeparateSpecular() const { return m_SeparateSpecular; }

    int32_t GetColorMaterialMode() const { return m_ColorMaterialMode; }

    const FogSettings& GetFogState() const { return m_Fog; }

    MetalApi::Buffer* GetMetalDefaultVertexStream() const { return m_MetalDefaultVertexStream; }

    const MetalStateCaches& GetStateCaches() const { return m_StateCaches; }

    // Whether the last draw fed input slot 1 from the colour channel (the fixed-function programs'
    // per-vertex colour).
    bool HasVertexColor() const { return m_VertexColorPresent; }

    // The id last bound for (shader type, unit); -1 for none.
    TextureID GetBoundTexture(int32_t shaderType, int32_t unit) const { return m_BoundTextures[shaderType][unit]; }

    // Whether the current programs' constant block could not be placed (draws are refused).
    bool IsConstantBlockRefused() const { return m_ConstantBlockRefused; }

    static constexpr int kMaxTextureUnits = 32;

    static constexpr int kMaxMetalStreams = 4;

    static constexpr int kMaxLights = 8;

private:
    // A read-back of the given surface's texture into rows top first; empty when refused.
    bool MetalReadbackPixels(MetalSurfaceRecord* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                             std::vector<uint8_t>& pixels, int32_t& format);
    void ResetPassAfterReadback(bool newCommandBuffer);
    // Stops the open encoder without the end-of-pass steps; marks active colour 0 and depth to load
    // and store their contents.
    void SuspendPassForCopy();

    template <class Interned, class Desc>
    const Interned* Intern(std::map<std::string, std::unique_ptr<Interned>>& map, const Desc& desc);

    std::map<std::string, std::unique_ptr<InternedBlendState>> m_BlendStates;
    std::map<std::string, std::unique_ptr<InternedDepthState>> m_DepthStates;
    std::map<std::string, std::unique_ptr<InternedStencilState>> m_StencilStates;
    std::map<std::string, std::unique_ptr<InternedRasterState>> m_RasterStates;
    const InternedBlendState* m_CurrentBlend = nullptr;
    const InternedDepthState* m_CurrentDepth = nullptr;
    const InternedStencilState* m_CurrentStencil = nullptr;
    const InternedRasterState* m_CurrentRaster = nullptr;
    int32_t m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;

    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    Matrix4x4f m_DeviceProjection;
    Matrix4x4f m_ViewProjection;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_MatrixDirty = 0;

    std::array<ShaderStageBinding, kShaderTypeCount> m_Stages{};
    // Found by SetShadersThreadable for BeforeDrawCall: bit s set for each stage s with a program and
    // a layout, and the built-in matrices those layouts read. Any other change to m_Stages clears
    // m_StageMasksCurrent, and the draw then finds them again.
    uint32_t m_BoundStageMask = 0;
    uint32_t m_BoundMatrixMask = 0;
    bool m_StageMasksCurrent = false;
    // Set by SetShadersThreadable when it placed the block of a vertex and fragment pair alone that
    // reads no built-in matrix; cleared wherever m_StageMasksCurrent is.
    bool m_PlainPairPlaced = false;

    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    int32_t m_FrameIndex = 0;
    int32_t m_FrameStarted = -1;
    bool m_OddNegativeScale = false;
    bool m_Wireframe = false;

    bool m_LightingOn = false;
    bool m_SeparateSpecular = false;
    int32_t m_ColorMaterialMode = 0;
    int32_t m_LightCount = 0;
    int32_t m_LightTypes[kMaxLights] = {};
    float m_MaterialAmbient[4] = {};
    float m_MaterialDiffuse[4] = {};
    float m_MaterialSpecular[4] = {};
    float m_MaterialEmissive[4] = {};
    float m_MaterialShininess = 0.0f;
    FogSettings m_Fog;

    MetalApi::Buffer* m_MetalDefaultVertexStream = nullptr;

    // Makes the generated programs current and fills their constants; false when they failed.
    bool ApplyFixedFunctionPrograms(const ShaderChannelBindings& bindings);
    void BuildPipelineKey(PipelineStateKeyMetal& key, const VertexStreamSource* streams, int32_t streamCount,
                          const VertexDeclarationMetal& declaration, const ShaderChannelBindings& bindings) const;
    void ApplyRasterState(MetalApi::RenderCommandEncoder& encoder);
    // BeforeDrawCall for any draw but a placed plain pair's; out of line, so that one needs no frame.
    [[gnu::noinline]] void BindStagesForDraw();
    // BeforeDrawCall for programs that read built-in matrices, or stages found anew.
    void WriteBuiltinMatricesAndCommit();

    VertexDeclarationCacheMetal m_Declarations;
    MetalStateCaches m_StateCaches;
    MetalApi::RenderPipelineState* m_CurrentPipeline = nullptr;
    bool m_PipelineSet = false;

    struct StreamBinding
    {
        MetalApi::Buffer* buffer = nullptr;
        size_t offset = 0;
        bool valid = false;
    };

    StreamBinding m_StreamBindings[kMaxMetalStreams];
    bool m_VertexColorPresent = false;
    TextureID m_BoundTextures[kShaderTypeCount][kMaxTextureUnits];
    bool m_TexturesDirty = true;
    bool m_ConstantBlockRefused = false;
    MetalTextureStage m_TextureStages[kMetalMaxTextureStages];
    int32_t m_StageCount = 0;
};
