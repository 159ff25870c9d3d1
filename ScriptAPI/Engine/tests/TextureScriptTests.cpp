// The script-side Texture2D, Texture3D and RenderTexture over the texture module's internal calls,
// on the recording device.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using EngineAPITest::RaisedBy;
using ScriptTexture2D = VorlaEngine::Texture2D;
using VorlaEngine::Color;
using VorlaEngine::TextureFormat;

// Gives back an object whose script constructor has not run; the caller still has to call the
// matching Construct. The cast holds because the class is looked up from the same T.
template <class T>
T* New()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// Null once the native half is destroyed, or when none was made. The fixture's destructor relies
// on that to skip such objects.
Object* NativeOf(void* script)
{
    return ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(script));
}

// Fills the array with one colour, so a test can vary the length and the colour separately, as the
// too-short array further down needs.
Managed::ArrayOf<Color>* Colors(int32_t count, const Color& fill)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        (*array)[i] = fill;
    }
    return array;
}

// Puts a recording device and fixed test caps in the global slots for the length of one test.
// Tests add the script objects they make to the made list, and the destructor destroys the native
// objects behind them.
class ScriptTextures : public testing::Test
{
protected:
    // The old device and caps are read in the initialiser list, before the body overwrites both
    // globals.
    ScriptTextures()
        : previousDevice(GetUncheckedGfxDevice())
        , previousCaps(GetGraphicsCaps())
    {
        SetGfxDevice(&device);
        GetGraphicsCaps() = MakeTestGfxDeviceCaps();
    }

    // The native textures are destroyed while the recording device is still current. The old
    // device has to be back before this body ends, because the device member is destroyed right
    // after it.
    ~ScriptTextures() override
    {
        for (void* script : made)
        {
            if (Object* native = NativeOf(script))
            {
                DeleteObjectNow(native);
            }
        }
        GetGraphicsCaps() = previousCaps;
        SetGfxDevice(previousDevice);
    }

    // Uses the two-size constructor, so the texture is ARGB32 with mip levels, and registers it
    // for the cleanup.
    ScriptTexture2D* NewTexture(int32_t width, int32_t height)
    {
        ScriptTexture2D* texture = New<ScriptTexture2D>();
        ScriptTexture2D::Construct(texture, width, height);
        made.push_back(texture);
        return texture;
    }

    TestGfxDevice device;
    GfxDevice* previousDevice;
    GfxDeviceCaps previousCaps;
    std::vector<void*> made;
};
} // namespace

// A refused size shows up twice, as a report naming the cause and as one general exception to the
// script. The managed object exists by then, but no native object may stay behind.
TEST_F(ScriptTextures, RefusedCreationsRaiseAndLeaveNoNativeObject)
{
    struct Case
    {
        const char* what;
        const char* report;
        std::function<void*()> make;
    };

    const Case cases[] = {
        {"2D too wide", "Texture has out of range width / height",
         []
         {
             ScriptTexture2D* texture = New<ScriptTexture2D>();
             ScriptTexture2D::Construct(texture, 20000, 4);
             return static_cast<void*>(texture);
         }},
        {"3D not a power of two", "Texture3D has non-power of two size",
         []
         {
             auto* texture = New<VorlaEngine::Texture3D>();
             VorlaEngine::Texture3D::Construct(texture, 3, 4, 4, TextureFormat::ARGB32, false);
             return static_cast<void*>(texture);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a native object leaked by one case cannot hide in the count
        // of the next.
        const size_t before = GetLoadedObjectCount();
        std::string raised;
        // RaisedBy sits inside the capture and turns the exception into text, so the capture ends
        // normally and both outputs are available.
        const std::string reports = CaptureReports([&] { raised = RaisedBy([&] { c.make(); }); });
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        EXPECT_EQ(raised, "VorlaEngine.VorlaException: Failed to create texture because of invalid parameters.");
        EXPECT_EQ(GetLoadedObjectCount(), before);
    }
}

TEST_F(ScriptTextures, TheShortConstructorAndTheSizeMembers)
{
    ScriptTexture2D* texture = NewTexture(4, 2);
    auto* native = static_cast<Texture2D*>(NativeOf(texture));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(texture->get_format(), TextureFormat::ARGB32);
    EXPECT_TRUE(native->HasMipMap());
    EXPECT_EQ(native->GetStoredColorSpace(), 1) << "gamma (sRGB) data";
    EXPECT_EQ(texture->get_width(), 4);
    EXPECT_EQ(texture->get_height(), 2);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the prefix. The width must still be 4 after the refused set.
    EXPECT_EQ(RaisedBy([&] { texture->set_width(8); }).rfind("VorlaEngine.VorlaException", 0), 0u);
    EXPECT_EQ(texture->get_width(), 4);
}

TEST_F(ScriptTextures, MipLevelBlocksAndRefusedBlocksThroughTheScriptCalls)
{
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    ScriptTexture2D* large = NewTexture(4, 4);
    // Level 2 of a 4 x 4 texture is 1 x 1 (4, 2, 1), so an array of one colour covers it
    // completely.
    large->SetPixels(Colors(1, red), 2);
    Managed::ArrayOf<Color>* mip = large->GetPixels(2);
    ASSERT_EQ(mip->Length(), 1);
    EXPECT_EQ((*mip)[0], red);
    // On 2 x 2 the block is 1 x 1 as well; that texture has no level 2, which the operation reports.
    ScriptTexture2D* small = NewTexture(2, 2);
    // A 2 x 2 texture has levels 0 and 1 only. One colour is enough for the block size worked out
    // for level 2, so the complaint has to be about the level and not about the array, which the
    // second check confirms.
    const std::string noLevel = CaptureReports([&] { small->SetPixels(Colors(1, red), 2); });
    EXPECT_NE(noLevel.find("Invalid mip level"), std::string::npos) << noLevel;
    EXPECT_EQ(noLevel.find("Array size"), std::string::npos) << noLevel;

    ScriptTexture2D* texture = NewTexture(4, 4);
    const Color blue(0.0f, 0.0f, 1.0f, 1.0f);
    texture->SetPixels(Colors(16, blue));
    // Four colours are enough for a 2 x 2 block, so only the position is wrong. The block would
    // span x from -1 to 0; it is refused as a whole and not clipped to the part inside.
    const std::string outside = CaptureReports([&] { texture->SetPixels(-1, 0, 2, 2, Colors(4, red), 0); });
    EXPECT_NE(outside.find("Texture rectangle is out of bounds"), std::string::npos) << outside;
    // The position is valid here, and three colours are one fewer than the 2 x 2 block needs.
    const std::string shortArray = CaptureReports([&] { texture->SetPixels(0, 0, 2, 2, Colors(3, red), 0); });
    EXPECT_NE(shortArray.find("Array size must be at least width*height"), std::string::npos) << shortArray;
    // Both refused blocks cover (0, 0), so a partial write by either would have turned this pixel
    // red.
    EXPECT_EQ(texture->GetPixel(0, 0), blue);
}

TEST_F(ScriptTextures, PngRoundTripsJpegQualityIsClampedAndUnreadableTexturesRaise)
{
    ScriptTexture2D* texture = NewTexture(4, 4);
    texture->SetPixel(1, 2, Color(0.0f, 1.0f, 0.0f, 1.0f));
    texture->Apply();
    Managed::ArrayOf<uint8_t>* png = texture->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    // Starts at another size on purpose: the width of 4 afterwards shows that loading resizes the
    // texture to the image.
    ScriptTexture2D* loaded = NewTexture(2, 2);
    ASSERT_TRUE(loaded->LoadImage(png));
    EXPECT_EQ(loaded->get_width(), 4);
    EXPECT_EQ(loaded->GetPixel(1, 2), Color(0.0f, 1.0f, 0.0f, 1.0f));
    // Compared with the source and not with a fixed colour, because the test never set this pixel.
    EXPECT_EQ(loaded->GetPixel(0, 0), texture->GetPixel(0, 0));

    const auto bytes = [](Managed::ArrayOf<uint8_t>* array)
    {
        return std::vector<uint8_t>(array->Elements(), array->Elements() + array->Length());
    };
    // The encoded bytes are compared, so 500 must act exactly as 100 does, -5 as 0, and a missing
    // argument as 75.
    EXPECT_EQ(bytes(texture->EncodeToJPG(500)), bytes(texture->EncodeToJPG(100)));
    EXPECT_EQ(bytes(texture->EncodeToJPG(-5)), bytes(texture->EncodeToJPG(0)));
    EXPECT_EQ(bytes(texture->EncodeToJPG()), bytes(texture->EncodeToJPG(75)));

    // The exception text quotes the texture's name, so a known one is set first.
    NativeOf(loaded)->SetName("Sealed");
    // The second argument gives up the readable copy, after which GetPixel raises.
    loaded->Apply(false, true);
    EXPECT_EQ(RaisedBy([&] { loaded->GetPixel(0, 0); }),
              "VorlaEngine.VorlaException: Texture 'Sealed' is not readable, the texture memory can not be accessed "
              "from scripts. You can make the texture readable in the Texture Import Settings.");
    // Loading an image replaces the contents without reading the old ones, so it still works on
    // the sealed texture.
    EXPECT_TRUE(loaded->LoadImage(png));
}

TEST_F(ScriptTextures, TemporaryRenderTexturesMapTheirDepthBuffer)
{
    // Each pair is the depth bits asked for and the native depth format expected. A request for 1
    // bit gets the same format as 16, and 0 gives no depth format at all.
    const std::pair<int32_t, int32_t> cases[] = {{24, 2}, {16, 1}, {1, 1}, {0, 0}};
    for (const auto& [depthBuffer, depthFormat] : cases)
    {
        SCOPED_TRACE(depthBuffer);
        VorlaEngine::RenderTexture* temporary = VorlaEngine::RenderTexture::GetTemporary(8, 8, depthBuffer);
        auto* native = static_cast<RenderTexture*>(NativeOf(temporary));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetDepthFormat(), depthFormat);
        // Returned inside the loop, so the 8 x 8 texture with 24 depth bits is back in the pool
        // when the same shape is asked for again below.
        VorlaEngine::RenderTexture::ReleaseTemporary(temporary);
    }
    // Handed out again to script code, a pooled texture carries the made-from-script mark.
    VorlaEngine::RenderTexture* again = VorlaEngine::RenderTexture::GetTemporary(8, 8, 24);
    auto* reused = static_cast<RenderTexture*>(NativeOf(again));
    ASSERT_NE(reused, nullptr);
    EXPECT_TRUE(reused->GetCreatedFromScript());
    VorlaEngine::RenderTexture::ReleaseTemporary(again);
    // Releasing null is a silent no-op: it neither raises nor reports.
    const std::string reports = CaptureReports([] { VorlaEngine::RenderTexture::ReleaseTemporary(nullptr); });
    EXPECT_EQ(reports, "");
}

TEST_F(ScriptTextures, ReadPixelsIsRefusedOnceScreenReadingIsRefused)
{
    ScriptTexture2D* texture = NewTexture(16, 16);
    // The refusal is global state and would reach later tests, so it is lifted right after the
    // call and before the results are checked.
    RefuseScreenRead();
    const std::string raised =
        RaisedBy([&] { texture->ReadPixels(VorlaEngine::Rect(0.9f, 0.9f, 10.7f, 10.7f), 0, 0); });
    AllowScreenReadAgain();
    EXPECT_EQ(raised, "System.Security.SecurityException: Reading from the screen is not allowed when you have used a "
                      "downloaded texture without proper crossdomain.xml authorization");
    EXPECT_TRUE(IsScreenReadAllowed());
}

TEST_F(ScriptTextures, RenderTexturesFromScriptTakeTheActiveColorSpaceAndRefuseResizeOnceCreated)
{
    struct Case
    {
        bool deviceSupportsSRGB;
        int32_t activeColorSpace;
    };

    // Linear is asked for both times. Without sRGB support on the device the active space stays 0
    // and the target is not sRGB; with support it is 1 and the target is.
    for (const Case& c : {Case{false, 0}, Case{true, 1}})
    {
        SCOPED_TRACE(c.deviceSupportsSRGB);
        SetActiveColorSpaceSettings(kLinearColorSpace, c.deviceSupportsSRGB);
        EXPECT_EQ(VorlaEngine::QualitySettings::get_activeColorSpace(), c.activeColorSpace);
        auto* target = New<VorlaEngine::RenderTexture>();
        VorlaEngine::RenderTexture::Construct(target, 8, 4, 24);
        made.push_back(target);
        auto* native = static_cast<RenderTexture*>(NativeOf(target));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetSRGB(), c.activeColorSpace == 1);
        EXPECT_TRUE(native->GetCreatedFromScript());
        EXPECT_EQ(native->GetDepthFormat(), 2);
        EXPECT_EQ(target->get_width(), 8);
        // The base class pointer makes the call go through the override, which must answer with
        // the render texture's own height.
        EXPECT_EQ(static_cast<VorlaEngine::Texture*>(target)->get_height(), 4) << "through the virtual getter";
    }
    // The second half does not depend on the colour space, so the global override is removed here.
    ClearActiveColorSpaceSettings();

    auto* target = New<VorlaEngine::RenderTexture>();
    VorlaEngine::RenderTexture::Construct(target, 8, 8, 0);
    // Resizing is refused only once the surface exists, so the target has to be created first. The
    // refusal is a report, not an exception, and the width stays 8.
    ASSERT_TRUE(target->Create());
    const std::string reports = CaptureReports([&] { target->set_width(16); });
    EXPECT_NE(reports.find("Can't resize already created RenderTexture"), std::string::npos) << reports;
    EXPECT_EQ(target->get_width(), 8);
    EXPECT_NE(target->get_colorBuffer().m_BufferPtr, nullptr);

    // The script object outlives its native half. Asking it for the colour buffer must then give
    // an empty handle, with id 0 and a null pointer, and must not follow the dead object.
    DeleteObjectNow(NativeOf(target));
    const VorlaEngine::RenderBuffer gone = target->get_colorBuffer();
    EXPECT_EQ(gone.m_RenderTextureInstanceID, 0);
    EXPECT_EQ(gone.m_BufferPtr, nullptr);
}

// Four-bit block formats store their images unrounded: the upload's block copy must stay inside
// them for sizes that are no multiple of 4 (found by the script-argument fuzzer).
TEST_F(ScriptTextures, BlockFormatsOfOddSizesUploadInsideTheirImages)
{
    // A 21 x 10 image covers 6 x 3 blocks once both sides are rounded up. At 8 bytes a block that
    // is 144 bytes, while 21 * 10 texels at four bits take 105, so a copy sized by whole blocks
    // would run past the end.
    for (TextureFormat format : {TextureFormat::ETC_RGB4, TextureFormat::DXT1, TextureFormat::DXT5})
    {
        for (bool mipmap : {false, true})
        {
            // Packs both loop variables into one number: the last digit is the mipmap flag and the
            // digits before it are the format.
            SCOPED_TRACE(int(format) * 10 + int(mipmap));
            ScriptTexture2D* texture = New<ScriptTexture2D>();
            ScriptTexture2D::Construct(texture, 21, 10, format, mipmap);
            made.push_back(texture);
            // The width check is minor; the real test is that construction and upload get here
            // without touching memory outside the image.
            EXPECT_EQ(texture->get_width(), 21);
        }
    }
}
