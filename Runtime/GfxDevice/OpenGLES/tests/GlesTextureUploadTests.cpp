/*
 * Checks the GLES texture format lookups and drives the upload functions against a live GL
 * context. The upload tests take an id from the fixture, pass source bytes to the uploader, then
 * judge the outcome by framebuffer read-back, by counted or recorded GL calls, or by captured
 * report text. Capability flags and the function table gGles are shared state, so a test that
 * alters them has to put them back. Ids are remembered by the fixture and their textures deleted
 * in TearDown, which lets the next test begin with the same numbers.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstring>
#include <vector>

namespace
{
// Restores a capability byte the test injected.
class UploadScopedCap
{
public:
    // Both members are initialised before the body runs, so m_Saved holds the value from before
    // the overwrite.
    UploadScopedCap(uint8_t& flag, uint8_t value)
        : m_Flag(flag)
        , m_Saved(flag)
    {
        flag = value;
    }

    ~UploadScopedCap() { m_Flag = m_Saved; }

private:
    // Held by reference, so the flag must outlive this object. Nested instances on one flag unwind
    // correctly because locals are destroyed in reverse order.
    uint8_t& m_Flag;
    uint8_t m_Saved;
};

class GlesTextureUpload : public GlesTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the id map is initialised before any test asks for an
        // id.
        GlesTest::SetUp();
        GetTextureIdMap().Initialize();
    }

    void TearDown() override
    {
        // Runs for ids whose upload was refused as well, since NewId records an id before anything
        // is uploaded to it.
        for (TextureID id : m_Ids)
        {
            DeleteTextureGLES(id);
        }
    }

    TextureID NewId()
    {
        // The size is read before the push, so ids run 900000, 900001 and so on. googletest builds
        // a new fixture per test, so numbering restarts each time and relies on TearDown having
        // removed the earlier textures.
        m_Ids.push_back(TextureID(900000 + int(m_Ids.size())));
        return m_Ids.back();
    }

    // The RGBA8 pixels of a level (or cube face) of the texture, read through a framebuffer.
    static std::vector<uint8_t> ReadTexture(TextureID id, uint32_t target, int level, int width, int height)
    {
        GLuint framebuffer = 0;
        gGles.glGenFramebuffers(1, &framebuffer);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // An id with no GL texture looks up as 0, which attaches nothing and makes the
        // completeness check below fail.
        gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, GetTextureIdMap().Lookup(id), level);
        // The 0xCD fill keeps a read that wrote nothing from passing as a black or zeroed texture.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void.
        EXPECT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // Pack alignment is context state. At 1 the rows are tightly packed whatever was set
        // before; an alignment of 8 would pad rows of odd width.
        gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGles.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gGles.glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    // Queries whichever texture is bound to the target, not a given id, so callers depend on the
    // preceding upload leaving its texture bound. The result stays -1 if GL rejects the query.
    static GLint TexParameter(uint32_t target, GLenum name)
    {
        GLint value = -1;
        gGles.glGetTexParameteriv(target, name, &value);
        return value;
    }

    std::vector<TextureID> m_Ids;
};

// Repeats one pixel's bytes count times. The pixel may have any byte length, so two-byte formats
// work as well as four-byte ones.
std::vector<uint8_t> UploadRepeat(const std::vector<uint8_t>& pixel, int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
    {
        data.insert(data.end(), pixel.begin(), pixel.end());
    }
    return data;
}
} // namespace

TEST(GlesTextureFormatTables, UsableLevelsMinimumSizesAndFormats)
{
    struct LevelCase
    {
        TextureFormat format;
        int expected;
    };

    // Expected counts for a 256 x 256 chain of nine levels. PVRTC_RGBA4 stops at an 8-texel edge
    // (256, 128, 64, 32, 16, 8, so 6), PVRTC_RGB2 at 16, DXT5 and ETC2 at 4, and RGBA32 at 2.
    const LevelCase levelCases[] = {
        {TextureFormat::PVRTC_RGBA4, 6}, {TextureFormat::PVRTC_RGB2, 5}, {TextureFormat::DXT5, 7},
        {TextureFormat::ETC2_RGBA8, 7},  {TextureFormat::RGBA32, 8},
    };
    for (const LevelCase& entry : levelCases)
    {
        EXPECT_EQ(GetGLUsableMipCount(kGlesTexDim2D, GetGLTextureFormat(entry.format, false), 256, 256, 1, 9),
                  entry.expected)
            << int(entry.format);
    }
    EXPECT_EQ(GetGLUsableMipCount(kGlesTexDim2D, GL_RGBA8, 256, 256, 1, 1), 1);
    // A short chain keeps its levels above the minimum edge.
    EXPECT_EQ(GetGLUsableMipCount(kGlesTexDim2D, GL_RGBA8, 256, 256, 1, 3), 3);
    // The longer edge decides: 16 x 8, 8 x 4 and 4 x 2 count because their longer edge is at least
    // 4, while 2 x 1 is dropped.
    EXPECT_EQ(GetGLUsableMipCount(kGlesTexDim2D, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, 8, 1, 4), 3);
    // The same PVRTC block format needs 16 texels on a cube but 8 on a 2D texture.
    EXPECT_EQ(GetGLFormatMinMipSize(kGlesTexDimCube, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG), 16);
    EXPECT_EQ(GetGLFormatMinMipSize(kGlesTexDim2D, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT), 8);

    // sRGB variants answer as their linear counterparts.
    EXPECT_TRUE(IsCompressedGLFormat(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR));
    EXPECT_TRUE(IsCompressedGLFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT));
    EXPECT_FALSE(IsCompressedGLFormat(GL_RGBA8));
    EXPECT_EQ(GetTextureFormatOfGL(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT), TextureFormat::DXT5);
    EXPECT_EQ(GetTextureFormatOfGL(GL_ETC1_RGB8_OES), TextureFormat::ETC_RGB4);
    EXPECT_EQ(GetTextureFormatOfGL(GL_COMPRESSED_RGBA_ASTC_8x8_KHR), TextureFormat::ASTC_RGB_8x8);
    EXPECT_EQ(GetTextureFormatOfGL(GL_RGB565), TextureFormat::RGB565);
    // An unknown GL enum falls back to RGBA32, whereas a texture format with no GL equivalent
    // gives 0 in the other direction.
    EXPECT_EQ(GetTextureFormatOfGL(0x1234), TextureFormat::RGBA32);
    EXPECT_EQ(GetGLTextureFormat(TextureFormat::ASTC_RGBA_12x12, false), uint32_t(GL_COMPRESSED_RGBA_ASTC_12x12_KHR));
    EXPECT_EQ(GetGLTextureFormat(TextureFormat::YUY2, false), 0u);
}

// Each source format reads back as the pixels it describes.
TEST_F(GlesTextureUpload, PlainFormatsReadBackTheirPixels)
{
    struct PixelCase
    {
        TextureFormat format;
        std::vector<uint8_t> source;
        std::vector<uint8_t> expected;
    };

    // Source bytes are in memory order, so ARGB32 {40, 10, 20, 30} has alpha 40 and reads back as
    // {10, 20, 30, 40}. The 16-bit cases use all ones or all zeros, which expand to exactly 255 or
    // 0 under any rounding; RGB565 has no alpha and reads back 255.
    const PixelCase cases[] = {
        {TextureFormat::RGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {TextureFormat::ARGB32, {40, 10, 20, 30}, {10, 20, 30, 40}},
        {TextureFormat::BGRA32, {30, 20, 10, 40}, {10, 20, 30, 40}},
        {TextureFormat::RGB565, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {TextureFormat::RGB565, {0x00, 0x00}, {0, 0, 0, 255}},
        {TextureFormat::RGBA4444, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {TextureFormat::RGBA4444, {0x00, 0x00}, {0, 0, 0, 0}},
        {TextureFormat::ARGB4444, {0xFF, 0xFF}, {255, 255, 255, 255}},
    };
    for (const PixelCase& entry : cases)
    {
        const TextureID id = NewId();
        const std::vector<uint8_t> data = UploadRepeat(entry.source, 8 * 8);
        ASSERT_TRUE(
            UploadTextureGLES(id, kGlesTexDim2D, entry.format, data.data(), data.size(), data.size(), 8, 8, 1, 1, 0));
        EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR)) << int(entry.format);
        EXPECT_EQ(ReadTexture(id, GL_TEXTURE_2D, 0, 8, 8), UploadRepeat(entry.expected, 64)) << int(entry.format);
    }
}

TEST_F(GlesTextureUpload, CubeFacesUploadInOrderWithAllTheirLevels)
{
    // Two levels per face (4 x 4 and 2 x 2), face f coloured f * 40.
    std::vector<uint8_t> data;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t value = uint8_t(face * 40);
        // Each face holds 16 texels of level 0 followed by 4 of level 1, which is 20 * 4 = 80
        // bytes. That is the per-face size passed to the upload, against 480 bytes in total.
        const std::vector<uint8_t> faceData = UploadRepeat({value, value, value, 255}, 16 + 4);
        data.insert(data.end(), faceData.begin(), faceData.end());
    }
    CountingGlesTable counting;
    const TextureID id = NewId();
    ASSERT_TRUE(
        UploadTextureGLES(id, kGlesTexDimCube, TextureFormat::RGBA32, data.data(), data.size(), 80, 4, 4, 1, 2, 0));
    // Six faces times two levels, one call each.
    EXPECT_EQ(counting.Calls(GlesEntry::glTexSubImage2D), 12);
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t value = uint8_t(face * 40);
        // Level 1 is read because it sits at the end of each face's data: a wrong face stride or
        // level offset would show another face's grey.
        EXPECT_EQ(ReadTexture(id, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 1, 2, 2),
                  UploadRepeat({value, value, value, 255}, 4))
            << face;
    }
}

TEST_F(GlesTextureUpload, CompressedStorageKeepsOnlyTheUsableLevels)
{
    if (!Caps().supportsTextureFormat[int(TextureFormat::DXT5)])
    {
        GTEST_SKIP() << "no S3TC on this driver";
    }
    const TextureID id = NewId();
    const std::vector<uint8_t> data(GetMipLevelsSize(256, 256, TextureFormat::DXT5, 9), 0);
    ASSERT_TRUE(UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::DXT5, data.data(), data.size(), data.size(), 256,
                                  256, 1, 9, 0));
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
    // Storage is allocated for all nine levels, but sampling is capped at level 6, where 256 >> 6
    // = 4 is the last full block edge.
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS), 9);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 6);
}

// Mesa samples no PVRTC: every level, those below the 8 x 8 blocks included, holds the decoder's output.
TEST_F(GlesTextureUpload, PvrtcIsDecompressedWithOneWarning)
{
    // The decompression path is taken only when the driver lacks the format, so the test means
    // nothing otherwise.
    ASSERT_FALSE(Caps().supportsTextureFormat[int(TextureFormat::PVRTC_RGBA4)]);
    const int levels = 6; // 32 x 32 down to 1 x 1
    std::vector<uint8_t> data(GetMipLevelsSize(32, 32, TextureFormat::PVRTC_RGBA4, levels));
    // Since 37 is odd, the byte pattern repeats only every 256 bytes, so neighbouring blocks
    // differ and a misplaced level is visible.
    for (size_t i = 0; i < data.size(); ++i)
    {
        data[i] = uint8_t(i * 37 + 11);
    }
    const TextureID id = NewId();
    // Results leave the lambda through this variable because an ASSERT inside it would return from
    // the lambda alone.
    bool uploaded = false;
    const std::string log = CaptureReports(
        [&]
        {
            uploaded = UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::PVRTC_RGBA4, data.data(), data.size(),
                                         data.size(), 32, 32, 1, levels, 0);
        });
    ASSERT_TRUE(uploaded);
    // One warning for the whole texture, not one for each of its levels.
    EXPECT_EQ(CountOccurrences(log, "WARNING: PVRTC texture format is not supported, decompressing texture\n"), 1u);
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));

    const uint8_t* level = data.data();
    for (int l = 0; l < 5; ++l) // RGBA8 storage keeps levels down to 2 x 2
    {
        const int side = 32 >> l;
        // Levels smaller than 8 x 8 are decoded at 8 x 8 and then cropped to their top-left
        // corner.
        const int decoded = std::max(side, 8);
        std::vector<uint8_t> full(size_t(decoded) * decoded * 4);
        const uint32_t bytes = GetImageSize(side, side, TextureFormat::PVRTC_RGBA4);
        ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGBA4, decoded, decoded, level, bytes, decoded,
                                                  decoded, full.data()));
        std::vector<uint8_t> expected;
        for (int row = 0; row < side; ++row)
        {
            // For side 4 and decoded 8, row 1 copies bytes 32 to 48 of the decoded image.
            expected.insert(expected.end(), full.begin() + row * decoded * 4,
                            full.begin() + (row * decoded + side) * 4);
        }
        EXPECT_EQ(ReadTexture(id, GL_TEXTURE_2D, l, side, side), expected) << "level " << l;
        // The source advances by the level's compressed size, which must match how the chain was
        // measured by GetMipLevelsSize.
        level += bytes;
    }
}

TEST_F(GlesTextureUpload, UnhandledDecompressionUploadsZeros)
{
    ASSERT_FALSE(Caps().supportsTextureFormat[int(TextureFormat::ATC_RGBA8)]);
    // A non-zero fill, so zeros in the read-back can't be the source bytes passed through.
    const std::vector<uint8_t> data(GetImageSize(8, 8, TextureFormat::ATC_RGBA8), 0xAB);
    const TextureID id = NewId();
    CaptureReports(
        [&]
        {
            EXPECT_TRUE(UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::ATC_RGBA8, data.data(), data.size(),
                                          data.size(), 8, 8, 1, 1, 0));
        });
    EXPECT_EQ(ReadTexture(id, GL_TEXTURE_2D, 0, 8, 8), std::vector<uint8_t>(8 * 8 * 4, 0));
}

TEST_F(GlesTextureUpload, ShortDataIsRefusedBeforeAnyGLCall)
{
    // The 1 x 1 level is never uploaded, so the four levels above it are what must be there.
    const std::vector<uint8_t> data(GetMipLevelsSize(16, 16, TextureFormat::RGBA32, 4) - 1, 7);
    const TextureID id = NewId();
    CountingGlesTable counting;
    // Starts as true so that the later check proves the upload itself returned false.
    bool uploaded = true;
    const std::string log = CaptureReports(
        [&]
        {
            uploaded = UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::RGBA32, data.data(), data.size(),
                                         data.size(), 16, 16, 1, 5, 0);
            // A 4 x 4 RGBA32 rectangle needs 64 bytes and 63 are offered, which yields the second
            // refusal in the log.
            EXPECT_FALSE(UploadTextureSubDataGLES(id, TextureFormat::RGBA32, data.data(), 63, 0, 0, 0, 4, 4, 0));
        });
    EXPECT_FALSE(uploaded);
    EXPECT_EQ(CountOccurrences(log, "Texture upload refused"), 2u);
    EXPECT_EQ(counting.Calls(GlesEntry::glGenTextures), 0);
    EXPECT_EQ(counting.Calls(GlesEntry::glTexStorage2D), 0);
    EXPECT_EQ(counting.Calls(GlesEntry::glTexSubImage2D), 0);
    // A refused upload must leave the id without a GL name.
    EXPECT_EQ(GetTextureIdMap().Lookup(id), 0u);
}

TEST_F(GlesTextureUpload, ReuploadOfAnotherSizeMakesNewStorage)
{
    const TextureID id = NewId();
    const std::vector<uint8_t> first = UploadRepeat({1, 2, 3, 4}, 16 * 16);
    ASSERT_TRUE(UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::RGBA32, first.data(), first.size(), first.size(),
                                  16, 16, 1, 1, 0));
    const std::vector<uint8_t> second = UploadRepeat({9, 8, 7, 6}, 8 * 4);
    ASSERT_TRUE(UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::RGBA32, second.data(), second.size(), second.size(),
                                  8, 4, 1, 1, 0));
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTexture(id, GL_TEXTURE_2D, 0, 8, 4), second);

    // A sub-rectangle lands inside the new storage.
    const std::vector<uint8_t> patch = UploadRepeat({50, 60, 70, 80}, 4);
    // Places a 2 x 2 patch at x 2, y 1. Its bytes are in ARGB order, so {50, 60, 70, 80} is stored
    // as {60, 70, 80, 50}.
    ASSERT_TRUE(UploadTextureSubDataGLES(id, TextureFormat::ARGB32, patch.data(), patch.size(), 2, 1, 0, 2, 2, 0));
    const std::vector<uint8_t> read = ReadTexture(id, GL_TEXTURE_2D, 0, 8, 4);
    // Texel (2, 1) of an 8-wide image is index 10, so bytes 40 to 44 are compared.
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + (1 * 8 + 2) * 4, read.begin() + (1 * 8 + 3) * 4),
              (std::vector<uint8_t>{60, 70, 80, 50}));
}

namespace
{
// Kept at namespace scope because a plain GL function pointer can't carry captured state.
GLenum gUploadSeenTexImageFormat = 0;

// Takes the place of glTexImage2D, so its signature and calling convention must match. It creates
// no image, leaving nothing to read back.
void GL_APIENTRY UploadRecordTexImage2D(GLenum, GLint, GLint internalFormat, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                        const void*)
{
    gUploadSeenTexImageFormat = GLenum(internalFormat);
}
} // namespace

TEST_F(GlesTextureUpload, SrgbAndUnsizedFormatsReachGL)
{
    GfxDeviceCapsGLES& gles = Caps().gles;
    {
        const UploadScopedCap srgb(gles.hasSRGB, 1);
        EXPECT_EQ(GetGLTextureFormat(TextureFormat::RGBA32, true), gles.srgbAlphaFormat);
        EXPECT_EQ(GetGLTextureFormat(TextureFormat::RGBA32, false), uint32_t(GL_RGBA8));
    }
    // Without sized formats and texture storage, the upload goes through glTexImage2D with the
    // unsized GL_RGBA instead of GL_RGBA8.
    const UploadScopedCap sized(gles.hasSizedTextureFormats, 0);
    const UploadScopedCap storage(gles.hasTextureStorage, 0);
    const auto saved = gGles.glTexImage2D;
    gGles.glTexImage2D = UploadRecordTexImage2D;
    const std::vector<uint8_t> data(4 * 4 * 4, 0);
    const TextureID id = NewId();
    UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::RGBA32, data.data(), data.size(), data.size(), 4, 4, 1, 1, 0);
    // The real entry goes back before TearDown and later tests use the table.
    gGles.glTexImage2D = saved;
    EXPECT_EQ(gUploadSeenTexImageFormat, GLenum(GL_RGBA));
}

// A converted texture taller than one scratch band: every band lands at its own rows.
TEST_F(GlesTextureUpload, ConvertedUploadsKeepEveryRowAcrossBands)
{
    constexpr int kWidth = 1024; // 4 KiB rows: 64 rows a band
    // 150 rows split into bands of 64, 64 and 22, so a partial last band is covered too.
    constexpr int kHeight = 150;
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> expected(source.size());
    for (size_t pixel = 0; pixel < source.size() / 4; ++pixel)
    {
        // Alpha carries the row number, 0 to 149, without wrapping. It is what exposes a misplaced
        // band: red repeats on every row (1024 * 7 is a multiple of 256) and green on every second
        // row, so both look the same 64 rows apart.
        const uint8_t a = uint8_t(pixel / kWidth);
        const uint8_t r = uint8_t(pixel * 7);
        const uint8_t g = uint8_t(pixel >> 3);
        const uint8_t b = 200;
        const uint8_t argb[4] = {a, r, g, b};
        const uint8_t rgba[4] = {r, g, b, a};
        std::memcpy(&source[pixel * 4], argb, 4);
        std::memcpy(&expected[pixel * 4], rgba, 4);
    }
    const TextureID id = NewId();
    ASSERT_TRUE(UploadTextureGLES(id, kGlesTexDim2D, TextureFormat::ARGB32, source.data(), source.size(), source.size(),
                                  kWidth, kHeight, 1, 1, 0));
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTexture(id, GL_TEXTURE_2D, 0, kWidth, kHeight), expected);
}
