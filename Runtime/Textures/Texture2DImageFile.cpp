#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/JpegErrorManager.h"
#include "Runtime/Textures/Image/JpegMemorySource.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureImageDecoding.h"

#include <png.h>

#include <cstring>

// Filling a texture from PNG or JPEG bytes, and writing its pixels out as either. The libraries
// report errors by jumping back to a setjmp: each function that sets one is plain C in spirit (its
// state lives in a struct it is handed, and it holds no object with a destructor), and the work
// between library calls (shaping the texture) runs outside them.
namespace
{
// ---- PNG ----

struct PngReadSource
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void PngReadFromMemory(png_structp png, png_bytep destination, size_t count)
{
    PngReadSource& source = *static_cast<PngReadSource*>(png_get_io_ptr(png));
    const size_t remaining = source.size - source.offset;
    if (count > remaining)
    {
        // libpng takes a short read as data; the missing bytes would be whatever the buffer held.
        png_error(png, "Read past the end of the PNG data");
    }
    std::memcpy(destination, source.data + source.offset, count);
    source.offset += count;
}

[[noreturn]] void PngReportError(png_structp png, png_const_charp message)
{
    LogToConsole("libpng error: %s\n", message);
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

struct PngDecodeState
{
    png_structp png;
    png_infop info;
    PngReadSource source;
    bool compress;
    png_uint_32 width;
    png_uint_32 height;
    int passes;
    png_bytep* rows;
};

// Reads the header and sets up the transformations; holds no object with a destructor.
bool RunPngReadHeader(PngDecodeState* state)
{
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    png_set_read_fn(png, &state->source, &PngReadFromMemory);
    png_set_user_limits(png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    png_read_info(png, info);
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &state->width, &state->height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    png_set_strip_16(png);
    png_set_packing(png);
    // CRC errors in critical and ancillary chunks are ignored silently.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_expand(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    {
        png_set_expand(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    {
        png_set_expand(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(png);
    }
    if (!state->compress)
    {
        png_set_swap_alpha(png);
    }
    // Alpha first for the ARGB32 texture, last for the RGBA32 buffer.
    png_set_filler(png, 255, state->compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) != 0)
    {
        png_set_gamma(png, 2.0, fileGamma);
    }
    state->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Every path above ends in four 8-bit channels; anything else is not decoded.
    return png_get_rowbytes(png, info) == size_t(state->width) * 4;
}

// Reads every pass into the row pointers; holds no object with a destructor.
bool RunPngReadRows(PngDecodeState* state)
{
    if (setjmp(png_jmpbuf(state->png)))
    {
        return false;
    }
    for (int pass = 0; pass < state->passes; ++pass)
    {
        png_read_rows(state->png, state->rows, nullptr, state->height);
    }
    png_read_end(state->png, nullptr);
    return true;
}

// ---- JPEG ----

struct JpegDecodeState
{
    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
    const uint8_t* data;
    size_t size;
    bool compress;
    PixelBufferRef* image;
};

// Reads the header, checks the sides and starts decompressing; holds no object with a destructor.
// 1 started, 0 failed, -1 refused for its size.
int RunJpegStart(JpegDecodeState* state)
{
    if (setjmp(state->errors.jump))
    {
        return 0;
    }
    jpeg_decompress_struct& decompressor = state->decompressor;
    jpeg_create_decompress(&decompressor);
    SetJpegMemorySource(&decompressor, state->data, state->size);
    jpeg_read_header(&decompressor, TRUE);
    // Starting allocates whole-image buffers for a progressive file: check the sides first.
    if (decompressor.image_width > JDIMENSION(kMaxDecodedImageSide) ||
        decompressor.image_height > JDIMENSION(kMaxDecodedImageSide))
    {
        return -1;
    }
    decompressor.out_color_space = state->compress ? JCS_EXT_RGBA : JCS_RGB;
    jpeg_start_decompress(&decompressor);
    return decompressor.output_components == (state->compress ? 4 : 3) ? 1 : 0;
}

// Reads the scanlines bottom row last; holds no object with a destructor.
bool RunJpegReadRows(JpegDecodeState* state)
{
    if (setjmp(state->errors.jump))
    {
        return false;
    }
    jpeg_decompress_struct& decompressor = state->decompressor;
    const PixelBufferRef& image = *state->image;
    while (decompressor.output_scanline < decompressor.output_height)
    {
        JSAMPROW row =
            image.data + ptrdiff_t(image.height - 1 - int32_t(decompressor.output_scanline)) * image.rowBytes;
        if (jpeg_read_scanlines(&decompressor, &row, 1) != 1)
        {
            return false;
        }
    }
    jpeg_finish_decompress(&decompressor);
    return true;
}

void FreeDecodeBuffer(uint8_t*& decodeBuffer)
{
    if (decodeBuffer != nullptr)
    {
        MemFreeLabelled(decodeBuffer, kMemTexture);
        decodeBuffer = nullptr;
    }
}
} // namespace

bool PrepareTextureForDecode(Texture2D& texture, int32_t format, int32_t width, int32_t height, bool compress,
                             PixelBufferRef& image, uint8_t*& decodeBuffer)
{
    const bool hasMips = texture.HasMipMap();
    const SharedTextureData* store = texture.GetPixelStore();
    if (store == nullptr || texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        store->GetFormat() != format)
    {
        const int32_t flags = (hasMips ? Texture2D::kMipMapFlag : 0) | Texture2D::kDontInitializeFlag;
        if (!texture.InitTexture(width, height, format, flags, 1, 0))
        {
            return false;
        }
    }
    if (!compress)
    {
        return texture.GetWritablePixelBuffer(image, 0, 0);
    }
    if (width < 0 || height < 0)
    {
        return false;
    }
    const uint32_t size = hasMips ? GetMipChainSize(width, height, TextureFormat::RGBA32)
                                  : GetImageSize(width, height, TextureFormat::RGBA32);
    if (size == kImageSizeOverflow)
    {
        return false;
    }
    decodeBuffer = static_cast<uint8_t*>(MemAllocLabelled(size, kMemTexture, 16, __FILE__, __LINE__));
    image = PixelBufferRef(width, height, width * 4, TextureFormat::RGBA32, decodeBuffer);
    return true;
}

bool DecodePNG(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decodeBuffer)
{
    if (data == nullptr || size <= 7 || png_sig_cmp(data, 0, 8) != 0)
    {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngReportError, &PngIgnoreWarning);
    if (png == nullptr)
    {
        return false;
    }
    PngDecodeState state{};
    state.png = png;
    state.info = png_create_info_struct(png);
    state.source = {data, size, 0};
    state.compress = compress;
    bool decoded = false;
    PixelBufferRef image;
    if (state.info != nullptr && RunPngReadHeader(&state) &&
        PrepareTextureForDecode(texture, int32_t(compress ? TextureFormat::DXT5 : TextureFormat::ARGB32),
                                int32_t(state.width), int32_t(state.height), compress, image, decodeBuffer))
    {
        state.rows = static_cast<png_bytep*>(
            MemAllocLabelled(sizeof(png_bytep) * state.height, kMemTexture, 16, __FILE__, __LINE__));
        for (png_uint_32 i = 0; i < state.height; ++i)
        {
            state.rows[i] = image.data + ptrdiff_t(state.height - 1 - i) * image.rowBytes;
        }
        decoded = RunPngReadRows(&state);
        MemFreeLabelled(state.rows, kMemTexture);
    }
    png_destroy_read_struct(&png, state.info != nullptr ? &state.info : nullptr, nullptr);
    if (!decoded)
    {
        FreeDecodeBuffer(decodeBuffer);
    }
    return decoded;
}

bool DecodeJPEG(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decodeBuffer)
{
    // The decompressor and its error manager are large C records: off the stack.
    auto* state =
        static_cast<JpegDecodeState*>(MemAllocLabelled(sizeof(JpegDecodeState), kMemTexture, 16, __FILE__, __LINE__));
    std::memset(state, 0, sizeof(JpegDecodeState));
    state->data = data;
    state->size = size;
    state->compress = compress;
    // Installed before the jump target is set: installing clears the whole manager.
    state->decompressor.err = InstallJpegErrorManager(state->errors);
    bool decoded = false;
    PixelBufferRef image;
    const int started = RunJpegStart(state);
    if (started == 0)
    {
        LogToConsole("JPEG error: %s\n", state->errors.lastMessage);
    }
    else if (started == 1)
    {
        jpeg_decompress_struct& decompressor = state->decompressor;
        if (decompressor.output_height != 0 &&
            PrepareTextureForDecode(texture, int32_t(compress ? TextureFormat::DXT1 : TextureFormat::RGB24),
                                    int32_t(decompressor.output_width), int32_t(decompressor.output_height), compress,
                                    image, decodeBuffer))
        {
            state->image = &image;
            decoded = RunJpegReadRows(state);
            if (!decoded)
            {
                LogToConsole("JPEG error: %s\n", state->errors.lastMessage);
            }
        }
    }
    jpeg_destroy_decompress(&state->decompressor);
    MemFreeLabelled(state, kMemTexture);
    if (!decoded)
    {
        FreeDecodeBuffer(decodeBuffer);
    }
    return decoded;
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool compress, bool makeNonReadable)
{
    // There is no DXT compressor: a compressed load (asked for on a device with S3TC) decodes
    // uncompressed, as it does on a device without S3TC, so the texture always gets its pixels.
    static_cast<void>(compress);
    MakePixelStorePrivate();
    uint8_t* decodeBuffer = nullptr;
    bool decoded = false;
    if (data != nullptr && size != 0)
    {
        if (data[0] == 0xFF)
        {
            decoded = DecodeJPEG(*this, data, size, false, decodeBuffer);
        }
        else if (data[0] == 137)
        {
            decoded = DecodePNG(*this, data, size, false, decodeBuffer);
        }
    }
    if (decodeBuffer != nullptr)
    {
        MemFreeLabelled(decodeBuffer, kMemTexture);
    }
    if (!decoded)
    {
        PixelBufferRef image;
        if (!InitTexture(kErrorImageSide, kErrorImageSide, int32_t(TextureFormat::RGB24), 0, 1, 0) ||
            !GetWritablePixelBuffer(image, 0, 0))
        {
            return false;
        }
        WriteErrorImage(image.data);
    }
    if (makeNonReadable)
    {
        m_IsReadable = false;
        m_PixelsDiscarded = true;
    }
    UpdateImageData();
    return true;
}

bool Texture2D::EncodeTo(dynamic_array<uint8_t>& buffer, int32_t kind, int32_t quality)
{
    if (m_TexData != nullptr && IsCompressedTextureFormat(TextureFormat(m_TexData->GetFormat())))
    {
        ErrorStringObject(
            "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats",
            GetInstanceID());
        return false;
    }
    PixelBufferRef image;
    if (!GetWritablePixelBuffer(image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    const bool encoded = kind == 0 ? EncodePNG(image, buffer) : EncodeJPEG(image, buffer, quality);
    if (!encoded)
    {
        ErrorString(FormatString("Failed to encode to %s", kind == 0 ? "PNG" : "JPG").c_str());
    }
    return encoded;
}
