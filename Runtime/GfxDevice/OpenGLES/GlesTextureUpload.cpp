/*
 * Carries texture pixels from memory into GL textures, decompressing or converting them where the
 * context cannot take the source format. A full upload checks the data size, picks the upload
 * format, finds or makes the GL texture, allocates storage and then walks faces and levels. A
 * sub-data upload writes one rectangle of one level. The texture id map, the storage records and
 * the device's state cache all refer to GL names, so creating, binding and deleting a texture have
 * to keep the three in agreement.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// What immutable storage a GL texture was given, so that a re-upload of another shape gets new
// storage instead of failing against the old one.
struct UploadStorageRecord
{
    uint32_t internalFormat = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    // The level count the caller asked for, not the smaller usable count, because
    // UploadTextureName compares it with the `mipCount` of the next request.
    int levels = 0;
};

// Keyed by GL texture name, not by TextureID. The map is built on first use and has no lock, so
// uploads and deletions must stay on one thread.
std::unordered_map<uint32_t, UploadStorageRecord>& UploadStorageRecords()
{
    static std::unordered_map<uint32_t, UploadStorageRecord> records;
    return records;
}

// Lets the helpers below read caps without a null test: before the device sets the pointer they
// see a default-constructed object.
const GfxDeviceCapsGLES& UploadCapsGLES()
{
    static const GfxDeviceCapsGLES kNone{};
    return gGraphicsCapsGLES != nullptr ? *gGraphicsCapsGLES : kNone;
}

// Binds on the active unit and keeps the device's cache of the unit in step.
void UploadBindTexture(uint32_t target, uint32_t name)
{
    GlesStateCache* cache = gGlesStateCache;
    // A negative unit means the cache does not know which one is active. Selecting unit 0 makes it
    // known, so the entry written below describes the unit that really received the texture.
    if (cache != nullptr && cache->activeTextureUnit < 0)
    {
        gGles.glActiveTexture(GL_TEXTURE0);
        cache->activeTextureUnit = 0;
    }
    gGles.glBindTexture(target, name);
    // Units beyond the cache's array are still bound in GL but not recorded, which keeps the index
    // in range.
    if (cache != nullptr && cache->activeTextureUnit < GlesStateCache::kTextureUnitCount)
    {
        cache->textureUnits[cache->activeTextureUnit].texture = name;
        cache->textureUnits[cache->activeTextureUnit].target = target;
    }
}

// The linear counterpart of an sRGB format, so that every function below treats both alike.
uint32_t UploadLinearFormat(uint32_t internalFormat)
{
    switch (internalFormat)
    {
        case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT:
            return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT:
            return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
            return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
            return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT:
            return GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
            return GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
        case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT:
            return GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
            return GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
        default:
            break;
    }
    // The sRGB and linear ASTC tokens list the block sizes in the same order, so the offset from
    // 4x4 carries over: 5x5 is offset 2 in both ranges.
    if (internalFormat >= GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR &&
        internalFormat <= GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR)
    {
        return internalFormat - GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR + GL_COMPRESSED_RGBA_ASTC_4x4_KHR;
    }
    // Uncompressed sRGB formats such as GL_SRGB8 are returned unchanged.
    return internalFormat;
}

// The GL form of an ASTC block edge; 0 when the format is not ASTC.
uint32_t UploadAstcFormat(int format)
{
    static constexpr uint32_t kAstc[6] = {
        GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
        GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR,
    };
    if (format >= int(TextureFormat::ASTC_RGB_4x4) && format <= int(TextureFormat::ASTC_RGBA_12x12))
    {
        // The RGB and RGBA groups each hold six block sizes in the same order and share GL tokens,
        // so the remainder picks the size: offset 8 gives 8 % 6 = 2, which is 6x6.
        return kAstc[(format - int(TextureFormat::ASTC_RGB_4x4)) % 6];
    }
    return 0;
}

// The scratch band of a converting upload: small enough to stay in the second-level cache.
constexpr int kUploadBandBytes = 256 * 1024;

int UploadLevelSide(int side, int level)
{
    // Halves once per level and stops at 1: a side of 5 gives 2, 1 and then 1 again instead of 0.
    return std::max(1, side >> level);
}

void UploadReportShortData(size_t dataSize, uint64_t needed)
{
    char message[192];
    std::snprintf(message, sizeof(message),
                  "Texture upload refused: %zu bytes of data, but its size, format and levels need %llu.", dataSize,
                  static_cast<unsigned long long>(needed));
    ErrorString(message);
}
} // namespace

uint32_t GetGlesTextureTarget(int dimension)
{
    switch (dimension)
    {
        case kGlesTexDim3D:
            return GL_TEXTURE_3D;
        case kGlesTexDimCube:
            return GL_TEXTURE_CUBE_MAP;
        default:
            return GL_TEXTURE_2D;
    }
}

// Gives the internal format for a format that has already been through GetUploadFormat. ARGB32 and
// BGR24 have no case here and end up as 0, so the caller must replace them first. When sRGB is
// asked for but the context lacks the matching feature, the linear token is returned without any
// message.
uint32_t GetGLTextureFormat(TextureFormat format, bool sRGB)
{
    const GfxDeviceCapsGLES& gles = UploadCapsGLES();
    switch (format)
    {
        case TextureFormat::Alpha8:
            // CanUseTextureStorage reads the same flag, since immutable storage needs the sized
            // token.
            return gles.useSizedAlphaLuminanceFormats ? GL_ALPHA8_EXT : GL_ALPHA;
        case TextureFormat::ARGB4444:
        case TextureFormat::RGBA4444:
            return GL_RGBA4;
        case TextureFormat::RGB24:
            return sRGB && gles.hasSRGB ? gles.srgbFormat : GL_RGB8;
        case TextureFormat::RGBA32:
            return sRGB && gles.hasSRGB ? gles.srgbAlphaFormat : GL_RGBA8;
        case TextureFormat::ARGBFloat128:
        case TextureFormat::RGBAFloat:
            return GL_RGBA32F;
        case TextureFormat::RGB565:
            return GL_RGB565;
        case TextureFormat::R16:
            // Each texel travels as two bytes, the first in luminance and the second in alpha.
            return gles.useSizedAlphaLuminanceFormats ? GL_LUMINANCE8_ALPHA8_EXT : GL_LUMINANCE_ALPHA;
        case TextureFormat::DXT1:
            return sRGB && gles.hasNVsRGBFormats ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        case TextureFormat::DXT3:
            return sRGB && gles.hasNVsRGBFormats ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT
                                                 : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        case TextureFormat::DXT5:
            return sRGB && gles.hasNVsRGBFormats ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT
                                                 : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        case TextureFormat::BGRA32:
            return GL_BGRA8_EXT;
        case TextureFormat::RHalf:
            return GL_R16F;
        case TextureFormat::RGHalf:
            return GL_RG16F;
        case TextureFormat::RGBAHalf:
            return GL_RGBA16F;
        case TextureFormat::RFloat:
            return GL_R32F;
        case TextureFormat::RGFloat:
            return GL_RG32F;
        case TextureFormat::PVRTC_RGB2:
            return sRGB && gles.hasPVRTCsRGB ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
        case TextureFormat::PVRTC_RGBA2:
            return sRGB && gles.hasPVRTCsRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT
                                             : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
        case TextureFormat::PVRTC_RGB4:
            return sRGB && gles.hasPVRTCsRGB ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
        case TextureFormat::PVRTC_RGBA4:
            return sRGB && gles.hasPVRTCsRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT
                                             : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
        case TextureFormat::ETC_RGB4:
            // Comes from the caps, so the token depends on the context; GetTextureFormatOfGL
            // treats this format separately for that reason.
            return gles.etcRGBFormat;
        case TextureFormat::ATC_RGB4:
            return GL_ATC_RGB_AMD;
        case TextureFormat::ATC_RGBA8:
            return GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD;
        case TextureFormat::EAC_R:
            return GL_COMPRESSED_R11_EAC;
        case TextureFormat::EAC_R_SIGNED:
            return GL_COMPRESSED_SIGNED_R11_EAC;
        case TextureFormat::EAC_RG:
            return GL_COMPRESSED_RG11_EAC;
        case TextureFormat::EAC_RG_SIGNED:
            return GL_COMPRESSED_SIGNED_RG11_EAC;
        case TextureFormat::ETC2_RGB:
            return GL_COMPRESSED_RGB8_ETC2;
        case TextureFormat::ETC2_RGBA1:
            return GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
        case TextureFormat::ETC2_RGBA8:
            return GL_COMPRESSED_RGBA8_ETC2_EAC;
        default:
            return UploadAstcFormat(int(format));
    }
}

// Decides between the compressed and the plain GL upload calls. sRGB tokens are folded to linear
// first, so the list names linear ones only.
bool IsCompressedGLFormat(uint32_t internalFormat)
{
    const uint32_t linear = UploadLinearFormat(internalFormat);
    switch (linear)
    {
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
        case GL_ETC1_RGB8_OES:
        case GL_ATC_RGB_AMD:
        case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
        case GL_COMPRESSED_R11_EAC:
        case GL_COMPRESSED_SIGNED_R11_EAC:
        case GL_COMPRESSED_RG11_EAC:
        case GL_COMPRESSED_SIGNED_RG11_EAC:
        case GL_COMPRESSED_RGB8_ETC2:
        case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        case GL_COMPRESSED_RGBA8_ETC2_EAC:
            return true;
        default:
            // The ASTC tokens form one consecutive range, so two comparisons cover all block
            // sizes.
            return linear >= GL_COMPRESSED_RGBA_ASTC_4x4_KHR && linear <= GL_COMPRESSED_RGBA_ASTC_12x12_KHR;
    }
}

// Runs GetGLTextureFormat backwards by trying formats in enum order and taking the first match.
// Formats that share a token give the lower number, so an ASTC token comes back as its RGB
// variant, which has the same block size and therefore the same image size. RGBA32 is the answer
// when nothing matches.
TextureFormat GetTextureFormatOfGL(uint32_t internalFormat)
{
    const uint32_t linear = UploadLinearFormat(internalFormat);
    // The compressed formats first: those are what image sizes are asked for.
    for (int format = int(TextureFormat::DXT1); format < kTextureFormatCount; ++format)
    {
        // ETC_RGB4 is compared with the fixed ETC1 token because its forward mapping varies with
        // the caps. The zero test stops an input of 0 from matching the formats that have no GL
        // token.
        if (format == int(TextureFormat::ETC_RGB4)
                ? linear == GL_ETC1_RGB8_OES
                : GetGLTextureFormat(TextureFormat(format), false) == linear && linear != 0)
        {
            return TextureFormat(format);
        }
    }
    for (int format = int(TextureFormat::Alpha8); format < int(TextureFormat::DXT1); ++format)
    {
        if (GetGLTextureFormat(TextureFormat(format), false) == linear && linear != 0)
        {
            return TextureFormat(format);
        }
    }
    return TextureFormat::RGBA32;
}

// The smallest level edge worth keeping for a format; GetGLUsableMipCount cuts the mip chain
// there. PVRTC at 4 bits per pixel has a lower limit for 2D textures than for other dimensions,
// while PVRTC at 2 bits uses 16 throughout.
int GetGLFormatMinMipSize(int dimension, uint32_t internalFormat)
{
    const uint32_t linear = UploadLinearFormat(internalFormat);
    switch (linear)
    {
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
            return dimension == kGlesTexDim2D ? 8 : 16;
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
            return 16;
        case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
            return 2;
        default:
            return IsCompressedGLFormat(linear) ? 4 : 2;
    }
}

// Tells whether the texture gets all its levels at once through glTexStorage or level by level
// through glTexImage. The choice must be the same at each step of an upload, so the functions here
// ask this one question instead of testing caps themselves.
bool CanUseTextureStorage(uint32_t internalFormat)
{
    const GfxDeviceCapsGLES& gles = UploadCapsGLES();
    if (!gles.hasTextureStorage)
    {
        return false;
    }
    // OpenGL ES 3 takes no immutable storage of GL_BGRA8_EXT; that format goes through glTexImage2D.
    if (internalFormat == GL_BGRA8_EXT)
    {
        return false;
    }
    const bool alphaLuminance = internalFormat == GL_ALPHA || internalFormat == GL_ALPHA8_EXT ||
                                internalFormat == GL_LUMINANCE_ALPHA || internalFormat == GL_LUMINANCE8_ALPHA8_EXT;
    // Immutable storage takes sized formats only, so alpha and luminance textures qualify only
    // when the context uses their sized forms.
    return !(alphaLuminance && !gles.useSizedAlphaLuminanceFormats);
}

int GetGLUsableMipCount(int dimension, uint32_t internalFormat, int width, int height, int depth, int mipCount)
{
    // A single level is always kept, however small; zero and negative counts pass through as they
    // are.
    if (mipCount < 2)
    {
        return mipCount;
    }
    // The levels below the minimum edge are dropped from the end of the full chain; a shorter chain
    // keeps the levels it has above that edge.
    const int minimum = GetGLFormatMinMipSize(dimension, internalFormat);
    const int fullChain = GetMipCount(std::max(1, width), std::max(1, height), std::max(1, depth));
    // Example: 256x256 DXT5 has a full chain of 9 levels and a minimum edge of 4, whose own chain
    // has 3, so 9 - 3 + 1 = 7 levels remain, 256 down to 4. A 2x2 image would give 2 - 3 + 1 = 0,
    // which the max raises to 1.
    const int usable = std::max(1, fullChain - GetMipCount(minimum, minimum, std::max(1, depth)) + 1);
    return std::min(mipCount, usable);
}

// Answers true for a compressed format that the probe marked as not sampled. It logs on each such
// call for PVRTC, DXT, ETC and ATC, so an upload should ask once and keep the answer; values 41 to
// 59 are decompressed without a message.
bool NeedsDecompression(TextureFormat format)
{
    const int value = int(format);
    const bool compressed =
        (value >= 10 && value <= 12) || (value >= 30 && value <= 36) || (value >= 41 && value <= 59);
    // The caps array is read only once the value is known to lie in a compressed range, so other
    // numbers never index it.
    if (!compressed || GetGraphicsCaps().supportsTextureFormat[value])
    {
        return false;
    }
    if (value >= 30 && value <= 33)
    {
        LogToConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    }
    else if (value >= 10 && value <= 12)
    {
        LogToConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
    }
    else if (value == 34)
    {
        LogToConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
    }
    else if (value == 35 || value == 36)
    {
        LogToConsole("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    return true;
}

namespace
{
// GetUploadFormat without the decompression question (and so without its warning).
TextureFormat UploadFormatWhenSampled(TextureFormat format)
{
    switch (format)
    {
        case TextureFormat::ARGB4444:
            return TextureFormat::RGBA4444;
        case TextureFormat::ARGB32:
            return TextureFormat::RGBA32;
        case TextureFormat::BGR24:
            return TextureFormat::RGB24;
        case TextureFormat::ARGBFloat128:
        case TextureFormat::BGRA32:
            // These two are uploaded as they are when the context samples them, and otherwise
            // converted to RGBA32.
            return GetGraphicsCaps().supportsTextureFormat[int(format)] ? format : TextureFormat::RGBA32;
        default:
            return format;
    }
}
} // namespace

// The format in which the pixels reach GL. Asking may log a decompression warning, which is why
// UploadTextureGLES uses the two helpers directly.
TextureFormat GetUploadFormat(TextureFormat format)
{
    return NeedsDecompression(format) ? TextureFormat::RGBA32 : UploadFormatWhenSampled(format);
}

// Works on the texture currently bound to the target, so UploadTextureName has to run first. It
// returns how many levels the caller should fill.
int AllocateTextureStorage(int dimension, uint32_t internalFormat, int width, int height, int depth, int mipCount)
{
    if (!CanUseTextureStorage(internalFormat))
    {
        // Nothing is allocated here: the glTexImage or glCompressedTexImage call of each level
        // makes its own storage.
        return mipCount;
    }
    GLint immutable = 0;
    gGles.glGetTexParameteriv(GetGlesTextureTarget(dimension), GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    // Immutable storage can be defined only once, and a second glTexStorage call would be an
    // error. The full count is returned, so the caller must limit it to the levels its data
    // covers.
    if (immutable == 1)
    {
        return mipCount;
    }
    const int levels = GetGLUsableMipCount(dimension, internalFormat, width, height, depth, mipCount);
    // Storage covers the requested chain even when fewer levels are filled. The maximum level set
    // below then keeps sampling to the filled ones: 9 requested and 7 usable levels give a maximum
    // level of 6.
    const int allocated = std::max(1, mipCount);
    if (dimension == kGlesTexDim3D)
    {
        gGles.glTexStorage3D(GL_TEXTURE_3D, allocated, internalFormat, width, height, depth);
    }
    else
    {
        gGles.glTexStorage2D(GetGlesTextureTarget(dimension), allocated, internalFormat, width, height);
    }
    if (GetGraphicsCaps().hasMipMaxLevel)
    {
        gGles.glTexParameteri(GetGlesTextureTarget(dimension), GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    return levels;
}

// Defines one whole level of the bound texture. `target` is the face for cube maps, and `width`,
// `height` and `depth` are those of the level, not of the texture.
void UploadTextureLevel(int dimension, uint32_t target, uint32_t internalFormat, int level, int width, int height,
                        int depth, const void* data)
{
    if (CanUseTextureStorage(internalFormat))
    {
        // Immutable storage already has this level and rejects glTexImage, so the pixels go in as
        // a sub-image covering the whole level.
        UploadTextureSubLevel(dimension, target, internalFormat, 0, 0, level, width, height, depth, data);
        return;
    }
    if (IsCompressedGLFormat(internalFormat))
    {
        // GL checks this byte count against the level's dimensions. GetTextureFormatOfGL turns the
        // token back into a format whose size can be computed.
        const uint32_t size = GetImageSize(width, height, GetTextureFormatOfGL(internalFormat));
        gGles.glCompressedTexImage2D(target, level, internalFormat, width, height, 0, GLsizei(size), data);
    }
    else if (dimension == kGlesTexDim3D)
    {
        gGles.glTexImage3D(target, level, GLint(GetGLTexImageFormat(internalFormat)), width, height, depth, 0,
                           GetGLPixelFormat(internalFormat), GetGLPixelType(internalFormat), data);
    }
    else
    {
        gGles.glTexImage2D(target, level, GLint(GetGLTexImageFormat(internalFormat)), width, height, 0,
                           GetGLPixelFormat(internalFormat), GetGLPixelType(internalFormat), data);
    }
}

// Overwrites part of a level that already has storage; GL refuses the call otherwise. For
// compressed formats `x` and `y` must fall on block boundaries. A 3D upload starts at slice 0.
void UploadTextureSubLevel(int dimension, uint32_t target, uint32_t internalFormat, int x, int y, int level, int width,
                           int height, int depth, const void* data)
{
    if (IsCompressedGLFormat(internalFormat))
    {
        const uint32_t size = GetImageSize(width, height, GetTextureFormatOfGL(internalFormat));
        gGles.glCompressedTexSubImage2D(target, level, x, y, width, height, internalFormat, GLsizei(size), data);
    }
    else if (dimension == kGlesTexDim3D)
    {
        gGles.glTexSubImage3D(target, level, x, y, 0, width, height, depth, GetGLPixelFormat(internalFormat),
                              GetGLPixelType(internalFormat), data);
    }
    else
    {
        gGles.glTexSubImage2D(target, level, x, y, width, height, GetGLPixelFormat(internalFormat),
                              GetGLPixelType(internalFormat), data);
    }
}

// Converts tightly packed slices from one format to another. `destination` must have room for
// `depth` images of the destination format.
void ConvertTextureImage(TextureFormat sourceFormat, TextureFormat destinationFormat, int width, int height, int depth,
                         const void* source, void* destination)
{
    if (sourceFormat == TextureFormat::ARGB32 && destinationFormat == TextureFormat::RGBA32)
    {
        // The common conversion, a byte rotation of every pixel, without the general blitter.
        const size_t pixels = size_t(width) * size_t(height) * size_t(depth);
        const uint8_t* from = static_cast<const uint8_t*>(source);
        uint8_t* to = static_cast<uint8_t*>(destination);
        for (size_t pixel = 0; pixel < pixels; ++pixel)
        {
            uint32_t value;
            std::memcpy(&value, from + pixel * 4, 4);
            if constexpr (std::endian::native == std::endian::little)
            {
                // In memory the bytes A R G B read as the value 0xBBGGRRAA. Shifting right by 8
                // and putting A on top gives 0xAABBGGRR, which is stored as R G B A. The other
                // branch does the same for big-endian machines.
                value = (value >> 8) | (value << 24);
            }
            else
            {
                value = (value << 8) | (value >> 24);
            }
            std::memcpy(to + pixel * 4, &value, 4);
        }
        return;
    }
    const uint8_t* sourceSlice = static_cast<const uint8_t*>(source);
    uint8_t* destinationSlice = static_cast<uint8_t*>(destination);
    const size_t sourceStep = GetImageSize(width, height, sourceFormat);
    const size_t destinationStep = GetImageSize(width, height, destinationFormat);
    // The general path blits slice by slice, because an ImageReference describes a single 2D
    // image; the steps are whole image sizes without padding.
    for (int slice = 0; slice < depth; ++slice)
    {
        // ImageReference takes a writable pointer, hence the cast; this reference is used only as
        // the source of the blit.
        const ImageReference from(size_t(width), size_t(height), GetRowByteCount(width, sourceFormat),
                                  GetPixelFormatDescriptor(sourceFormat), const_cast<uint8_t*>(sourceSlice));
        const ImageReference to(size_t(width), size_t(height), GetRowByteCount(width, destinationFormat),
                                GetPixelFormatDescriptor(destinationFormat), destinationSlice);
        BlitImage(to, from, kBlitCopy);
        sourceSlice += sourceStep;
        destinationSlice += destinationStep;
    }
}

namespace
{
// The GL texture of an id, made when it has none, or made anew when its immutable storage has
// another shape than the upload needs.
uint32_t UploadTextureName(TextureID texture, int dimension, uint32_t internalFormat, int width, int height, int depth,
                           int mipCount)
{
    uint32_t name = GetTextureIdMap().Lookup(texture);
    auto& records = UploadStorageRecords();
    if (name != 0 && CanUseTextureStorage(internalFormat))
    {
        const auto found = records.find(name);
        if (found != records.end())
        {
            const UploadStorageRecord& old = found->second;
            // Immutable storage cannot be resized or given another format, so any difference in
            // shape means a new GL texture under the same TextureID.
            if (old.internalFormat != internalFormat || old.width != width || old.height != height ||
                old.depth != depth || old.levels != mipCount)
            {
                // This also erases the record, so `found` and `old` are dangling afterwards and
                // must not be read. `records` itself stays valid.
                DeleteTextureGLES(texture);
                name = 0;
            }
        }
    }
    if (name == 0)
    {
        GLuint made = 0;
        gGles.glGenTextures(1, &made);
        name = made;
        GetTextureIdMap().Register(texture, name);
    }
    // Binding comes after any replacement, because the storage and upload calls that follow act on
    // the bound texture.
    UploadBindTexture(GetGlesTextureTarget(dimension), name);
    // Kept for the next upload to compare with. A texture that passed the shape test above already
    // has a matching record.
    if (CanUseTextureStorage(internalFormat) && records.find(name) == records.end())
    {
        records[name] = UploadStorageRecord{internalFormat, width, height, depth, mipCount};
    }
    return name;
}

// Turns each 4-byte pixel around, so A B G R becomes R G B A.
void UploadReverseBytes(uint8_t* pixels, size_t pixelCount)
{
    for (size_t pixel = 0; pixel < pixelCount; ++pixel)
    {
        std::reverse(pixels + pixel * 4, pixels + pixel * 4 + 4);
    }
}

// Copies the top-left width x height pixels of an RGBA32 image `fromWidth` wide into packed rows.
void UploadPackCorner(const uint8_t* from, int fromWidth, int width, int height, uint8_t* to)
{
    for (int row = 0; row < height; ++row)
    {
        // Source and destination may be the same buffer. Rows go from top to bottom and each lands
        // at or before its old place, so no unread row is overwritten: packing a 4-wide image to
        // width 2 moves row 1 from byte 16 to byte 8.
        std::memmove(to + size_t(row) * size_t(width) * 4, from + size_t(row) * size_t(fromWidth) * 4,
                     size_t(width) * 4);
    }
}
} // namespace

// Uploads a complete texture with its faces and levels. Faces start `bytesPerFace` apart in
// `data`, and within a face the levels follow one another without gaps, largest first. It returns
// false before touching GL when the arguments or the data size do not fit.
bool UploadTextureGLES(TextureID texture, int dimension, TextureFormat sourceFormat, const void* data, size_t dataSize,
                       size_t bytesPerFace, int width, int height, int depth, int mipCount, int colorSpace)
{
    if (dimension != kGlesTexDim2D && dimension != kGlesTexDim3D && dimension != kGlesTexDimCube)
    {
        return false;
    }
    if (data == nullptr || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0)
    {
        ErrorString("Texture upload refused: no data, or a size or level count that is not positive.");
        return false;
    }
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    // Asked once and kept, since each call can log a warning.
    const bool decompress = NeedsDecompression(sourceFormat);
    const TextureFormat uploadFormat = decompress ? TextureFormat::RGBA32 : UploadFormatWhenSampled(sourceFormat);
    const uint32_t internalFormat = GetGLTextureFormat(uploadFormat, sRGB);
    const int faces = dimension == kGlesTexDimCube ? 6 : 1;

    // Every byte the levels will read must be there before anything reaches GL.
    const int levelsToRead = CanUseTextureStorage(internalFormat)
                                 ? GetGLUsableMipCount(dimension, internalFormat, width, height, depth, mipCount)
                                 : mipCount;
    const uint64_t faceBytes = UploadFaceBytes(sourceFormat, width, height, depth, levelsToRead);
    // The last face needs only the bytes its levels read, not a full stride: with 6 faces, a
    // stride of 100 and 80 bytes read, 5 * 100 + 80 = 580 bytes are enough. The overflow marker is
    // tested first so that it is not used in the sum.
    if (faceBytes == kImageSizeOverflow || faceBytes > bytesPerFace ||
        uint64_t(bytesPerFace) * uint64_t(faces - 1) + faceBytes > dataSize)
    {
        UploadReportShortData(dataSize,
                              faceBytes == kImageSizeOverflow ? faceBytes : faceBytes + bytesPerFace * (faces - 1));
        return false;
    }

    UploadTextureName(texture, dimension, internalFormat, width, height, depth, mipCount);
    // The rows in `data` and in the scratch buffer have no padding. With GL's default alignment of
    // 4, a row of three RGB24 pixels would be read as 12 bytes instead of 9.
    gGles.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage made earlier answers the full count; only the levels checked above are read.
    const int levels =
        std::min(AllocateTextureStorage(dimension, internalFormat, width, height, depth, mipCount), levelsToRead);

    const int minimum = std::max(1, GetTextureFormatMinimumSize(sourceFormat));
    // Decompression already produces the upload format, so the two cases exclude each other.
    const bool converting = !decompress && uploadFormat != sourceFormat;
    // A conversion into sub-image uploads goes in bands of rows through a scratch buffer that stays in
    // the cache, so that GL copies from it at the speed of the unconverted path.
    const bool banded = converting && dimension != kGlesTexDim3D && CanUseTextureStorage(internalFormat) &&
                        !IsCompressedGLFormat(internalFormat);
    // Example: at 4096 bytes per row a band holds 262144 / 4096 = 64 rows. A row larger than the
    // band still gets one row. The count comes from level 0, and smaller levels have shorter rows,
    // so they fit as well.
    const int bandRows = banded ? std::max(1, kUploadBandBytes / std::max(1, GetRowByteCount(width, uploadFormat))) : 0;
    // Left uninitialised: the converters write every byte uploaded, and each decompressed level is
    // cleared first, so a format our decoders do not handle uploads black and never stale memory.
    std::unique_ptr<uint8_t[]> scratch;
    if (decompress || converting)
    {
        // Sized for level 0 and reused by the later levels, none of which is larger. The minimum
        // edge counts because small levels are decoded at that size.
        const size_t side = size_t(std::max(width, minimum)) * size_t(std::max(height, minimum));
        const size_t bytes =
            decompress ? side * 4 : GetImageSize(std::max(width, minimum), std::max(height, minimum), uploadFormat);
        scratch.reset(new uint8_t[banded ? size_t(bandRows) * size_t(GetRowByteCount(width, uploadFormat))
                                         : bytes * size_t(depth)]);
    }

    const uint8_t* faceData = static_cast<const uint8_t*>(data);
    for (int face = 0; face < faces; ++face, faceData += bytesPerFace)
    {
        // The six cube face targets are consecutive GL values starting at positive X, so the face
        // index can be added.
        const uint32_t target = dimension == kGlesTexDimCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + uint32_t(face)
                                                             : GetGlesTextureTarget(dimension);
        const uint8_t* levelData = faceData;
        for (int level = 0; level < levels; ++level)
        {
            const int levelWidth = UploadLevelSide(width, level);
            const int levelHeight = UploadLevelSide(height, level);
            const int levelDepth = UploadLevelSide(depth, level);
            const size_t levelBytes = size_t(GetImageSize(levelWidth, levelHeight, sourceFormat)) * size_t(levelDepth);
            if (decompress)
            {
                // A level smaller than a block is still stored as whole blocks, so it is decoded
                // at the minimum size and cut down afterwards.
                const int decodedWidth = std::max(levelWidth, minimum);
                const int decodedHeight = std::max(levelHeight, minimum);
                const size_t decodedPixels = size_t(decodedWidth) * size_t(decodedHeight);
                std::memset(scratch.get(), 0, decodedPixels * 4);
                DecompressNativeTextureFormatLevel(sourceFormat, decodedWidth, decodedHeight, level, levelData,
                                                   levelBytes, decodedWidth, decodedHeight, scratch.get());
                // The decoder's output for these two formats has its channels in the opposite byte
                // order from the RGBA32 upload, so each pixel is turned around.
                if (sourceFormat == TextureFormat::DXT3 || sourceFormat == TextureFormat::DXT5)
                {
                    UploadReverseBytes(scratch.get(), decodedPixels);
                }
                // GL expects rows of `levelWidth` pixels, so the padding columns have to go. Extra
                // rows at the bottom need no packing because GL does not read that far.
                if (decodedWidth != levelWidth)
                {
                    UploadPackCorner(scratch.get(), decodedWidth, levelWidth, levelHeight, scratch.get());
                }
                UploadTextureLevel(dimension, target, internalFormat, level, levelWidth, levelHeight, levelDepth,
                                   scratch.get());
            }
            else if (banded)
            {
                const size_t sourceRowBytes = size_t(GetRowByteCount(levelWidth, sourceFormat));
                // With 64 rows to a band, a level 150 rows high goes up as 64, 64 and 22 rows. The
                // same scratch buffer is refilled for each band, because GL has taken its copy
                // when the call returns.
                for (int row = 0; row < levelHeight; row += bandRows)
                {
                    const int rows = std::min(bandRows, levelHeight - row);
                    ConvertTextureImage(sourceFormat, uploadFormat, levelWidth, rows, 1,
                                        levelData + size_t(row) * sourceRowBytes, scratch.get());
                    UploadTextureSubLevel(dimension, target, internalFormat, 0, row, level, levelWidth, rows, 1,
                                          scratch.get());
                }
            }
            else if (converting)
            {
                // Used for 3D textures and for formats without immutable storage, where the level
                // has to be defined in one call and so is converted whole.
                ConvertTextureImage(sourceFormat, uploadFormat, levelWidth, levelHeight, levelDepth, levelData,
                                    scratch.get());
                UploadTextureLevel(dimension, target, internalFormat, level, levelWidth, levelHeight, levelDepth,
                                   scratch.get());
            }
            else
            {
                UploadTextureLevel(dimension, target, internalFormat, level, levelWidth, levelHeight, levelDepth,
                                   levelData);
            }
            // Advances by the size in the source format, whatever was uploaded, because `data`
            // holds source pixels.
            levelData += levelBytes;
        }
    }
    return true;
}

// Writes one rectangle into one level of a 2D texture; `data` holds only that rectangle, tightly
// packed. No storage is allocated here, so the level must already exist.
bool UploadTextureSubDataGLES(TextureID texture, TextureFormat sourceFormat, const void* data, size_t dataSize, int x,
                              int y, int mipLevel, int width, int height, int colorSpace)
{
    if (data == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0)
    {
        ErrorString("Texture upload refused: no data, or a rectangle that is not positive.");
        return false;
    }
    const uint32_t needed = GetImageSize(width, height, sourceFormat);
    // The overflow marker is tested by itself, since it is not a real size to compare with the
    // data.
    if (needed == kImageSizeOverflow || needed > dataSize)
    {
        UploadReportShortData(dataSize, needed);
        return false;
    }
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    const TextureFormat uploadFormat = GetUploadFormat(sourceFormat);
    const uint32_t internalFormat = GetGLTextureFormat(uploadFormat, sRGB);
    uint32_t name = GetTextureIdMap().Lookup(texture);
    if (name == 0)
    {
        GLuint made = 0;
        gGles.glGenTextures(1, &made);
        name = made;
        GetTextureIdMap().Register(texture, name);
    }
    UploadBindTexture(GL_TEXTURE_2D, name);
    gGles.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // No conversion is needed, so GL reads straight from the caller's memory without a scratch
    // copy.
    if (uploadFormat == sourceFormat)
    {
        UploadTextureSubLevel(kGlesTexDim2D, GL_TEXTURE_2D, internalFormat, x, y, mipLevel, width, height, 1, data);
        return true;
    }
    std::vector<uint8_t> scratch(GetImageSize(width, height, uploadFormat), 0);
    ConvertTextureImage(sourceFormat, uploadFormat, width, height, 1, data, scratch.data());
    UploadTextureSubLevel(kGlesTexDim2D, GL_TEXTURE_2D, internalFormat, x, y, mipLevel, width, height, 1,
                          scratch.data());
    return true;
}

// Removes a texture from the id map, the storage records and the state cache, and then from GL. An
// id without a GL texture is ignored.
void DeleteTextureGLES(TextureID texture)
{
    const uint32_t name = GetTextureIdMap().Lookup(texture);
    if (name == 0)
    {
        return;
    }
    GetTextureIdMap().Unregister(texture);
    // GL may hand out the same name again, and a record left behind would describe storage the new
    // texture does not have.
    UploadStorageRecords().erase(name);
    if (GlesStateCache* cache = gGlesStateCache)
    {
        for (GlesStateCache::TextureUnit& unit : cache->textureUnits)
        {
            if (unit.texture == name)
            {
                // GL drops a deleted texture from the units it is bound to, so the cache must
                // forget it too; otherwise a new texture with the same name would seem to be bound
                // already.
                unit = GlesStateCache::TextureUnit{};
            }
        }
    }
    const GLuint names[1] = {name};
    gGles.glDeleteTextures(1, names);
}
