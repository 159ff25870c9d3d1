/*
 * Checks render textures against a device that records its calls, so results are read from surface
 * fields, the device's current targets and the call log instead of pixels. Most tests make an
 * uncreated texture, adjust it, then let Create or SetActive build its surfaces. Settings are open
 * to change before that point and refused after it. Capabilities, the active target and the colour
 * space are state outside the texture, and the tests set them up as they need.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/ReadPixelsTargets.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using RenderTextureTest = RenderTextureDeviceTest;

// Create either shrinks a size that the device cannot hold or fails with a message. A power-of-two
// size is halved until it fits, with 4 as the smallest side: 2048 x 8 at a limit of 512 becomes
// 512 x 4, not 512 x 2. A size of 1000 x 1000 is refused instead of shrunk, and a limit of 3 is
// below the smallest side, so even 4 x 4 fails.
TEST_F(RenderTextureTest, CreateChecksTheSizeAgainstTheDevice)
{
    struct Case
    {
        int32_t maxSize;
        int32_t width;
        int32_t height;
        int32_t dimension;
        const char* error; // none: created
        int32_t createdWidth;
        int32_t createdHeight;
    };

    const Case cases[] = {
        {512, 1000, 1000, 2, "RenderTexture.Create failed: requested size is too large.", 0, 0},
        {512, 1024, 1024, 2, nullptr, 512, 512},
        {512, 2048, 8, 2, nullptr, 512, 4},
        {3, 4, 4, 2, "RenderTexture.Create failed: maxRenderTextureSize is too small", 0, 0},
        {512, 64, 32, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0,
         0},
        {512, 0, 16, 2, "RenderTexture.Create failed: width & height must be larger than 0", 0, 0},
    };
    for (const Case& item : cases)
    {
        Caps().maxRenderBufferSize = item.maxSize;
        RenderTexture* texture = MakeRenderTexture(item.width, item.height);
        texture->SetWidth(item.width); // after-load made a width of 0 into 1
        // Dimension 4 is a cube map, which needs equal power-of-two sides; 64 x 32 breaks that
        // rule although both sides fit the device.
        texture->SetDimension(item.dimension);
        ScopedReportCapture capture;
        const bool created = texture->Create();
        EXPECT_EQ(created, item.error == nullptr) << item.width << "x" << item.height;
        if (item.error != nullptr)
        {
            EXPECT_TRUE(capture.HasReport(item.error)) << item.error;
            // A failed Create must not leave one of the two surfaces behind.
            EXPECT_EQ(texture->GetColorSurface(), nullptr);
            EXPECT_EQ(texture->GetDepthSurface(), nullptr);
        }
        else
        {
            EXPECT_EQ(texture->GetWidth(), item.createdWidth);
            EXPECT_EQ(texture->GetHeight(), item.createdHeight);
            ASSERT_NE(texture->GetColorSurface(), nullptr);
            EXPECT_EQ(texture->GetColorSurface()->width, item.createdWidth);
            // The texel size follows the size that was created: 1024 shrunk to 512 gives 1/512,
            // not 1/1024.
            EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / float(item.createdWidth));
        }
        Destroy(texture);
    }
}

// A refused setter reports and leaves the old value. Values outside the allowed set are refused at
// any time, and valid ones are refused once the surfaces exist. The same 3 samples are tried on a
// created and on an uncreated texture, and both must report the invalid value.
TEST_F(RenderTextureTest, SettersRefuseOnceCreated)
{
    struct Case
    {
        const char* what;
        bool create;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*set)(RenderTexture&);
        const char* message;
    };

    const Case cases[] = {
        {"anti-aliasing 3", true, [](RenderTexture& t) { t.SetAntiAliasing(3); },
         "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {"anti-aliasing 3 uncreated", false, [](RenderTexture& t) { t.SetAntiAliasing(3); },
         "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {"anti-aliasing 4", true, [](RenderTexture& t) { t.SetAntiAliasing(4); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {"width", true, [](RenderTexture& t) { t.SetWidth(128); }, "Can't resize already created RenderTexture"},
        {"depth format", true, [](RenderTexture& t) { t.SetDepthFormat(1); },
         "Can't change depth format of already created RenderTexture"},
        {"depth format 3", false, [](RenderTexture& t) { t.SetDepthFormat(3); }, "Invalid DepthBufferFormat!"},
        {"color format 22", false, [](RenderTexture& t) { t.SetColorFormat(22); }, "Invalid RenderTextureFormat!"},
        {"sRGB", true, [](RenderTexture& t) { t.SetSRGB(true); },
         "Can't change sRGB mode of already created RenderTexture"},
    };
    for (const Case& item : cases)
    {
        RenderTexture* texture = MakeRenderTexture();
        if (item.create)
        {
            ASSERT_TRUE(texture->Create());
        }
        ScopedReportCapture capture;
        item.set(*texture);
        EXPECT_TRUE(capture.HasReport(item.message)) << item.what;
        // These are the values a new test texture starts with, so they hold whichever setter the
        // case called.
        EXPECT_EQ(texture->GetWidth(), 256) << item.what;
        EXPECT_EQ(texture->GetAntiAliasing(), 1) << item.what;
        EXPECT_EQ(texture->GetDepthFormat(), 2) << item.what;
        Destroy(texture);
    }

    // Value rules before creation.
    RenderTexture* texture = MakeRenderTexture();
    // The project colour space decides whether an sRGB request sticks: in gamma space it is
    // dropped without a change to the texture, in linear space it is kept. The setting is global
    // and is cleared again afterwards.
    ClearActiveColorSpaceSettings();
    SetActiveColorSpaceSettings(kGammaColorSpace, true);
    texture->SetSRGB(true);
    EXPECT_FALSE(texture->GetSRGB());
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    texture->SetSRGB(true);
    EXPECT_TRUE(texture->GetSRGB());
    ClearActiveColorSpaceSettings();
    // The default format is a placeholder that the setter replaces at once with the device's real
    // format, so the getter does not return the placeholder.
    texture->SetColorFormat(RenderTexture::kFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), Device().GetDefaultRTFormat());
    // Choosing a depth format resets anisotropic filtering, here from 4 to 0.
    texture->GetSettings().m_Aniso = 4;
    texture->SetColorFormat(RenderTexture::kFormatDepth);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
    // Without the device capability a request for mip maps is ignored and the flag stays off.
    Caps().hasRenderTextureMips = 0;
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->GetMipMap());
    Destroy(texture);
}

// Loading fills the fields without the setters' checks, so AfterLoad has to bring bad values back
// into range. The test writes a valid texture, patches the bytes and reads them into another
// texture. Then 16 samples become 8, colour format 99 becomes 0 and depth format 7 becomes 2, with
// a warning for each of the two formats.
TEST_F(RenderTextureTest, AfterLoadRepairsTheStoredRecord)
{
    // A record with recognisable field values, patched into values no setter accepts.
    RenderTexture* source = MakeRenderTexture(1111, 2222, 5);
    source->SetAntiAliasing(8);
    source->SetDepthFormat(1);
    std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer_BinaryWrite(t); });
    // The fields lie next to each other as width, height, samples, depth format and colour format.
    // A change to that order in the transfer code needs the same change here and in the patched
    // values.
    const int32_t pattern[5] = {1111, 2222, 8, 1, 5};
    size_t at = 0;
    // The search moves one byte at a time because the offset of the fields in the record is not
    // fixed here. If the pattern is missing, the loop stops at the end and the assertion below
    // fails before anything is overwritten.
    while (at + sizeof(pattern) <= bytes.size() && std::memcmp(bytes.data() + at, pattern, sizeof(pattern)) != 0)
    {
        ++at;
    }
    ASSERT_LE(at + sizeof(pattern), bytes.size());
    const int32_t patched[5] = {1111, 2222, 16, 7, 99};
    std::memcpy(bytes.data() + at, patched, sizeof(patched));

    RenderTexture* read = MakeRenderTexture();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](BinaryReadTransfer& t) { read->Transfer_BinaryRead(t); });
    ScopedReportCapture capture;
    read->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(read->GetAntiAliasing(), 8);
    EXPECT_EQ(read->GetColorFormat(), 0);
    EXPECT_EQ(read->GetDepthFormat(), 2);
    // The warnings name the texture that was read, not the one that was written, so the id comes
    // from it.
    const std::string id = std::to_string(read->GetInstanceID());
    EXPECT_TRUE(capture.HasReport(("RenderTexture " + id + " has an invalid color format 99").c_str(), kReportWarning));
    EXPECT_TRUE(capture.HasReport(("RenderTexture " + id + " has an invalid depth format 7").c_str(), kReportWarning));
    EXPECT_EQ(read->GetWidth(), 1111);
    // A non-power-of-two size cannot repeat.
    EXPECT_EQ(read->GetSettings().m_WrapMode, 1);
    Destroy(read);
    Destroy(source);
}

// Covers which surface carries the texture and how memory is counted. The size is pixels times
// colour and depth bytes times samples. For the large cube the six faces multiply the colour part
// but not the depth part: 25 GiB for one sample and 200 GiB for 8, far past 32 bits.
TEST_F(RenderTextureTest, DepthTargetsAndMemorySize)
{
    RenderTexture* depth = MakeRenderTexture(64, 64, RenderTexture::kFormatDepth);
    // A depth texture cannot do without a depth buffer, so Create raises format 0 to 1 and warns.
    depth->SetDepthFormat(0);
    {
        ScopedReportCapture capture;
        ASSERT_TRUE(depth->Create());
        EXPECT_TRUE(capture.HasReport("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                                      "buffer. Changing to a 16 bit depth buffer.",
                                      kReportWarning));
    }
    EXPECT_EQ(depth->GetDepthFormat(), 1);
    EXPECT_EQ(depth->GetDepthSurface()->format, 1);
    // The depth surface carries the texture; the colour surface has none.
    EXPECT_EQ(depth->GetDepthSurface()->textureID, depth->GetTextureID());
    EXPECT_EQ(depth->GetColorSurface()->textureID, 0u);
    EXPECT_NE(depth->GetColorSurface()->flags & 64u, 0u);
    Destroy(depth);

    // The counter belongs to the device, so the test compares differences and not totals.
    const int64_t before = Device().GetFrameStats().m_RenderTextureBytes;
    RenderTexture* color = MakeRenderTexture(256, 256, 0);
    color->SetAntiAliasing(4);
    // 256 * 256 pixels, 4 colour and 4 depth bytes, 4 samples: 65536 * 8 * 4 = 2097152. The
    // single-sampled resolve surface is not part of the sum.
    EXPECT_EQ(color->GetExtraMemorySize(), 2097152);
    ASSERT_TRUE(color->Create());
    EXPECT_EQ(Device().GetFrameStats().m_RenderTextureBytes - before, 2097152);
    // Multisampled without automatic resolve: the texture is behind the resolve surface.
    ASSERT_NE(color->GetResolveSurface(), nullptr);
    EXPECT_EQ(color->GetResolveSurface()->textureID, color->GetTextureID());
    EXPECT_EQ(color->GetResolveSurface()->samples, 1);
    EXPECT_NE(color->GetResolveSurface()->flags & 512u, 0u);
    EXPECT_EQ(color->GetColorSurface()->samples, 4);
    EXPECT_FALSE(color->IsDepthTextureBound());
    // Release must give back exactly what Create added, or the counter would drift with each
    // cycle.
    color->Release();
    EXPECT_EQ(Device().GetFrameStats().m_RenderTextureBytes, before);
    EXPECT_FALSE(color->IsCreated());
    Destroy(color);

    // 64-bit sizes: a large cube no longer wraps.
    EXPECT_EQ(RenderTexture::ComputeMemorySize(16384, 16384, 11, 2, 4, 1, false, 8),
              (int64_t(16) * 16384 * 16384 * 6 + int64_t(4) * 16384 * 16384) * 8);
}

// Follows one texture through switches to it and back to the screen. The active pointer, the
// device's targets, the source for pixel reads, the viewport and the projection flip have to
// change together.
TEST_F(RenderTextureTest, SwitchingTargets)
{
    RenderTexture* texture = MakeRenderTexture(128, 64);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(GetReadPixelsTargets().GetActiveRenderTexture(), texture);
    EXPECT_EQ(Device().GetRenderTargets().color[0], texture->GetColorSurface());
    EXPECT_EQ(Device().GetRenderTargets().depth, texture->GetDepthSurface());
    EXPECT_EQ(CallsNamed("SetViewport").back(), "SetViewport 0 0 128 64");
    EXPECT_TRUE(Device().GetInvertProjectionMatrix());

    // Back to the screen: the camera's rectangle, or the window without a camera.
    m_Camera.rendering = true;
    m_Camera.rect[0] = 10;
    m_Camera.rect[1] = 20;
    m_Camera.rect[2] = 300;
    m_Camera.rect[3] = 200;
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(CallsNamed("SetViewport").back(), "SetViewport 10 20 300 200");
    EXPECT_FALSE(Device().GetInvertProjectionMatrix());
    m_Camera.rendering = false;
    // The switch to the texture leaves the viewport alone, but the switch back still sets one.
    // With the camera off it is the whole 640 x 480 window instead of the rectangle used before.
    RenderTexture::SetActive(texture, 0, -1, RenderTexture::kFlagNoViewport);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(CallsNamed("SetViewport").back(), "SetViewport 0 0 640 480");

    // Flag 4: colour load action 2; the surfaces' pending actions are taken once.
    texture->GetColorSurface()->storeAction = 1;
    texture->GetDepthSurface()->loadAction = 2;
    RenderTexture::SetActive(texture, 0, -1, RenderTexture::kFlagDontCareColor);
    EXPECT_EQ(Device().GetRenderTargets().colorLoadAction[0], 2);
    EXPECT_EQ(Device().GetRenderTargets().colorDiscard[0], 1);
    EXPECT_EQ(Device().GetRenderTargets().depthLoadAction, 2);
    EXPECT_EQ(Device().GetRenderTargets().flags, 1);
    EXPECT_EQ(texture->GetColorSurface()->storeAction, 0);
    EXPECT_EQ(texture->GetDepthSurface()->loadAction, 0);

    // Releasing the active target reports and leaves the back buffer active.
    {
        ScopedReportCapture capture;
        texture->Release();
        EXPECT_TRUE(capture.HasReport("Releasing render texture that is set to be RenderTexture.active!"));
    }
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // The device must be moved off the surfaces as well; clearing the active pointer alone would
    // leave it on surfaces that Release destroyed.
    EXPECT_EQ(Device().GetRenderTargets().color[0], m_BackColor);
    Destroy(texture);
}

// The samples have to be resolved while the multisampled surface is still the current target, so
// the resolve must stand before the switch in the call log.
TEST_F(RenderTextureTest, SwitchingAwayFromAMultisampledTargetResolvesIt)
{
    RenderTexture* multisampled = MakeRenderTexture(32, 32);
    multisampled->SetAntiAliasing(4);
    RenderTexture* plain = MakeRenderTexture(32, 32);
    RenderTexture::SetActive(multisampled);
    // Clearing the log drops the first switch, so the SetRenderTargets found below is the one that
    // leaves the multisampled target.
    Device().ClearCallLog();
    RenderTexture::SetActive(plain);
    const std::vector<std::string>& log = Device().GetCallLog();
    const auto resolve = std::find(log.begin(), log.end(), "ResolveColorSurface");
    // The logged switch carries arguments after its name, so it is matched by its beginning, while
    // the resolve line is matched whole.
    const auto switched = std::find_if(log.begin(), log.end(),
                                       [](const std::string& line) { return line.rfind("SetRenderTargets", 0) == 0; });
    ASSERT_NE(resolve, log.end());
    EXPECT_LT(resolve, switched);
    // Switching away from a single-sampled target resolves nothing.
    Device().ClearCallLog();
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(CallsNamed("ResolveColorSurface").empty());
    Destroy(multisampled);
    Destroy(plain);
}

// A device reset drops the surfaces but keeps the texture objects and their settings, so Create
// works again on the same object. One texture is active during the reset to check that the active
// pointer is cleared too.
TEST_F(RenderTextureTest, DeviceResetReleasesEveryTexture)
{
    RenderTexture* first = MakeRenderTexture(16, 16);
    RenderTexture* second = MakeRenderTexture(32, 32);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    RenderTexture::SetActive(second);
    Device().ReloadGraphicsResources(1);
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_TRUE(first->Create());
    Destroy(first);
    Destroy(second);
}

TEST_F(RenderTextureTest, CopyFromRenderTargetClipsTheRectangle)
{
    RenderTexture* texture = MakeRenderTexture(64, 32);
    Device().ClearCallLog();
    // The copy creates the texture itself. The negative x is moved to 0, y stays 4, and 100 x 100
    // is cut to the texture's 64 x 32.
    texture->CopyFromRenderTarget(-10, 4, 100, 100);
    EXPECT_TRUE(texture->IsCreated());
    const std::vector<std::string> grabs = CallsNamed("GrabIntoRenderTexture");
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0], "GrabIntoRenderTexture 0 4 64 32");
    // Screen copies sample upside down.
    texture->SetTexelSizeFlip(false);
    EXPECT_LT(texture->GetTexelSizeY(), 0.0f);
    texture->SetTexelSizeFlip(true);
    EXPECT_GT(texture->GetTexelSizeY(), 0.0f);
    Destroy(texture);
}
} // namespace

namespace
{
// A handle pairs a texture's instance id with one of its surfaces. The id decides whether the
// texture still exists, and the surface brings its pending load action along, which is used once
// as in SetActive.
TEST_F(RenderTextureTest, SwitchingFromBufferHandles)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    ASSERT_TRUE(texture->Create());
    texture->GetColorSurface()->loadAction = 2;
    const RenderBufferHandle color{texture->GetInstanceID(), texture->GetColorSurface()};
    const RenderBufferHandle depth{texture->GetInstanceID(), texture->GetDepthSurface()};
    // Mip level 3 of a 64-pixel side is 64 / 8 = 8, so the viewport must shrink to 8 x 8 and not
    // cover the full size.
    SetRenderTargetsFromBuffers(color, depth, 3, -1);
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(Device().GetRenderTargets().color[0], texture->GetColorSurface());
    EXPECT_EQ(Device().GetRenderTargets().colorLoadAction[0], 2);
    EXPECT_EQ(texture->GetColorSurface()->loadAction, 0);
    EXPECT_EQ(Device().GetRenderTargets().mipLevel, 3);
    EXPECT_EQ(CallsNamed("SetViewport").back(), "SetViewport 0 0 8 8");

    // A handle whose texture is gone, or a back-buffer handle, switches to the screen.
    SetRenderTargetsFromBuffers(RenderBufferHandle{0, texture->GetColorSurface()}, depth, 0, -1);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(Device().GetRenderTargets().color[0], m_BackColor);
    Destroy(texture);
}
} // namespace
