#pragma once

// Our CPU recording form of the newer GPU interface. Buffers and textures live in memory; clears
// (load actions), multisample resolves, blits, mip generation and read-backs run on the CPU, so the
// bytes mean something. Render encoders record what is set on them; nothing is rasterised.
// Command buffers run their completion handlers on one thread of the layer after Commit.

#include "Runtime/GfxDevice/Metal/MetalApi.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace RecordingMetal
{
class RecordingTexture final : public MetalApi::Texture
{
public:
    explicit RecordingTexture(const MetalApi::TextureDescriptor& descriptor);

    MetalApi::PixelFormat GetPixelFormat() const override { return m_Desc.pixelFormat; }

    MetalApi::TextureType GetTextureType() const override { return m_Desc.textureType; }

    uint32_t GetWidth() const override { return m_Desc.width; }

    uint32_t GetHeight() const override { return m_Desc.height; }

    uint32_t GetDepth() const override { return m_Desc.depth; }

    uint32_t GetMipmapLevelCount() const override { return m_Desc.mipmapLevelCount; }

    uint32_t GetSampleCount() const override { return m_Desc.sampleCount; }

    void GetBytes(void* bytes, size_t bytesPerRow, const MetalApi::Region& region, uint32_t level) const override;
    void ReplaceRegion(const MetalApi::Region& region, uint32_t level, uint32_t slice, const void* bytes,
                       size_t bytesPerRow, size_t bytesPerImage) override;

    // Every ReplaceRegion call, kept or not (formats the layer holds no bytes for are recorded only).
    struct ReplaceRecord
    {
        MetalApi::Region region;
        uint32_t level = 0;
        uint32_t slice = 0;
        size_t bytesPerRow = 0;
        size_t bytesPerImage = 0;
    };

    const std::vector<ReplaceRecord>& GetReplaces() const { return m_Replaces; }

    // Slices: 6 for a cube, the depth for a 3D texture, else 1.
    uint32_t GetSliceCount() const;
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    // The samples of one texel in RGBA floats (depth in x, stencil in x), and their store.
    void ReadTexel(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t sample, float out[4]) const;
    void WriteTexel(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t sample, const float value[4]);
    // Every sample of one level and slice becomes the value.
    void Fill(uint32_t level, uint32_t slice, const float value[4]);
    // The raw bytes of one level and slice (samples of a texel side by side).
    uint8_t* LevelBytes(uint32_t level, uint32_t slice);
    const uint8_t* LevelBytes(uint32_t level, uint32_t slice) const;

private:
    size_t LevelOffset(uint32_t level, uint32_t slice) const;

    MetalApi::TextureDescriptor m_Desc;
    uint32_t m_BytesPerPixel = 0;
    std::vector<uint8_t> m_Bytes;
    std::vector<ReplaceRecord> m_Replaces;
};

class RecordingBuffer final : public MetalApi::Buffer
{
public:
    explicit RecordingBuffer(size_t length)
        : m_Bytes(length)
    {
    }

    void* GetContents() override { return m_Bytes.data(); }

    size_t GetLength() const override { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

class RecordingFunction final : public MetalApi::Function
{
public:
    explicit RecordingFunction(std::string name)
        : m_Name(std::move(name))
    {
    }

    const std::string& GetName() const override { return m_Name; }

private:
    std::string m_Name;
};

// Holds the source; a function exists when the source holds its name followed by "(".
class RecordingLibrary final : public MetalApi::Library
{
public:
    explicit RecordingLibrary(std::string source)
        : m_Source(std::move(source))
    {
    }

    MetalApi::Function* NewFunctionWithName(const char* name) override;

private:
    std::string m_Source;
};

class RecordingError final : public MetalApi::Error
{
public:
    RecordingError(const char* description, const char* reason);

    const char* GetLocalizedDescription() const override { return m_HasDescription ? m_Description.c_str() : nullptr; }

    const char* GetLocalizedFailureReason() const override { return m_HasReason ? m_Reason.c_str() : nullptr; }

private:
    std::string m_Description;
    std::string m_Reason;
    bool m_HasDescription = false;
    bool m_HasReason = false;
};

// Keeps the descriptor it was made from and retains its functions.
class RecordingPipelineState final : public MetalApi::RenderPipelineState
{
public:
    explicit RecordingPipelineState(const MetalApi::RenderPipelineDescriptor& descriptor);

    const MetalApi::RenderPipelineDescriptor& GetDescriptor() const { return m_Desc; }

private:
    ~RecordingPipelineState() override;
    MetalApi::RenderPipelineDescriptor m_Desc;
};

class RecordingDepthStencilState final : public MetalApi::DepthStencilState
{
public:
    explicit RecordingDepthStencilState(const MetalApi::DepthStencilDescriptor& descriptor)
        : m_Desc(descriptor)
    {
        SetLabel(descriptor.label);
    }

    const MetalApi::DepthStencilDescriptor& GetDescriptor() const { return m_Desc; }

private:
    MetalApi::DepthStencilDescriptor m_Desc;
};

class RecordingSamplerState final : public MetalApi::SamplerState
{
public:
    explicit RecordingSamplerState(const MetalApi::SamplerDescriptor& descriptor)
        : m_Desc(descriptor)
    {
        SetLabel(descriptor.label);
    }

    const MetalApi::SamplerDescriptor& GetDescriptor() const { return m_Desc; }

private:
    MetalApi::SamplerDescriptor m_Desc;
};

constexpr int kMaxBufferBindings = 31;
constexpr int kMaxTextureBindings = 32;

struct BufferBinding
{
    MetalApi::Buffer* buffer = nullptr; // not retained; for comparison and reading while it lives
    size_t offset = 0;
};

// The encoder's state at one draw; objects are not retained.
struct DrawRecord
{
    MetalApi::RenderPipelineState* pipeline = nullptr;
    MetalApi::DepthStencilState* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    uint32_t cullMode = 0;
    uint32_t winding = 0;
    float depthBias = 0.0f;
    float slopeScale = 0.0f;
    float clamp = 0.0f;
    uint32_t fillMode = 0;
    BufferBinding vertexBuffers[kMaxBufferBindings];
    BufferBinding fragmentBuffers[kMaxBufferBindings];
    MetalApi::Texture* vertexTextures[kMaxTextureBindings] = {};
    MetalApi::Texture* fragmentTextures[kMaxTextureBindings] = {};
    MetalApi::SamplerState* vertexSamplers[kMaxTextureBindings] = {};
    MetalApi::SamplerState* fragmentSamplers[kMaxTextureBindings] = {};
    MetalApi::PrimitiveType primitive = MetalApi::kPrimitiveTypeTriangle;
    bool indexed = false;
    uint32_t count = 0;
    uint32_t vertexStart = 0;
    MetalApi::IndexType indexType = MetalApi::kIndexTypeUInt16;
    MetalApi::Buffer* indexBuffer = nullptr;
    size_t indexBufferOffset = 0;
};

// What one render pass recorded.
struct RenderPassRecord
{
    MetalApi::RenderPassDescriptor descriptor;
    std::vector<MetalApi::Viewport> viewports;
    std::vector<MetalApi::ScissorRect> scissors;
    std::vector<DrawRecord> draws;
    int32_t pipelineSets = 0;
    int32_t depthStencilSets = 0;
    // Every SetVertexBuffer call in order, with its index.
    std::vector<std::pair<uint32_t, BufferBinding>> vertexBufferSets;
    std::vector<std::pair<uint32_t, BufferBinding>> fragmentBufferSets;
    int32_t textureSets = 0;
    bool ended = false;
};

struct BlitRecord
{
    std::string kind;                     // "copy" or "mipmaps"
    MetalApi::Texture* texture = nullptr; // not retained; for comparison only
};

class RecordingDevice;

class RecordingRenderEncoder final : public MetalApi::RenderCommandEncoder
{
public:
    RecordingRenderEncoder(RecordingDevice& device, const MetalApi::RenderPassDescriptor& descriptor);
    void SetViewport(const MetalApi::Viewport& viewport) override;
    void SetScissorRect(const MetalApi::ScissorRect& rect) override;
    void SetRenderPipelineState(MetalApi::RenderPipelineState* state) override;
    void SetDepthStencilState(MetalApi::DepthStencilState* state) override;
    void SetStencilReferenceValue(uint32_t value) override;
    void SetCullMode(uint32_t mode) override;
    void SetFrontFacingWinding(uint32_t winding) override;
    void SetDepthBias(float depthBias, float slopeScale, float clamp) override;
    void SetTriangleFillMode(uint32_t mode) override;
    void SetVertexBuffer(MetalApi::Buffer* buffer, size_t offset, uint32_t index) override;
    void SetFragmentBuffer(MetalApi::Buffer* buffer, size_t offset, uint32_t index) override;
    void SetVertexTexture(MetalApi::Texture* texture, uint32_t index) override;
    void SetFragmentTexture(MetalApi::Texture* texture, uint32_t index) override;
    void SetVertexSamplerState(MetalApi::SamplerState* sampler, uint32_t index) override;
    void SetFragmentSamplerState(MetalApi::SamplerState* sampler, uint32_t index) override;
    void DrawPrimitives(MetalApi::PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount) override;
    void DrawIndexedPrimitives(MetalApi::PrimitiveType type, uint32_t indexCount, MetalApi::IndexType indexType,
                               MetalApi::Buffer* indexBuffer, size_t indexBufferOffset) override;
    void EndEncoding() override;

private:
    ~RecordingRenderEncoder() override;
    RenderPassRecord* Record();
    void AddDraw(DrawRecord draw);

    RecordingDevice& m_Device;
    size_t m_Record = 0;
    // The state the next draw records.
    DrawRecord m_State;
    std::vector<MetalApi::Texture*> m_Retained;
    bool m_Ended = false;
};

class RecordingBlitEncoder final : public MetalApi::BlitCommandEncoder
{
public:
    explicit RecordingBlitEncoder(RecordingDevice& device)
        : m_Device(device)
    {
    }

    void CopyFromTexture(MetalApi::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                         const MetalApi::Origin& sourceOrigin, const MetalApi::Size& sourceSize,
                         MetalApi::Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel,
                         const MetalApi::Origin& destinationOrigin) override;
    void GenerateMipmapsForTexture(MetalApi::Texture* texture) override;

    void EndEncoding() override {}

private:
    RecordingDevice& m_Device;
};

class CompletionThread;

class RecordingCommandBuffer final : public MetalApi::CommandBuffer
{
public:
    explicit RecordingCommandBuffer(RecordingDevice& device);
    MetalApi::RenderCommandEncoder*
    RenderCommandEncoderWithDescriptor(const MetalApi::RenderPassDescriptor& descriptor) override;
    MetalApi::BlitCommandEncoder* BlitCommandEncoderMake() override;
    void AddCompletedHandler(CompletedHandler handler) override;
    void PresentDrawable(MetalApi::Texture* drawable) override;
    void Commit() override;
    void WaitUntilCompleted() override;

    bool IsCommitted() const;

    int32_t GetPresentCount() const { return m_PresentCount; }

private:
    friend class CompletionThread;
    void RunHandlers();

    RecordingDevice& m_Device;
    std::vector<CompletedHandler> m_Handlers;
    int32_t m_PresentCount = 0;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Committed = false;
    bool m_Completed = false;
};

class RecordingCommandQueue final : public MetalApi::CommandQueue
{
public:
    explicit RecordingCommandQueue(RecordingDevice& device);
    MetalApi::CommandBuffer* MakeCommandBuffer() override;

private:
    ~RecordingCommandQueue() override;
    RecordingDevice& m_Device;
};

class RecordingDevice final : public MetalApi::Device
{
public:
    explicit RecordingDevice(std::string name = "Vorla CPU Recording Device");

    std::string GetName() const override { return m_Name; }

    MetalApi::Buffer* NewBufferWithBytes(const void* bytes, size_t length) override;
    MetalApi::Buffer* NewBufferWithLength(size_t length) override;
    MetalApi::Texture* NewTextureWithDescriptor(const MetalApi::TextureDescriptor& descriptor) override;

    MetalApi::Library* NewLibraryWithSource(const std::string& source, MetalApi::Error** error) override;
    MetalApi::RenderPipelineState* NewRenderPipelineStateWithDescriptor(const MetalApi::RenderPipelineDescriptor& desc,
                                                                        MetalApi::Error** error) override;
    MetalApi::DepthStencilState*
    NewDepthStencilStateWithDescriptor(const MetalApi::DepthStencilDescriptor& descriptor) override;
    MetalApi::SamplerState* NewSamplerStateWithDescriptor(const MetalApi::SamplerDescriptor& descriptor) override;

    // A new queue (one reference, the caller's).
    MetalApi::CommandQueue* NewCommandQueue();

    // How the next compilations end: a library, no library and an error, or a library and a warning.
    enum class CompileOutcome
    {
        Succeed,
        Fail,
        Warn,
    };

    void SetCompileOutcome(CompileOutcome outcome) { m_CompileOutcome = outcome; }

    // Makes every later pipeline creation fail with an error.
    void SetFailPipelines(bool fail) { m_FailPipelines = fail; }

    int32_t GetPipelinesMade() const { return m_PipelinesMade; }

    int32_t GetLibrariesCompiled() const { return m_LibrariesCompiled; }

    const std::string& GetLastCompiledSource() const { return m_LastSource; }

    // The passes and blits recorded since the last ClearRecords, in order.
    const std::vector<RenderPassRecord>& GetRenderPasses() const { return m_Passes; }

    const std::vector<BlitRecord>& GetBlits() const { return m_Blits; }

    int32_t GetCommandBuffersMade() const { return m_CommandBuffersMade; }

    void ClearRecords();

    // Returns once the handlers of every committed buffer have run.
    void DrainCompletions();
    // While held, committed buffers queue up and no completion handler runs (process-wide).
    static void HoldCompletions(bool hold);

private:
    friend class RecordingRenderEncoder;
    friend class RecordingBlitEncoder;
    friend class RecordingCommandQueue;
    ~RecordingDevice() override;

    std::string m_Name;
    std::vector<RenderPassRecord> m_Passes;
    std::vector<BlitRecord> m_Blits;
    int32_t m_CommandBuffersMade = 0;
    CompileOutcome m_CompileOutcome = CompileOutcome::Succeed;
    bool m_FailPipelines = false;
    int32_t m_PipelinesMade = 0;
    int32_t m_LibrariesCompiled = 0;
    std::string m_LastSource;
};

// The 14 descriptor classes the device looks up, all present until a test removes one.
class RecordingBundle final : public MetalApi::Bundle
{
public:
    RecordingBundle();
    bool HasClassNamed(const char* name) const override;

    void RemoveClass(const std::string& name) { m_Classes.erase(name); }

private:
    std::set<std::string> m_Classes;
};
} // namespace RecordingMetal
