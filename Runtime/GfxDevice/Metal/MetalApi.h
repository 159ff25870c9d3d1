#pragma once

// The newer GPU interface as the Metal device sees it: one abstract type per object kind, with only
// the calls the device makes, and the framework bundle that answers classes by name. The device
// includes nothing else of the interface; a platform layer implements these types (on this machine
// the CPU recording layer under Platform/Metal).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace MetalApi
{
// Pixel formats by their interface numbers.
enum PixelFormat : uint32_t
{
    kPixelFormatInvalid = 0,
    kPixelFormatA8Unorm = 1,
    kPixelFormatR8Unorm = 10,
    kPixelFormatR8Unorm_sRGB = 11,
    kPixelFormatR16Unorm = 20,
    kPixelFormatR16Float = 25,
    kPixelFormatB5G6R5Unorm = 40,
    kPixelFormatA1BGR5Unorm = 41,
    kPixelFormatABGR4Unorm = 42,
    kPixelFormatR32Sint = 53,
    kPixelFormatRG8Unorm = 30,
    kPixelFormatR32Float = 55,
    kPixelFormatRG16Float = 65,
    kPixelFormatRGBA8Unorm = 70,
    kPixelFormatRGBA8Unorm_sRGB = 71,
    kPixelFormatBGRA8Unorm = 80,
    kPixelFormatBGRA8Unorm_sRGB = 81,
    kPixelFormatRGB10A2Unorm = 90,
    kPixelFormatRG11B10Float = 92,
    kPixelFormatRG32Sint = 103,
    kPixelFormatRG32Float = 105,
    kPixelFormatRGBA16Float = 115,
    kPixelFormatRGBA32Sint = 123,
    kPixelFormatRGBA32Float = 125,
    // Block-compressed formats (PVRTC 160 to 167, EAC 170 to 177, ETC2 178 to 183) are used by
    // their numbers.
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

// Interface values of the pipeline, depth-stencil and draw calls, kept as plain numbers.
enum VertexFormat : uint32_t
{
    kVertexFormatInvalid = 0,
    kVertexFormatUChar2 = 1,
    kVertexFormatUChar3 = 2,
    kVertexFormatUChar4 = 3,
    kVertexFormatUChar4Normalized = 9,
    kVertexFormatHalf2 = 25,
    kVertexFormatHalf3 = 26,
    kVertexFormatHalf4 = 27,
    kVertexFormatFloat = 28,
    kVertexFormatFloat2 = 29,
    kVertexFormatFloat3 = 30,
    kVertexFormatFloat4 = 31,
};

enum VertexStepFunction : uint32_t
{
    kVertexStepFunctionConstant = 0,
    kVertexStepFunctionPerVertex = 1,
};

enum PrimitiveType : uint32_t
{
    kPrimitiveTypePoint = 0,
    kPrimitiveTypeLine = 1,
    kPrimitiveTypeLineStrip = 2,
    kPrimitiveTypeTriangle = 3,
    kPrimitiveTypeTriangleStrip = 4,
};

enum CompareFunctionMtl : uint32_t
{
    kCompareFunctionNever = 0,
    kCompareFunctionAlways = 7,
};

enum IndexType : uint32_t
{
    kIndexTypeUInt16 = 0,
    kIndexTypeUInt32 = 1,
};

class Function : public Object
{
public:
    virtual const std::string& GetName() const = 0;
};

class Library : public Object
{
public:
    // None when the library has no function of that name.
    virtual Function* NewFunctionWithName(const char* name) = 0;
};

// What a failed (or warning) compilation or pipeline creation answers; either text may be missing.
class Error : public Object
{
public:
    virtual const char* GetLocalizedDescription() const = 0;
    virtual const char* GetLocalizedFailureReason() const = 0;
};

struct RenderPipelineColorAttachmentDescriptor
{
    PixelFormat pixelFormat = kPixelFormatInvalid;
    bool blendingEnabled = false;
    uint32_t rgbBlendOperation = 0;
    uint32_t alphaBlendOperation = 0;
    uint32_t sourceRGBBlendFactor = 1;
    uint32_t destinationRGBBlendFactor = 0;
    uint32_t sourceAlphaBlendFactor = 1;
    uint32_t destinationAlphaBlendFactor = 0;
    uint32_t writeMask = 15;
};

struct VertexAttributeDescriptor
{
    VertexFormat format = kVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct VertexBufferLayoutDescriptor
{
    uint32_t stride = 0;
    VertexStepFunction stepFunction = kVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

// Attributes and layouts by their index; an index not in the map is unset.
struct VertexDescriptor
{
    std::map<uint32_t, VertexAttributeDescriptor> attributes;
    std::map<uint32_t, VertexBufferLayoutDescriptor> layouts;
};

// The functions are not retained by the descriptor; the pipeline made from it retains them.
struct RenderPipelineDescriptor
{
    std::string label;
    Function* vertexFunction = nullptr;
    Function* fragmentFunction = nullptr;
    VertexDescriptor vertexDescriptor;
    RenderPipelineColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    bool colorAttachmentSet[kMaxColorAttachments] = {};
    PixelFormat depthAttachmentPixelFormat = kPixelFormatInvalid;
    PixelFormat stencilAttachmentPixelFormat = kPixelFormatInvalid;
    uint32_t sampleCount = 1;
};

class RenderPipelineState : public Object
{
};

struct StencilDescriptor
{
    uint32_t stencilCompareFunction = kCompareFunctionAlways;
    uint32_t stencilFailureOperation = 0;
    uint32_t depthFailureOperation = 0;
    uint32_t depthStencilPassOperation = 0;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

// A face without a stencil descriptor always passes and keeps the stencil.
struct DepthStencilDescriptor
{
    std::string label;
    uint32_t depthCompareFunction = kCompareFunctionAlways;
    bool depthWriteEnabled = false;
    bool hasFrontFaceStencil = false;
    StencilDescriptor frontFaceStencil;
    bool hasBackFaceStencil = false;
    StencilDescriptor backFaceStencil;
};

class DepthStencilState : public Object
{
};

enum SamplerFilter : uint32_t
{
    kSamplerMinMagFilterNearest = 0,
    kSamplerMinMagFilterLinear = 1,
    kSamplerMipFilterNotMipmapped = 0,
    kSamplerMipFilterNearest = 1,
    kSamplerMipFilterLinear = 2,
};

enum SamplerAddressMode : uint32_t
{
    kSamplerAddressModeClampToEdge = 0,
    kSamplerAddressModeRepeat = 2,
};

struct SamplerDescriptor
{
    std::string label;
    uint32_t minFilter = kSamplerMinMagFilterNearest;
    uint32_t magFilter = kSamplerMinMagFilterNearest;
    uint32_t mipFilter = kSamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    uint32_t sAddressMode = kSamplerAddressModeClampToEdge;
    uint32_t tAddressMode = kSamplerAddressModeClampToEdge;
    uint32_t rAddressMode = kSamplerAddressModeClampToEdge;
};

class SamplerState : public Object
{
};

class RenderCommandEncoder : public Object
{
public:
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual void SetScissorRect(const ScissorRect& rect) = 0;
    virtual void SetRenderPipelineState(RenderPipelineState* state) = 0;
    virtual void SetDepthStencilState(DepthStencilState* state) = 0;
    virtual void SetStencilReferenceValue(uint32_t value) = 0;
    virtual void SetCullMode(uint32_t mode) = 0;
    virtual void SetFrontFacingWinding(uint32_t winding) = 0;
    virtual void SetDepthBias(float depthBias, float slopeScale, float clamp) = 0;
    virtual void SetTriangleFillMode(uint32_t mode) = 0;
    virtual void SetVertexBuffer(Buffer* buffer, size_t offset, uint32_t index) = 0;
    virtual void SetFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index) = 0;
    virtual void SetVertexTexture(Texture* texture, uint32_t index) = 0;
    virtual void SetFragmentTexture(Texture* texture, uint32_t index) = 0;
    virtual void SetVertexSamplerState(SamplerState* sampler, uint32_t index) = 0;
    virtual void SetFragmentSamplerState(SamplerState* sampler, uint32_t index) = 0;
    virtual void DrawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount) = 0;
    virtual void DrawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, IndexType indexType,
                                       Buffer* indexBuffer, size_t indexBufferOffset) = 0;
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
    // A hard failure gives no library; warnings give one and an error. `error` (may be none)
    // receives a new reference or none.
    virtual Library* NewLibraryWithSource(const std::string& source, Error** error) = 0;
    // None on failure, with the error in `error` (may be none).
    virtual RenderPipelineState* NewRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor,
                                                                      Error** error) = 0;
    virtual DepthStencilState* NewDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor) = 0;
    virtual SamplerState* NewSamplerStateWithDescriptor(const SamplerDescriptor& descriptor) = 0;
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
        case kPixelFormatA8Unorm:
        case kPixelFormatR8Unorm:
        case kPixelFormatR8Unorm_sRGB:
        case kPixelFormatStencil8:
            return 1;
        case kPixelFormatR16Unorm:
        case kPixelFormatR16Float:
        case kPixelFormatRG8Unorm:
        case kPixelFormatB5G6R5Unorm:
        case kPixelFormatA1BGR5Unorm:
        case kPixelFormatABGR4Unorm:
            return 2;
        case kPixelFormatR32Sint:
        case kPixelFormatRGB10A2Unorm:
        case kPixelFormatRG11B10Float:
        case kPixelFormatR32Float:
        case kPixelFormatRG16Float:
        case kPixelFormatRGBA8Unorm:
        case kPixelFormatRGBA8Unorm_sRGB:
        case kPixelFormatBGRA8Unorm:
        case kPixelFormatBGRA8Unorm_sRGB:
        case kPixelFormatDepth32Float:
            return 4;
        case kPixelFormatRG32Sint:
        case kPixelFormatRG32Float:
        case kPixelFormatRGBA16Float:
            return 8;
        case kPixelFormatRGBA32Sint:
        case kPixelFormatRGBA32Float:
            return 16;
        default:
            return 0;
    }
}
} // namespace MetalApi
