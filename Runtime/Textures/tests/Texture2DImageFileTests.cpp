/*
 * Feeds image file bytes to the texture loading code and takes encoded bytes back out, checking
 * both against pixels worked out separately. PNG input is built in memory: an ImageFileTestPng
 * goes through ImageFilePng, which has libpng write it to a vector. The tests then call LoadImage,
 * or in one place DecodePNG, and read level 0 of the pixel store through ImageFileStoreBytes.
 * Stored rows run bottom first while PNG rows run top first, so expected pixels are flipped
 * against the rows written.
 */
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureImageDecoding.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Texture2DImageFileTest = TextureDeviceTest;

// A PNG written by libpng itself: rows top first, each already in the file's layout.
struct ImageFileTestPng
{
    // Nothing checks these fields against rows: libpng reads height row pointers, each for the
    // byte length that width, bitDepth and colorType imply, so a shorter row would be read past
    // its end.
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    // One alpha per palette index. Indices past the end of the list are opaque, so two entries
    // over three colours leave the third at 255.
    std::vector<uint8_t> transparency;
    std::vector<std::vector<uint8_t>> rows;
    // Stops after the header: a file whose image data never comes.
    bool headerOnly = false;
};

// libpng calls this repeatedly, in file order, with the vector registered in png_set_write_fn as
// its io pointer, so appending is enough to build the file.
void ImageFileAppendPng(png_structp png, png_bytep bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}

// Must exist although a vector has nothing to flush: given a null flush function, libpng falls
// back to its default, which treats the io pointer as a FILE*.
void ImageFileFlushPng(png_structp) {}

// Has no locals with destructors, because a libpng error jumps back into this frame with longjmp.
// The vectors and both libpng structs belong to the caller, which frees them whichever result
// comes back.
bool ImageFileWritePng(const ImageFileTestPng& spec, std::vector<uint8_t>* out, png_structp png, png_infop info,
                       std::vector<png_bytep>* rowPointers)
{
    // Returns 0 when first called and non-zero when a libpng call below fails, so it has to come
    // before them.
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    png_set_write_fn(png, out, &ImageFileAppendPng, &ImageFileFlushPng);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and its alpha must be set before png_write_info, which is what emits their
    // chunks.
    if (!spec.palette.empty())
    {
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    }
    if (!spec.transparency.empty())
    {
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // The signature and header chunks are already in the vector here; leaving now produces a file
    // without IDAT or IEND, and rowPointers is never touched.
    if (spec.headerOnly)
    {
        return true;
    }
    // PNG stores 16-bit samples big-endian, so the bytes 0x34, 0x12 of a row reach the file as
    // 0x12, 0x34. The swap is a row transformation and has to be set before the image is written.
    if (spec.bitDepth == 16)
    {
        png_set_swap(png); // rows hold little-endian samples
    }
    // Runs all Adam7 passes itself when interlacing is on, so the rows are full-size in either
    // case.
    png_write_image(png, rowPointers->data());
    png_write_end(png, info);
    return true;
}

// Works on a copy of the rows because libpng takes non-const row pointers. A write error fails the
// test without stopping it, and the bytes written so far are still returned.
std::vector<uint8_t> ImageFilePng(const ImageFileTestPng& spec)
{
    std::vector<uint8_t> out;
    std::vector<std::vector<uint8_t>> rows = spec.rows;
    std::vector<png_bytep> rowPointers;
    for (std::vector<uint8_t>& row : rows)
    {
        rowPointers.push_back(row.data());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    EXPECT_TRUE(ImageFileWritePng(spec, &out, png, info, &rowPointers));
    png_destroy_write_struct(&png, &info);
    return out;
}

// Level 0 of image 0 as bytes.
std::vector<uint8_t> ImageFileStoreBytes(const Texture2D& texture)
{
    // The store is used unchecked, so the texture must still have its pixels when this is called.
    const SharedTextureData* store = texture.GetPixelStore();
    // Measures a single level, which leaves any smaller mips that follow it out of the comparison.
    const uint32_t size = GetImageSize(store->GetWidth(), store->GetHeight(), TextureFormat(store->GetFormat()));
    return std::vector<uint8_t>(store->GetData(), store->GetData() + size);
}

// The error image drawn independently: 'X' is red, rows as stored (row 0 first).
std::vector<uint8_t> ImageFileExpectedErrorImage()
{
    // Being listed bottom row first, the question mark stands on its head here: the dot comes
    // first and the arc last.
    const char* rows[8] = {"...XX...", "...XX...", "........", "...XX...",
                           "....XX..", ".XX..XX.", ".XX..XX.", "..XXXX.."};
    std::vector<uint8_t> pixels;
    for (const char* row : rows)
    {
        for (int column = 0; column < 8; ++column)
        {
            const bool red = row[column] == 'X';
            // Red is 255, 0, 0 and the background 255, 255, 255, giving 8 * 8 * 3 = 192 bytes, the
            // size of the RGB24 level it is compared with.
            pixels.insert(pixels.end(), {255, uint8_t(red ? 0 : 255), uint8_t(red ? 0 : 255)});
        }
    }
    return pixels;
}

void ExpectErrorImage(const Texture2D& texture)
{
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_NE(texture.GetPixelStore(), nullptr);
    EXPECT_EQ(texture.GetDataWidth(), 8);
    EXPECT_EQ(texture.GetDataHeight(), 8);
    EXPECT_EQ(texture.GetPixelStore()->GetFormat(), int32_t(TextureFormat::RGB24));
    EXPECT_FALSE(texture.HasMipMap());
    EXPECT_EQ(ImageFileStoreBytes(texture), ImageFileExpectedErrorImage());
}

// LoadImage answers true even when nothing can be decoded, since the error image takes the place
// of the pixels. Each case starts from a 4 x 4 ARGB32 texture with mips, which differs from the
// error image in size, format and mip flag, so a load that changed nothing would be caught.
TEST_F(Texture2DImageFileTest, BytesThatAreNoImageGiveTheErrorImageAndCountAsALoad)
{
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    // The PNG signature with its fourth byte, 'G', replaced; the other signature bytes are right.
    const std::vector<uint8_t> badSignature = {137, 'P', 'N', 'X', 13, 10, 26, 10, 0, 0, 0, 13};
    ImageFileTestPng huge;
    huge.width = 20000;
    huge.height = 20000;
    // Rows for this size would take 20000 * 20000 * 3 bytes, about 1.2 GB. The header alone is
    // enough to have the size refused.
    huge.headerOnly = true;
    const std::vector<uint8_t> hugeHeader = ImageFilePng(huge);
    // The start-of-image marker and the first byte of another marker, so no frame header gives a
    // size.
    const std::vector<uint8_t> cutJpeg = {0xFF, 0xD8, 0xFF};
    // data() of an empty vector may be null, so this case can pass a null pointer along with size
    // 0.
    const std::vector<uint8_t> empty;
    // A real JPEG, 20000 pixels wide: refused after its header, before decompression starts.
    std::vector<uint8_t> wideRow(20000 * 3, 200);
    dynamic_array<uint8_t> wideJpegBytes(kMemTexture);
    ASSERT_TRUE(
        EncodeJPEG(PixelBufferRef(20000, 1, 20000 * 3, TextureFormat::RGB24, wideRow.data()), wideJpegBytes, 50));
    // Copied into a std::vector so that the case table can point at every input through one type.
    const std::vector<uint8_t> wideJpeg(wideJpegBytes.begin(), wideJpegBytes.end());

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
    };

    const Case cases[] = {{"no bytes", &empty},
                          {"GIF", &gif},
                          {"bad PNG signature", &badSignature},
                          {"PNG of 20000 x 20000", &hugeHeader},
                          {"JPEG without a frame", &cutJpeg},
                          {"JPEG of 20000 x 1", &wideJpeg}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = MakeFilledTexture(4, 4, int32_t(TextureFormat::ARGB32), Texture2D::kMipMapFlag);
        ScopedReportCapture capture;
        // The third argument asks for compression and the fourth for dropping the pixels after
        // upload. Both stay false so that the store remains for the comparison.
        EXPECT_TRUE(texture->LoadImage(c.bytes->data(), c.bytes->size(), false, false));
        ExpectErrorImage(*texture);
        // The decoders refuse large sides themselves: the texture was never asked for that size.
        EXPECT_FALSE(capture.HasReport("Texture has out of range width / height"));
        EXPECT_TRUE(texture->IsUploaded());
        Destroy(texture);
    }
}

// Each case writes a PNG variant and expects the same ARGB32 layout back: four bytes per pixel,
// alpha first, bottom row first. Files without alpha must come out with 255.
TEST_F(Texture2DImageFileTest, PngFilesDecodeAsArgbWithTheTopRowLast)
{
    struct Case
    {
        const char* name;
        ImageFileTestPng png;
        // ARGB32, stored rows (bottom first).
        std::vector<uint8_t> expected;
    };

    std::vector<Case> cases;
    {
        // 16 bits per sample, little-endian in the rows: the high byte is kept.
        Case c{"16-bit RGB", {}, {}};
        c.png.width = 2;
        c.png.height = 1;
        c.png.bitDepth = 16;
        c.png.rows = {{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0x01, 0xFF, 0x02, 0x80, 0x03, 0x00}};
        // The bytes 0x34, 0x12 form the sample 0x1234, which becomes 0x12; the last sample, 0x03,
        // 0x00, is 0x0003 and becomes 0. Rounding or taking the low byte would show up here.
        c.expected = {255, 0x12, 0x56, 0x9A, 255, 0xFF, 0x80, 0x00};
        cases.push_back(c);
    }
    {
        Case c{"1-bit grey", {}, {}};
        c.png.width = 8;
        c.png.height = 2;
        c.png.bitDepth = 1;
        c.png.colorType = PNG_COLOR_TYPE_GRAY;
        // The leftmost pixel sits in the highest bit: 0xA0 is 1010 0000 and 0x01 is 0000 0001.
        c.png.rows = {{0xA0}, {0x01}}; // top row: columns 0 and 2 white; bottom row: column 7 white
        for (int row = 0; row < 2; ++row)
        {
            for (int column = 0; column < 8; ++column)
            {
                // The loop counts stored rows, so row 0 is the file's second row, 0x01, with only
                // column 7 white.
                const bool white = row == 0 ? column == 7 : (column == 0 || column == 2);
                const uint8_t v = white ? 255 : 0;
                c.expected.insert(c.expected.end(), {255, v, v, v});
            }
        }
        cases.push_back(c);
    }
    {
        Case c{"palette with tRNS", {}, {}};
        c.png.width = 3;
        c.png.height = 1;
        c.png.colorType = PNG_COLOR_TYPE_PALETTE;
        c.png.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        c.png.transparency = {0, 128};
        c.png.rows = {{0, 1, 2}};
        // Colours pass through unchanged by alpha: index 0 is fully transparent yet keeps 10, 20,
        // 30.
        c.expected = {0, 10, 20, 30, 128, 40, 50, 60, 255, 70, 80, 90};
        cases.push_back(c);
    }
    {
        // Adam7 over 9 x 9: every pass has pixels.
        Case c{"interlaced RGBA", {}, {}};
        c.png.width = 9;
        c.png.height = 9;
        c.png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        c.png.interlace = PNG_INTERLACE_ADAM7;
        c.png.rows.resize(9);
        // Sized up front because the rows are filled by index from the last stored row towards the
        // first.
        c.expected.resize(9 * 9 * 4);
        for (int row = 0; row < 9; ++row)
        {
            for (int column = 0; column < 9; ++column)
            {
                // r counts the pixels from 0 to 80, so g stays within 120 to 200, b within 0 to
                // 240 and a within 175 to 255. None of them wraps, and no two pixels are equal, so
                // a misplaced one is noticed.
                const uint8_t r = uint8_t(row * 9 + column);
                const uint8_t g = uint8_t(200 - r);
                const uint8_t b = uint8_t(r * 3);
                const uint8_t a = uint8_t(255 - r);
                c.png.rows[size_t(row)].insert(c.png.rows[size_t(row)].end(), {r, g, b, a});
                // File row 0 belongs in stored row 8, starting at byte (8 * 9 + 0) * 4 = 288.
                uint8_t* stored = &c.expected[size_t((8 - row) * 9 + column) * 4];
                stored[0] = a;
                stored[1] = r;
                stored[2] = g;
                stored[3] = b;
            }
        }
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = ImageFilePng(c.png);
        Texture2D* texture = MakeTexture();
        EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), false, false));
        ASSERT_NE(texture->GetPixelStore(), nullptr);
        EXPECT_EQ(texture->GetDataWidth(), c.png.width);
        EXPECT_EQ(texture->GetDataHeight(), c.png.height);
        EXPECT_EQ(texture->GetPixelStore()->GetFormat(), int32_t(TextureFormat::ARGB32));
        EXPECT_EQ(ImageFileStoreBytes(*texture), c.expected);
        Destroy(texture);
    }
}

// Four separate loads of one 2 x 2 RGBA file, each into a texture prepared differently, to show
// which properties of the old texture survive.
TEST_F(Texture2DImageFileTest, LoadsKeepAStoreOfTheRightShapeAndNeverCompress)
{
    ImageFileTestPng spec;
    spec.width = 2;
    spec.height = 2;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
    const std::vector<uint8_t> bytes = ImageFilePng(spec);

    Texture2D* texture = MakeFilledTexture(2, 2, int32_t(TextureFormat::ARGB32), Texture2D::kMipMapFlag);
    // Kept without a reference and used only for comparing addresses, never read after the load.
    const SharedTextureData* store = texture->GetPixelStore();
    EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), false, false));
    // Size and format already match, so the pixels go into the existing store.
    EXPECT_EQ(texture->GetPixelStore(), store);
    EXPECT_TRUE(texture->HasMipMap());
    // The mip chain was rebuilt from the new pixels.
    EXPECT_EQ(texture->GetPixelStore()->GetLevelCount(), 2);
    Destroy(texture);

    // Another size re-creates the texture, keeping its mip flag; non-readable discards on upload.
    texture = MakeFilledTexture(8, 8, int32_t(TextureFormat::RGB24), Texture2D::kMipMapFlag);
    // Size and format both differ from the file here, so the old store cannot be reused.
    EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), false, true));
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->ArePixelsDiscarded());
    Destroy(texture);

    // A compressed load on a device with S3TC gets its pixels uncompressed.
    Caps().hasS3TCCompression = 1;
    texture = MakeTexture();
    // Starts out as DXT5, so ending as ARGB32 proves the load chose the format rather than
    // inheriting it.
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::DXT5), 0, 1, 0));
    EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), true, false));
    EXPECT_EQ(texture->GetPixelStore()->GetFormat(), int32_t(TextureFormat::ARGB32));
    EXPECT_EQ(ImageFileStoreBytes(*texture)[0], 12); // alpha of the bottom-left pixel (9, 10, 11, 12)
    Destroy(texture);

    // The decoder's own compress path hands the pixels over as RGBA32 in a buffer of their own.
    texture = MakeTexture();
    uint8_t* buffer = nullptr;
    // With compression requested, the texture itself is set up as DXT5 while the decoded pixels
    // come back through the last argument. The caller owns that buffer.
    ASSERT_TRUE(DecodePNG(*texture, bytes.data(), bytes.size(), true, buffer));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(texture->GetPixelStore()->GetFormat(), int32_t(TextureFormat::DXT5));
    // 2 * 2 * 4 = 16 bytes, with the file's second row in front.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 16),
              std::vector<uint8_t>({9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
    MemFreeLabelled(buffer, kMemTexture);
    Destroy(texture);
}

// Encodes a texture, decodes the result and compares it with the same conversions done by blits,
// so the expected bytes need no knowledge of how 5- and 6-bit channels widen to 8 bits.
TEST_F(Texture2DImageFileTest, PngEncodingRoundTripsThe8BitExpansion)
{
    struct Case
    {
        TextureFormat format;
        int colorType;
    };

    const Case cases[] = {{TextureFormat::ARGB32, PNG_COLOR_TYPE_RGB_ALPHA},
                          {TextureFormat::RGB565, PNG_COLOR_TYPE_RGB}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        Texture2D* texture = MakeFilledTexture(5, 3, int32_t(c.format), 0, 7);
        dynamic_array<uint8_t> png(kMemTexture);
        // The second argument selects the file type: 0 gives PNG here, and 1 gives JPEG in the
        // JPEG test.
        ASSERT_TRUE(texture->EncodeTo(png, 0, 0));
        // Protects the index below: 8 + 4 + 4 + 8 + 1 = 25 bytes come before the colour type.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[25], c.colorType); // IHDR: 8 signature bytes, length, type, sides, depth, colour type

        // The 8-bit expansion is the conversion to the written layout (RGBA32 or RGB24), then to
        // ARGB32 as the decoder delivers it.
        PixelBufferRef source;
        ASSERT_TRUE(texture->GetWritablePixelBuffer(source, 0, 0));
        // RGB565 has no alpha to keep, so it passes through RGB24 and gains its 255 only in the
        // second blit.
        PixelBuffer written(5, 3, c.colorType == PNG_COLOR_TYPE_RGB ? TextureFormat::RGB24 : TextureFormat::RGBA32);
        PixelBufferRef::BlitImage(written, source, 0);
        PixelBuffer expected(5, 3, TextureFormat::ARGB32);
        PixelBufferRef::BlitImage(expected, written, 0);

        Texture2D* decoded = MakeTexture();
        EXPECT_TRUE(decoded->LoadImage(png.data(), png.size(), false, false));
        // Compares 60 bytes in one run, which relies on rows packed at 5 * 4 = 20 bytes.
        EXPECT_EQ(ImageFileStoreBytes(*decoded), std::vector<uint8_t>(expected.data, expected.data + 5 * 3 * 4));
        Destroy(decoded);
        Destroy(texture);
    }
}

// JPEG is lossy, so the image is two flat halves, red below and blue above, and only the outermost
// rows are compared, within a tolerance of 10. Swapped rows would exchange red and blue, far
// beyond that.
TEST_F(Texture2DImageFileTest, JpegRoundTripKeepsSizeAndRowOrder)
{
    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(texture->InitTexture(16, 16, int32_t(TextureFormat::ARGB32), 0, 1, 0));
    PixelBufferRef image;
    ASSERT_TRUE(texture->GetWritablePixelBuffer(image, 0, 0));
    for (int row = 0; row < 16; ++row)
    {
        for (int column = 0; column < 16; ++column)
        {
            // Rows are stepped by rowBytes rather than by width, and the bytes of a pixel are
            // alpha, red, green, blue.
            uint8_t* pixel = image.data + row * image.rowBytes + column * 4;
            const bool bottom = row < 8;
            pixel[0] = 255;
            pixel[1] = bottom ? 255 : 0;
            pixel[2] = 0;
            pixel[3] = bottom ? 0 : 255;
        }
    }
    dynamic_array<uint8_t> jpeg(kMemTexture);
    ASSERT_TRUE(texture->EncodeTo(jpeg, 1, 75));
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);

    Texture2D* decoded = MakeTexture();
    EXPECT_TRUE(decoded->LoadImage(jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(decoded->GetDataWidth(), 16);
    EXPECT_EQ(decoded->GetDataHeight(), 16);
    // An ASSERT because the offsets below count three bytes per pixel.
    ASSERT_EQ(decoded->GetPixelStore()->GetFormat(), int32_t(TextureFormat::RGB24));
    const std::vector<uint8_t> bytes = ImageFileStoreBytes(*decoded);
    for (int column = 0; column < 16; ++column)
    {
        SCOPED_TRACE(column);
        const uint8_t* bottom = &bytes[size_t(column) * 3];
        // Row 15 is the top; its first pixel starts at byte 15 * 16 * 3 = 720.
        const uint8_t* top = &bytes[size_t(15 * 16 + column) * 3];
        EXPECT_NEAR(bottom[0], 255, 10);
        EXPECT_NEAR(bottom[1], 0, 10);
        EXPECT_NEAR(bottom[2], 0, 10);
        EXPECT_NEAR(top[0], 0, 10);
        EXPECT_NEAR(top[1], 0, 10);
        EXPECT_NEAR(top[2], 255, 10);
    }
    Destroy(decoded);
    Destroy(texture);
}

TEST_F(Texture2DImageFileTest, EncodingFailuresAnswerFalseWithTheirReports)
{
    // Wider than the JPEG library's largest side: its error comes back as false.
    std::vector<uint8_t> wide(70000 * 3, 128);
    // A JPEG frame header holds each side in 16 bits, at most 65535, so 70000 cannot be written.
    const PixelBufferRef wideImage(70000, 1, 70000 * 3, TextureFormat::RGB24, wide.data());
    dynamic_array<uint8_t> out(kMemTexture);
    EXPECT_FALSE(EncodeJPEG(wideImage, out, 75));
    EXPECT_TRUE(out.empty());
    // The same pixels encode as PNG, which shows that the width alone made the JPEG fail.
    EXPECT_TRUE(EncodePNG(wideImage, out));

    Texture2D* texture = MakeTexture();
    ScopedReportCapture capture;
    // This texture was never given an image, so there is nothing to encode from.
    EXPECT_FALSE(texture->EncodeTo(out, 0, 0));
    EXPECT_TRUE(capture.HasReport("Unable to retrieve image reference"));
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::DXT5), 0, 1, 0));
    EXPECT_FALSE(texture->EncodeTo(out, 1, 75));
    EXPECT_TRUE(capture.HasReport(
        "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
    Destroy(texture);
}

// Compares the file on disk with what EncodePNG produces for the same image in memory.
TEST_F(Texture2DImageFileTest, WritePNGFileWritesTheEncodedBytes)
{
    const uint8_t pixels[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const PixelBufferRef image(2, 2, 6, TextureFormat::RGB24, const_cast<uint8_t*>(pixels));
    const std::string path = testing::TempDir() + "vorla-write-png-test.png";
    ASSERT_TRUE(WritePNGFile(image, path.c_str()));
    dynamic_array<uint8_t> expected(kMemTexture);
    ASSERT_TRUE(EncodePNG(image, expected));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // One byte more than expected, so that a file that is too long reads as a larger count instead
    // of passing as an exact match.
    std::vector<uint8_t> written(expected.size() + 1);
    const size_t read = std::fread(written.data(), 1, written.size(), file);
    std::fclose(file);
    // Removed before the assertions, so a mismatch does not leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(read, expected.size());
    EXPECT_EQ(0, std::memcmp(written.data(), expected.data(), read));
    // The folder is not there, so the file cannot be opened and the result must be false.
    EXPECT_FALSE(WritePNGFile(image, "/nonexistent-folder/x.png"));
}
} // namespace
