/*
 * Drives a GfxDeviceGLES30 through target switches, clears, grabs, resolves, discards and
 * readbacks, and checks the resulting pixels as well as the GL calls made on the way.
 * SetRenderTargets records a request, and the framebuffer is bound at the next Clear or
 * BeforeDrawCall, so tests that query GL state force the binding with one of these first.
 * CountingGlesTable counts calls from the point where it is declared, which is why its place among
 * the setup lines matters. The fixture owns the device and the list of surfaces that TearDown
 * destroys.
 */
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace
{
// These fractions land on whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153. That
// lets the tests compare pixels exactly, without a tolerance.
constexpr float kTargetsClearColor[4] = {0.2f, 0.4f, 0.6f, 1.0f};
const std::vector<uint8_t> kTargetsClearPixel = {51, 102, 153, 255};

std::vector<uint8_t> TargetsRepeat(const std::vector<uint8_t>& pixel, int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
    {
        data.insert(data.end(), pixel.begin(), pixel.end());
    }
    return data;
}

GLint TargetsInteger(GLenum name)
{
    // Starting from -1 keeps a query that writes nothing from looking like a valid 0.
    GLint value = -1;
    gGles.glGetIntegerv(name, &value);
    return value;
}

RenderTargetBinding TargetsSet(RenderSurfaceRef color, RenderSurfaceRef depth, int face = -1)
{
    RenderTargetBinding setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubeFace = face;
    return setup;
}

// A device on the suite's context, with the surfaces a test makes destroyed before it goes.
class GlesRenderTargets : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        // The id map is ready before the device exists, because surfaces and readbacks find their
        // GL textures through it.
        GetTextureIdMap().Initialize();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // Draws without a program build emulation programs, which register their buffers with the device.
        SetRealGfxDevice(m_Device.get());
    }

    void TearDown() override
    {
        // SetUp can stop before the device is made, and then there is nothing to take down.
        if (m_Device == nullptr)
        {
            return;
        }
        // Destroying an active target logs a warning and switches targets, so the back buffer is
        // requested before the surfaces go.
        m_Device->SetRenderTargets(BackBufferSet());
        for (RenderSurfaceRef& surface : m_Surfaces)
        {
            m_Device->DestroyRenderSurface(surface);
        }
        // The global pointer is cleared first, so it does not outlive the device.
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Returns the stored slot, not a copy. A test that destroys a surface itself must hold this
    // reference, so that the slot becomes null; with a copy, the slot would keep the old pointer
    // and TearDown would destroy the surface a second time.
    RenderSurfaceRef& Keep(RenderSurfaceRef surface)
    {
        m_Surfaces.push_back(surface);
        return m_Surfaces.back();
    }

    // A single-sample colour surface with a texture.
    RenderSurfaceRef& Color(int width, int height, int format = kGlesRTFormatARGB32, uint32_t flags = 0,
                            int dimension = 2)
    {
        return Keep(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), width, height, 1, 1, dimension,
                                                       format, flags));
    }

    // Gives a colour surface a depth partner of matching size without creating a GL object for it.
    RenderSurfaceRef& NoDepth(int width, int height)
    {
        return Keep(m_Device->CreateRenderDepthSurface(0, width, height, 1, 2, 0, kGlesSurfaceNoStorage));
    }

    RenderTargetBinding BackBufferSet() const
    {
        return TargetsSet(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface());
    }

    // Besides clearing, this is the usual way for these tests to make a requested target set take
    // effect. Stencil is not among the cleared buffers.
    void ClearTo(const float color[4]) { m_Device->Clear(kClearColor | kClearDepth, color, 1.0f, 0); }

    // The RGBA8 pixels of a surface's texture at a level, read through a framebuffer of the test's own.
    static std::vector<uint8_t> ReadSurfaceTexture(RenderSurfaceRef surface, int level = 0)
    {
        // Each level halves the size and stops at 1, so level 1 of a 16x16 surface is read as 8x8.
        const int width = std::max(1, surface->width >> level);
        const int height = std::max(1, surface->height >> level);
        // The device does not know of the binding made here, so the previous framebuffer is put
        // back to keep its own record of the binding true.
        const GLint previous = TargetsInteger(GL_FRAMEBUFFER_BINDING);
        GLuint framebuffer = 0;
        gGles.glGenFramebuffers(1, &framebuffer);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                     GetTextureIdMap().Lookup(surface->textureID), level);
        // The 0xCD filling differs from the expected colours, so a read that writes nothing shows
        // up as a mismatch.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        // Alignment 1 leaves no padding between rows, whatever value was set before.
        gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGles.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        gGles.glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    // Reads the device's current target through its own readback path, unlike ReadSurfaceTexture,
    // which goes straight to a texture.
    std::vector<uint8_t> ReadTarget(int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = width;
        image.height = height;
        image.rowBytes = width * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, width, height, image));
        return pixels;
    }

    std::unique_ptr<GfxDeviceGLES> m_Device;
    // A deque keeps the references Keep hands out valid.
    std::deque<RenderSurfaceRef> m_Surfaces;
};
} // namespace

namespace
{
// Restores a capability flag the test injected.
class TargetsScopedCap
{
public:
    TargetsScopedCap(uint8_t& flag, uint8_t value)
        : m_Flag(flag)
        , m_Saved(flag)
    {
        // The old value is already in m_Saved, because the member initialisers run before this
        // body.
        flag = value;
    }

    // Runs when the test leaves the scope, including by a failed ASSERT, so the changed flag does
    // not reach the next test.
    ~TargetsScopedCap() { m_Flag = m_Saved; }

private:
    uint8_t& m_Flag;
    uint8_t m_Saved;
};
} // namespace

TEST_F(GlesRenderTargets, SetsAreRequestedLazilyAndCachedOnce)
{
    RenderSurfaceRef color = Color(8, 4);
    RenderSurfaceRef depth = NoDepth(8, 4);
    const int32_t earlier[4] = {1, 2, 3, 4};
    // A viewport that matches no surface here, so that the {0, 0, 8, 4} read back later can only
    // come from the target switch.
    m_Device->SetViewport(earlier);
    const int32_t changesBefore = m_Device->GetFrameStats().m_Draw.renderTargetChanges;

    // Declared after the surfaces are made, so the counts cover the target switches and clears
    // alone.
    CountingGlesTable counting;
    RenderTargetBinding setup = TargetsSet(color, depth);
    m_Device->SetRenderTargets(setup);
    // These marks say how contents are loaded or dropped. They must not make the set a different
    // one, so the second request adds neither a target change nor a framebuffer.
    setup.colorLoadAction[0] = 2;
    setup.colorDiscard[0] = 1;
    setup.depthLoadAction = 2;
    m_Device->SetRenderTargets(setup); // differs only in its marks
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.renderTargetChanges, changesBefore + 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glGenFramebuffers), 1);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), depth);
    int32_t viewport[4] = {};
    m_Device->GetViewport(viewport);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{0, 0, 8, 4}));

    // Creating it bound and unbound the new framebuffer; the first clear binds it, once.
    const int bindsBeforeClear = counting.Calls(GlesEntry::glBindFramebuffer);
    EXPECT_EQ(bindsBeforeClear, 2);
    ClearTo(kTargetsClearColor);
    ClearTo(kTargetsClearColor);
    EXPECT_EQ(counting.Calls(GlesEntry::glBindFramebuffer), bindsBeforeClear + 1);
    EXPECT_EQ(TargetsInteger(GL_VIEWPORT), 0);
    EXPECT_EQ(ReadSurfaceTexture(color), TargetsRepeat(kTargetsClearPixel, 8 * 4));
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesRenderTargets, CubeFacesOutsideTheRangeAreClamped)
{
    struct FaceCase
    {
        int face;
        GLint expected;
    };

    // GL orders the faces +X, -X, +Y, -Y, +Z, -Z from 0 to 5. So 7 is clamped to 5, which is -Z,
    // -1 is clamped to 0, which is +X, and 2 passes through as +Y.
    const FaceCase cases[] = {
        {7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}, {-1, GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {2, GL_TEXTURE_CUBE_MAP_POSITIVE_Y}};
    RenderSurfaceRef cube = Color(16, 16, kGlesRTFormatARGB32, 0, kGlesTexDimCube);
    RenderSurfaceRef depth = NoDepth(16, 16);
    for (const FaceCase& entry : cases)
    {
        SCOPED_TRACE(entry.face);
        m_Device->SetRenderTargets(TargetsSet(cube, depth, entry.face));
        // Binds the requested set; before that, the query below would describe the framebuffer of
        // an earlier one.
        ClearTo(kTargetsClearColor);
        GLint face = 0;
        gGles.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                    GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
        EXPECT_EQ(face, entry.expected);
    }
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesRenderTargets, MipsAreGeneratedOnceWhenRenderingLeavesTheSurface)
{
    RenderSurfaceRef color = Color(16, 16, kGlesRTFormatARGB32, kGlesSurfaceMipMaps | kGlesSurfaceGenerateMips);
    RenderSurfaceRef depth = NoDepth(16, 16);
    CountingGlesTable counting;
    m_Device->SetRenderTargets(TargetsSet(color, depth));
    ClearTo(kTargetsClearColor);
    m_Device->SetRenderTargets(BackBufferSet());
    EXPECT_EQ(counting.Calls(GlesEntry::glGenerateMipmap), 0); // the switch is not bound yet
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The first clear binds the back buffer, and leaving the old surface is what generates its
    // mips. The second clear has no switch to carry out and must not generate them again.
    ClearTo(black);
    ClearTo(black);
    EXPECT_EQ(counting.Calls(GlesEntry::glGenerateMipmap), 1);
    // Level 1 of a 16x16 surface has 8 * 8 pixels. They carry the surface's own clear colour and
    // not the black that went to the back buffer.
    EXPECT_EQ(ReadSurfaceTexture(color, 1), TargetsRepeat(kTargetsClearPixel, 8 * 8));
}

TEST_F(GlesRenderTargets, DestroyingTheBoundTargetFallsBackToTheBackBuffer)
{
    // Taken by reference, because this test destroys the surface itself and the fixture's slot
    // must become null with it.
    RenderSurfaceRef& color = Color(16, 16);
    RenderSurfaceRef& depth = Keep(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 2, 0));
    m_Device->SetRenderTargets(TargetsSet(color, depth));
    ClearTo(kTargetsClearColor);
    // The packed depth-stencil renderbuffer serves both attachments.
    GLint stencil = 0;
    gGles.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencil);
    EXPECT_EQ(GLuint(stencil), static_cast<GlesSurfaceRecord*>(depth)->renderbuffer);

    // Kept for its address alone; the object behind it is gone after the next statement.
    const RenderSurfaceBase* destroyed = color;
    const std::string log = CaptureReports([&] { m_Device->DestroyRenderSurface(color); });
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(
        CountOccurrences(log, "RenderTexture warning: Destroying active render texture. Switching to main context."),
        1u);
    // An entry left under the freed address could hand its old framebuffer to a later surface
    // allocated at the same place.
    for (const auto& entry : m_Device->GetRenderTargetsGLES().Cache().Entries())
    {
        EXPECT_NE(entry.first.color[0], destroyed);
    }
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearTo(green);
    // Framebuffer 0 is the context's default one, which is the back buffer here.
    EXPECT_EQ(TargetsInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(ReadTarget(kSize, kSize), TargetsRepeat({0, 255, 0, 255}, kSize * kSize));
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesRenderTargets, DiscardingASurfaceOutsideTheTargetsOnlyMarksIt)
{
    RenderSurfaceRef color = Color(8, 8);
    RenderSurfaceRef other = Color(8, 8);
    m_Device->SetRenderTargets(TargetsSet(color, NoDepth(8, 8)));
    ClearTo(kTargetsClearColor);
    // A copy, because Bound returns a reference to live state and would otherwise show the values
    // from after the discard.
    const RenderTargetBinding before = m_Device->GetRenderTargetsGLES().Bound();
    m_Device->DiscardContents(other);
    // On a tiled GPU the surface is marked as not worth loading; elsewhere its load action stays
    // 0.
    EXPECT_EQ(other->loadAction, Caps().hasTiledGPU ? kGlesLoadDontCare : 0);
    const RenderTargetBinding& after = m_Device->GetRenderTargetsGLES().Bound();
    EXPECT_EQ(std::memcmp(after.colorDiscard, before.colorDiscard, sizeof(before.colorDiscard)), 0);
    EXPECT_EQ(after.depthDiscard, before.depthDiscard);
}

TEST_F(GlesRenderTargets, SurfacesTakeTheProbedLimitsAndFormats)
{
    CountingGlesTable counting;
    RenderSurfaceRef& sizeOnly = Keep(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 1, 1, 2,
                                                                         kGlesRTFormatARGB32, kGlesSurfaceNoStorage));
    // A surface without storage makes no GL object even though it was given a texture id.
    EXPECT_EQ(counting.Calls(GlesEntry::glGenTextures) + counting.Calls(GlesEntry::glGenRenderbuffers), 0);
    EXPECT_TRUE(static_cast<GlesSurfaceRecord*>(sizeOnly)->noStorage);
    m_Device->DestroyRenderSurface(sizeOnly);
    // As nothing was created, destroying the surface must not delete anything either.
    EXPECT_EQ(counting.Calls(GlesEntry::glDeleteTextures) + counting.Calls(GlesEntry::glDeleteRenderbuffers), 0);

    RenderSurfaceRef many = Keep(m_Device->CreateRenderColorSurface(0, 16, 16, 8, 1, 2, kGlesRTFormatARGB32, 0));
    // The 8 samples asked for are limited to what the driver offers, so a maximum of 4 gives 4.
    EXPECT_EQ(many->samples, std::min(8, Caps().gles.maxSamples));
    // Made without a texture id, the surface is backed by a renderbuffer.
    EXPECT_NE(static_cast<GlesSurfaceRecord*>(many)->renderbuffer, 0u);

    RenderSurfaceRef depth = Keep(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 2, 0));
    EXPECT_EQ(static_cast<GlesSurfaceRecord*>(depth)->internalFormat, uint32_t(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(m_Device->GetDefaultRTFormat(), kGlesRTFormatARGB32); // the 8/8/8/8 back buffer
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesRenderTargets, GrabsOfAMultisampledTargetResolveFirst)
{
    // A resolve needs a source with at least two samples.
    if (!Caps().hasMultiSample || Caps().gles.maxSamples < 2)
    {
        GTEST_SKIP() << "no multisampling on this driver";
    }
    RenderSurfaceRef msaa = Keep(m_Device->CreateRenderColorSurface(0, 16, 16, 4, 1, 2, kGlesRTFormatARGB32, 0));
    m_Device->SetRenderTargets(TargetsSet(msaa, NoDepth(16, 16)));
    ClearTo(kTargetsClearColor);

    RenderSurfaceRef whole = Color(16, 16);
    CountingGlesTable counting;
    // The grab covers the whole 16x16 target and the destination has the same size, so one blit
    // resolves straight into it, with no temporary texture and no copy.
    m_Device->GrabIntoRenderTexture(whole, nullptr, 0, 0, 16, 16);
    EXPECT_EQ(counting.Calls(GlesEntry::glBlitFramebuffer), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glGenTextures), 0);
    EXPECT_EQ(counting.Calls(GlesEntry::glCopyTexSubImage2D), 0);
    EXPECT_EQ(ReadSurfaceTexture(whole), TargetsRepeat(kTargetsClearPixel, 16 * 16));

    RenderSurfaceRef part = Color(8, 8);
    // Taken before the partial grab, to show afterwards that its temporary texture left no
    // framebuffer in the cache.
    const size_t cached = m_Device->GetRenderTargetsGLES().Cache().Size();
    counting.ResetCalls();
    // An 8x8 part starting at (4, 4) takes two steps: the target is resolved into a temporary
    // texture, then the part is copied out of that. This accounts for the one blit, the one copy,
    // and the one texture made and deleted.
    m_Device->GrabIntoRenderTexture(part, nullptr, 4, 4, 8, 8);
    EXPECT_EQ(counting.Calls(GlesEntry::glBlitFramebuffer), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glGenTextures), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glDeleteTextures), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glCopyTexSubImage2D), 1);
    EXPECT_EQ(m_Device->GetRenderTargetsGLES().Cache().Size(), cached);
    EXPECT_EQ(ReadSurfaceTexture(part), TargetsRepeat(kTargetsClearPixel, 8 * 8));
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesRenderTargets, ResolvesOfTheWrongSurfacesWarnAndTouchNoGL)
{
    RenderSurfaceRef color = Color(8, 8);
    RenderSurfaceRef other = Color(8, 8);
    RenderSurfaceRef depth = Keep(m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0));
    CountingGlesTable counting;
    const std::string log = CaptureReports(
        [&]
        {
            // The source is a depth surface, which gives the first of the two warnings.
            m_Device->ResolveColorSurface(depth, color);
            m_Device->ResolveColorSurface(color, other); // the source has no renderbuffer
        });
    EXPECT_EQ(CountOccurrences(log, "RenderTexture: Resolving non-color surfaces."), 1u);
    EXPECT_EQ(CountOccurrences(log, "RenderTexture: Resolving NULL buffers."), 1u);
    // Goes through the whole table, so even a stray bind or state query would fail the test and be
    // reported by name.
    for (int entry = 0; entry < GlesFunctionTable::kEntryCount; ++entry)
    {
        EXPECT_EQ(counting.Calls(entry), 0) << GlesFunctionTable::EntryName(entry);
    }
}

TEST_F(GlesRenderTargets, ReadbackPutsRowsAtTheirPlaceInTheImage)
{
    RenderSurfaceRef color = Color(16, 16);
    m_Device->SetRenderTargets(TargetsSet(color, NoDepth(16, 16)));
    ClearTo(kTargetsClearColor);

    // The image is larger than the 16x16 target. Placed at (8, 4), the target covers columns 8 to
    // 23 and rows 4 to 19, and the rest must keep its 0xCD filling.
    constexpr int kWidth = 32;
    constexpr int kHeight = 24;
    std::vector<uint8_t> pixels(kWidth * kHeight * 4, 0xCD);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = kWidth;
    image.height = kHeight;
    image.rowBytes = kWidth * 4;
    image.format = int32_t(TextureFormat::RGBA32);
    ASSERT_TRUE(m_Device->ReadbackTexture(image, 0, 0, 16, 16, 8, 4));
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 20;
            // A pixel starts at (y * 32 + x) * 4, so the first one inside, at (8, 4), begins at
            // byte 544.
            const std::vector<uint8_t> pixel(pixels.begin() + (y * kWidth + x) * 4,
                                             pixels.begin() + (y * kWidth + x + 1) * 4);
            ASSERT_EQ(pixel, inside ? kTargetsClearPixel : std::vector<uint8_t>(4, 0xCD)) << x << ", " << y;
        }
    }

    // A rectangle past the image's edge is refused and writes nothing.
    const std::vector<uint8_t> kept = pixels;
    // Each of these two calls oversteps one edge by a single pixel: 17 + 16 = 33 in a width of 32,
    // then 9 + 16 = 25 in a height of 24.
    EXPECT_FALSE(m_Device->ReadbackTexture(image, 0, 0, 16, 16, 17, 0));
    EXPECT_FALSE(m_Device->ReadbackTexture(image, 0, 0, 16, 16, 0, 9));
    // The rectangle of the next call fits, so the refusal comes from the block-compressed format.
    image.format = int32_t(TextureFormat::DXT5);
    EXPECT_FALSE(m_Device->ReadbackTexture(image, 0, 0, 16, 16, 0, 0));
    EXPECT_EQ(pixels, kept);
}

TEST_F(GlesRenderTargets, FloatImagesReadHalfTargetsExactly)
{
    if (!Caps().supportsRenderTextureFormat[kGlesRTFormatARGBHalf])
    {
        GTEST_SKIP() << "no half-float render targets on this driver";
    }
    RenderSurfaceRef color = Color(16, 16, kGlesRTFormatARGBHalf);
    m_Device->SetRenderTargets(TargetsSet(color, NoDepth(16, 16)));
    // These values are exact in both half and single precision, so the loop can compare for
    // equality.
    const float quarters[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ClearTo(quarters);

    std::vector<float> pixels(16 * 16 * 4, -1.0f);
    GfxReadbackImage image;
    image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    image.width = 16;
    image.height = 16;
    // 16 pixels of 16 bytes, four floats each, make a row of 256 bytes.
    image.rowBytes = 16 * 16;
    image.bytesPerPixel = 16;
    image.format = int32_t(TextureFormat::RGBAFloat);
    ASSERT_TRUE(m_Device->ReadbackTexture(image, 0, 0, 16, 16, 0, 0));
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        ASSERT_EQ(pixels[i], quarters[i % 4]) << i;
    }
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesRenderTargets, SurfaceFlagsChooseFormatsAndStorage)
{
    RenderSurfaceRef mips = Color(16, 16, kGlesRTFormatARGB32, kGlesSurfaceMipMaps);
    GLint levels = 0;
    // Asks about whatever texture is bound, so it relies on the creation above leaving the new one
    // bound and must follow it directly.
    gGles.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    // A full chain for 16x16 has the sizes 16, 8, 4, 2 and 1, which is 5 levels.
    EXPECT_EQ(levels, 5);
    RenderSurfaceRef srgb = Color(8, 8, kGlesRTFormatARGB32, kGlesSurfaceSRGB);
    EXPECT_EQ(static_cast<GlesSurfaceRecord*>(srgb)->internalFormat, Caps().gles.srgbAlphaFormat);

    RenderSurfaceRef shadow =
        Keep(m_Device->CreateRenderDepthSurface(m_Device->CreateTextureID(), 8, 8, 1, 2, 2, kGlesSurfaceShadowCompare));
    GLint compare = 0;
    // Like the level query, this needs the shadow texture still bound from its creation.
    gGles.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_NE(GetTextureIdMap().Lookup(shadow->textureID), 0u);

    // The default format follows a bound render texture's own format.
    RenderSurfaceRef half = Color(8, 8, kGlesRTFormatARGBHalf);
    m_Device->SetRenderTargets(TargetsSet(half, NoDepth(8, 8)));
    // Puts the half-float set into effect before the default format is asked for.
    ClearTo(kTargetsClearColor);
    EXPECT_EQ(GetBackBufferRenderTextureFormat(), kGlesRTFormatARGBHalf);
    EXPECT_NE(mips, nullptr);
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
}

// The platform describes a texture of its own as the back buffer; clears of the back buffer land in it.
TEST_F(GlesRenderTargets, PlatformSurfacesBecomeTheBackBuffer)
{
    GLuint texture = 0;
    gGles.glGenTextures(1, &texture);
    gGles.glBindTexture(GL_TEXTURE_2D, texture);
    gGles.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 8, 8);
    GlesSurfaceRequest request;
    request.width = 8;
    request.height = 8;
    request.backBuffer = true;
    GlesSurfaceRecord* color = InitSurfaceRecord(nullptr, true, 2, 0, 0, GL_RGBA8, 0, request);
    const TextureID id = AttachNativeTexture(color, texture);
    ASSERT_NE(id, 0);
    EXPECT_EQ(color->textureID, id);
    // The record already has an id, so attaching another GL name returns that same id and
    // registers no second one.
    EXPECT_EQ(AttachNativeTexture(color, 12345), id);

    SetBackBufferSurfacesGLES(color, nullptr);
    // The surfaces set above are in use once the frame has begun, so the clear comes after this
    // call.
    m_Device->BeginFrame();
    ClearTo(kTargetsClearColor);
    // The platform's texture needs a framebuffer object to be rendered to, so the binding is no
    // longer the default framebuffer 0.
    EXPECT_NE(TargetsInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(ReadTarget(8, 8), TargetsRepeat(kTargetsClearPixel, 64));
    m_Device->EndFrame();

    // A framebuffer the platform made is used for its pair as it is.
    RegisterFramebufferForSurfaces(color, nullptr, 777);
    RenderTargetBinding pair;
    pair.color[0] = color;
    pair.colorCount = 1;
    // The registered name comes back unchanged, so the cache found the pair and did not build a
    // framebuffer for it.
    EXPECT_EQ(m_Device->GetRenderTargetsGLES().GetOrCreateFramebuffer(pair), 777u);

    // Freeing the record makes the cache forget it, so that a later record at its address starts afresh.
    GlesRenderTargetState& targets = m_Device->GetRenderTargetsGLES();
    // Looked up while the record still exists, since freeing it removes the entry and with it the
    // way to find this name for deletion.
    const GLuint platformFramebuffer = targets.Cache().Find(targets.BackBufferSet());
    const RenderSurfaceBase* freed = color;
    FreeSurfaceRecord(color);
    for (const auto& entry : targets.Cache().Entries())
    {
        EXPECT_NE(entry.first.color[0], freed);
    }
    // The cache gives up its framebuffer names before the test deletes the one it looked up.
    targets.ForgetFramebuffers();
    gGles.glDeleteFramebuffers(1, &platformFramebuffer);
    GetTextureIdMap().Unregister(id);
    gGles.glDeleteTextures(1, &texture);
    FreeSurfaceRecord(nullptr);
}

TEST_F(GlesRenderTargets, DiscardMarksReachGLWhenRenderingLeavesTheSet)
{
    ASSERT_TRUE(Caps().gles.hasDiscardFramebuffer);
    RenderSurfaceRef color = Color(8, 8);
    RenderSurfaceRef depth = Keep(m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0));
    m_Device->SetRenderTargets(TargetsSet(color, depth));
    ClearTo(kTargetsClearColor);
    m_Device->DiscardContents(color);
    m_Device->DiscardContents(depth);
    CountingGlesTable counting;
    // The request alone is enough here: the marked contents are dropped while the old framebuffer
    // is still bound, unlike mip generation, which waits for the next binding. One call covers
    // colour and depth together.
    m_Device->SetRenderTargets(BackBufferSet());
    EXPECT_EQ(counting.Calls(GlesEntry::glInvalidateFramebuffer), 1);

    // The frame's end drops the back buffer's depth and stencil.
    ClearTo(kTargetsClearColor);
    counting.ResetCalls();
    m_Device->EndFrame();
    EXPECT_EQ(counting.Calls(GlesEntry::glInvalidateFramebuffer), 1);
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));

    // Under discard-at-bind, a bound colour that need not be kept is discarded instead of loaded.
    TargetsScopedCap discardAtBind(Caps().gles.useDiscardAtBind, 1);
    RenderTargetBinding dontCare = TargetsSet(color, depth);
    dontCare.colorLoadAction[0] = kGlesLoadDontCare;
    m_Device->SetRenderTargets(dontCare);
    // Reset after the switch, so that whatever leaving the previous set issues is not counted.
    counting.ResetCalls();
    m_Device->BeforeDrawCall();
    EXPECT_EQ(counting.Calls(GlesEntry::glInvalidateFramebuffer), 1);
    // The mark is used up by the binding, so later draws into the same set do not discard what has
    // been drawn since.
    EXPECT_EQ(m_Device->GetRenderTargetsGLES().Bound().colorLoadAction[0], 0);
}

TEST_F(GlesRenderTargets, ClearAtBindClearsWhatNeedNotBeKept)
{
    TargetsScopedCap clearAtBind(Caps().gles.clearAtBind, 1);
    RenderSurfaceRef color = Color(8, 8);
    RenderSurfaceRef depth = NoDepth(8, 8);
    m_Device->SetRenderTargets(TargetsSet(color, depth));
    // Gives the surface a known colour first, so that the black found later must come from the
    // clear at binding.
    ClearTo(kTargetsClearColor);
    m_Device->SetRenderTargets(BackBufferSet());

    // Binding a set whose colour need not be kept clears it to opaque black.
    RenderTargetBinding dontCare = TargetsSet(color, depth);
    dontCare.colorLoadAction[0] = kGlesLoadDontCare;
    m_Device->SetRenderTargets(dontCare);
    CountingGlesTable counting;
    m_Device->BeforeDrawCall();
    EXPECT_EQ(counting.Calls(GlesEntry::glClear), 1);
    EXPECT_EQ(ReadSurfaceTexture(color), TargetsRepeat({0, 0, 0, 255}, 64));

    // A clear of the whole surface takes the bind-time clear's place.
    m_Device->SetRenderTargets(BackBufferSet());
    m_Device->SetRenderTargets(dontCare);
    counting.ResetCalls();
    ClearTo(kTargetsClearColor);
    // One call and not two: the surface would be cleared on binding, but this clear overwrites all
    // of it anyway.
    EXPECT_EQ(counting.Calls(GlesEntry::glClear), 1);
    EXPECT_EQ(ReadSurfaceTexture(color), TargetsRepeat(kTargetsClearPixel, 64));
}

TEST_F(GlesRenderTargets, ViewportAndScissorReachGLOnlyWhenBoundAndChanged)
{
    RenderSurfaceRef color = Color(8, 8);
    m_Device->SetRenderTargets(TargetsSet(color, NoDepth(8, 8)));
    CountingGlesTable counting;
    const int32_t rect[4] = {1, 1, 4, 4};
    m_Device->SetViewport(rect);
    m_Device->SetScissorRect(rect);
    // The set is requested but not yet bound, so both rectangles are merely remembered.
    EXPECT_EQ(counting.Calls(GlesEntry::glViewport) + counting.Calls(GlesEntry::glScissor), 0);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(counting.Calls(GlesEntry::glViewport), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glScissor), 1);
    // The same values again must not reach GL, so both counts stay at 1.
    m_Device->SetViewport(rect);
    m_Device->SetScissorRect(rect);
    EXPECT_EQ(counting.Calls(GlesEntry::glViewport), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glScissor), 1);
    int32_t scissor[4] = {};
    m_Device->GetScissorRect(scissor);
    EXPECT_EQ(std::vector<int32_t>(scissor, scissor + 4), std::vector<int32_t>(rect, rect + 4));
    // Setting a rectangle also switches the scissor on; there is no separate call for it in this
    // test.
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

TEST_F(GlesRenderTargets, ResolvesLeaveTheTargetReadable)
{
    if (!Caps().hasMultiSample || Caps().gles.maxSamples < 2)
    {
        GTEST_SKIP() << "no multisampling on this driver";
    }
    RenderSurfaceRef msaa = Keep(m_Device->CreateRenderColorSurface(0, 8, 8, 4, 1, 2, kGlesRTFormatARGB32, 0));
    RenderSurfaceRef depth = Keep(m_Device->CreateRenderDepthSurface(0, 8, 8, 4, 2, 2, 0));
    m_Device->SetRenderTargets(TargetsSet(msaa, depth));
    ClearTo(kTargetsClearColor);

    RenderSurfaceRef resolved = Color(8, 8);
    // The source is still the active target here, and its samples are resolved into a texture that
    // can be read directly.
    m_Device->ResolveColorSurface(msaa, resolved);
    EXPECT_EQ(ReadSurfaceTexture(resolved), TargetsRepeat(kTargetsClearPixel, 64));

    // A depth resolve needs single-sample targets of one depth format.
    RenderSurfaceRef color = Color(8, 8);
    RenderSurfaceRef plainDepth = Keep(m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0));
    m_Device->SetRenderTargets(TargetsSet(color, plainDepth));
    ClearTo(kTargetsClearColor);
    RenderSurfaceRef depthTexture =
        Keep(m_Device->CreateRenderDepthSurface(m_Device->CreateTextureID(), 8, 8, 1, 2, 2, 0));
    CountingGlesTable counting;
    // The resolve binds framebuffers of its own for the blit, which is why the readback below
    // checks that the colour target can still be read.
    m_Device->ResolveDepthIntoTexture(color, depthTexture);
    EXPECT_EQ(counting.Calls(GlesEntry::glBlitFramebuffer), 1);
    EXPECT_EQ(gGles.glGetError(), GLenum(GL_NO_ERROR));
    // The colour of the rendering framebuffer is still readable afterwards.
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = 8;
    image.height = 8;
    image.rowBytes = 32;
    ASSERT_TRUE(m_Device->ReadbackTexture(image, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(pixels, TargetsRepeat(kTargetsClearPixel, 64));
}

TEST_F(GlesRenderTargets, FramebuffersTakeTheirSurfacesCommonLabel)
{
    if (!Caps().gles.hasDebugLabels)
    {
        GTEST_SKIP() << "no debug labels on this driver";
    }
    RenderSurfaceRef color = Color(8, 8);
    RenderSurfaceRef depth = Keep(m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0));
    // Both surfaces get the same name, which is the condition for the framebuffer to take it over.
    m_Device->SetRenderSurfaceName(color, "Shadow target");
    m_Device->SetRenderSurfaceName(depth, "Shadow target");
    m_Device->SetRenderTargets(TargetsSet(color, depth));
    // Binds the set, so that the binding query below returns its framebuffer.
    m_Device->BeforeDrawCall();
    char label[64] = {};
    GLsizei length = 0;
    gGlesExt.glGetObjectLabelEXT(GL_FRAMEBUFFER, GLuint(TargetsInteger(GL_FRAMEBUFFER_BINDING)), sizeof(label), &length,
                                 label);
    EXPECT_STREQ(label, "Shadow target");
}

namespace
{
GLsizei gTargetsSeenSamples = 0;

// Takes the place of the extension's attach function and notes the sample count. Nothing is
// attached, so the test using it does not draw.
void GL_APIENTRY TargetsRecordMultisampleAttach(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei samples)
{
    gTargetsSeenSamples = samples;
}
} // namespace

// Where the driver renders multisampled into a texture, a 2D texture surface with samples attaches that way.
TEST_F(GlesRenderTargets, MultisampledTexturesAttachThroughTheExtension)
{
    TargetsScopedCap offered(Caps().gles.hasMultisampledRenderToTexture, 1);
    // The entry belongs to a shared table, so the driver's pointer is kept and put back below.
    const auto saved = gGlesExt.glFramebufferTexture2DMultisample;
    gGlesExt.glFramebufferTexture2DMultisample = TargetsRecordMultisampleAttach;
    gTargetsSeenSamples = 0;
    RenderSurfaceRef color =
        Keep(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 4, 1, 2, kGlesRTFormatARGB32, 0));
    m_Device->SetRenderTargets(TargetsSet(color, NoDepth(8, 8)));
    // The framebuffer is built inside SetRenderTargets, so the real function can return to the
    // table before the checks.
    gGlesExt.glFramebufferTexture2DMultisample = saved;
    // Compared with the surface's own count and not with the 4 asked for, since the driver's limit
    // may have lowered it.
    EXPECT_EQ(gTargetsSeenSamples, color->samples);
    // Rules out a match at 0 or 1, which would not be multisampling.
    EXPECT_GT(gTargetsSeenSamples, 1);
}
