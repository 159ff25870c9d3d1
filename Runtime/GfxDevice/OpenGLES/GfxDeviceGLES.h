#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/OpenGLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"

#include <cstdint>
#include <memory>
#include <vector>

class GlslGpuProgramGLES;
class ProgramParamLayout;

// Built-in vectors the device writes for the fixed-function emulation before each draw.
enum GlesEmulationVector : int
{
    kGlesVectorFFColor = 155,
    kGlesVectorTextureEnvColor0 = 156,
    kGlesVectorTextureST0 = 160,
    kGlesVectorFrontMaterialFirst = 164, // emission, ambient, diffuse, specular, shininess
    kGlesVectorAlphaTestReference = 169,
    kGlesVectorFogColor = 170,
    kGlesVectorFogParams = 171,
    kGlesVectorLightColor0 = 172,
};

// The device's render surfaces: the back buffer's are framebuffer 0 until the platform installs its own.
using RenderSurfaceGLES = GlesSurfaceRecord;

class GlesRenderTargetState;

// The OpenGL ES device: one GL context, one state cache, state objects interned for its lifetime.
// Only one exists at a time, because the function table, the capability record and the buffer
// pool are process-wide.
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // On the graphics device label, 16-byte aligned; a throwing constructor frees it again.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    void InvalidateState() override;
    void BeginPluginRendering() override;
    void EndPluginRendering() override;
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
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int32_t mode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetOddNegativeScale(bool mirror) override;

    void SetViewport(const int32_t rect[4]) override;
    void GetViewport(int32_t rect[4]) const override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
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
    bool IsShaderActive(int32_t shaderType) const override;
    void DestroySubProgram(Prismark::SubProgram* subProgram) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const Prismark::TexEnvBindingValue* textures,
                                       const Matrix4x4f* matrices, const Vector4f* colors) override;
    void SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet) override;
    void SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;
    void SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount]) override;
    void RegisterConstantBuffer(int32_t name, int32_t size) override;
    void EnableFog(const FogSettings& fog) override;
    void DisableFog() override;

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
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;

    RenderSurfaceRef CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t depth, int32_t dimension, int32_t format,
                                              uint32_t flags) override;
    RenderSurfaceRef CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                              int32_t dimension, int32_t depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceRef& surface) override;
    void SetRenderTargets(const RenderTargetBinding& binding) override;
    void ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination) override;
    void DiscardContents(RenderSurfaceRef& surface) override;
    RenderSurfaceRef GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceRef GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderColorSurfaceCount() const override;
    void SetSurfaceFlags(RenderSurfaceRef surface, int32_t flags, int32_t keepFlags) override;
    void ResolveDepthIntoTexture(RenderSurfaceRef color, RenderSurfaceRef depth) override;
    void SetRenderSurfaceName(RenderSurfaceRef surface, const char* name) override;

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
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image) override;
    bool ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t destinationX, int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;

    void ReloadResources() override;
    int32_t GetDefaultRTFormat() const override;
    int32_t GetDefaultHDRRTFormat() const override;
    void* GetNativeTexturePointer(TextureID texture) override;
    int32_t ReservedOpE() override;
    bool SetCameraStereoMode(int32_t mode) override;
    DynamicVBO* CreateDynamicVBO() override;
    bool IsCombineModeSupported(uint32_t combineMode) override;

    // GPU skinning by transform feedback; no pose buffers without `hasGPUSkinning`.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* boneWeights, GPUSkinPoseBuffer* pose,
                   VertexBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask,
                   bool flush) override;

    // The clear primitive: makes the chosen buffers writable through state objects that stay current.
    void ClearBuffersGLES(bool clearColor, bool clearDepth, bool clearStencil, const float color[4], int32_t stencil,
                          float depth);
    // Binds the requested render targets when they differ from the bound ones.
    void ApplyPendingRenderTargets();

    const GlesStateCache& GetStateCache() const { return m_State; }

    const ConstantBufferSetGLES& GetConstantBufferSet() const { return m_ConstantBuffers; }

    // The bound GPU program; none while draws use the fixed-function emulation.
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_Program; }

    RenderSurfaceGLES& GetBackBufferColorGLES();
    RenderSurfaceGLES& GetBackBufferDepthGLES();

    GlesRenderTargetState& GetRenderTargetsGLES() { return *m_Targets; }

private:
    void ResetStateCache();
    // The program binding becomes empty; the next draw without a program uses the emulation.
    void ResetProgramBinding();
    // Before a draw without a program of its own: the emulation's values, program and matrix table.
    void PrepareFixedFunctionDraw();
    void UploadBuiltinMatrices(uint32_t dirty);
    void ApplyFrontFace();
    const DeviceBlendStateGLES* InternBlend(const BlendStateDesc& desc);
    const DeviceDepthStateGLES* InternDepth(const DepthStateDesc& desc);
    const DeviceStencilStateGLES* InternStencil(const StencilStateDesc& desc);
    const DeviceRasterStateGLES* InternRaster(const RasterStateDesc& desc);
    void ApplyBlendState(const DeviceBlendStateGLES* state, float alphaRef);
    void ApplyDepthState(const DeviceDepthStateGLES* state);
    void ApplyStencilState(const DeviceStencilStateGLES* state, int32_t stencilRef);
    void ApplyRasterState(const DeviceRasterStateGLES* state);
    RenderSurfaceGLES* RequestedColor() const;
    RenderSurfaceGLES* RequestedDepth() const;
    RenderSurfaceGLES* BoundColor() const;
    RenderSurfaceGLES* BoundDepth() const;

    GlesStateCache m_State;
    VertexDeclarationCacheGLES m_Declarations;
    // Made first: the device's construction already binds targets.
    std::unique_ptr<GlesRenderTargetState> m_Targets;
    // The last raster state asked for, before the biases and the forced cull mode change it.
    const DeviceRasterStateGLES* m_RequestedRaster = nullptr;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_WorldViewMatrix;
    Matrix4x4f m_ProjectionMatrix;

    // The program binding: the program, its description, a copy of its values, and the layout whose
    // matrix table and constant-buffer list are current (the emulation program's without a program).
    GlslGpuProgramGLES* m_Program = nullptr;
    ProgramParamLayout* m_ProgramLayout = nullptr;
    dynamic_array<uint8_t> m_ProgramValues = dynamic_array<uint8_t>(kMemGfxDevice);
    const ProgramParamLayout* m_MatrixLayout = nullptr;
    ConstantBufferSetGLES m_ConstantBuffers;
    // The emulation program's values, written from the built-in block before each draw.
    std::vector<uint8_t> m_FixedFunctionValues;
};

// The two levels differ in their log line and renderer code only.
class GfxDeviceGLES20 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES20();
};

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES30();
};

// Starts the platform's rendering, builds the function table and probes the context, then makes the
// device; none when no GL context could be made current.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();
// Makes renderer types 8 and 11 create these devices.
void RegisterGfxDeviceGLESCreators();
