#pragma once

// The newer GPU interface as the Metal device sees it: one abstract type per object kind, with only
// the calls the device makes, and the framework bundle that answers classes by name. The device
// includes nothing else of the interface; a platform layer implements these types (on this machine
// the CPU recording layer under Platform/Metal).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace MetalApi
{
// Pixel formats by their interface numbers.
enum PixelFormat : uint32_t
{
    kPixelFormatInvalid = 0,
    kPixelFormatR8Unorm = 10,
    kPixelFormatR16Float = 25,
    kPixelFormatRG8Unorm = 30,
    kPixelFormatR32Float = 55,
    kPixelFormatRG16Float = 65,
    kPixelFormatRGBA8Unorm = 70,
    kPixelFormatRGBA8Unorm_sRGB = 71,
    kPixelFormatBGRA8Unorm = 80,
    kPixelFormatBGRA8Unorm_sRGB = 81,
    kPixelFormatRG32Float = 105,
    kPixelFormatRGBA16Float = 115,
    kPixelFormatRGBA32Float = 125,
    kPixelFormatDepth32Float = 252,
    kPixelFormatStencil8 = 253,
};

enum LoadAction : uint32_t
{
    kLoadActionDontCare = 0,
    kLoadActionLoad = 1,
    kLoadActionClear = 2,
};

enum StoreAction : uint32_t
{
    kStoreActionDontCare = 0,
    kStoreActionStore = 1,
    kStoreActionMultisampleResolve = 2,
};

enum TextureType : uint32_t
{
    kTextureType2D = 2,
    kTextureType2DMultisample = 4,
    kTextureTypeCube = 5,
    kTextureType3D = 7,
};

// Reference counted: made with one reference, freed when the last release drops it.
class Object
{
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            delete this;
        }
    }

    int32_t RetainCount() const { return m_RefCount.load(std::memory_order_acquire); }

    const std::string& GetLabel() const { return m_Label; }

    void SetLabel(const std::string& label) { m_Label = label; }

protected:
    virtual ~Object() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
    std::string m_Label;
};

// Retains a new value and releases the old one; null on either side is allowed.
template <class T>
void Assign(T*& slot, T* value)
{
    if (value != nullptr)
    {
        value->Retain();
    }
    if (slot != nullptr)
    {
        slot->Release();
    }
    slot = value;
}

template <class T>
void ReleaseAndClear(T*& slot)
{
    if (slot != nullptr)
    {
        slot->Release();
        slot = nullptr;
    }
}

struct Origin
{
    uint32_t x = 0, y = 0, z = 0;
};

struct Size
{
    uint32_t width = 0, height = 0, depth = 1;
};

struct Region
{
    Origin origin;
    Size size;
};

struct Viewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};

struct ScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct TextureDescriptor
{
    TextureType textureType = kTextureType2D;
    PixelFormat pixelFormat = kPixelFormatRGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
};

class Texture : public Object
{
public:
    virtual PixelFormat GetPixelFormat() const = 0;
    virtual TextureType GetTextureType() const = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual uint32_t GetDepth() const = 0;
    virtual uint32_t GetMipmapLevelCount() const = 0;
    virtual uint32_t GetSampleCount() const = 0;
    // Copies the region of one level out, rows `bytesPerRow` apart; a region outside the level
    // copies nothing.
    virtual void GetBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level) const = 0;
    virtual void ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes,
                               size_t bytesPerRow, size_t bytesPerImage) = 0;
};

class Buffer : public Object
{
public:
    virtual void* GetContents() = 0;
    virtual size_t GetLength() const = 0;
};

class RenderPassAttachment
{
public:
    Texture* texture = nullptr;
    uint32_t level = 0;
    uint32_t slice = 0;
    LoadAction loadAction = kLoadActionDontCare;
    StoreAction storeAction = kStoreActionDontCare;
    Texture* resolveTexture = nullptr;
    double clearColor[4] = {0, 0, 0, 1};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

constexpr int kMaxColorAttachments = 8;

// Attachments hold their textures unretained; the encoder made from it retains them.
struct RenderPassDescriptor
{
    RenderPassAttachment colorAttachments[kMaxColorAttachments];
    RenderPassAttachment depthAttachment;
    RenderPassAttachment stencilAttachment;
};

class RenderCommandEncoder : public Object
{
public:
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual void SetScissorRect(const ScissorRect& rect) = 0;
    virtual void EndEncoding() = 0;
};

class BlitCommandEncoder : public Object
{
public:
    virtual void CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                 const Origin& sourceOrigin, const Size& sourceSize, Texture* destination,
                                 uint32_t destinationSlice, uint32_t destinationLevel,
                                 const Origin& destinationOrigin) = 0;
    virtual void GenerateMipmapsForTexture(Texture* texture) = 0;
    virtual void EndEncoding() = 0;
};

class CommandBuffer : public Object
{
public:
    using CompletedHandler = std::function<void(CommandBuffer*)>;
    virtual RenderCommandEncoder* RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor) = 0;
    virtual BlitCommandEncoder* BlitCommandEncoderMake() = 0;
    virtual void AddCompletedHandler(CompletedHandler handler) = 0;
    virtual void PresentDrawable(Texture* drawable) = 0;
    virtual void Commit() = 0;
    virtual void WaitUntilCompleted() = 0;
};

class CommandQueue : public Object
{
public:
    virtual CommandBuffer* MakeCommandBuffer() = 0;
};

class Device : public Object
{
public:
    virtual std::string GetName() const = 0;
    virtual Buffer* NewBufferWithBytes(const void* bytes, size_t length) = 0;
    virtual Buffer* NewBufferWithLength(size_t length) = 0;
    virtual Texture* NewTextureWithDescriptor(const TextureDescriptor& descriptor) = 0;
};

// The framework bundle the shell loaded: answers whether it has a class of that name.
class Bundle
{
public:
    virtual ~Bundle() = default;
    virtual bool HasClassNamed(const char* name) const = 0;
};

// Bytes of one pixel of a format; 0 for formats the layer does not know.
inline uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format)
    {
        case kPixelFormatR8Unorm:
        case kPixelFormatStencil8:
            return 1;
        case kPixelFormatR16Float:
        case kPixelFormatRG8Unorm:
            return 2;
        case kPixelFormatR32Float:
        case kPixelFormatRG16Float:
        case kPixelFormatRGBA8Unorm:
        case kPixelFormatRGBA8Unorm_sRGB:
        case kPixelFormatBGRA8Unorm:
        case kPixelFormatBGRA8Unorm_sRGB:
        case kPixelFormatDepth32Float:
            return 4;
        case kPixelFormatRG32Float:
        case kPixelFormatRGBA16Float:
            return 8;
        case kPixelFormatRGBA32Float:
            return 16;
        default:
            return 0;
    }
}
} // namespace MetalApi
