/*
 * Builds, resolves and frees the records that stand for Metal render targets. A record is first
 * reset to a size, sample count and flags, then given its primary texture and, where the sample
 * count or depth format asks for it, a secondary one made from the same descriptor. Dummy records
 * stop after the first step and hold no texture. A record owns one reference to each texture it
 * holds, while the registration under a texture id holds another, so teardown has to drop both.
 */
#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"

#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"
#include "Runtime/GfxDevice/Metal/MetalTextureFormats.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>

using namespace MetalApi;

MetalSurfaceRecord* CreateRenderSurfaceMetal(MetalSurfaceRecord* record, bool color, int32_t dimension, TextureID id,
                                             const MetalSurfaceSize& size, uint32_t flags)
{
    if (record == nullptr)
    {
        record = new MetalSurfaceRecord;
    }
    // The old textures must go first: the blank value assigned next would drop the pointers
    // without releasing them.
    ReleaseAndClear(record->primaryTexture);
    ReleaseAndClear(record->secondaryTexture);
    *record = MetalSurfaceRecord{};
    record->colorSurface = color;
    record->width = size.width;
    record->height = size.height;
    record->backBuffer = size.backBuffer != 0;
    record->dimension = dimension;
    if ((flags & kMetalSurfaceDummy) != 0)
    {
        // A dummy keeps its size but loses the other flags and the id. The callers test this flag
        // and then make no textures for it.
        record->samples = 1;
        record->flags = kMetalSurfaceDummy;
        return record;
    }
    // Requests outside the range are pulled in: 0 becomes 1 and 8 becomes 4.
    record->samples = std::clamp(size.samples, 1, 4);
    record->flags = flags;
    record->textureID = id;
    return record;
}

MetalSurfaceRecord* CreateDummySurfaceMetal(bool color, const MetalSurfaceSize& size)
{
    return CreateRenderSurfaceMetal(nullptr, color, 2, 0, size, kMetalSurfaceDummy);
}

TextureDescriptor CreateMetalSurfaceTexture(MetalSurfaceRecord& record, int32_t dimension, PixelFormat format)
{
    TextureDescriptor desc;
    const uint32_t samples = uint32_t(std::clamp(record.samples, 1, 4));
    desc.textureType = dimension == 4 ? kTextureTypeCube : samples == 1 ? kTextureType2D : kTextureType2DMultisample;
    // A zero or negative size still gives a texture one pixel wide or high.
    desc.width = uint32_t(std::max(record.width, 1));
    desc.height = uint32_t(std::max(record.height, 1));
    desc.depth = 1;
    desc.pixelFormat = format;
    desc.mipmapLevelCount =
        (record.flags & kMetalSurfaceMipChain) != 0 ? uint32_t(GetMipCount(int(desc.width), int(desc.height), 1)) : 1;
    desc.sampleCount = samples;
    Device* device = MetalGetDevice();
    Texture* texture = device != nullptr ? device->NewTextureWithDescriptor(desc) : nullptr;
    // Without a device the record ends up with no primary texture. The descriptor is answered all
    // the same, so that callers can derive a second texture from it.
    ReleaseAndClear(record.primaryTexture);
    record.primaryTexture = texture;
    if (record.textureID != 0 && texture != nullptr)
    {
        RegisterMetalTexture(record.textureID, texture);
    }
    return desc;
}

TextureID MetalSurfaceTextureID(MetalSurfaceRecord* record, Texture* texture)
{
    if (record == nullptr)
    {
        return 0;
    }
    // Id 0 stands for no id. A new one is made only when there is a texture to put behind it; a
    // call without a texture answers what the record already has.
    if (record->textureID == 0 && texture != nullptr && MetalCurrentDevice() != nullptr)
    {
        record->textureID = MetalCurrentDevice()->CreateTextureID();
    }
    if (texture != nullptr && record->textureID != 0)
    {
        RegisterMetalTexture(record->textureID, texture);
    }
    return record->textureID;
}

void DestroySurfaceRecordMetal(MetalSurfaceRecord* record)
{
    delete record;
}

// ---- the device's surface operations ----

RenderSurfaceRef GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                          int32_t samples, int32_t, int32_t dimension, int32_t format,
                                                          uint32_t flags)
{
    const PixelFormat pixelFormat = MetalRenderTextureFormatFor(format, (flags & kMetalSurfaceSRGB) != 0);
    MetalSurfaceRecord* record =
        CreateRenderSurfaceMetal(nullptr, true, dimension, texture, MetalSurfaceSize{width, height, samples, 0}, flags);
    if ((record->flags & kMetalSurfaceDummy) != 0)
    {
        return record;
    }
    record->format = format;
    TextureDescriptor desc = CreateMetalSurfaceTexture(*record, dimension, pixelFormat);
    // A record clamped to one sample needs no second texture to resolve into.
    if (record->samples > 1 && MetalGetDevice() != nullptr)
    {
        // The single-sample texture the pass resolves into.
        desc.sampleCount = 1;
        desc.textureType = kTextureType2D;
        record->secondaryTexture = MetalGetDevice()->NewTextureWithDescriptor(desc);
    }
    return record;
}

RenderSurfaceRef GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                          int32_t samples, int32_t dimension, int32_t depthFormat,
                                                          uint32_t flags)
{
    MetalSurfaceRecord* record = CreateRenderSurfaceMetal(nullptr, false, dimension, texture,
                                                          MetalSurfaceSize{width, height, samples, 0}, flags);
    if ((record->flags & kMetalSurfaceDummy) != 0)
    {
        return record;
    }
    record->format = depthFormat;
    TextureDescriptor desc = CreateMetalSurfaceTexture(*record, dimension, MetalDepthFormatFor(depthFormat));
    // Only depth format 2 passes this test. The stencil texture reuses the depth descriptor with
    // another pixel format, so size, sample count and mip count of the two agree.
    if (MetalStencilFormatFor(depthFormat) == kPixelFormatStencil8 && MetalGetDevice() != nullptr)
    {
        desc.pixelFormat = kPixelFormatStencil8;
        record->secondaryTexture = MetalGetDevice()->NewTextureWithDescriptor(desc);
    }
    return record;
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceRef& surface)
{
    auto* record = static_cast<MetalSurfaceRecord*>(surface);
    // A back buffer record is left alone, and the caller's reference then keeps its value; it is
    // cleared only when the record was freed.
    if (record == nullptr || record->backBuffer)
    {
        return;
    }
    if (record->textureID != 0)
    {
        DeleteTexture(record->textureID);
    }
    ReleaseAndClear(record->primaryTexture);
    ReleaseAndClear(record->secondaryTexture);
    DestroySurfaceRecordMetal(record);
    surface = nullptr;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination)
{
    auto* from = static_cast<MetalSurfaceRecord*>(source);
    auto* to = static_cast<MetalSurfaceRecord*>(destination);
    if (from == nullptr || to == nullptr || from->secondaryTexture == nullptr)
    {
        return;
    }
    // The pass's multisample resolve already filled the source's secondary texture: hand it over.
    Assign(to->primaryTexture, from->secondaryTexture);
    // Until it is registered again, the id still leads to the destination's former texture.
    if (to->textureID != 0)
    {
        RegisterMetalTexture(to->textureID, to->primaryTexture);
    }
}
