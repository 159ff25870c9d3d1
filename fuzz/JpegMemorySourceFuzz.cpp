// Arbitrary bytes decoded through the in-memory JPEG source with an error manager that jumps back
// instead of ending the process. Images past 256 K pixels are refused before any row is decoded,
// so the fuzzer explores the parser rather than large allocations and long decodes: the cap is the
// harness's, not the decoder's (a few bytes can declare an image of millions of pixels, which the
// library fills in after the data ends).

#include "Runtime/Textures/Image/JpegErrorManager.h"
#include "Runtime/Textures/Image/JpegMemorySource.h"

#include <cstddef>
#include <cstdint>

namespace
{
constexpr uint64_t kJpegFuzzMaxPixels = 256u * 1024u;

// Holds no object with a destructor: errors jump back into it.
void DecodeJpegForFuzz(const uint8_t* data, size_t size, jpeg_decompress_struct* decompressor, JpegErrorManager* errors)
{
    decompressor->err = InstallJpegErrorManager(*errors);
    if (setjmp(errors->jump) != 0)
    {
        jpeg_destroy_decompress(decompressor);
        return;
    }
    jpeg_create_decompress(decompressor);
    SetJpegMemorySource(decompressor, data, size);
    if (jpeg_read_header(decompressor, TRUE) != JPEG_HEADER_OK ||
        uint64_t(decompressor->image_width) * decompressor->image_height > kJpegFuzzMaxPixels)
    {
        jpeg_destroy_decompress(decompressor);
        return;
    }
    jpeg_start_decompress(decompressor);
    JSAMPARRAY row =
        (*decompressor->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(decompressor), JPOOL_IMAGE,
                                           decompressor->output_width * decompressor->output_components, 1);
    while (decompressor->output_scanline < decompressor->output_height)
    {
        jpeg_read_scanlines(decompressor, row, 1);
    }
    jpeg_finish_decompress(decompressor);
    jpeg_destroy_decompress(decompressor);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
    DecodeJpegForFuzz(data, size, &decompressor, &errors);
    return 0;
}
