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

// What one render pass recorded.
struct RenderPassRecord
{
    MetalApi::RenderPassDescriptor descriptor;
    std::vector<MetalApi::Viewport> viewports;
    std::vector<MetalApi::ScissorRect> scissors;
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
    void EndEncoding() override;

private:
    ~RecordingRenderEncoder() override;

    RecordingDevice& m_Device;
    size_t m_Record = 0;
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

    // A new queue (one reference, the caller's).
    MetalApi::CommandQueue* NewCommandQueue();

    // The passes and blits recorded since the last ClearRecords, in order.
    const std::vector<RenderPassRecord>& GetRenderPasses() const { return m_Passes; }

    const std::vector<BlitRecord>& GetBlits() const { return m_Blits; }

    int32_t GetCommandBuffersMade() const { return m_CommandBuffersMade; }

    void ClearRecords();

    // Returns once the handlers of every committed buffer have run.
    void DrainCompletions();

private:
    friend class RecordingRenderEncoder;
    friend class RecordingBlitEncoder;
    friend class RecordingCommandQueue;
    ~RecordingDevice() override;

    std::string m_Name;
    std::vector<RenderPassRecord> m_Passes;
    std::vector<BlitRecord> m_Blits;
    int32_t m_CommandBuffersMade = 0;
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
