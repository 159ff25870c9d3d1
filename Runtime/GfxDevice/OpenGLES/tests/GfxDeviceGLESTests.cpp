/*
 * Runs a GLES device against a live GL context and checks it from two sides: the GL state read
 * back afterwards, and the number of calls that reached each GL entry. Descriptions are turned
 * into state objects by the device's Create functions, setters apply those objects, and
 * CountingGlesTable counts what gets through while it is in scope, so it is created after the
 * setup it must not count. Other tests check cleared pixels, handing the context between threads,
 * the fate of pooled buffers on context loss or device destruction, and creation by renderer type.
 * Devices, GL state, the buffer pool and the registered callbacks are shared state, so tests build
 * a fresh device and undo what they register.
 */
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/TestReports.h"

#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Reads one integer of GL state. A query that GL rejects writes nothing, so the starting -1 stays
// and matches none of the values expected here, not even 0 or GL_FALSE. Use it for single-valued
// names only, because GL writes as many integers as the name has.
GLint GetGLInteger(GLenum name)
{
    GLint value = -1;
    gGles.glGetIntegerv(name, &value);
    return value;
}

// Ordinary transparency: colour and alpha both become source * a + destination * (1 - a). Repeated
// calls give equal descriptions, which the tests rely on when they expect the same state object
// back.
BlendStateDesc AlphaBlendDesc()
{
    BlendStateDesc desc;
    desc.srcBlend = kBlendSrcAlpha;
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    desc.srcBlendAlpha = kBlendSrcAlpha;
    desc.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    return desc;
}

// Only the compare function varies, so two descriptions with the same function are equal and two
// with different functions are not.
DepthStateDesc DepthDesc(uint8_t function)
{
    DepthStateDesc desc;
    desc.depthFunc = function;
    return desc;
}

RasterStateDesc RasterDesc(int32_t cull, int32_t bias)
{
    RasterStateDesc desc;
    desc.cullMode = cull;
    desc.depthBias = bias;
    return desc;
}

// The device's log line goes to the captured output, not the test log.
std::unique_ptr<GfxDeviceGLES> MakeDeviceGLES30()
{
    std::unique_ptr<GfxDeviceGLES> device;
    // The constructor has to run inside the lambda for its log line to be captured; the device
    // gets out through the reference capture.
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    return device;
}

// Restores a capability flag the test injected.
class ScopedCapGLES
{
public:
    // m_Saved is initialised from the flag before the body overwrites it, so the old value is kept
    // for the destructor.
    ScopedCapGLES(uint8_t& flag, uint8_t value)
        : m_Flag(flag)
        , m_Saved(flag)
    {
        flag = value;
    }

    ~ScopedCapGLES() { m_Flag = m_Saved; }

private:
    // A reference to the caller's flag, not a copy: the flag must outlive this object.
    uint8_t& m_Flag;
    uint8_t m_Saved;
};
} // namespace

using GfxDeviceGLESState = GlesTest;

// Each case runs on a fresh device: `before` is not counted, then only the listed entries may reach GL.
TEST_F(GfxDeviceGLESState, SettersSendOnlyTheDifferences)
{
    using DeviceStep = std::function<void(GfxDeviceGLES&)>;

    // One row of the table. The three steps run in the order before, action, check, on the same
    // device, and only action is counted.
    struct Case
    {
        const char* what;
        DeviceStep before;
        DeviceStep action;
        // Maps a GlesEntry to its exact number of calls. An entry left out means zero calls, so an
        // empty map says that the action must not reach GL at all.
        std::map<int, int> calls;
        DeviceStep check;
    };

    const auto none = [](GfxDeviceGLES&) {
    };
    // The first two rows set an equal blend description twice. The second set finds the same state
    // object and sends nothing, even when the reference moves from 0.5 to 0.25.
    const Case cases[] = {
        {"same blend object, same reference",
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(AlphaBlendDesc()), 0.5f); },
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(AlphaBlendDesc()), 0.5f); },
         {},
         none},
        {"same blend object, new reference without the QCOM alpha test",
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(AlphaBlendDesc()), 0.5f); },
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(AlphaBlendDesc()), 0.25f); },
         {},
         none},
        {"blending on from the reset state",
         none,
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(AlphaBlendDesc()), 0.0f); },
         {{GlesEntry::glEnable, 1}, {GlesEntry::glBlendFuncSeparate, 1}, {GlesEntry::glBlendEquationSeparate, 1}},
         [](GfxDeviceGLES&)
         {
             EXPECT_EQ(GetGLInteger(GL_BLEND), GL_TRUE);
             EXPECT_EQ(GetGLInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
             EXPECT_EQ(GetGLInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
         }},
        {"alpha test Greater at 0.005 makes the calls of no alpha test",
         none,
         [](GfxDeviceGLES& d)
         {
             // The expected calls are those of the row above, which has no alpha test, so the test
             // at 0.005 must add no GL call of its own.
             BlendStateDesc desc = AlphaBlendDesc();
             desc.alphaTest = kFuncGreater;
             d.SetBlendState(d.CreateBlendState(desc), 0.005f);
         },
         {{GlesEntry::glEnable, 1}, {GlesEntry::glBlendFuncSeparate, 1}, {GlesEntry::glBlendEquationSeparate, 1}},
         [](GfxDeviceGLES& d)
         {
             // With this capability on, the device caches the state object of the description
             // without an alpha test, so comparing pointers is enough. With it off, the row checks
             // the call counts alone.
             if (GetGraphicsCaps().gles.dropTrivialAlphaTest)
             {
                 EXPECT_EQ(d.GetStateCache().blend, d.CreateBlendState(AlphaBlendDesc()));
             }
         }},
        {"depth function 0 after 4",
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(DepthDesc(kFuncLessEqual))); },
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(DepthDesc(kFuncDisabled))); },
         {{GlesEntry::glDisable, 1}},
         [](GfxDeviceGLES&)
         {
             // Turning the test off takes one glDisable. No glDepthFunc goes out, so GL keeps the
             // old function while the test is off.
             EXPECT_EQ(GetGLInteger(GL_DEPTH_TEST), GL_FALSE);
         }},
        {"depth function 4 again",
         [](GfxDeviceGLES& d)
         {
             // Going through 4 and then 0 leaves the depth test off with GL_LEQUAL still set in
             // GL. The action is nevertheless expected to send glDepthFunc along with glEnable.
             d.SetDepthState(d.CreateDepthState(DepthDesc(kFuncLessEqual)));
             d.SetDepthState(d.CreateDepthState(DepthDesc(kFuncDisabled)));
         },
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(DepthDesc(kFuncLessEqual))); },
         {{GlesEntry::glEnable, 1}, {GlesEntry::glDepthFunc, 1}},
         [](GfxDeviceGLES&)
         {
             EXPECT_EQ(GetGLInteger(GL_DEPTH_TEST), GL_TRUE);
             EXPECT_EQ(GetGLInteger(GL_DEPTH_FUNC), GL_LEQUAL);
         }},
        {"global depth bias 0.6 with a raster bias of 1",
         [](GfxDeviceGLES& d) { d.SetGlobalDepthBias(0.6f, 0.0f); },
         [](GfxDeviceGLES& d) { d.SetRasterState(d.CreateRasterState(RasterDesc(kCullBack, 1))); },
         {{GlesEntry::glPolygonOffset, 1}, {GlesEntry::glEnable, 1}},
         [](GfxDeviceGLES& d)
         {
             // The fraction is dropped: a raster bias of 1 with a global bias of 0.6 gives 1,
             // where rounding the sum 1.6 would give 2.
             EXPECT_EQ(d.GetStateCache().raster->sourceState.depthBias, 1);
             // glGetIntegerv rounds a float to the nearest integer, so a 1.6 sent to GL would read
             // back as 2 and fail here.
             EXPECT_EQ(GetGLInteger(GL_POLYGON_OFFSET_UNITS), 1);
             EXPECT_EQ(GetGLInteger(GL_POLYGON_OFFSET_FACTOR), 0);
             EXPECT_EQ(GetGLInteger(GL_POLYGON_OFFSET_FILL), GL_TRUE);
         }},
        {"forced cull mode 0 keeps culling off until -1",
         none,
         [](GfxDeviceGLES& d)
         {
             // The forced mode wins over the raster states that follow. Culling starts on, so one
             // glDisable is sent, and the change from back to front adds no call because the
             // effective mode stays off.
             d.SetForcedCullMode(kCullOff);
             d.SetRasterState(d.CreateRasterState(RasterDesc(kCullBack, 0)));
             d.SetRasterState(d.CreateRasterState(RasterDesc(kCullFront, 0)));
         },
         {{GlesEntry::glDisable, 1}},
         [](GfxDeviceGLES& d)
         {
             EXPECT_EQ(GetGLInteger(GL_CULL_FACE), GL_FALSE);
             // Lifting the override applies the mode of the last raster state at once: front, not
             // the earlier back, and without another SetRasterState.
             d.SetForcedCullMode(kCullUnknown);
             EXPECT_EQ(GetGLInteger(GL_CULL_FACE), GL_TRUE);
             EXPECT_EQ(GetGLInteger(GL_CULL_FACE_MODE), GL_FRONT);
         }},
        {"stencil on both faces",
         none,
         [](GfxDeviceGLES& d)
         {
             StencilStateDesc desc;
             desc.stencilEnable = 1;
             // Only the back function is changed, so the check can tell the faces apart: back
             // reads GL_EQUAL while front stays GL_ALWAYS. Function and operation are sent once
             // per face, hence the counts of 2, while one glStencilMask serves both.
             desc.stencilFuncBack = kFuncEqual;
             d.SetStencilState(d.CreateStencilState(desc), 3);
         },
         {{GlesEntry::glEnable, 1},
          {GlesEntry::glStencilFuncSeparate, 2},
          {GlesEntry::glStencilOpSeparate, 2},
          {GlesEntry::glStencilMask, 1}},
         [](GfxDeviceGLES&)
         {
             EXPECT_EQ(GetGLInteger(GL_STENCIL_BACK_FUNC), GL_EQUAL);
             EXPECT_EQ(GetGLInteger(GL_STENCIL_FUNC), GL_ALWAYS);
             EXPECT_EQ(GetGLInteger(GL_STENCIL_REF), 3);
         }},
        {"a colour surface without storage keeps colour writes off",
         [](GfxDeviceGLES& d) { d.GetBackBufferColorGLES().noStorage = true; },
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(AlphaBlendDesc()), 0.0f); },
         {{GlesEntry::glColorMask, 1},
          {GlesEntry::glEnable, 1},
          {GlesEntry::glBlendFuncSeparate, 1},
          {GlesEntry::glBlendEquationSeparate, 1}},
         [](GfxDeviceGLES& d)
         {
             // The cached state is not the one passed in but a variant with write mask 0. That
             // accounts for the glColorMask call, which the same blend state does not cause on a
             // surface with storage.
             EXPECT_EQ(d.GetStateCache().blend->sourceState.renderTargetWriteMask, 0u);
         }},
        {"equal descriptions give one state object",
         none,
         [](GfxDeviceGLES& d)
         {
             // These compare addresses, not contents. The setters' skipping of repeated states and
             // the pointer checks in other tests depend on equal descriptions sharing one object.
             // The empty call map also shows that creating states sends nothing to GL.
             EXPECT_EQ(d.CreateBlendState(AlphaBlendDesc()), d.CreateBlendState(AlphaBlendDesc()));
             EXPECT_EQ(d.CreateDepthState(DepthDesc(kFuncLess)), d.CreateDepthState(DepthDesc(kFuncLess)));
             EXPECT_NE(d.CreateDepthState(DepthDesc(kFuncLess)), d.CreateDepthState(DepthDesc(kFuncGreater)));
             EXPECT_EQ(d.CreateStencilState(StencilStateDesc()), d.CreateStencilState(StencilStateDesc()));
             EXPECT_EQ(d.CreateRasterState(RasterDesc(kCullOff, 2)), d.CreateRasterState(RasterDesc(kCullOff, 2)));
         },
         {},
         none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new device for each row keeps the cached state of one row from hiding or adding calls
        // in the next.
        std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
        c.before(*device);
        {
            // Created after the before step, so the setup calls are not in the counts.
            CountingGlesTable counting;
            c.action(*device);
            // Walks the whole function table rather than the row's map, so an unexpected call
            // fails as well as a missing one. For depth function 0 after 4, glDisable must be 1
            // and glDepthFunc must be 0.
            for (int entry = 0; entry < GlesFunctionTable::kEntryCount; ++entry)
            {
                auto expected = c.calls.find(entry);
                EXPECT_EQ(counting.Calls(entry), expected != c.calls.end() ? expected->second : 0)
                    << GlesFunctionTable::EntryName(entry);
            }
        }
        // Runs after the counts have been compared, so a check may call GL or change device state,
        // as the forced cull row does.
        c.check(*device);
    }
}

TEST_F(GfxDeviceGLESState, StencilWithoutSeparateFacesUsesTheFrontValues)
{
    // Declared before the device, so the flag is already 0 when the device is built and is
    // restored only after the device has been destroyed.
    ScopedCapGLES noStencil(GetGraphicsCaps().hasStencil, 0);
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    StencilStateDesc desc;
    desc.stencilEnable = 1;
    // Only the front function and pass operation are set. The non-separate GL calls take one set
    // of values for both faces, and these are the ones that must arrive.
    desc.stencilFuncFront = kFuncNotEqual;
    desc.stencilPassOpFront = kStencilOpReplace;
    desc.writeMask = 15;
    CountingGlesTable counting;
    device->SetStencilState(device->CreateStencilState(desc), 9);
    EXPECT_EQ(counting.Calls(GlesEntry::glStencilFunc), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glStencilOp), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glStencilFuncSeparate), 0);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_WRITEMASK), 15);
}

TEST_F(GfxDeviceGLESState, InvalidateStateSendsTheInitialStateAgain)
{
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    // Outside code changes GL state behind the device's back.
    gGles.glEnable(GL_DEPTH_TEST);
    // These calls go straight to GL, so the device's cache still describes the old state and
    // comparing against it would find nothing to send. The values differ from the expected initial
    // ones, apart from the green colour channel, so a state that is not sent again shows up below.
    gGles.glDepthFunc(GL_GREATER);
    gGles.glDepthMask(GL_TRUE);
    gGles.glEnable(GL_BLEND);
    gGles.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_DST_ALPHA, GL_ONE);
    gGles.glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
    gGles.glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    gGles.glEnable(GL_STENCIL_TEST);
    gGles.glStencilFuncSeparate(GL_FRONT_AND_BACK, GL_EQUAL, 5, 3);
    gGles.glStencilOpSeparate(GL_FRONT_AND_BACK, GL_ZERO, GL_INVERT, GL_REPLACE);
    gGles.glStencilMask(7);
    gGles.glDisable(GL_CULL_FACE);
    gGles.glCullFace(GL_FRONT);
    gGles.glEnable(GL_POLYGON_OFFSET_FILL);
    gGles.glEnable(GL_SCISSOR_TEST);

    device->InvalidateState();

    EXPECT_EQ(GetGLInteger(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(GetGLInteger(GL_DEPTH_FUNC), GL_NEVER);
    EXPECT_EQ(GetGLInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(GetGLInteger(GL_BLEND), GL_FALSE);
    EXPECT_EQ(GetGLInteger(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(GetGLInteger(GL_BLEND_DST_RGB), GL_ZERO);
    EXPECT_EQ(GetGLInteger(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(GetGLInteger(GL_BLEND_DST_ALPHA), GL_ZERO);
    EXPECT_EQ(GetGLInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EXPECT_EQ(GetGLInteger(GL_BLEND_EQUATION_ALPHA), GL_FUNC_ADD);
    // GL_COLOR_WRITEMASK returns four values, one per channel, which would overrun the single
    // integer in GetGLInteger.
    GLint colorMask[4] = {};
    gGles.glGetIntegerv(GL_COLOR_WRITEMASK, colorMask);
    for (GLint channel : colorMask)
    {
        EXPECT_EQ(channel, GL_TRUE);
    }
    EXPECT_EQ(GetGLInteger(GL_STENCIL_TEST), GL_FALSE);
    // Both faces were changed above, so front and back are queried separately; a reset that
    // reached just one face would fail.
    for (GLenum name : {GLenum(GL_STENCIL_FUNC), GLenum(GL_STENCIL_BACK_FUNC)})
    {
        EXPECT_EQ(GetGLInteger(name), GL_ALWAYS);
    }
    for (GLenum name : {GLenum(GL_STENCIL_REF), GLenum(GL_STENCIL_BACK_REF)})
    {
        EXPECT_EQ(GetGLInteger(name), 0);
    }
    for (GLenum name : {GLenum(GL_STENCIL_VALUE_MASK), GLenum(GL_STENCIL_BACK_VALUE_MASK), GLenum(GL_STENCIL_WRITEMASK),
                        GLenum(GL_STENCIL_BACK_WRITEMASK)})
    {
        EXPECT_EQ(GetGLInteger(name), 255);
    }
    for (GLenum name : {GLenum(GL_STENCIL_FAIL), GLenum(GL_STENCIL_PASS_DEPTH_FAIL), GLenum(GL_STENCIL_PASS_DEPTH_PASS),
                        GLenum(GL_STENCIL_BACK_FAIL), GLenum(GL_STENCIL_BACK_PASS_DEPTH_FAIL),
                        GLenum(GL_STENCIL_BACK_PASS_DEPTH_PASS)})
    {
        EXPECT_EQ(GetGLInteger(name), GL_KEEP);
    }
    EXPECT_EQ(GetGLInteger(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(GetGLInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetGLInteger(GL_POLYGON_OFFSET_FILL), GL_FALSE);
    EXPECT_EQ(GetGLInteger(GL_SCISSOR_TEST), GL_FALSE);
    // The cached references go to -1, outside the range of a stencil reference (0 and up) and of
    // an alpha reference (0 to 1), so the next real value differs from the cache.
    EXPECT_EQ(device->GetStateCache().stencilRef, -1);
    EXPECT_EQ(device->GetStateCache().alphaRef, -1.0f);
}

TEST_F(GfxDeviceGLESState, AfterPluginRenderingTheNextSetterSendsItsFullState)
{
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    const InternedBlendState* blend = device->CreateBlendState(AlphaBlendDesc());
    device->SetBlendState(blend, 0.0f);
    // The pair does no drawing and changes no GL state here. The device must still assume that a
    // plugin did, and distrust its cache.
    device->BeginPluginRendering();
    device->EndPluginRendering();
    CountingGlesTable counting;
    // The same object and reference would normally send nothing. After plugin rendering it must
    // send the enable, the factors and the equations again.
    device->SetBlendState(blend, 0.0f);
    EXPECT_EQ(counting.Calls(GlesEntry::glEnable), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glBlendFuncSeparate), 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glBlendEquationSeparate), 1);
}

TEST_F(GfxDeviceGLESState, FrontFaceFollowsFlipAndOddNegativeScale)
{
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    // The two flags cancel each other out: none set gives clockwise, one gives counter-clockwise,
    // both give clockwise again. Each setter updates GL at once, without waiting for a draw.
    EXPECT_EQ(GetGLInteger(GL_FRONT_FACE), GL_CW);
    device->SetOddNegativeScale(true);
    EXPECT_EQ(GetGLInteger(GL_FRONT_FACE), GL_CCW);
    device->SetFrontFaceFlip(true);
    EXPECT_EQ(GetGLInteger(GL_FRONT_FACE), GL_CW);
    CountingGlesTable counting;
    // The flag is already true, so the winding does not change and no call may be made.
    device->SetFrontFaceFlip(true);
    EXPECT_EQ(counting.Calls(GlesEntry::glFrontFace), 0);
}

using GfxDeviceGLESClear = GlesTest;

TEST_F(GfxDeviceGLESClear, ClearWritesEveryPixelWhateverTheColourMask)
{
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    BlendStateDesc noWrites = AlphaBlendDesc();
    // glClear obeys the colour write mask, so with mask 0 the clear would leave the pixels alone
    // unless the device turns colour writes on first.
    noWrites.renderTargetWriteMask = 0;
    device->SetBlendState(device->CreateBlendState(noWrites), 0.0f);
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kClearColor | kClearDepth, color, 1.0f, 0);

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = kSize;
    image.height = kSize;
    // Rows are packed without padding, four bytes per pixel, which the index pixel * 4 + channel
    // below relies on.
    image.rowBytes = kSize * 4;
    ASSERT_TRUE(device->ReadbackImage(0, 0, kSize, kSize, image));
    for (int pixel = 0; pixel < kSize * kSize; ++pixel)
    {
        SCOPED_TRACE(pixel);
        // Expected bytes are the clear colour times 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives
        // 153 and 1.0 gives 255. ASSERT stops at the first wrong pixel instead of reporting the
        // whole image.
        ASSERT_EQ(pixels[pixel * 4 + 0], 51);
        ASSERT_EQ(pixels[pixel * 4 + 1], 102);
        ASSERT_EQ(pixels[pixel * 4 + 2], 153);
        ASSERT_EQ(pixels[pixel * 4 + 3], 255);
    }
    // The colour-less state stood in for the mask-0 state; the clear left its write-all variant current.
    EXPECT_EQ(device->GetStateCache().blend, device->CreateBlendState(BlendStateDesc()));
    // glClear also obeys the depth write mask, which is off in the device's initial state, so
    // clearing depth has to leave a state with depth writes on.
    EXPECT_EQ(device->GetStateCache().depth->sourceState.depthWrite, 1);
}

TEST_F(GfxDeviceGLESClear, NothingIsClearedIntoASurfaceWithoutStorage)
{
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    device->GetBackBufferColorGLES().noStorage = true;
    device->GetBackBufferDepthGLES().noStorage = true;
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    CountingGlesTable counting;
    // Colour and depth both lack storage, so nothing remains to clear and glClear must be skipped
    // entirely, not called with an empty mask.
    device->Clear(kClearAll, color, 1.0f, 0);
    EXPECT_EQ(counting.Calls(GlesEntry::glClear), 0);
}

// The render thread takes the context, clears and gives it back; the main thread then reads the clear.
TEST_F(GfxDeviceGLESClear, OwnershipMovesTheContextBetweenThreads)
{
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    // A GL context can be current on one thread at a time, so this thread must let go before the
    // render thread can take it.
    device->ReleaseThreadOwnership();
    bool cleared = false;
    std::thread render(
        [&]
        {
            device->AcquireThreadOwnership();
            const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            device->Clear(kClearColor, color, 1.0f, 0);
            // Finishes the work while this thread still owns the context; after the release it may
            // no longer issue GL calls.
            device->FinishRendering();
            device->ReleaseThreadOwnership();
            cleared = true;
        });
    // The join must come before cleared is read and the context taken back: it makes the plain
    // bool visible here and ensures that the other thread has released the context.
    render.join();
    ASSERT_TRUE(cleared);
    device->AcquireThreadOwnership();
    uint8_t pixel[4] = {};
    GfxReadbackImage image;
    image.pixels = pixel;
    image.width = 1;
    image.height = 1;
    image.rowBytes = 4;
    // The clear covers the whole surface, so one pixel away from the corner is enough to show that
    // the other thread's work arrived.
    ASSERT_TRUE(device->ReadbackImage(3, 5, 1, 1, image));
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);
}

using GfxDeviceGLESLoss = GlesTest;

namespace
{
// The callback takes no arguments, so the count has to live outside it. The test sets it to zero
// before registering.
int gGlesResetEvents = 0;

void CountGlesResetEvent()
{
    ++gGlesResetEvents;
}

// Reports a lost context that can be recovered: HandleInvalidState then reloads and returns true.
bool AnswerContextLost(bool& contextLost)
{
    contextLost = true;
    return true;
}

// Reports no loss but refuses to continue, which HandleInvalidState must pass on as false.
bool AnswerCannotGoOn(bool& contextLost)
{
    contextLost = false;
    return false;
}
} // namespace

TEST_F(GfxDeviceGLESLoss, LostContextReloadsResourcesAndDeletesPooledBuffers)
{
    using IsBufferProc = GLboolean(GL_APIENTRY*)(GLuint);
    // glIsBuffer asks GL itself whether a name still exists, so the result does not rest on the
    // pool's own bookkeeping.
    const auto isBuffer = reinterpret_cast<IsBufferProc>(LookupGLEntryPoint("glIsBuffer"));
    ASSERT_NE(isBuffer, nullptr);
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    EXPECT_TRUE(device->IsValidState());

    VertexBuffer* buffer = device->CreateVertexBuffer();
    const uint8_t bytes[32] = {1, 2, 3};
    device->UpdateVertexBuffer(buffer, 0, 0, sizeof(bytes), bytes, 0);
    // The GL name is read before the delete, since the buffer object must not be used after it.
    const GLuint name = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer()->GetName();
    device->DeleteVertexBuffer(buffer);
    // Deleting the vertex buffer does not delete its GL buffer: the name is still alive, held for
    // reuse. Without this check the later EXPECT_FALSE could pass for the wrong reason.
    ASSERT_TRUE(isBuffer(name));

    gGlesResetEvents = 0;
    GetGlobalCallbacks().graphicsDeviceReset.Register(&CountGlesResetEvent);
    SetGLESDeviceResetQuery(&AnswerContextLost);
    EXPECT_TRUE(device->HandleInvalidState());
    SetGLESDeviceResetQuery(&AnswerCannotGoOn);
    EXPECT_FALSE(device->HandleInvalidState());
    // Both the query and the callback are global and would otherwise act on later tests.
    SetGLESDeviceResetQuery(nullptr);
    GetGlobalCallbacks().graphicsDeviceReset.Unregister(&CountGlesResetEvent);

    // The loss was only reported by the query and the context still works, so a dead name means
    // that the device deleted the buffer itself.
    EXPECT_FALSE(isBuffer(name));
    // One event in total over both calls: the lost context raises it and the refusal to go on adds
    // none.
    EXPECT_EQ(gGlesResetEvents, 1);
    EXPECT_EQ(BufferPoolGLES::Get().GetPendingCount(), 0u);
    // With no query installed there is nothing to report, so the device counts as usable again.
    EXPECT_TRUE(device->HandleInvalidState());
}

TEST_F(GfxDeviceGLESLoss, DestroyedDeviceLeavesNoPooledBufferForTheNextOne)
{
    // The pool outlives the device, and a device made later on a new context must not be handed a
    // GL name of this one.
    using IsBufferProc = GLboolean(GL_APIENTRY*)(GLuint);
    const auto isBuffer = reinterpret_cast<IsBufferProc>(LookupGLEntryPoint("glIsBuffer"));
    ASSERT_NE(isBuffer, nullptr);
    std::unique_ptr<GfxDeviceGLES> device = MakeDeviceGLES30();
    (void)device->GetDynamicVBO();
    VertexBuffer* buffer = device->CreateVertexBuffer();
    const uint8_t bytes[32] = {1, 2, 3};
    device->UpdateVertexBuffer(buffer, 0, 0, sizeof(bytes), bytes, 0);
    const GLuint name = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer()->GetName();
    device->DeleteVertexBuffer(buffer);
    // Proves that the buffer outlived its vertex buffer, so its disappearance below is due to the
    // device's destruction.
    ASSERT_TRUE(isBuffer(name));

    device.reset();
    // The context belongs to the test and not to the device, so GL can still be asked after the
    // device is gone.
    EXPECT_FALSE(isBuffer(name));
    // Free buffers are kept by usage, so each list has to be checked, and the pending buffers
    // separately after them.
    for (int32_t usage = 0; usage < kBufferUsageCount; ++usage)
    {
        EXPECT_EQ(BufferPoolGLES::Get().GetFreeCount(usage), 0u) << "usage " << usage;
    }
    EXPECT_EQ(BufferPoolGLES::Get().GetPendingCount(), 0u);
}

using GfxDeviceGLESCreation = GlesTest;

TEST_F(GfxDeviceGLESCreation, RendererTypesMakeTheirLevel)
{
    struct Case
    {
        int32_t rendererType;
        const char* line;
        bool es30;
    };

    const Case cases[] = {
        {kGfxRendererOpenGLES30, "Creating OpenGL ES 3.0 graphics device", true},
        {kGfxRendererOpenGLES20, "Creating OpenGLES2.0 graphics device", false},
    };
    // Creation by renderer type goes through registered creators, so this must come before the
    // first CreateGraphicsDevice.
    RegisterGfxDeviceGLESCreators();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rendererType);
        GfxDevice* device = nullptr;
        // The log is captured together with the creation, because the line that names the level is
        // written while the device is being made.
        const std::string output = CaptureReports([&] { device = CreateGraphicsDevice(c.rendererType, 4); });
        ASSERT_NE(device, nullptr);
        // Both casts are tested so that the levels stay distinct: a 3.0 device that also passed as
        // a 2.0 device would fail the second check.
        EXPECT_EQ(dynamic_cast<GfxDeviceGLES30*>(device) != nullptr, c.es30);
        EXPECT_EQ(dynamic_cast<GfxDeviceGLES20*>(device) != nullptr, !c.es30);
        EXPECT_EQ(device->GetRenderer(), c.rendererType);
        EXPECT_EQ(CountOccurrences(output, c.line), 1u);
        EXPECT_TRUE(device->IsThreadable());
        // The wireframe request must be ignored, as OpenGL ES has no polygon mode to draw it with.
        device->SetWireframe(true);
        EXPECT_FALSE(device->GetWireframe());
        // CreateGraphicsDevice returns a raw pointer that the caller owns, so each device is
        // deleted before the next one is made.
        delete device;
    }
    // The creators are registered globally; setting both back to null keeps them from reaching
    // later tests.
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES20, nullptr);
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
    GlesTestContext::ProbeES3();
}
