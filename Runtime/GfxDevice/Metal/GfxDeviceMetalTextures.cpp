// Texture uploads of the Metal device: a texture per id in the interface pixel format, levels
// converted where the interface cannot take the engine's format, cube faces and 3D slices.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"
#include "Runtime/GfxDevice/Metal/MetalTextureFormats.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/PixelFormatDescriptor.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace MetalApi;

namespace
{
// Halves the edge once per level but never goes below 1: an edge of 5 gives 5, 2, 1 and 1 for
// levels 0 to 3.
int32_t Side(int32_t value, int32_t level)
{
    return std::max(1, value >> level);
}

// A range test, so it depends on the PVRTC formats lying next to each other in the enum, from
// PVRTC_RGB2 to PVRTC_RGBA4.
bool IsPvrtc(int32_t format)
{
    return format >= int32_t(TextureFormat::PVRTC_RGB2) && format <= int32_t(TextureFormat::PVRTC_RGBA4);
}

bool ReportShortData(const char* what, uint64_t given, uint64_t needed)
{
    char message[192];
    std::snprintf(message, sizeof(message), "Metal: %s refused: %llu bytes of data where its levels need %llu.", what,
                  static_cast<unsigned long long>(given), static_cast<unsigned long long>(needed));
    ErrorString(message);
    return false;
}

// The id's texture when it has this shape; otherwise a new one, registered in its place (the
// entry keeps its sampling). None when the interface cannot make it.
Texture* TextureOfShape(TextureID id, const TextureDescriptor& desc)
{
    // The size, format, type and level count of a Metal texture are fixed when it is made, so a
    // difference in any of them calls for a new one. Descriptor fields the caller did not set are
    // compared at their defaults.
    Texture* existing = MetalTextureForID(id);
    if (existing != nullptr && existing->GetTextureType() == desc.textureType &&
        existing->GetPixelFormat() == desc.pixelFormat && existing->GetWidth() == desc.width &&
        existing->GetHeight() == desc.height && existing->GetDepth() == desc.depth &&
        existing->GetMipmapLevelCount() == desc.mipmapLevelCount)
    {
        return existing;
    }
    Device* device = MetalGetDevice();
    Texture* texture =
        device != nullptr && desc.pixelFormat != kPixelFormatInvalid ? device->NewTextureWithDescriptor(desc) : nullptr;
    if (texture == nullptr)
    {
        return nullptr;
    }
    RegisterMetalTexture(id, texture);
    // Gives up the reference from creation and leaves the registered one. The returned pointer is
    // borrowed, so callers must not release it.
    texture->Release();
    return texture;
}
} // namespace

// Writes one complete image: a mip level of a 2D texture, of a cube face (chosen by slice) or of
// one depth layer (chosen by z). The data is in the first format and is converted when the target
// format differs. The texture must already have the level.
void UploadTextureLevelMetal(const uint8_t* data, int32_t format, int32_t width, int32_t height, Texture* texture,
                             int32_t targetFormat, int32_t level, int32_t slice, int32_t z)
{
    const TextureFormat source = TextureFormat(format);
    const TextureFormat target = TextureFormat(targetFormat);
    // Declared outside the branch because bytes may point into it until ReplaceRegion has taken
    // the pixels.
    std::vector<uint8_t> converted;
    const uint8_t* bytes = data;
    if (format != targetFormat)
    {
        converted.resize(GetImageSize(width, height, target));
        // The cast only satisfies ImageReference's pointer type; this image is the source of the
        // blit.
        const ImageReference from(size_t(width), size_t(height), GetRowByteCount(width, source),
                                  GetPixelFormatDescriptor(source), const_cast<uint8_t*>(data));
        const ImageReference to(size_t(width), size_t(height), GetRowByteCount(width, target),
                                GetPixelFormatDescriptor(target), converted.data());
        BlitImage(to, from, kBlitCopy);
        bytes = converted.data();
    }
    Region region;
    region.origin = Origin{0, 0, uint32_t(z)};
    region.size = Size{uint32_t(width), uint32_t(height), 1};
    // The interface measures PVRTC levels itself.
    const bool pvrtc = IsPvrtc(targetFormat);
    const size_t rowBytes = pvrtc ? 0 : GetImageSize(width, 1, target);
    const size_t imageBytes = pvrtc ? 0 : GetImageSize(width, height, target);
    texture->ReplaceRegion(region, uint32_t(level), uint32_t(slice), bytes, rowBytes, imageBytes);
}

// Expects the levels packed without gaps, largest first. The size check comes before
// TextureOfShape, so refused data leaves the texture under this id as it was. An empty size
// returns without a message.
void GfxDeviceMetal::UploadTexture2D(TextureID texture, int32_t, const void* data, int32_t dataSize, int32_t width,
                                     int32_t height, int32_t format, int32_t mipCount, uint32_t, int32_t,
                                     int32_t colorSpace)
{
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // A mip count of zero or less still means the base level.
    const int32_t levels = std::max(mipCount, 1);
    const uint64_t needed = UploadFaceBytes(TextureFormat(format), width, height, 1, levels);
    // The negative size is tested before the cast, since -1 as an unsigned 64-bit number would
    // pass as more than enough data.
    if (data == nullptr || dataSize < 0 || needed == kImageSizeOverflow || uint64_t(dataSize) < needed)
    {
        ReportShortData("texture upload", uint64_t(std::max(dataSize, 0)), needed);
        return;
    }
    const MetalTextureFormat metal = MetalTextureFormatFor(format, colorSpace == 1);
    TextureDescriptor desc;
    desc.textureType = kTextureType2D;
    desc.pixelFormat = metal.pixelFormat;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.mipmapLevelCount = uint32_t(levels);
    Texture* target = TextureOfShape(texture, desc);
    if (target == nullptr)
    {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t w = Side(width, level);
        const int32_t h = Side(height, level);
        UploadTextureLevelMetal(bytes, format, w, h, target, metal.uploadFormat, level, 0, 0);
        // Steps by the size in the caller's format, not the upload format, because this pointer
        // walks the caller's data. At 4 bytes per pixel, a 4x4 image with three levels has them at
        // offsets 0, 64 and 80.
        bytes += GetImageSize(w, h, TextureFormat(format));
    }
}

// Replaces a rectangle in one level of an existing texture. Unlike the full uploads it never
// creates one, so an unknown id does nothing.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const void* data, int32_t dataSize, int32_t mipLevel,
                                            int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                            int32_t)
{
    Texture* target = MetalTextureForID(texture);
    if (target == nullptr)
    {
        return;
    }
    // Must be known before Side is called, since shifting by a negative or too large level is
    // undefined.
    const bool levelExists = mipLevel >= 0 && uint32_t(mipLevel) < target->GetMipmapLevelCount();
    const int32_t levelWidth = levelExists ? Side(int32_t(target->GetWidth()), mipLevel) : 0;
    const int32_t levelHeight = levelExists ? Side(int32_t(target->GetHeight()), mipLevel) : 0;
    // Compares against the space that remains instead of adding x and width, which could overflow.
    // In level 1 of a texture 64 wide, 32 pixels exist; a width of 16 at x 24 exceeds the
    // remaining 8 and is refused.
    if (!levelExists || x < 0 || y < 0 || width <= 0 || height <= 0 || width > levelWidth - x ||
        height > levelHeight - y)
    {
        char message[192];
        std::snprintf(message, sizeof(message),
                      "Metal: texture sub-upload refused: %dx%d at (%d, %d) of level %d lies outside the texture.",
                      int(width), int(height), int(x), int(y), int(mipLevel));
        ErrorString(message);
        return;
    }
    const int32_t rowBytes = GetRowByteCount(width, TextureFormat(format));
    // Multiplied in 64 bits, so a large rectangle cannot wrap round to a small requirement.
    const uint64_t needed = uint64_t(std::max(rowBytes, 0)) * uint64_t(height);
    if (data == nullptr || dataSize < 0 || uint64_t(dataSize) < needed)
    {
        ReportShortData("texture sub-upload", uint64_t(std::max(dataSize, 0)), needed);
        return;
    }
    Region region;
    region.origin = Origin{uint32_t(x), uint32_t(y), 0};
    region.size = Size{uint32_t(width), uint32_t(height), 1};
    target->ReplaceRegion(region, uint32_t(mipLevel), 0, data, size_t(rowBytes), 0);
}

// The six faces start faceDataSize bytes apart, each with its levels packed from the largest down.
// A face may hold more levels than are uploaded; the rest of its data is skipped.
void GfxDeviceMetal::UploadTextureCube(TextureID texture, const void* data, int32_t dataSize, int32_t faceDataSize,
                                       int32_t size, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    if (size <= 0)
    {
        return;
    }
    const bool pvrtc4 = format == int32_t(TextureFormat::PVRTC_RGB4) || format == int32_t(TextureFormat::PVRTC_RGBA4);
    const int32_t minimumEdge = pvrtc4 ? 16 : std::max(GetTextureFormatMinimumSize(TextureFormat(format)), 1);
    // No uploaded level is smaller than the minimum edge.
    const int32_t smallLevels = GetMipCount(minimumEdge, minimumEdge, 1);
    // Drops the tail of the chain below the minimum edge. With an edge of 16, whose own chain has
    // 5 levels, a 256 cube with 9 levels keeps 9 - 5 + 1 = 5: 256, 128, 64, 32 and 16. A chain
    // shorter than that keeps only its base level.
    const int32_t levels = mipCount < smallLevels ? 1 : mipCount - smallLevels + 1;
    const uint64_t faceBytes = UploadFaceBytes(TextureFormat(format), size, size, 1, levels);
    // Five full strides plus the part of the last face that is read. With a stride of 100 and 84
    // bytes used per face, 584 bytes are enough. An overflowing face size is passed on as it is,
    // so that the check below refuses it.
    const uint64_t needed =
        faceBytes == kImageSizeOverflow ? faceBytes : 5 * uint64_t(std::max(faceDataSize, 0)) + faceBytes;
    if (data == nullptr || faceBytes == kImageSizeOverflow || faceDataSize < 0 || uint64_t(faceDataSize) < faceBytes ||
        dataSize < 0 || uint64_t(dataSize) < needed)
    {
        ReportShortData("cube map upload", uint64_t(std::max(dataSize, 0)), needed);
        return;
    }
    const MetalTextureFormat metal = MetalTextureFormatFor(format, colorSpace == 1);
    TextureDescriptor desc;
    desc.textureType = kTextureTypeCube;
    desc.pixelFormat = metal.pixelFormat;
    desc.width = uint32_t(size);
    desc.height = uint32_t(size);
    desc.mipmapLevelCount = uint32_t(levels);
    Texture* target = TextureOfShape(texture, desc);
    if (target == nullptr)
    {
        return;
    }
    for (int32_t face = 0; face < 6; ++face)
    {
        // Starts from the stride for each face rather than from where the last one ended, because
        // unused levels may lie between them. The product is taken in size_t, so it does not
        // overflow a 32-bit int.
        const auto* bytes = static_cast<const uint8_t*>(data) + size_t(face) * size_t(faceDataSize);
        for (int32_t level = 0; level < levels; ++level)
        {
            const int32_t edge = Side(size, level);
            UploadTextureLevelMetal(bytes, format, edge, edge, target, metal.uploadFormat, level, face, 0);
            bytes += GetImageSize(edge, edge, TextureFormat(format));
        }
    }
}

// The data holds all depth layers of level 0, then all of level 1, and so on.
void GfxDeviceMetal::UploadTexture3D(TextureID texture, const void* data, int32_t dataSize, int32_t width,
                                     int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    if (width <= 0 || height <= 0 || depth <= 0)
    {
        return;
    }
    const int32_t levels = std::max(mipCount, 1);
    const uint64_t needed = UploadFaceBytes(TextureFormat(format), width, height, depth, levels);
    if (data == nullptr || dataSize < 0 || needed == kImageSizeOverflow || uint64_t(dataSize) < needed)
    {
        ReportShortData("3D texture upload", uint64_t(std::max(dataSize, 0)), needed);
        return;
    }
    // This upload has no colour space parameter, so the second argument is fixed.
    const MetalTextureFormat metal = MetalTextureFormatFor(format, false);
    TextureDescriptor desc;
    desc.textureType = kTextureType3D;
    desc.pixelFormat = metal.pixelFormat;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.depth = uint32_t(depth);
    desc.mipmapLevelCount = uint32_t(levels);
    Texture* target = TextureOfShape(texture, desc);
    if (target == nullptr)
    {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t w = Side(width, level);
        const int32_t h = Side(height, level);
        // The depth shrinks with the level too: a depth of 4 gives 4, 2 and 1 layers.
        const int32_t d = Side(depth, level);
        for (int32_t z = 0; z < d; ++z)
        {
            // Depth layers are addressed through z with slice 0, whereas cube faces use the slice.
            UploadTextureLevelMetal(bytes, format, w, h, target, metal.uploadFormat, level, 0, z);
            bytes += GetImageSize(w, h, TextureFormat(format));
        }
    }
}
