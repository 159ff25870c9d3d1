/*
 * Runs the Metal graphics device against a recording shell and checks what it asked of Metal: pass
 * descriptors, blits, clear draws, presents and texel contents. A typical test binds targets,
 * calls Clear or BeforeDrawCall to open a render pass, then reads the result through Passes() or a
 * texel. Binding alone opens nothing; it leaves the pass pending, and the next clear or draw
 * settles its load actions. Pass state, the current command buffer and the completed frame index
 * are reached through free functions, so the device, the shell and the tests share them. Ending a
 * pass, presenting or reading back therefore changes what a later call in the same test may do.
 */
#include "Platform/Metal/RecordingMetalShell.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"
#include "Runtime/GfxDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include <gtest/gtest.h>

#include <memory>

using namespace MetalApi;
using namespace RecordingMetal;
using namespace MetalTesting;

namespace
{
// With empty shell services there is no Metal device to build on, so creation through the registry
// must give null instead of a half-made device.
TEST(GfxDeviceMetalCreation, WithoutAShellDeviceThereIsNone)
{
    SetMetalShellServices(MetalShellServices{});
    RegisterGfxDeviceMetalCreator();
    EXPECT_EQ(CreateGraphicsDevice(kGfxRendererMetal, 4), nullptr);
    // The registration is global and outlives the test, so the slot is emptied for whatever runs
    // next.
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, nullptr);
}

TEST_F(MetalDeviceFixture, CreationLogsTheScreenSetsTheWindowAndFillsTheCaps)
{
    // The fixture's own device goes first, so that the ones created through the registry below do
    // not live beside it.
    device.reset();
    RegisterGfxDeviceMetalCreator();
    // Both flag values have to lead to the same device type and the same opening log lines.
    for (uint32_t flags : {4u, 5u})
    {
        ScopedReportCapture capture;
        GfxDevice* created = CreateGraphicsDevice(kGfxRendererMetal, flags);
        ASSERT_NE(dynamic_cast<GfxDeviceMetal*>(created), nullptr) << flags;
        const auto& lines = capture.GetConsoleLines();
        // Must stop the test on failure, since the next two checks index the lines directly.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Init: screen size 64x32\n");
        EXPECT_EQ(lines[1], "Initializing Metal device caps\n");
        EXPECT_EQ(created->GetRenderer(), kGfxRendererMetal);
        // The creator hands over a raw pointer, so the test deletes it, and does so before the
        // second turn creates another.
        delete created;
    }
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, nullptr);
    // Elements 2 and 3 carry the width and height, the same 64x32 that was logged.
    EXPECT_EQ(gWindowRect[2], 64);
    EXPECT_EQ(gWindowRect[3], 32);

    // The caps are global: they are read here after both created devices have been deleted.
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.rendererString, shell->GetDevice().GetName());
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_EQ(caps.hasGPUSkinning, 0);
    EXPECT_EQ(caps.supportsTextureFormat[17], 1);
    EXPECT_EQ(caps.supportsTextureFormat[26], 0);
    // A freshly constructed caps object is the baseline. These formats must still hold whatever
    // value the constructor gives them, so the check survives a change of that default.
    const GfxDeviceCaps defaults;
    for (int format : {7, 9, 10, 20})
    {
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], defaults.supportsRenderTextureFormat[format]) << format;
    }
}

TEST_F(MetalDeviceFixture, ABundleWithoutADescriptorClassGivesNoDeviceAndNamesIt)
{
    // Takes one class away from the otherwise complete bundle, so the lookup of exactly this name
    // fails. Creation must then give null and report the missing name, which is what makes such a
    // failure traceable.
    shell->GetBundle().RemoveClass("MTLVertexDescriptor");
    ScopedReportCapture capture;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_TRUE(capture.HasReport("MTLVertexDescriptor"));
}

// A clear takes one of two routes. While nothing has been drawn it is folded into the load actions
// of the pass it opens; after a draw the pass already has contents, so the clear is drawn inside
// it. The counters tell them apart: one pass and 0 clear draws at first, then still one pass and 1
// clear draw.
TEST_F(MetalDeviceFixture, ClearBeforeAnyDrawBecomesLoadActionsAndAfterADrawIsDrawn)
{
    BindBackBuffer();
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kClearColor | kClearDepth, red, 0.5f, 0);
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes()[0].descriptor.colorAttachments[0].loadAction, kLoadActionClear);
    EXPECT_EQ(Passes()[0].descriptor.depthAttachment.loadAction, kLoadActionClear);
    EXPECT_EQ(shell->GetClearDrawCount(), 0);
    float texel[4];
    // ReadTexel takes level, slice, x and y first, and gives the components in red, green, blue,
    // alpha order even though the drawable stores BGRA.
    static_cast<RecordingTexture*>(shell->GetDrawable())->ReadTexel(0, 0, 5, 5, 0, texel);
    EXPECT_FLOAT_EQ(texel[0], 1.0f);
    EXPECT_FLOAT_EQ(texel[2], 0.0f);
    // A depth texture returns its value in the first component.
    static_cast<RecordingTexture*>(shell->GetBackBufferDepth().primaryTexture)->ReadTexel(0, 0, 5, 5, 0, texel);
    EXPECT_FLOAT_EQ(texel[0], 0.5f);

    // Stands for a draw: from here on the pass counts as drawn into, and a load action would come
    // too late.
    device->BeforeDrawCall();
    device->Clear(kClearColor | kClearDepth, red, 0.5f, 0);
    EXPECT_EQ(shell->GetClearDrawCount(), 1);
    EXPECT_EQ(Passes().size(), 1u);
    EXPECT_EQ(MetalGetPassState(), MetalPassState::Encoding);
}

// Runs one pass per row and compares its colour attachment with the marks set on the surface
// record. The load and store sides are independent, except that a multisampled surface resolves
// whatever its store mark says.
TEST_F(MetalDeviceFixture, PassAttachmentsFollowTheSurfaceMarks)
{
    struct Case
    {
        const char* name;
        int32_t samples;
        // In this table 0 keeps the old contents and 2 lets them go, which becomes DontCare at
        // load.
        uint8_t loadMark;
        // Set to 1, it drops the contents at the end of the pass, unless the surface has samples
        // to resolve.
        uint8_t discardMark;
        LoadAction load;
        StoreAction store;
    };

    const Case cases[] = {
        {"plain", 1, 0, 0, kLoadActionLoad, kStoreActionStore},
        {"discarded contents", 1, 2, 0, kLoadActionDontCare, kStoreActionStore},
        {"not stored", 1, 0, 1, kLoadActionLoad, kStoreActionDontCare},
        {"multisampled resolves even when not stored", 4, 0, 1, kLoadActionLoad, kStoreActionMultisampleResolve},
    };
    for (const Case& c : cases)
    {
        OwnedSurface color;
        color.record.width = 8;
        color.record.height = 8;
        color.record.samples = c.samples;
        color.record.loadAction = c.loadMark;
        color.record.storeAction = c.discardMark;
        color.record.primaryTexture = NewTexture(kPixelFormatRGBA8Unorm, 8, 8, uint32_t(c.samples));
        // A resolve needs a single-sampled texture of the same size and format as its destination;
        // it sits in secondaryTexture.
        if (c.samples > 1)
        {
            color.record.secondaryTexture = NewTexture(kPixelFormatRGBA8Unorm, 8, 8);
        }
        // Drops the passes recorded for earlier rows, so that Passes()[0] below belongs to this
        // one.
        shell->GetDevice().ClearRecords();
        RenderTargetBinding binding;
        binding.color[0] = &color.record;
        binding.colorCount = 1;
        device->SetRenderTargets(binding);
        device->BeforeDrawCall();
        ASSERT_EQ(Passes().size(), 1u) << c.name;
        const RenderPassAttachment& attachment = Passes()[0].descriptor.colorAttachments[0];
        EXPECT_EQ(attachment.loadAction, c.load) << c.name;
        EXPECT_EQ(attachment.storeAction, c.store) << c.name;
        if (c.samples > 1)
        {
            EXPECT_EQ(attachment.resolveTexture, color.record.secondaryTexture) << c.name;
        }
        // The surface goes out of scope with this turn, so the pass that renders to it has to be
        // closed first.
        MetalEndRenderPass();
    }
}

TEST_F(MetalDeviceFixture, AMultisampledClearResolvesItsAverageIntoTheResolveTexture)
{
    OwnedSurface color;
    color.record.width = 4;
    color.record.height = 4;
    color.record.samples = 4;
    color.record.primaryTexture = NewTexture(kPixelFormatRGBA8Unorm, 4, 4, 4);
    color.record.secondaryTexture = NewTexture(kPixelFormatRGBA8Unorm, 4, 4);
    RenderTargetBinding binding;
    binding.color[0] = &color.record;
    binding.colorCount = 1;
    device->SetRenderTargets(binding);
    const float teal[4] = {0, 0.5f, 0.5f, 1};
    device->Clear(kClearColor, teal, 1.0f, 0);
    // The resolve is a store action and so takes effect when the pass ends; the texture is read
    // only after this.
    MetalEndRenderPass();
    float texel[4];
    static_cast<RecordingTexture*>(color.record.secondaryTexture)->ReadTexel(0, 0, 3, 3, 0, texel);
    // 0.5 falls between two 8-bit steps (127.5 of 255), so the stored value is 127 or 128 and the
    // check allows one step of error.
    EXPECT_NEAR(texel[1], 0.5f, 1.0f / 255);
    EXPECT_NEAR(texel[2], 0.5f, 1.0f / 255);
}

// Binding the same targets again must not split the pass, as a split would cost a store and a
// load. Two binds and two draws therefore leave one recorded pass.
TEST_F(MetalDeviceFixture, AnUnchangedSetupKeepsThePassAndDiscardedContentsLoadDontCare)
{
    BindBackBuffer();
    device->BeforeDrawCall();
    BindBackBuffer();
    device->BeforeDrawCall();
    EXPECT_EQ(Passes().size(), 1u);

    RenderSurfaceRef color = device->GetBackBufferColorSurface();
    device->DiscardContents(color);
    // Needed for the discard to show: with the pass still open, the unchanged binding below would
    // go on using it and no new load action would be chosen.
    MetalEndRenderPass();
    BindBackBuffer();
    device->BeforeDrawCall();
    ASSERT_EQ(Passes().size(), 2u);
    EXPECT_EQ(Passes()[1].descriptor.colorAttachments[0].loadAction, kLoadActionDontCare);
}

TEST_F(MetalDeviceFixture, MipFlagsGenerateMipsAtPassEndAndPresentEndsThePass)
{
    OwnedSurface color;
    color.record.width = 4;
    color.record.height = 4;
    color.record.flags = 0x82;
    // Three levels for a 4x4 texture: 4, 2 and 1 texels wide.
    color.record.primaryTexture = NewTexture(kPixelFormatRGBA8Unorm, 4, 4, 1, 3);
    RenderTargetBinding binding;
    binding.color[0] = &color.record;
    binding.colorCount = 1;
    device->SetRenderTargets(binding);
    const float white[4] = {1, 1, 1, 1};
    device->Clear(kClearColor, white, 1.0f, 0);
    // The clear has only opened the pass. Mips are made from finished contents, so no blit may
    // exist before the pass ends.
    EXPECT_TRUE(shell->GetDevice().GetBlits().empty());
    device->PresentFrame();
    ASSERT_EQ(shell->GetDevice().GetBlits().size(), 1u);
    EXPECT_EQ(shell->GetDevice().GetBlits()[0].kind, "mipmaps");
    float texel[4];
    // Level 2 is a single texel. The clear wrote level 0 alone, so white here shows that the mips
    // were generated after it.
    static_cast<RecordingTexture*>(color.record.primaryTexture)->ReadTexel(2, 0, 0, 0, 0, texel);
    EXPECT_FLOAT_EQ(texel[0], 1.0f);
    EXPECT_EQ(MetalGetPassState(), MetalPassState::PassEnded);
    EXPECT_EQ(shell->GetPresentCount(), 1);
}

// Once a pass has ended, a clear or draw without newly activated targets must do nothing: no pass,
// no clear draw, no encoder, and a target size of 0 by 0. Activating a record makes rendering
// possible again.
TEST_F(MetalDeviceFixture, AfterThePassEndedDrawsAndClearsAreRefusedUntilTargetsAreActivated)
{
    BindBackBuffer();
    device->BeforeDrawCall();
    MetalEndRenderPass();
    // The baseline for the rest of the test; the refused calls must leave it as it is, and the
    // depth-only clear raises it by one.
    const size_t passes = Passes().size();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kClearColor, black, 1.0f, 0);
    device->BeforeDrawCall();
    EXPECT_EQ(Passes().size(), passes);
    EXPECT_EQ(shell->GetClearDrawCount(), 0);
    EXPECT_EQ(MetalCurrentEncoder(), nullptr);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 0);
    EXPECT_EQ(device->GetCurrentTargetHeight(), 0);

    // A depth-only record takes its viewport from the depth surface; a record without either is empty.
    OwnedSurface depth;
    depth.record.width = 16;
    depth.record.height = 8;
    depth.record.colorSurface = false;
    depth.record.primaryTexture = NewTexture(kPixelFormatDepth32Float, 16, 8);
    ActiveRenderTargetsMetal targets;
    targets.depth = &depth.record;
    // Activates the record directly, without SetRenderTargets. No pass is recorded until the clear
    // below opens one.
    MetalActivateRenderTargets(&targets);
    device->Clear(kClearDepth, black, 0.0f, 0);
    ASSERT_EQ(Passes().size(), passes + 1);
    ASSERT_FALSE(Passes().back().viewports.empty());
    EXPECT_EQ(Passes().back().viewports[0].width, 16.0);
    EXPECT_EQ(Passes().back().viewports[0].height, 8.0);
    EXPECT_EQ(Passes().back().descriptor.depthAttachment.loadAction, kLoadActionClear);

    ActiveRenderTargetsMetal none;
    MetalActivateRenderTargets(&none);
    device->BeforeDrawCall();
    EXPECT_EQ(Passes().size(), passes + 1);
}

TEST_F(MetalDeviceFixture, FramesStartRenderingOncePerIndexAndCompleteOnTheLayersThread)
{
    // Finishes the frame at hand first, so the count taken below starts between two frames.
    device->EndFrame();
    device->PresentFrame();
    shell->TeardownFrame();
    const int32_t startedBefore = shell->GetStartFrameRenderingCount();
    for (int i = 0; i < 3; ++i)
    {
        const int32_t frame = shell->PrepareFrame();
        device->BeginFrame();
        // The repeated call carries the same frame index and must not start rendering again: three
        // turns add 3 to the count, not 6.
        device->BeginFrame();
        EXPECT_EQ(device->GetFrameIndex(), frame);
        BindBackBuffer();
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        device->Clear(kClearColor, grey, 1.0f, 0);
        device->EndFrame();
        device->PresentFrame();
        // Presenting leaves the command buffer current; it is the shell's teardown that takes it
        // away.
        ASSERT_NE(MetalCurrentCommandBuffer(), nullptr);
        shell->TeardownFrame();
        EXPECT_EQ(MetalCurrentCommandBuffer(), nullptr);
    }
    EXPECT_EQ(shell->GetStartFrameRenderingCount(), startedBefore + 3);
    // Completions arrive separately from the frame loop, so they are drained before the completed
    // index is compared with the shell's counter.
    shell->GetDevice().DrainCompletions();
    EXPECT_EQ(MetalCompletedFrameIndex(), shell->GetFrameCounter());
}

// Rows of the back buffer numbered from the top: row r has red = r.
void FillRows(RecordingTexture* texture)
{
    for (uint32_t y = 0; y < texture->GetHeight(); ++y)
    {
        for (uint32_t x = 0; x < texture->GetWidth(); ++x)
        {
            // Red holds the row and green the column as exact 8-bit steps, so a pixel read back
            // names the place it came from. The 64x32 target keeps both below 256.
            const float value[4] = {float(y) / 255.0f, float(x) / 255.0f, 0, 1};
            texture->WriteTexel(0, 0, x, y, 0, value);
        }
    }
}

// Readback counts rows from the bottom while the texture counts from the top, so the rectangle at
// (2, 0) of 3x2 texels covers texture rows 31 and 30 and columns 2 to 4.
TEST_F(MetalDeviceFixture, ReadbackImageReadsTheBottomRowsFlippedIntoRGBA32)
{
    BindBackBuffer();
    device->BeforeDrawCall();
    FillRows(static_cast<RecordingTexture*>(shell->GetDrawable()));
    uint8_t pixels[16 * 2] = {};
    GfxReadbackImage image;
    image.pixels = pixels;
    image.width = 4;
    image.height = 2;
    image.rowBytes = 16;
    ASSERT_TRUE(device->ReadbackImage(2, 0, 3, 2, image));
    // Image row 0 is the bottom row of the target (31), row 1 the one above it (30); BGRA became RGBA.
    EXPECT_EQ(pixels[0], 31);
    EXPECT_EQ(pixels[1], 2);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[16], 30);
    // 16 skips an image row, 4 a texel and 1 picks green, which is the column: 2 + 1 = 3.
    EXPECT_EQ(pixels[16 + 4 + 1], 3);
    // The readback closed the pass but kept the targets and a command buffer, so rendering can go
    // on.
    EXPECT_EQ(MetalGetPassState(), MetalPassState::PassPending);
    EXPECT_NE(MetalCurrentCommandBuffer(), nullptr);
}

TEST_F(MetalDeviceFixture, ReadbackTextureWritesAtTheDestinationAndRefusesRectanglesOutside)
{
    BindBackBuffer();
    device->BeforeDrawCall();
    FillRows(static_cast<RecordingTexture*>(shell->GetDrawable()));

    struct Case
    {
        int32_t x, y, width, height, destinationX, destinationY;
        bool accepted;
    };

    // The target is 64x32 and the image 4x4. Refused are 60 + 5 = 65 columns, 31 + 2 = 33 rows, a
    // negative origin, destinations reaching 3 + 2 = 5, and an empty rectangle.
    const Case cases[] = {
        {0, 0, 2, 2, 1, 1, true},  {60, 0, 5, 1, 0, 0, false}, {0, 31, 1, 2, 0, 0, false}, {-1, 0, 1, 1, 0, 0, false},
        {0, 0, 2, 2, 3, 0, false}, {0, 0, 2, 2, 0, 3, false},  {0, 0, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        uint8_t pixels[4 * 4 * 4];
        // A marker that shows which bytes were written. A refused call must leave all 64 of them
        // alone, so no partial copy is allowed.
        std::fill(std::begin(pixels), std::end(pixels), uint8_t(0xAB));
        GfxReadbackImage image;
        image.pixels = pixels;
        image.width = 4;
        image.height = 4;
        image.rowBytes = 16;
        BindBackBuffer();
        EXPECT_EQ(device->ReadbackTexture(image, c.x, c.y, c.width, c.height, c.destinationX, c.destinationY),
                  c.accepted)
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
        if (!c.accepted)
        {
            EXPECT_TRUE(std::all_of(std::begin(pixels), std::end(pixels), [](uint8_t b) { return b == 0xAB; }));
            continue;
        }
        EXPECT_EQ(pixels[0], 0xAB);
        EXPECT_EQ(pixels[16 + 4], 31); // destination (1, 1) holds the bottom row
        // One image row further on lies the target row above, 30, so the image also grows upwards.
        EXPECT_EQ(pixels[32 + 4], 30);
    }
}

// A grab into a texture of the drawable's own format copies texels as they lie; another format
// needs a conversion. Both end the pass and leave it pending.
TEST_F(MetalDeviceFixture, GrabCopiesEqualFormatsUnflippedAndConvertsOthersThroughHalf)
{
    BindBackBuffer();
    device->BeforeDrawCall();
    FillRows(static_cast<RecordingTexture*>(shell->GetDrawable()));
    OwnedSurface same;
    same.record.width = 4;
    same.record.height = 4;
    same.record.primaryTexture = NewTexture(kPixelFormatBGRA8Unorm, 4, 4);
    device->GrabIntoRenderTexture(&same.record, nullptr, 0, 2, 4, 4);
    float texel[4];
    static_cast<RecordingTexture*>(same.record.primaryTexture)->ReadTexel(0, 0, 0, 0, 0, texel);
    // The grab began at y = 2, and destination row 0 holds source row 2. Had y been counted from
    // the bottom, red would come from the far end of the target.
    EXPECT_NEAR(texel[0], 2.0f / 255, 1e-6);
    EXPECT_EQ(MetalGetPassState(), MetalPassState::PassPending);
    const float blue[4] = {0, 0, 1, 1};
    // With the pass pending, this clear becomes a load action. It also paints the target blue,
    // which the second grab then has to deliver.
    device->Clear(kClearColor, blue, 1.0f, 0);
    EXPECT_EQ(Passes().back().descriptor.colorAttachments[0].loadAction, kLoadActionClear);

    OwnedSurface half;
    half.record.width = 4;
    half.record.height = 4;
    half.record.primaryTexture = NewTexture(kPixelFormatRGBA16Float, 4, 4);
    device->GrabIntoRenderTexture(&half.record, nullptr, 0, 0, 2, 2);
    // Texel (1, 1) is the last one inside the grabbed 2x2 rectangle.
    static_cast<RecordingTexture*>(half.record.primaryTexture)->ReadTexel(0, 0, 1, 1, 0, texel);
    EXPECT_FLOAT_EQ(texel[2], 1.0f);
    EXPECT_EQ(MetalGetPassState(), MetalPassState::PassPending);
}

TEST_F(MetalDeviceFixture, FixedFunctionSettersStoreLightsAndMaterial)
{
    GfxLight light;
    light.color = Vector4f(1, 1, 1, 1);
    light.type = kLightSpot;
    for (int i = 0; i < 8; ++i)
    {
        device->SetLight(i, light);
    }
    // One index past the eight slots filled above; it must not upset the values checked below.
    device->SetLight(8, light);
    // Keeps slots 0 and 1 and resets 2 to 7 to a black light whose position has z = 1 and w = 0,
    // which is a direction and not a point.
    device->DisableLights(2);
    EXPECT_EQ(device->GetLightCount(), 2);
    const BuiltinShaderValues& values = device->GetBuiltinValues();
    for (int i = 2; i < 8; ++i)
    {
        EXPECT_EQ(values.vectors[kBuiltinVectorLightColor0 + i].x, 0.0f) << i;
        EXPECT_EQ(values.vectors[kBuiltinVectorLightPosition0 + i].z, 1.0f) << i;
        EXPECT_EQ(values.vectors[kBuiltinVectorLightPosition0 + i].w, 0.0f) << i;
    }
    EXPECT_EQ(values.vectors[kBuiltinVectorLightColor0 + 1].x, 1.0f);
    EXPECT_EQ(device->GetLightType(1), kLightSpot);

    const float c[4] = {0.5f, 0.5f, 0.5f, 0.25f};
    // Not everything is stored as given: shininess 2 comes back as 128 and the ambient alpha as 1,
    // while the diffuse alpha keeps its 0.25.
    device->SetMaterial(c, c, c, c, 2.0f);
    EXPECT_FLOAT_EQ(device->GetMaterialShininess(), 128.0f);
    EXPECT_FLOAT_EQ(device->GetMaterialAmbient()[3], 1.0f);
    EXPECT_FLOAT_EQ(device->GetMaterialDiffuse()[3], 0.25f);
}

// State objects are shared by content: two equal descriptions must give the same pointer, so
// callers can compare states by address.
TEST_F(MetalDeviceFixture, EqualStateDescriptionsGiveOneObject)
{
    BlendStateDesc blend;
    blend.renderTargetWriteMask = 7;
    EXPECT_EQ(device->CreateBlendState(blend), device->CreateBlendState(blend));
    // A copy that differs in the write mask alone, so a different object can only be due to that
    // field.
    BlendStateDesc other = blend;
    other.renderTargetWriteMask = 15;
    EXPECT_NE(device->CreateBlendState(blend), device->CreateBlendState(other));
    DepthStateDesc depth;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(depth));
}

// At namespace scope because the routed present is a lambda without captures, which could not
// reach a local counter.
int gRoutedPresents = 0;

TEST_F(MetalDeviceFixture, TheShellEntriesReachTheFrameFunctions)
{
    ShellSurfaceBackend& backend = GetMetalShellSurfaces();
    // The frame index comes from the caller, here 41, and the surfaces passed in become the active
    // ones.
    backend.StartFrame(&shell->GetBackBufferColor(), &shell->GetBackBufferDepth(), 41);
    EXPECT_EQ(device->GetFrameIndex(), 41);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());

    // Binding without a depth surface must clear the active depth, not keep the one from
    // StartFrame.
    backend.BindSurfaces(device->GetBackBufferColorSurface(), nullptr);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), nullptr);
    EXPECT_EQ(MetalGetPassState(), MetalPassState::PassPending);

    gRoutedPresents = 0;
    backend.RoutePresent([] { ++gRoutedPresents; });
    device->PresentFrame();
    EXPECT_EQ(gRoutedPresents, 1);

    // Taking the buffer moves ownership to the caller: the current one becomes null and the test
    // has to release what it got.
    CommandBuffer* buffer = static_cast<CommandBuffer*>(backend.TakeCommandBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(MetalCurrentCommandBuffer(), nullptr);
    buffer->Release();
    // Reports a frame older than the running 41; the completed index is stored as told and apart
    // from the frame index.
    backend.FrameCompleted(40);
    EXPECT_EQ(MetalCompletedFrameIndex(), 40);
}
} // namespace
