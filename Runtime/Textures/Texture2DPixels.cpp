/*
 * Reads and writes single pixels, blocks and whole mip levels in a texture's pixel store, and sets
 * up a new store on Resize. Each call first validates its request, then turns the image and level
 * into an address inside m_TexData and hands that to a per-format helper. Writers go through
 * GetWritablePixelBuffer or MakePixelStorePrivate before touching bytes, while readers use the
 * store as it is. Whole-level reads split by format: a blit where pixels have a plain layout,
 * block decoding where they are compressed. No writer here calls UpdateImageData itself.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Textures/Image/PixelAccess.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>

// The script-facing pixel operations of Texture2D: the checks and their messages; the per-format
// arithmetic is in Image/PixelAccess.
namespace
{
// Opaque white, returned by GetPixel and GetPixelBilinear when a check fails. A caller cannot tell
// it from a real white pixel; only the logged error marks the failure.
constexpr ColorRGBAf kTexturePixelFailure(1.0f, 1.0f, 1.0f, 1.0f);

// Describes one level of one image as a view into the store's own memory, so the result must not
// outlive the store.
PixelBufferRef TexturePixelLevel(const SharedTextureData& store, int32_t image, int32_t level)
{
    const int32_t width = store.GetLevelWidth(level);
    const TextureFormat format = TextureFormat(store.GetFormat());
    // The level offset counts from the start of its image, so it is added to that image's base
    // address.
    return PixelBufferRef(width, store.GetLevelHeight(level), GetRowByteCount(width, format), format,
                          store.GetImageData(image) + store.GetLevelOffset(level));
}

// Gives the same address as TexturePixelLevel but no row size, so it also serves compressed
// levels.
const uint8_t* TexturePixelLevelData(const SharedTextureData& store, int32_t image, int32_t level)
{
    return store.GetImageData(image) + store.GetLevelOffset(level);
}

// Decodes a compressed level as a width x height image. Some formats measure their levels below
// whole blocks (four bits per pixel of the unrounded size), so a level shorter than its blocks is
// decoded from a copy whose missing bytes are zero.
bool TexturePixelDecodeLevel(TextureFormat format, int32_t width, int32_t height, int32_t level, const uint8_t* source,
                             size_t sourceSize, uint8_t* destination)
{
    // At least 1, because the rounding below divides by it.
    const int32_t edge = std::max(GetTextureFormatBlockSize(format), 1);
    // Each side is rounded up to whole blocks: with an edge of 4, a 5 x 2 level is measured as 8 x
    // 4.
    const size_t blockSize = GetImageSize((width + edge - 1) / edge * edge, (height + edge - 1) / edge * edge, format);
    if (sourceSize >= blockSize)
    {
        return DecompressNativeTextureFormatLevel(format, width, height, level, source, sourceSize, width, height,
                                                  destination);
    }
    // Only reached when sourceSize is below blockSize, so the subtraction in the memset cannot
    // wrap and the copy always fits.
    uint8_t* copy = static_cast<uint8_t*>(MemAllocLabelled(blockSize, kMemTexture, 16, __FILE__, __LINE__));
    std::memcpy(copy, source, sourceSize);
    std::memset(copy + sourceSize, 0, blockSize - sourceSize);
    const bool decoded =
        DecompressNativeTextureFormatLevel(format, width, height, level, copy, blockSize, width, height, destination);
    // Freed before returning, whether or not the decoding worked.
    MemFreeLabelled(copy, kMemTexture);
    return decoded;
}
} // namespace

// Passing means that m_TexData can be dereferenced, which the pixel calls below rely on. While a
// store exists m_IsReadable is not looked at; it only picks which message is logged when there is
// none.
bool Texture2D::CheckPixelAccess() const
{
    if (m_TexData != nullptr)
    {
        return true;
    }
    if (m_IsReadable)
    {
        ErrorStringObject(FormatString("Texture '%s' has no data", GetName()).c_str(), GetInstanceID());
    }
    else
    {
        ErrorStringObject(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from "
                                       "scripts. You can make the texture readable in the Texture Import Settings.",
                                       GetName())
                              .c_str(),
                          GetInstanceID());
    }
    return false;
}

// Writes one pixel of level 0 and leaves the smaller mip levels as they were. x and y are not
// checked here: they go to SetImagePixel together with the wrap flag.
void Texture2D::SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!CheckPixelAccess())
    {
        return;
    }
    const int32_t imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("SetPixel called on an undefined image (valid values are 0 - %d", imageCount - 1).c_str(),
            GetInstanceID());
        return;
    }
    PixelBufferRef record;
    if (!GetWritablePixelBuffer(record, image, 0))
    {
        // Compressed formats get a message of their own, other failures the general one.
        if (m_TexData != nullptr && IsCompressedTextureFormat(TextureFormat(m_TexData->GetFormat())))
        {
            ErrorStringObject(kPixelWriteUnsupported, GetInstanceID());
        }
        else
        {
            ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        }
        return;
    }
    // The flag is true for wrap mode 1 alone, so all other modes are treated alike.
    SetImagePixel(record, x, y, GetSettings().m_WrapMode == 1, color);
}

// Reads level 0 straight from the store; nothing is written, so no private copy is asked for.
// Unlike SetPixel it has no branch for compressed formats and passes the format on as it stands.
ColorRGBAf Texture2D::GetPixel(int32_t image, int32_t x, int32_t y) const
{
    if (!CheckPixelAccess())
    {
        return kTexturePixelFailure;
    }
    const int32_t imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("GetPixel called on an undefined image (valid values are 0 - %d", imageCount - 1).c_str(),
            GetInstanceID());
        return kTexturePixelFailure;
    }
    return GetImagePixel(TexturePixelLevelData(*m_TexData, image, 0), m_TexData->GetWidth(), m_TexData->GetHeight(),
                         TextureFormat(m_TexData->GetFormat()), GetSettings().m_WrapMode == 1, x, y);
}

// Runs the same checks as GetPixel, but takes a float position, which is passed on unclamped with
// the level size and the wrap flag.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t image, float u, float v) const
{
    if (!CheckPixelAccess())
    {
        return kTexturePixelFailure;
    }
    const int32_t imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d", imageCount - 1)
                .c_str(),
            GetInstanceID());
        return kTexturePixelFailure;
    }
    return GetImagePixelBilinear(TexturePixelLevelData(*m_TexData, image, 0), m_TexData->GetWidth(),
                                 m_TexData->GetHeight(), TextureFormat(m_TexData->GetFormat()),
                                 GetSettings().m_WrapMode == 1, u, v);
}

// Writes a block of colours into one mip level of one image. There is no return value, so a
// refused call shows only in the log. The rectangle and colorCount go to SetImagePixels as given.
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                          const ColorRGBAf* colors, int32_t mipLevel, int32_t image)
{
    // The sides are tested first, so an empty block returns silently even on a texture without a
    // store.
    if (blockWidth == 0 || blockHeight == 0 || !CheckPixelAccess())
    {
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    const int32_t imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("SetPixels called on an undefined image (valid values are 0 - %d", imageCount - 1).c_str(),
            GetInstanceID());
        return;
    }
    // Has to come before the store reference and the level address are taken, so that both belong
    // to the store as this call leaves it.
    MakePixelStorePrivate();
    const SharedTextureData& store = *m_TexData;
    SetImagePixels(store.GetImageData(image) + store.GetLevelOffset(mipLevel), store.GetLevelWidth(mipLevel),
                   store.GetLevelHeight(mipLevel), TextureFormat(store.GetFormat()), x, y, blockWidth, blockHeight,
                   colorCount, colors);
}

namespace
{
// The checks GetPixels and GetPixelBlock32 share; 1 passes, 0 answers false, 2 answers true unread.
int32_t TexturePixelBlockChecks(const Texture2D& texture, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                                int32_t image)
{
    // An empty block counts as success before anything else is looked at: a 0 x 5 request makes
    // GetPixels return true with colors untouched, even if the mip level is invalid.
    if (blockWidth == 0 || blockHeight == 0)
    {
        return 2;
    }
    // Must pass before the image count is read through the store pointer below.
    if (!texture.CheckPixelAccess())
    {
        return 0;
    }
    if (mipLevel < 0 || mipLevel >= texture.CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", texture.GetInstanceID());
        return 0;
    }
    const int32_t imageCount = texture.GetPixelStore()->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("GetPixels called on an undefined image (valid values are 0 - %d", imageCount - 1).c_str(),
            texture.GetInstanceID());
        return 0;
    }
    return 1;
}
} // namespace

// Reads a block as float colours. The colors pointer comes without a size, so the caller has to
// provide room for the whole block.
bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                          ColorRGBAf* colors, int32_t image) const
{
    const int32_t check = TexturePixelBlockChecks(*this, blockWidth, blockHeight, mipLevel, image);
    if (check != 1)
    {
        // 2 is the empty block, a success; 0 has already been logged by the checks.
        return check == 2;
    }
    const SharedTextureData& store = *m_TexData;
    return GetImagePixels(TexturePixelLevelData(store, image, mipLevel), store.GetLevelWidth(mipLevel),
                          store.GetLevelHeight(mipLevel), TextureFormat(store.GetFormat()), x, y, blockWidth,
                          blockHeight, colors);
}

// Works like GetPixels, with the same checks and addressing, but delivers ColorRGBA32 values.
bool Texture2D::GetPixelBlock32(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                                ColorRGBA32* colors, int32_t image) const
{
    const int32_t check = TexturePixelBlockChecks(*this, blockWidth, blockHeight, mipLevel, image);
    if (check != 1)
    {
        return check == 2;
    }
    const SharedTextureData& store = *m_TexData;
    return GetImagePixels32(TexturePixelLevelData(store, image, mipLevel), store.GetLevelWidth(mipLevel),
                            store.GetLevelHeight(mipLevel), TextureFormat(store.GetFormat()), x, y, blockWidth,
                            blockHeight, colors);
}

// Replaces a whole mip level of image 0. The count must match exactly: a 4 x 2 level takes 8
// colours and refuses 9 as well as 7.
bool Texture2D::SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t count)
{
    PixelBufferRef level;
    if (!GetWritablePixelBuffer(level, 0, mipLevel))
    {
        return false;
    }
    // Compared in 64 bits, so the product of two large sides cannot overflow.
    if (int64_t(count) != int64_t(level.width) * int64_t(level.height))
    {
        // A count that does not match the level is refused aloud rather than ignored.
        ErrorStringObject("Array size must be at least width*height", GetInstanceID());
        return false;
    }
    // The const_cast is there because PixelBufferRef takes a non-const pointer; the colours serve
    // only as the source of the blit.
    const PixelBufferRef source(level.width, level.height, level.width * 4, TextureFormat::RGBA32,
                                const_cast<ColorRGBA32*>(colors));
    // Converts from RGBA32 into whatever format the level has.
    PixelBufferRef::BlitImage(level, source, 0);
    return true;
}

// Fills colors with a whole level of image 0 as tightly packed RGBA32 rows. bufferSize counts
// pixels, not bytes. A compressed level smaller than the format's minimum is delivered enlarged:
// with a minimum of 4, a 2 x 1 level fills 4 x 4, or 16 colours.
bool Texture2D::GetPixels32(int32_t mipLevel, ColorRGBA32* colors, int32_t bufferSize) const
{
    if (m_TexData == nullptr || mipLevel < 0 || mipLevel >= m_TexData->GetLevelCount())
    {
        return false;
    }
    const SharedTextureData& store = *m_TexData;
    const TextureFormat format = TextureFormat(store.GetFormat());
    const int32_t width = store.GetLevelWidth(mipLevel);
    const int32_t height = store.GetLevelHeight(mipLevel);
    if (HasPixelLayoutTextureFormat(format))
    {
        if (int64_t(bufferSize) < int64_t(width) * int64_t(height))
        {
            ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                     bufferSize, width, height)
                            .c_str());
            return false;
        }
        const PixelBufferRef destination(width, height, width * 4, TextureFormat::RGBA32, colors);
        PixelBufferRef::BlitImage(destination, TexturePixelLevel(store, 0, mipLevel), 0);
        return true;
    }
    // A format with neither a pixel layout nor compression is refused without a message.
    if (!IsCompressedTextureFormat(format))
    {
        return false;
    }
    // Kept at 1 or more, since it is used as a divisor below.
    const int32_t minimum = std::max(GetTextureFormatMinimumSize(format), 1);
    const int32_t w = std::max(width, minimum);
    const int32_t h = std::max(height, minimum);
    const uint8_t* source = TexturePixelLevelData(store, 0, mipLevel);
    // Measured from the real level size, not the enlarged w x h, so TexturePixelDecodeLevel can
    // see that bytes are missing and pad them.
    const size_t sourceSize = GetImageSize(width, height, format);
    // When both sides are multiples of the minimum, decoded rows are exactly w pixels long and can
    // go straight into colors.
    if (w % minimum == 0 && h % minimum == 0)
    {
        if (int64_t(bufferSize) < int64_t(w) * int64_t(h))
        {
            ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                     bufferSize, w, h)
                            .c_str());
            return false;
        }
        return TexturePixelDecodeLevel(format, w, h, mipLevel, source, sourceSize, reinterpret_cast<uint8_t*>(colors));
    }
    // With a minimum of 4, a 10 x 6 level is decoded as 12 x 8.
    const int32_t paddedWidth = (w + minimum - 1) / minimum * minimum;
    const int32_t paddedHeight = (h + minimum - 1) / minimum * minimum;
    // Room for the padded size is required although only w * h colours are written: 96 for that 10
    // x 6 level, not 60.
    if (int64_t(bufferSize) < int64_t(paddedWidth) * int64_t(paddedHeight))
    {
        ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                 bufferSize, paddedWidth, paddedHeight)
                        .c_str());
        return false;
    }
    const size_t bytes = size_t(paddedWidth) * size_t(paddedHeight) * 4;
    uint8_t* scratch = static_cast<uint8_t*>(MemAllocLabelled(bytes, kMemTexture, 16, __FILE__, __LINE__));
    const bool decoded =
        TexturePixelDecodeLevel(format, paddedWidth, paddedHeight, mipLevel, source, sourceSize, scratch);
    if (decoded)
    {
        // Drops the padding on the right and the extra rows. For w = 10 and a padded width of 12,
        // row 1 goes from scratch byte 48 to colors + 10.
        for (int32_t row = 0; row < h; ++row)
        {
            std::memcpy(colors + size_t(row) * size_t(w), scratch + size_t(row) * size_t(paddedWidth) * 4,
                        size_t(w) * 4);
        }
    }
    MemFreeLabelled(scratch, kMemTexture);
    return decoded;
}

// Both refusals come before InitTexture, so they leave the texture unchanged. Width and height are
// passed on unchecked, and InitTexture's result is the answer.
bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipMaps)
{
    // Here m_IsReadable itself decides, whereas CheckPixelAccess is content with an existing
    // store.
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(TextureFormat(format)))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, mipMaps ? kMipMapFlag : 0, 1, 0);
}
