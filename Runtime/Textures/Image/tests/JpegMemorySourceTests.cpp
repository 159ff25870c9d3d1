#include "Runtime/Textures/Image/JpegErrorManager.h"
#include "Runtime/Textures/Image/JpegMemorySource.h"

#include <gtest/gtest.h>
#include <jerror.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kJpegTestWidth = 256;
constexpr int kJpegTestHeight = 192;

// Fill calls through the source, counted by a wrapper the decode installs over it.
int g_JpegFillCalls = 0;
boolean (*g_JpegSourceFill)(j_decompress_ptr) = nullptr;

boolean CountingJpegFill(j_decompress_ptr decompressor)
{
    ++g_JpegFillCalls;
    return g_JpegSourceFill(decompressor);
}

// A colour gradient written by the library into a buffer it allocates (the caller frees it). The
// frames that set a jump hold only plain values, and what changes after setjmp lives in the
// caller's frame: the jump skips destructors and leaves changed locals unknown.
bool EncodeJpegForTest(unsigned char** bytes, unsigned long* size)
{
    jpeg_compress_struct compressor;
    JpegErrorManager errors;
    compressor.err = InstallJpegErrorManager(errors);
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_compress(&compressor);
        return false;
    }
    jpeg_create_compress(&compressor);
    jpeg_mem_dest(&compressor, bytes, size);
    compressor.image_width = kJpegTestWidth;
    compressor.image_height = kJpegTestHeight;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    JSAMPLE row[kJpegTestWidth * 3];
    while (compressor.next_scanline < compressor.image_height)
    {
        for (int x = 0; x < kJpegTestWidth; ++x)
        {
            // Enough detail that the scan, not the tables, is most of the file.
            row[x * 3 + 0] = JSAMPLE(x);
            row[x * 3 + 1] = JSAMPLE(compressor.next_scanline * 37 + x * 11);
            row[x * 3 + 2] = JSAMPLE((x * x + compressor.next_scanline * 7) & 0xFF);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return true;
}

// Rows decoded, or -1 when the library stopped with an error.
int DecodeJpegRowsForTest(const uint8_t* data, size_t size, JpegErrorManager* errors)
{
    jpeg_decompress_struct decompressor;
    decompressor.err = InstallJpegErrorManager(*errors);
    if (setjmp(errors->jump) != 0)
    {
        jpeg_destroy_decompress(&decompressor);
        return -1;
    }
    jpeg_create_decompress(&decompressor);
    SetJpegMemorySource(&decompressor, data, size);
    g_JpegSourceFill = decompressor.src->fill_input_buffer;
    decompressor.src->fill_input_buffer = &CountingJpegFill;
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    JSAMPARRAY row = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor), JPOOL_IMAGE,
                                                       decompressor.output_width * decompressor.output_components, 1);
    while (decompressor.output_scanline < decompressor.output_height)
    {
        jpeg_read_scanlines(&decompressor, row, 1);
    }
    const int rows = int(decompressor.output_scanline);
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    return rows;
}

// A decompressor made for direct calls into its source.
struct JpegTestDecompressor
{
    JpegTestDecompressor()
    {
        decompressor.err = InstallJpegErrorManager(errors);
        jpeg_create_decompress(&decompressor);
    }

    ~JpegTestDecompressor() { jpeg_destroy_decompress(&decompressor); }

    JpegTestDecompressor(const JpegTestDecompressor&) = delete;
    JpegTestDecompressor& operator=(const JpegTestDecompressor&) = delete;

    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
};
} // namespace

TEST(JpegMemorySource, EmptyBufferWarnsAndEndsTheImage)
{
    JpegTestDecompressor test;
    SetJpegMemorySource(&test.decompressor, nullptr, 0);
    jpeg_source_mgr* source = test.decompressor.src;
    EXPECT_EQ(source->bytes_in_buffer, 0u);
    ASSERT_TRUE(source->fill_input_buffer(&test.decompressor));
    EXPECT_EQ(test.errors.warnings, 1);
    EXPECT_EQ(test.errors.lastWarningCode, JWRN_JPEG_EOF);
    EXPECT_EQ(test.errors.lastWarningCode, 120);
    EXPECT_STREQ(test.errors.lastMessage, "Premature end of JPEG file");
    ASSERT_EQ(source->bytes_in_buffer, 2u);
    EXPECT_EQ(source->next_input_byte[0], 0xFF);
    EXPECT_EQ(source->next_input_byte[1], 0xD9);
    // The end marker lives in the source's own record.
    const uint8_t* record = reinterpret_cast<const uint8_t*>(source);
    EXPECT_GE(source->next_input_byte, record);
    EXPECT_LT(source->next_input_byte, record + sizeof(jpeg_source_mgr) + 2);
}

TEST(JpegMemorySource, SkipsForwardAndPastTheEnd)
{
    JpegTestDecompressor test;
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SetJpegMemorySource(&test.decompressor, data, sizeof(data));
    jpeg_source_mgr* source = test.decompressor.src;
    source->skip_input_data(&test.decompressor, 0);
    source->skip_input_data(&test.decompressor, -5);
    EXPECT_EQ(source->next_input_byte, data);
    EXPECT_EQ(source->bytes_in_buffer, 10u);
    source->skip_input_data(&test.decompressor, 4);
    EXPECT_EQ(source->next_input_byte, data + 4);
    EXPECT_EQ(source->bytes_in_buffer, 6u);
    EXPECT_EQ(test.errors.warnings, 0);
    // Past the 6 left, whatever the length: one warning and a whole end marker.
    for (long count : {7L, 9L, 65533L})
    {
        SCOPED_TRACE(count);
        SetJpegMemorySource(&test.decompressor, data, sizeof(data));
        test.errors.warnings = 0;
        source->skip_input_data(&test.decompressor, 4);
        source->skip_input_data(&test.decompressor, count);
        EXPECT_EQ(test.errors.warnings, 1);
        EXPECT_EQ(test.errors.lastWarningCode, JWRN_JPEG_EOF);
        ASSERT_EQ(source->bytes_in_buffer, 2u);
        EXPECT_EQ(source->next_input_byte[0], 0xFF);
        EXPECT_EQ(source->next_input_byte[1], 0xD9);
    }
}

TEST(JpegMemorySource, InstallingTwiceKeepsTheOneRecord)
{
    JpegTestDecompressor test;
    const uint8_t first[4] = {};
    const uint8_t second[8] = {};
    SetJpegMemorySource(&test.decompressor, first, sizeof(first));
    jpeg_source_mgr* record = test.decompressor.src;
    SetJpegMemorySource(&test.decompressor, second, sizeof(second));
    EXPECT_EQ(test.decompressor.src, record);
    EXPECT_EQ(record->next_input_byte, second);
    EXPECT_EQ(record->bytes_in_buffer, 8u);

    // Another kind of source's record is not taken for ours: it may be too small for the marker.
    JpegTestDecompressor other;
    jpeg_mem_src(&other.decompressor, first, sizeof(first));
    jpeg_source_mgr* library = other.decompressor.src;
    SetJpegMemorySource(&other.decompressor, nullptr, 0);
    EXPECT_NE(other.decompressor.src, library);
    EXPECT_TRUE(other.decompressor.src->fill_input_buffer(&other.decompressor));
    EXPECT_EQ(other.decompressor.src->next_input_byte[1], 0xD9);
}

TEST(JpegMemorySource, DecodesWholeAndCutImages)
{
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const bool encoded = EncodeJpegForTest(&bytes, &size);
    const std::vector<uint8_t> jpeg(bytes, bytes + (encoded ? size : 0));
    std::free(bytes);
    ASSERT_TRUE(encoded);

    JpegErrorManager errors;
    g_JpegFillCalls = 0;
    EXPECT_EQ(DecodeJpegRowsForTest(jpeg.data(), jpeg.size(), &errors), kJpegTestHeight);
    EXPECT_EQ(g_JpegFillCalls, 0);
    EXPECT_EQ(errors.warnings, 0);

    g_JpegFillCalls = 0;
    EXPECT_EQ(DecodeJpegRowsForTest(jpeg.data(), jpeg.size() / 2, &errors), kJpegTestHeight);
    EXPECT_GE(g_JpegFillCalls, 1);
    EXPECT_GE(errors.warnings, 1);

    // A cut inside the header is an error the caller gets back, not the end of the process.
    EXPECT_EQ(DecodeJpegRowsForTest(jpeg.data(), 20, &errors), -1);
}
