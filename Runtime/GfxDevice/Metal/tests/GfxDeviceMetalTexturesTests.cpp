/*
 * Checks how texture uploads, render surfaces and the shell's own textures end up as Metal
 * textures. Textures are found through their TextureID, and that shared map is what the tests look
 * into after each call: an upload fills it, a resolve redirects it and a destroyed surface leaves
 * it. Each recording texture keeps a list of the regions written to it, so tests can tell which
 * levels, faces and slices were filled and that a refused call wrote nothing. Ids handed to the
 * device are noted by the fixture and deleted before the device goes away.
 */
#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"
#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"
#include "Runtime/GfxDevice/Metal/MetalTextureFormats.h"
#include "Runtime/GfxDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace MetalTesting;

namespace
{
struct MetalTextureFixture : MetalDeviceFixture
{
    // Can also hold ids that never got a texture, such as 120 and 141, or whose surface is already
    // destroyed, such as 160. DeleteTexture is called for these as well.
    std::vector<TextureID> used;

    // Wraps an id at its first use, noting it for TearDown and passing it through unchanged.
    TextureID Id(TextureID id)
    {
        used.push_back(id);
        return id;
    }

    // The downcast relies on the recording shell making the textures. An id without one gives
    // null, so tests assert on the result before using it.
    RecordingTexture* TextureOf(TextureID id) { return static_cast<RecordingTexture*>(MetalTextureForID(id)); }

    void TearDown() override
    {
        // Has to come before the base TearDown, as deleting needs the device.
        for (TextureID id : used)
        {
            device->DeleteTexture(id);
        }
        MetalDeviceFixture::TearDown();
    }
};

// Makes bytes that step by 7 and wrap at 256: 1, 8, 15, and on to 253, then 4. As 7 is odd, a
// value returns only after 256 bytes, so shifted rows or swapped channels show up in a comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        bytes[i] = uint8_t(i * 7 + 1);
    }
    return bytes;
}

// Reads back a whole level as tightly packed rows. The size comes from the texture, but
// bytesPerPixel has to match its pixel format, or the row length is wrong.
std::vector<uint8_t> Level(const RecordingTexture& texture, uint32_t level, uint32_t bytesPerPixel)
{
    const uint32_t width = texture.LevelWidth(level);
    const uint32_t height = texture.LevelHeight(level);
    std::vector<uint8_t> bytes(size_t(width) * height * bytesPerPixel);
    Region region;
    region.size = Size{width, height, 1};
    texture.GetBytes(bytes.data(), size_t(width) * bytesPerPixel, region, level);
    return bytes;
}

TEST_F(MetalTextureFixture, TwoDimensionalUploadsPickTheirPixelFormatAndConvertLevels)
{
    struct Case
    {
        const char* what;
        TextureFormat format;
        int32_t colorSpace;
        PixelFormat pixelFormat;
        size_t bytesPerRow; // of level 0, 4 texels wide
    };

    // The row lengths are those of the uploaded format, not of the source: four RGB24 texels take
    // 4 * 4 = 16 bytes once widened, 4444 takes 4 * 2 = 8 and half floats 4 * 8 = 32. Metal wants
    // 0 for PVRTC, which has no plain rows.
    const Case cases[] = {
        {"RGB24 goes up as RGBA32", TextureFormat::RGB24, 0, kPixelFormatRGBA8Unorm, 16},
        {"ARGB4444 goes up as RGBA4444", TextureFormat::ARGB4444, 0, kPixelFormatABGR4Unorm, 8},
        {"RGBA32 in sRGB", TextureFormat::RGBA32, 1, kPixelFormatRGBA8Unorm_sRGB, 16},
        {"RGBAHalf as it is", TextureFormat::RGBAHalf, 0, kPixelFormatRGBA16Float, 32},
        {"PVRTC is measured by the interface", TextureFormat::PVRTC_RGBA4, 0, PixelFormat(166), 0},
    };
    TextureID id = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Sized for two levels, 4x4 and 2x2, packed one after the other.
        const std::vector<uint8_t> data = Pattern(UploadFaceBytes(c.format, 4, 4, 1, 2));
        device->UploadTexture2D(Id(id), 2, data.data(), int32_t(data.size()), 4, 4, int32_t(c.format), 2, 0, 0,
                                c.colorSpace);
        RecordingTexture* texture = TextureOf(id);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetPixelFormat(), c.pixelFormat);
        EXPECT_EQ(texture->GetMipmapLevelCount(), 2u);
        ASSERT_EQ(texture->GetReplaces().size(), 2u);
        EXPECT_EQ(texture->GetReplaces()[0].bytesPerRow, c.bytesPerRow);
        // Four rows to an image at level 0; for PVRTC this stays 0 as well.
        EXPECT_EQ(texture->GetReplaces()[0].bytesPerImage, c.bytesPerRow * 4);
        EXPECT_EQ(texture->GetReplaces()[1].region.size.width, 2u);
        EXPECT_EQ(texture->GetReplaces()[1].level, 1u);
        // Each case gets its own id, so the texture of the first one is still there under 100 for
        // the check after the loop.
        ++id;
    }

    // RGB24 texels keep their colour and gain alpha 255 on every level.
    const std::vector<uint8_t> level1 = Level(*TextureOf(100), 1, 4);
    const std::vector<uint8_t> rgb = Pattern(UploadFaceBytes(TextureFormat::RGB24, 4, 4, 1, 2));
    for (size_t texel = 0; texel < 4; ++texel)
    {
        // Level 1 starts after the 4 * 4 * 3 = 48 source bytes of level 0. Source texels are 3
        // bytes apart, uploaded ones 4.
        EXPECT_EQ(level1[texel * 4 + 0], rgb[48 + texel * 3 + 0]);
        EXPECT_EQ(level1[texel * 4 + 2], rgb[48 + texel * 3 + 2]);
        EXPECT_EQ(level1[texel * 4 + 3], 255);
    }

    // A zero size makes nothing.
    const std::vector<uint8_t> data(64);
    device->UploadTexture2D(Id(120), 2, data.data(), 64, 0, 4, int32_t(TextureFormat::RGBA32), 1, 0, 0, 0);
    EXPECT_EQ(MetalTextureForID(120), nullptr);
}

TEST_F(MetalTextureFixture, CubeFacesAndVolumeSlicesFillEveryLevel)
{
    // A PVRTC_RGBA4 cube of 256 with 9 levels uploads the 5 down to 16 x 16, on each face.
    const int32_t faceBytes = int32_t(UploadFaceBytes(TextureFormat::PVRTC_RGBA4, 256, 256, 1, 9));
    const std::vector<uint8_t> cube(size_t(faceBytes) * 6);
    device->UploadTextureCube(Id(130), cube.data(), int32_t(cube.size()), faceBytes, 256,
                              int32_t(TextureFormat::PVRTC_RGBA4), 9, 0, 0);
    RecordingTexture* texture = TextureOf(130);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureType(), kTextureTypeCube);
    EXPECT_EQ(texture->GetMipmapLevelCount(), 5u);
    // Five levels (256, 128, 64, 32, 16) on six faces make 30 writes; the last one is the smallest
    // level of face 5.
    ASSERT_EQ(texture->GetReplaces().size(), 30u);
    EXPECT_EQ(texture->GetReplaces().back().slice, 5u);
    EXPECT_EQ(texture->GetReplaces().back().region.size.width, 16u);

    // A 3D texture of depth 4 and 2 levels fills 4 + 2 slices, each at its own depth.
    const std::vector<uint8_t> volume = Pattern(UploadFaceBytes(TextureFormat::RGBA32, 2, 2, 4, 2));
    device->UploadTexture3D(Id(131), volume.data(), int32_t(volume.size()), 2, 2, 4, int32_t(TextureFormat::RGBA32), 2,
                            0);
    texture = TextureOf(131);
    ASSERT_NE(texture, nullptr);
    std::vector<uint32_t> depths;
    for (const RecordingTexture::ReplaceRecord& replace : texture->GetReplaces())
    {
        // Packs level and depth into one number, so level 1 at depth 1 reads 11. The depths stay
        // below 10, which keeps the numbers distinct.
        depths.push_back(replace.level * 10 + replace.region.origin.z);
    }
    EXPECT_EQ(depths, (std::vector<uint32_t>{0, 1, 2, 3, 10, 11}));
    float texel[4];
    texture->ReadTexel(0, 3, 0, 0, 0, texel);
    // A slice of level 0 takes 2 * 2 * 4 = 16 bytes, so slice 3 starts at byte 48, where the
    // pattern holds 337 - 256 = 81.
    EXPECT_FLOAT_EQ(texel[0], volume[48] / 255.0f);
}

// An upload that is too short must be refused as a whole, leaving the existing texture and its
// contents as they were. A sufficient one may replace the texture with another size.
TEST_F(MetalTextureFixture, UploadsRefuseShortDataAndReshapeTheirTexture)
{
    const TextureID id = Id(140);
    const std::vector<uint8_t> small = Pattern(4 * 4 * 4);
    device->UploadTexture2D(id, 2, small.data(), int32_t(small.size()), 4, 4, int32_t(TextureFormat::RGBA32), 1, 0, 0,
                            0);
    // Gives the id an anisotropy of 2, which is looked up again at the end, after its texture has
    // been replaced.
    device->SetTextureParams(id, 2, 1, 1, 2, false, 0);
    const std::vector<uint8_t> before = Level(*TextureOf(id), 0, 4);

    struct Case
    {
        const char* what;
        int32_t width, height, mips, given;
    };

    // A 4x4 RGBA32 level needs 64 bytes and the 2x2 level below it 16 more. So 63 fails for one
    // level, 64 fails for two, and the last case passes a null pointer with length 0.
    const Case refused[] = {
        {"one byte short", 4, 4, 1, 63},
        {"a second level missing", 4, 4, 2, 64},
        {"nothing", 4, 4, 1, 0},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        ScopedReportCapture capture;
        const std::vector<uint8_t> data(size_t(c.given), 0xEE);
        device->UploadTexture2D(id, 2, c.given > 0 ? data.data() : nullptr, c.given, c.width, c.height,
                                int32_t(TextureFormat::RGBA32), c.mips, 0, 0, 0);
        EXPECT_TRUE(capture.HasReport("refused"));
        EXPECT_EQ(Level(*TextureOf(id), 0, 4), before);
        EXPECT_EQ(TextureOf(id)->GetWidth(), 4u);
    }
    ScopedReportCapture capture;
    // Six faces of 4 * 4 * 4 = 64 bytes, less one byte: 383 in place of 384.
    const std::vector<uint8_t> shortCube(6 * 64 - 1);
    device->UploadTextureCube(Id(141), shortCube.data(), int32_t(shortCube.size()), 64, 4,
                              int32_t(TextureFormat::RGBA32), 1, 0, 0);
    EXPECT_TRUE(capture.HasReport("cube map upload refused"));
    // The id was new, so the refusal must also leave no empty texture behind.
    EXPECT_EQ(MetalTextureForID(141), nullptr);

    // Twice the size gives a texture of the new size; the sampling stays with the id.
    const std::vector<uint8_t> large = Pattern(8 * 8 * 4);
    device->UploadTexture2D(id, 2, large.data(), int32_t(large.size()), 8, 8, int32_t(TextureFormat::RGBA32), 1, 0, 0,
                            0);
    EXPECT_EQ(TextureOf(id)->GetWidth(), 8u);
    EXPECT_EQ(Level(*TextureOf(id), 0, 4), large);
    EXPECT_EQ(MetalTextureEntryForID(id)->sampling.anisotropy, 2);
}

TEST_F(MetalTextureFixture, SubUploadsWriteInsideTheirLevelOnly)
{
    const TextureID id = Id(150);
    // Three zeroed levels of 64, 16 and 4 bytes, so that a later non-zero byte can only come from
    // a partial upload.
    const std::vector<uint8_t> data(UploadFaceBytes(TextureFormat::RGBA32, 4, 4, 1, 3), 0);
    device->UploadTexture2D(id, 2, data.data(), int32_t(data.size()), 4, 4, int32_t(TextureFormat::RGBA32), 3, 0, 0, 0);

    struct Case
    {
        const char* what;
        int32_t level, x, y, width, height, given;
        bool written;
    };

    // The rectangle is measured against its own level. At level 0, 3 + 2 = 5 passes the width or
    // the height of 4; level 5 does not exist among three; a 2x2 rectangle needs 16 bytes and 15
    // are too few.
    const Case cases[] = {
        {"inside level 0", 0, 2, 1, 2, 2, 16, true},
        {"inside level 1", 1, 0, 0, 2, 2, 16, true},
        {"one texel past", 0, 3, 0, 2, 1, 8, false},
        {"below the top", 0, 0, 3, 1, 2, 8, false},
        {"a level the texture lacks", 5, 0, 0, 1, 1, 4, false},
        {"data shorter than the rectangle", 0, 0, 0, 2, 2, 15, false},
        {"negative origin", 0, -1, 0, 1, 1, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingTexture* texture = TextureOf(id);
        const size_t replaces = texture->GetReplaces().size();
        ScopedReportCapture capture;
        const std::vector<uint8_t> bytes(size_t(c.given), 0x7F);
        device->UploadTextureSubData2D(id, bytes.data(), c.given, c.level, c.x, c.y, c.width, c.height,
                                       int32_t(TextureFormat::RGBA32), 0);
        // A refusal must show twice, as a report and as no new write; an accepted upload adds
        // exactly one write and no report.
        EXPECT_EQ(texture->GetReplaces().size(), replaces + (c.written ? 1 : 0));
        EXPECT_EQ(capture.HasReport("refused"), !c.written);
    }
    const std::vector<uint8_t> level0 = Level(*TextureOf(id), 0, 4);
    // The first case starts at x = 2, y = 1, so that texel holds 0x7F while its left neighbour is
    // still 0.
    EXPECT_EQ(level0[(1 * 4 + 2) * 4], 0x7F);
    EXPECT_EQ(level0[(1 * 4 + 1) * 4], 0);
}

TEST(MetalTextureFormats, RenderTextureAndDepthFormats)
{
    // Numbers that have no colour form, including -1, must give the invalid format and not some
    // default.
    for (int32_t format : {1, 3, 10, 21, 22, -1})
    {
        EXPECT_EQ(MetalRenderTextureFormatFor(format, false), kPixelFormatInvalid) << format;
    }
    // The sRGB flag changes the result only where Metal has such a variant: the 8-bit formats
    // switch, while the half-float format further down stays the same.
    EXPECT_EQ(MetalRenderTextureFormatFor(0, false), kPixelFormatBGRA8Unorm);
    EXPECT_EQ(MetalRenderTextureFormatFor(0, true), kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(MetalRenderTextureFormatFor(7, true), kPixelFormatRGBA8Unorm_sRGB);
    EXPECT_EQ(MetalRenderTextureFormatFor(16, true), kPixelFormatR8Unorm_sRGB);
    EXPECT_EQ(MetalRenderTextureFormatFor(2, true), kPixelFormatRGBA16Float);
    EXPECT_EQ(MetalDepthFormatFor(0), kPixelFormatInvalid);
    // Depth format 1 has no stencil, so it gives no stencil format; the surface test below relies
    // on the same split.
    EXPECT_EQ(MetalStencilFormatFor(1), kPixelFormatInvalid);
    EXPECT_EQ(MetalTextureFormatFor(int32_t(TextureFormat::DXT1), false).pixelFormat, kPixelFormatInvalid);
    EXPECT_EQ(MetalTextureFormatFor(int32_t(TextureFormat::ETC2_RGBA8), true).pixelFormat, PixelFormat(179));
}

// The second texture of a surface depends on its kind: a multisampled colour surface gets a
// single-sampled resolve texture, a depth surface with stencil gets a separate stencil texture,
// and otherwise it is null.
TEST_F(MetalTextureFixture, RenderSurfacesPairTheirTargetWithAResolveOrStencilTexture)
{
    RenderSurfaceRef color = device->CreateRenderColorSurface(Id(160), 16, 8, 8, 0, 2, 0, 0);
    auto* record = static_cast<MetalSurfaceRecord*>(color);
    ASSERT_NE(record->primaryTexture, nullptr);
    // Eight samples were asked for, yet the record and its texture both say 4. Code that needs the
    // count has to read it from the record.
    EXPECT_EQ(record->samples, 4);
    EXPECT_EQ(record->primaryTexture->GetSampleCount(), 4u);
    EXPECT_EQ(record->primaryTexture->GetTextureType(), kTextureType2DMultisample);
    ASSERT_NE(record->secondaryTexture, nullptr);
    EXPECT_EQ(record->secondaryTexture->GetSampleCount(), 1u);
    EXPECT_EQ(record->secondaryTexture->GetTextureType(), kTextureType2D);
    EXPECT_EQ(MetalTextureForID(160), record->primaryTexture);

    RenderSurfaceRef mipped = device->CreateRenderColorSurface(Id(161), 16, 8, 1, 0, 2, 7, kMetalSurfaceMipChain);
    // A full chain for 16x8 is 16, 8, 4, 2 and 1 wide, so five levels.
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(mipped)->primaryTexture->GetMipmapLevelCount(), 5u);
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(mipped)->secondaryTexture, nullptr);

    struct DepthCase
    {
        int32_t depthFormat;
        bool stencil;
    };

    for (const DepthCase& c : {DepthCase{1, false}, DepthCase{2, true}})
    {
        SCOPED_TRACE(c.depthFormat);
        RenderSurfaceRef depth = device->CreateRenderDepthSurface(0, 16, 8, 1, 2, c.depthFormat, 0);
        auto* depthRecord = static_cast<MetalSurfaceRecord*>(depth);
        ASSERT_NE(depthRecord->primaryTexture, nullptr);
        EXPECT_EQ(depthRecord->primaryTexture->GetPixelFormat(), kPixelFormatDepth32Float);
        EXPECT_EQ(depthRecord->secondaryTexture != nullptr, c.stencil);
        if (c.stencil)
        {
            EXPECT_EQ(depthRecord->secondaryTexture->GetPixelFormat(), kPixelFormatStencil8);
        }
        // Takes the reference itself and sets it to null, so the caller is not left with a
        // dangling pointer.
        device->DestroyRenderSurface(depth);
        EXPECT_EQ(depth, nullptr);
    }

    // Formats without a colour form and dummy surfaces have no textures.
    RenderSurfaceRef noFormat = device->CreateRenderColorSurface(0, 16, 8, 1, 0, 3, 1, 0);
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(noFormat)->primaryTexture, nullptr);
    RenderSurfaceRef dummy = device->CreateRenderColorSurface(Id(162), 16, 8, 1, 0, 2, 0, kMetalSurfaceDummy);
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(dummy)->primaryTexture, nullptr);
    EXPECT_EQ(dummy->flags, kMetalSurfaceDummy);
    // The id passed in is dropped: the dummy record carries 0, and 162 stays without a texture.
    EXPECT_EQ(dummy->textureID, 0);
    EXPECT_EQ(MetalTextureForID(162), nullptr);

    // A back-buffer surface is not the device's to destroy.
    RenderSurfaceRef backBuffer = device->GetBackBufferColorSurface();
    device->DestroyRenderSurface(backBuffer);
    // The reference is left as it was here, unlike after destroying a surface the device made.
    EXPECT_EQ(backBuffer, device->GetBackBufferColorSurface());

    device->DestroyRenderSurface(color);
    EXPECT_EQ(MetalTextureForID(160), nullptr);
    // Goes through pointers to the local variables, since destroying writes to the reference it is
    // given.
    for (RenderSurfaceRef* surface : {&mipped, &noFormat, &dummy})
    {
        device->DestroyRenderSurface(*surface);
    }
}

TEST_F(MetalTextureFixture, AClearedMultisampleSurfaceResolvesAndReadsBack)
{
    RenderSurfaceRef color = device->CreateRenderColorSurface(Id(170), 8, 4, 8, 0, 2, 0, 0);
    RenderSurfaceRef resolved = device->CreateRenderColorSurface(Id(171), 8, 4, 1, 0, 2, 0, 0);
    RenderTargetBinding binding;
    binding.color[0] = color;
    binding.colorCount = 1;
    device->SetRenderTargets(binding);
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kClearColor, red, 1.0f, 0);

    uint8_t pixels[2 * 2 * 4] = {};
    GfxReadbackImage image;
    image.pixels = pixels;
    image.width = 2;
    image.height = 2;
    image.rowBytes = 8;
    // The bound surface is multisampled and cannot be copied out directly, so correct pixels here
    // mean that the clear was resolved first.
    ASSERT_TRUE(device->ReadbackTexture(image, 0, 0, 2, 2, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{255, 0, 0, 255}));

    // Resolving hands the filled resolve texture to the destination and its id.
    device->ResolveColorSurface(color, resolved);
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(resolved)->primaryTexture,
              static_cast<MetalSurfaceRecord*>(color)->secondaryTexture);
    EXPECT_EQ(MetalTextureForID(171), static_cast<MetalSurfaceRecord*>(color)->secondaryTexture);
    float texel[4];
    static_cast<RecordingTexture*>(MetalTextureForID(171))->ReadTexel(0, 0, 7, 3, 0, texel);
    EXPECT_FLOAT_EQ(texel[0], 1.0f);
    // Moves rendering off the multisampled surface before it is destroyed, so no bound target
    // points to a dead record.
    BindBackBuffer();
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(resolved);
}

TEST_F(MetalTextureFixture, ShellTexturesGetAnIdThroughTheirRecord)
{
    MetalSurfaceRecord* record = CreateDummySurfaceMetal(true, MetalSurfaceSize{8, 8, 1, 1});
    EXPECT_TRUE(record->backBuffer);
    EXPECT_EQ(record->textureID, 0);
    TextureDescriptor desc;
    Texture* drawable = shell->GetDevice().NewTextureWithDescriptor(desc);
    // The record starts with id 0 and gets a real one on this first request. Asking again with the
    // same texture must return the same id, or each frame would use up another.
    const TextureID id = MetalSurfaceTextureID(record, drawable);
    EXPECT_NE(id, 0);
    // The id came from the device and not through Id(), so it is noted by hand for TearDown.
    used.push_back(id);
    EXPECT_EQ(MetalTextureForID(id), drawable);
    EXPECT_EQ(MetalSurfaceTextureID(record, drawable), id);
    drawable->Release();
    DestroySurfaceRecordMetal(record);
}

TEST_F(MetalTextureFixture, TheShellsSurfacesWrapItsTexturesAndMakeTheirDepth)
{
    ShellSurfaceBackend& backend = GetMetalShellSurfaces();
    TextureDescriptor desc;
    desc.width = 16;
    desc.height = 8;
    Texture* drawable = shell->GetDevice().NewTextureWithDescriptor(desc);
    ShellColorObjects objects;
    objects.texture = drawable;
    VorlaSurfaceDesc size;
    size.width = 16;
    size.height = 8;
    RenderSurfaceBase* color = backend.CreateColorSurface(nullptr, true, objects, size);
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->backBuffer);
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(color)->primaryTexture, drawable);
    // One reference is the test's own from creating the texture, the second is held by the
    // surface.
    EXPECT_EQ(drawable->RetainCount(), 2);
    // Updated in place with the next drawable.
    Texture* next = shell->GetDevice().NewTextureWithDescriptor(desc);
    objects.texture = next;
    // Passing the existing surface updates it and returns the same record, so pointers to it stay
    // valid. It lets go of the old drawable, whose count falls back to 1.
    EXPECT_EQ(backend.CreateColorSurface(color, true, objects, size), color);
    EXPECT_EQ(drawable->RetainCount(), 1);

    // Unlike the colour surface, it is given no texture, only a size, and so has to make its own.
    RenderSurfaceBase* depth = backend.CreateDepthSurface(nullptr, true, 0, 0, size);
    ASSERT_NE(static_cast<MetalSurfaceRecord*>(depth)->primaryTexture, nullptr);
    EXPECT_EQ(static_cast<MetalSurfaceRecord*>(depth)->primaryTexture->GetPixelFormat(), kPixelFormatDepth32Float);
    backend.DestroySurface(color);
    backend.DestroySurface(depth);
    // Destroying the surface gave back its hold on the second drawable; the one left is the
    // test's, and the releases below drop both.
    EXPECT_EQ(next->RetainCount(), 1);
    drawable->Release();
    next->Release();
}
} // namespace
