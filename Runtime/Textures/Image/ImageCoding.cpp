/*
 * Encodes images to PNG or JPEG bytes in memory, writes PNG bytes to a file and paints a fixed
 * placeholder picture. Each encoder converts the image first if its format needs it, then hands a
 * state struct to a Run function that holds the setjmp and the compressing calls. Library
 * callbacks append the compressed bytes to the caller's array as they come. Cleanup sits in the
 * outer function, which continues after success and after a jump alike and cuts the array back to
 * its earlier size on failure.
 */
#include "Runtime/Textures/Image/ImageCoding.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"

// clang-format off
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
// clang-format on

#include <algorithm>
#include <cstring>

namespace
{
// Appending grows the output to the larger of the needed size and 1.5 x its capacity.
void AppendEncodedBytes(dynamic_array<uint8_t>& output, const uint8_t* bytes, size_t count)
{
    const size_t needed = output.size() + count;
    if (needed > output.capacity())
    {
        // With a capacity of 4096 and 5000 bytes needed, this asks for max(5000, 6144) = 6144,
        // which spares the library's many small writes a reallocation each. The bytes must not lie
        // inside output, as its storage may move here.
        output.reserve(std::max(needed, output.capacity() + output.capacity() / 2));
    }
    const size_t start = output.size();
    output.resize_uninitialized(needed);
    std::memcpy(output.data() + start, bytes, count);
}

// ---- PNG ----

void PngWriteToArray(png_structp png, png_bytep bytes, size_t count)
{
    // The io pointer is the output array that RunPngWrite registers through png_set_write_fn.
    AppendEncodedBytes(*static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png)), bytes, count);
}

// Needed although it does nothing: given a null flush function, libpng's stdio build falls back to
// its own, which treats the io pointer as a FILE.
void PngFlushNothing(png_structp) {}

// Everything the PNG writer touches after its setjmp lives here, so the jump loses nothing.
struct PngWriteState
{
    png_structp png;
    png_infop info;
    const PixelBufferRef* image;
    dynamic_array<uint8_t>* output;
    bool alpha;
};

// Holds no object with a destructor: a libpng error jumps back into it.
bool RunPngWrite(PngWriteState* state)
{
    // The jump returns into this frame, so the frame must still be active whenever libpng can
    // raise an error. That is why the writing calls sit in this function and not in its caller.
    if (setjmp(png_jmpbuf(state->png)))
    {
        return false;
    }
    png_set_write_fn(state->png, state->output, &PngWriteToArray, &PngFlushNothing);
    // Level 1 is zlib's fastest compressing setting; it trades file size for time.
    png_set_compression_level(state->png, 1);
    const PixelBufferRef& image = *state->image;
    png_set_IHDR(state->png, state->info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 state->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state->png, state->info);
    for (int32_t row = image.height - 1; row >= 0; --row)
    {
        // The cast widens the product: 20000 rows of 120000 bytes would overflow a 32-bit int.
        png_write_row(state->png, image.data + ptrdiff_t(row) * image.rowBytes);
    }
    png_write_end(state->png, state->info);
    return true;
}

// ---- JPEG ----

constexpr size_t kJpegStagingSize = 65535;

// Everything one JPEG encode needs, in a single heap block. Its contents survive the longjmp,
// whereas locals changed after the setjmp could be indeterminate.
struct JpegEncodeState
{
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    jpeg_destination_mgr destination;
    jmp_buf jump;
    uint8_t* staging;
    dynamic_array<uint8_t>* output;
    const PixelBufferRef* image;
    int32_t quality;
};

// libjpeg gives its callbacks only the compressor, so the enclosing state is found by subtracting
// the member's offset. This holds only for a compressor that lives inside a JpegEncodeState, never
// for a copy of one.
JpegEncodeState& JpegEncodeStateOf(j_compress_ptr compressor)
{
    return *reinterpret_cast<JpegEncodeState*>(reinterpret_cast<uint8_t*>(compressor) -
                                               offsetof(JpegEncodeState, compressor));
}

// Called from jpeg_start_compress, before the first byte is produced.
void JpegInitDestination(j_compress_ptr compressor)
{
    JpegEncodeState& state = JpegEncodeStateOf(compressor);
    state.destination.next_output_byte = state.staging;
    state.destination.free_in_buffer = kJpegStagingSize;
}

// Called when staging is full. By libjpeg's contract the whole buffer counts, whatever
// free_in_buffer says at that moment, hence the fixed size. TRUE reports the buffer as emptied;
// FALSE would suspend the compressor.
boolean JpegEmptyOutputBuffer(j_compress_ptr compressor)
{
    JpegEncodeState& state = JpegEncodeStateOf(compressor);
    AppendEncodedBytes(*state.output, state.staging, kJpegStagingSize);
    state.destination.next_output_byte = state.staging;
    state.destination.free_in_buffer = kJpegStagingSize;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr compressor)
{
    // The last flush inserts at the end (growing to twice the capacity when short).
    JpegEncodeState& state = JpegEncodeStateOf(compressor);
    // For a stream of 100000 bytes, 65535 have been flushed already, free_in_buffer is 31070 and
    // the remaining 34465 are appended here.
    const size_t used = kJpegStagingSize - state.destination.free_in_buffer;
    state.output->insert(state.output->end(), state.staging, state.staging + used);
}

// The library's default error exit ends the process; ours jumps back and the encoder answers false.
[[noreturn]] void JpegEncodeErrorExit(j_common_ptr common)
{
    // The common fields open the compress struct, so one address serves as both types. This
    // handler must not return, since libjpeg relies on error_exit never coming back.
    JpegEncodeState& state = JpegEncodeStateOf(reinterpret_cast<j_compress_ptr>(common));
    std::longjmp(state.jump, 1);
}

// Drops warnings and trace messages, which the default handler could print to stderr.
void JpegEncodeSilent(j_common_ptr, int) {}

// Holds no object with a destructor: a library error jumps back into it.
bool RunJpegEncode(JpegEncodeState* state)
{
    if (setjmp(state->jump))
    {
        return false;
    }
    jpeg_compress_struct& compressor = state->compressor;
    // Creation zeroes the compressor apart from a few fields such as err, so the destination can
    // be attached only afterwards.
    jpeg_create_compress(&compressor);
    state->destination.init_destination = &JpegInitDestination;
    state->destination.empty_output_buffer = &JpegEmptyOutputBuffer;
    state->destination.term_destination = &JpegTermDestination;
    compressor.dest = &state->destination;
    const PixelBufferRef& image = *state->image;
    compressor.image_width = JDIMENSION(image.width);
    compressor.image_height = JDIMENSION(image.height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Reads in_color_space and installs a default quality, so it has to come after the colour
    // setup and before jpeg_set_quality.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, state->quality, FALSE);
    jpeg_start_compress(&compressor, TRUE);
    for (int32_t row = image.height - 1; row >= 0; --row)
    {
        JSAMPROW line = image.data + ptrdiff_t(row) * image.rowBytes;
        jpeg_write_scanlines(&compressor, &line, 1);
    }
    jpeg_finish_compress(&compressor);
    return true;
}
} // namespace

bool EncodePNG(const PixelBufferRef& image, dynamic_array<uint8_t>& output)
{
    if (!image.HasData())
    {
        return false;
    }
    const bool alpha = HasAlphaTextureFormat(image.format);
    const TextureFormat written = alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    // Declared outside the branch because source may point to it until the write is over.
    PixelBuffer converted;
    const PixelBufferRef* source = &image;
    if (image.format != TextureFormat::RGBA32 && image.format != TextureFormat::RGB24)
    {
        converted.Reformat(image.width, image.height, written, true);
        PixelBufferRef::BlitImage(converted, image, 0);
        source = &converted;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
    {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    output.reserve(output.size() + 4096);
    // Lets a failure drop the partial stream while keeping the bytes the caller already had in the
    // array.
    const size_t sizeBefore = output.size();
    PngWriteState state{png, info, source, &output, alpha};
    const bool pngWritten = RunPngWrite(&state);
    png_destroy_write_struct(&png, &info);
    if (!pngWritten)
    {
        output.resize_uninitialized(sizeBefore);
        return false;
    }
    return !output.empty();
}

bool EncodeJPEG(const PixelBufferRef& image, dynamic_array<uint8_t>& output, int32_t quality)
{
    if (!image.HasData())
    {
        return false;
    }
    PixelBuffer converted;
    const PixelBufferRef* source = &image;
    if (image.format != TextureFormat::RGB24)
    {
        converted.Reformat(image.width, image.height, TextureFormat::RGB24, true);
        PixelBufferRef::BlitImage(converted, image, 0);
        source = &converted;
    }
    JpegEncodeState* state =
        static_cast<JpegEncodeState*>(MemAllocLabelled(sizeof(JpegEncodeState), kMemTexture, 16, __FILE__, __LINE__));
    // The zeroes make the jpeg_destroy_compress below valid even when creating the compressor
    // fails, because it skips the release when the memory manager is null.
    std::memset(state, 0, sizeof(JpegEncodeState));
    // The handler must be in place before RunJpegEncode, as creating the compressor can already
    // raise an error. jpeg_std_error fills in the defaults, so the overrides follow it.
    state->compressor.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = &JpegEncodeErrorExit;
    state->errors.emit_message = &JpegEncodeSilent;
    state->staging = static_cast<uint8_t*>(MemAllocLabelled(kJpegStagingSize, kMemTexture, 16, __FILE__, __LINE__));
    state->output = &output;
    state->image = source;
    // A quality of 150 becomes 100 and -5 becomes 0.
    state->quality = std::clamp(quality, 0, 100);
    const size_t sizeBefore = output.size();
    const bool encoded = RunJpegEncode(state);
    jpeg_destroy_compress(&state->compressor);
    if (!encoded)
    {
        output.resize_uninitialized(sizeBefore);
    }
    // The order matters: the compressor is destroyed while its memory still exists, and staging is
    // freed before the state that holds its pointer.
    MemFreeLabelled(state->staging, kMemTexture);
    MemFreeLabelled(state, kMemTexture);
    return encoded;
}

bool WritePNGFile(const PixelBufferRef& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemTexture);
    if (!EncodePNG(image, bytes))
    {
        return false;
    }
    // Reached only with a complete PNG, so a failed encode does not touch the file.
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}

// The caller supplies the memory, which must hold 8 x 8 x 3 = 192 bytes without row padding.
void WriteErrorImage(uint8_t* rgb24Pixels)
{
    // The red columns of each stored row, as [first, last] pairs; row 7 is the top of the picture.
    struct RedRun
    {
        int8_t row;
        int8_t first;
        int8_t last;
    };

    // Row 2 has no run: it is the gap between the dot in rows 0 and 1 and the hook above.
    static constexpr RedRun kQuestionMark[] = {{0, 3, 4}, {1, 3, 4}, {3, 3, 4}, {4, 4, 5}, {5, 1, 2},
                                               {5, 5, 6}, {6, 1, 2}, {6, 5, 6}, {7, 2, 5}};
    std::memset(rgb24Pixels, 255, kErrorImageByteCount);
    for (const RedRun& run : kQuestionMark)
    {
        for (int32_t column = run.first; column <= run.last; ++column)
        {
            // Run {7, 2, 5} starts at byte (7 x 8 + 2) x 3 = 174. Red keeps the 255 from the
            // memset, so clearing green and blue is enough.
            uint8_t* pixel = rgb24Pixels + (run.row * kErrorImageSide + column) * 3;
            pixel[1] = 0;
            pixel[2] = 0;
        }
    }
}
