// The internal calls of the script-side Texture and Texture2D classes, resolved by their names
// through the managed runtime, on the recording device.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DScripting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace BindingsTest
{
namespace
{
using Obj = ScriptingObjectPtr;
using Arr = ScriptingArrayPtr;

// Stand-ins of the script-side texture classes and the colour value type.
class ScriptTexture : public EngineObject
{
};

class ScriptTexture2D : public ScriptTexture
{
};

// Constants in one source file are initialised in the order they are written, so Texture is
// registered before Texture2D and RenderTexture name its class as their parent. Keep a parent
// above its children when adding a class here.
Managed::Class* const s_ScriptTexture =
    Managed::ClassBuilder<ScriptTexture>("VorlaEngine.dll", "VorlaEngine", "Texture").Parent<EngineObject>().Register();
Managed::Class* const s_ScriptTexture2D =
    Managed::ClassBuilder<ScriptTexture2D>("VorlaEngine.dll", "VorlaEngine", "Texture2D")
        .Parent<ScriptTexture>()
        .Register();

class ScriptRenderTexture : public ScriptTexture
{
};

Managed::Class* const s_ScriptRenderTexture =
    Managed::ClassBuilder<ScriptRenderTexture>("VorlaEngine.dll", "VorlaEngine", "RenderTexture")
        .Parent<ScriptTexture>()
        .Register();
// The script colour is laid over the native ColorRGBAf field by field. That lets the SetPixels
// test use this class for its array elements and write ColorRGBAf values straight into them with a
// stride of sizeof(ColorRGBAf).
Managed::Class* const s_ScriptColor = Managed::ClassBuilder<ColorRGBAf>("VorlaEngine.dll", "VorlaEngine", "Color")
                                          .Field<&ColorRGBAf::r>("r")
                                          .Field<&ColorRGBAf::g>("g")
                                          .Field<&ColorRGBAf::b>("b")
                                          .Field<&ColorRGBAf::a>("a")
                                          .Register();

// Each test gets a new fixture, and with it its own device, its own capability settings and its
// own list of script objects. Textures go in through the internal calls and are checked through
// the native object behind the same instance ID.
class TextureBindingsTest : public BindingsTest
{
protected:
    TextureBindingsTest()
    {
        // The capabilities are set in the constructor, before a test body creates anything. The
        // tests rely on both sides of the limits: one makes a 3 x 2 texture, which is not a power
        // of two, and one asks for a width of 16385, far above 4096.
        m_Caps.Get().maxTextureSize = 4096;
        m_Caps.Get().npotTextureLevel = 2;
    }

    // A texture made the way scripts make one.
    Obj NewTexture(int32_t width, int32_t height, int32_t format, bool mipMaps)
    {
        // NewObject gives only the script object; Internal_Create then makes the native texture
        // and ties it to that object through m_InstanceID. The other helpers depend on this ID.
        Obj self = reinterpret_cast<Obj>(Managed::NewObject(s_ScriptTexture2D));
        Icall<void(Obj, int32_t, int32_t, int32_t, bool, bool, intptr_t)>("Texture2D::Internal_Create")(
            self, width, height, format, mipMaps, false, 0);
        // Listed only after the creation call has returned, so TearDown deals with objects that
        // went through Internal_Create.
        m_Made.push_back(self);
        return self;
    }

    // Follows the instance ID stored in the script object to the native texture. The result is
    // dereferenced without a null check, so pass only an object whose creation succeeded, such as
    // one from NewTexture.
    static Texture2D& Native(Obj self)
    {
        auto* object = reinterpret_cast<EngineObject*>(self);
        return *static_cast<Texture2D*>(InstanceIDToObject(object->m_InstanceID, false));
    }

    static std::vector<uint8_t> Bytes(Arr array)
    {
        // Element 0 does not exist in an empty array, so its address is not asked for when the
        // length is 0. The range is then null to null + 0, which is valid and gives an empty
        // vector.
        const int32_t length = GetScriptingArrayLength(array);
        const auto* first =
            length > 0 ? static_cast<const uint8_t*>(GetScriptingArrayElementPtr(array, 0, 1)) : nullptr;
        return std::vector<uint8_t>(first, first + length);
    }

    // Runs before the fixture's members are destroyed, so m_Device still exists while the textures
    // are deleted. The base class is torn down last, after the native objects are gone.
    void TearDown() override
    {
        for (Obj self : m_Made)
        {
            auto* object = reinterpret_cast<EngineObject*>(self);
            // The texture is looked up again by its ID instead of being kept as a pointer, so one
            // that a test has already destroyed is skipped and not deleted twice.
            if (Object* texture = FindLoadedObject(object->m_InstanceID))
            {
                DeleteObjectNow(texture);
            }
        }
        BindingsTest::TearDown();
    }

    // Members are destroyed in reverse order: first the list, then the device, and the capability
    // scope last. The device therefore never outlives the settings it was used with.
    ScopedGfxDeviceCaps m_Caps;
    ScopedCurrentTestDevice m_Device;
    std::vector<Obj> m_Made;
};

TEST_F(TextureBindingsTest, EveryNameResolvesThroughTheRuntime)
{
    const char* const names[] = {
        "Texture::set_filterMode",
        "Texture::set_anisoLevel",
        "Texture::set_wrapMode",
        "Texture::Internal_GetWidth",
        "Texture::Internal_GetHeight",
        "Texture::get_texelSize",
        "Texture2D::Internal_Create",
        "Texture2D::Apply",
        "Texture2D::INTERNAL_CALL_SetPixel",
        "Texture2D::GetPixel",
        "Texture2D::GetPixelBilinear",
        "Texture2D::SetPixels",
        "Texture2D::GetPixels",
        "Texture2D::INTERNAL_CALL_ReadPixels",
        "Texture2D::EncodeToPNG",
        "Texture2D::EncodeToJPG",
        "Texture2D::Internal_ResizeWH",
        "Texture2D::LoadImage",
    };
    for (const char* name : names)
    {
        // The signature void() need not match the real one, because the pointer is only compared
        // with null and never called. The name is streamed into the message so that a failure says
        // which call did not resolve.
        EXPECT_NE(Icall<void()>(name), nullptr) << name;
    }
}

TEST_F(TextureBindingsTest, NativeTextureOfAScriptObject)
{
    Obj self = NewTexture(4, 4, int32_t(TextureFormat::ARGB32), false);
    EXPECT_EQ(GetTexture2DScriptingPtr(self), &Native(self));
    // A null script object raises an exception instead of yielding a null texture, so callers of
    // GetTexture2DScriptingPtr get no null back for this input. RaisedBy joins the exception class
    // and its message with a colon, and here the message part is empty.
    EXPECT_EQ(RaisedBy([] { GetTexture2DScriptingPtr(nullptr); }), "NullReferenceException: ");
}

TEST_F(TextureBindingsTest, CreationSizeAndSamplerSettings)
{
    Obj self = NewTexture(64, 16, int32_t(TextureFormat::ARGB32), true);
    Texture2D& texture = Native(self);
    EXPECT_EQ(Managed::GetObjectClass(reinterpret_cast<const Managed::Object*>(self)), s_ScriptTexture2D);
    EXPECT_EQ(Icall<int32_t(Obj)>("Texture::Internal_GetWidth")(self), 64);
    EXPECT_EQ(Icall<int32_t(Obj)>("Texture::Internal_GetHeight")(self), 16);
    // The texel size comes back through a pointer to a caller's vector, not as a return value. For
    // 64 x 16 it is the reciprocal of each side: 1/64 and 1/16.
    Vector2f texel;
    Icall<void(Obj, Vector2f*)>("Texture::get_texelSize")(self, &texel);
    EXPECT_FLOAT_EQ(texel.x, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(texel.y, 1.0f / 16.0f);
    EXPECT_TRUE(texture.HasMipMap());

    // The three setters get different values (0, 1 and 4), so a setter that wrote into a
    // neighbouring field would show up in the native settings below.
    Icall<void(Obj, int32_t)>("Texture::set_filterMode")(self, 0);
    Icall<void(Obj, int32_t)>("Texture::set_wrapMode")(self, 1);
    Icall<void(Obj, int32_t)>("Texture::set_anisoLevel")(self, 4);
    EXPECT_EQ(texture.GetSettings().m_FilterMode, 0);
    EXPECT_EQ(texture.GetSettings().m_WrapMode, 1);
    EXPECT_EQ(texture.GetSettings().m_Aniso, 4);

    // Refused sizes raise and leave no texture behind.
    Obj refused = reinterpret_cast<Obj>(Managed::NewObject(s_ScriptTexture2D));
    ScopedReportCapture capture;
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      Icall<void(Obj, int32_t, int32_t, int32_t, bool, bool, intptr_t)>("Texture2D::Internal_Create")(
                          refused, 16385, 4, 5, false, false, 0);
                  }),
              "VorlaException: Failed to create texture because of invalid parameters.");
    // The ID is still 0, so no native texture was tied to the script object. That is also why this
    // object can stay out of m_Made.
    EXPECT_EQ(reinterpret_cast<EngineObject*>(refused)->m_InstanceID, 0);
}

TEST_F(TextureBindingsTest, PixelCallsReachTheTextureAndRefuseNonReadableOnes)
{
    // RGBA32 keeps 8 bits per channel, and 0.0 and 1.0 survive that exactly. Colours made only of
    // these two values can therefore be compared with EXPECT_EQ; a value such as 0.3 could not.
    Obj self = NewTexture(4, 4, int32_t(TextureFormat::RGBA32), false);
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    Icall<void(Obj, int32_t, int32_t, const ColorRGBAf*)>("Texture2D::INTERNAL_CALL_SetPixel")(self, 1, 2, &red);
    EXPECT_EQ(Icall<ColorRGBAf(Obj, int32_t, int32_t)>("Texture2D::GetPixel")(self, 1, 2), red);

    // Reads a block 2 wide and 1 high from (1, 2) at mip level 0. Its first element must be the
    // pixel set above, which shows that the block starts at the given corner.
    Arr block =
        Icall<Arr(Obj, int32_t, int32_t, int32_t, int32_t, int32_t)>("Texture2D::GetPixels")(self, 1, 2, 2, 1, 0);
    ASSERT_EQ(GetScriptingArrayLength(block), 2);
    EXPECT_EQ(*static_cast<ColorRGBAf*>(GetScriptingArrayElementPtr(block, 0, sizeof(ColorRGBAf))), red);

    // One colour for each pixel of the 4 x 4 level: 16 elements. The element size given here has
    // to agree with the stride used to address the elements in the loop.
    Arr green = NewScriptingArray(reinterpret_cast<ScriptingClassPtr>(s_ScriptColor), int32_t(sizeof(ColorRGBAf)), 16);
    for (int32_t i = 0; i < 16; ++i)
    {
        *static_cast<ColorRGBAf*>(GetScriptingArrayElementPtr(green, i, sizeof(ColorRGBAf))) = ColorRGBAf(0, 1, 0, 1);
    }
    Icall<void(Obj, int32_t, int32_t, int32_t, int32_t, Arr, int32_t)>("Texture2D::SetPixels")(self, 0, 0, 4, 4, green,
                                                                                               0);
    // With every pixel green, filtering between neighbours gives green wherever the sample falls,
    // so the check does not depend on how 0.5 maps to pixel centres.
    EXPECT_EQ(Icall<ColorRGBAf(Obj, float, float)>("Texture2D::GetPixelBilinear")(self, 0.5f, 0.5f),
              ColorRGBAf(0, 1, 0, 1));

    // This resize takes only a width and a height, so the format must carry over from the old
    // store. 8 x 2 has as many pixels as 4 x 4, but the width tells them apart.
    EXPECT_TRUE(Icall<bool(Obj, int32_t, int32_t)>("Texture2D::Internal_ResizeWH")(self, 8, 2));
    EXPECT_EQ(Native(self).GetDataWidth(), 8);
    EXPECT_EQ(Native(self).GetPixelStore()->GetFormat(), int32_t(TextureFormat::RGBA32));

    // The last argument gives up the readable copy. This has to come after the pixel checks above,
    // since from here on pixel access from scripts raises the refusal text.
    Icall<void(Obj, bool, bool)>("Texture2D::Apply")(self, false, true);
    EXPECT_FALSE(Native(self).IsReadable());
    const std::string refusal = "VorlaException: Texture '' is not readable, the texture memory can not be accessed "
                                "from scripts. You can make the texture readable in the Texture Import Settings.";
    EXPECT_EQ(RaisedBy([&] { Icall<ColorRGBAf(Obj, int32_t, int32_t)>("Texture2D::GetPixel")(self, 0, 0); }), refusal);
    EXPECT_EQ(RaisedBy([&] { Icall<Arr(Obj)>("Texture2D::EncodeToPNG")(self); }), refusal);
    const Rectf rect(0, 0, 1, 1);
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      Icall<void(Obj, const Rectf*, int32_t, int32_t, bool)>("Texture2D::INTERNAL_CALL_ReadPixels")(
                          self, &rect, 0, 0, true);
                  }),
              refusal);
}

TEST_F(TextureBindingsTest, EncodingAndLoadingRoundTrip)
{
    Obj self = NewTexture(3, 2, int32_t(TextureFormat::ARGB32), false);
    const ColorRGBAf blue(0.0f, 0.0f, 1.0f, 1.0f);
    // Pixel (2, 1) is the far corner of the 3 x 2 image. Finding it blue again after loading shows
    // that neither axis was flipped or swapped on the way.
    Icall<void(Obj, int32_t, int32_t, const ColorRGBAf*)>("Texture2D::INTERNAL_CALL_SetPixel")(self, 2, 1, &blue);
    const std::vector<uint8_t> png = Bytes(Icall<Arr(Obj)>("Texture2D::EncodeToPNG")(self));
    // A PNG stream opens with an 8-byte signature whose first byte is 137, so a real image must be
    // longer than 8 bytes. The assertion also guards the access to png[0].
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[0], 137);

    // The quality is clamped to 0..100.
    using EncodeJpg = Arr(Obj, int32_t);
    EXPECT_EQ(Bytes(Icall<EncodeJpg>("Texture2D::EncodeToJPG")(self, 500)),
              Bytes(Icall<EncodeJpg>("Texture2D::EncodeToJPG")(self, 100)));
    EXPECT_EQ(Bytes(Icall<EncodeJpg>("Texture2D::EncodeToJPG")(self, -5)),
              Bytes(Icall<EncodeJpg>("Texture2D::EncodeToJPG")(self, 0)));

    // Starts as 1 x 1 in another format, so a width of 3 afterwards can only come from the loaded
    // image. PNG is lossless, which allows the exact colour comparison.
    Obj loaded = NewTexture(1, 1, int32_t(TextureFormat::RGB24), false);
    Arr bytes = NewScriptingArray(GetScriptingManager().GetCommonClasses().byte, 1, int32_t(png.size()));
    std::memcpy(GetScriptingArrayElementPtr(bytes, 0, 1), png.data(), png.size());
    EXPECT_TRUE(Icall<bool(Obj, Arr)>("Texture2D::LoadImage")(loaded, bytes));
    EXPECT_EQ(Native(loaded).GetDataWidth(), 3);
    EXPECT_EQ(Icall<ColorRGBAf(Obj, int32_t, int32_t)>("Texture2D::GetPixel")(loaded, 2, 1), blue);
    // Null data loads the error image.
    EXPECT_TRUE(Icall<bool(Obj, Arr)>("Texture2D::LoadImage")(loaded, nullptr));
    // The call still answers true for null data, so the return value does not tell the error image
    // from a real one. Its width of 8 does.
    EXPECT_EQ(Native(loaded).GetDataWidth(), 8);

    // A compressed texture is not encoded: null.
    Obj compressed = NewTexture(4, 4, int32_t(TextureFormat::DXT1), false);
    ScopedReportCapture capture;
    EXPECT_EQ(Icall<Arr(Obj)>("Texture2D::EncodeToPNG")(compressed), nullptr);
}

TEST_F(TextureBindingsTest, ReadPixelsTruncatesTheRectangle)
{
    Obj self = NewTexture(16, 16, int32_t(TextureFormat::RGB24), true);
    // The read-back is issued inside an open frame. The log is then cleared, so that calls made
    // while creating the texture do not appear in it.
    m_Device->BeginFrame();
    m_Device->ClearCallLog();
    const Rectf rect(1.9f, 2.5f, 3.7f, 4.2f);
    Icall<void(Obj, const Rectf*, int32_t, int32_t, bool)>("Texture2D::INTERNAL_CALL_ReadPixels")(self, &rect, 0, 0,
                                                                                                  false);
    std::vector<std::string> reads;
    for (const std::string& line : m_Device->GetCallLog())
    {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind("ReadbackTexture", 0) == 0)
        {
            reads.push_back(line);
        }
    }
    // The fractions are dropped, not rounded: 1.9, 2.5, 3.7 and 4.2 become 1, 2, 3 and 4. Rounding
    // to nearest would turn 1.9 into 2 and 3.7 into 4.
    EXPECT_EQ(reads, std::vector<std::string>({"ReadbackTexture 1 2 3 4 0 0"}));
    m_Device->EndFrame();
}
} // namespace
} // namespace BindingsTest

namespace BindingsTest
{
namespace
{
TEST_F(TextureBindingsTest, RenderTextureCallsReachThePoolAndTheActiveTarget)
{
    // Render texture support is switched on before the first GetTemporary call. The fixture's
    // constructor does not set these three, as no other test in this fixture needs them.
    m_Caps.Get().hasRenderToTexture = 1;
    m_Caps.Get().maxRenderBufferSize = 4096;
    m_Caps.Get().supportsRenderTextureFormat[0] = 1;
    using GetTemporary = Obj(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    // Depth bits 24 ask for a 24-bit buffer, 16 for a 16-bit one.
    Obj temporary = Icall<GetTemporary>("RenderTexture::GetTemporary")(64, 32, 24, 0, 0, 1);
    ASSERT_NE(temporary, nullptr);
    auto* native = static_cast<RenderTexture*>(
        InstanceIDToObject(reinterpret_cast<EngineObject*>(temporary)->m_InstanceID, false));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetWidth(), 64);
    EXPECT_EQ(native->GetDepthFormat(), 2);
    // This second temporary is never handed back in the test, so it must not be counted in the
    // pool's free list later.
    Obj shallow = Icall<GetTemporary>("RenderTexture::GetTemporary")(64, 32, 16, 0, 0, 1);
    auto* shallowNative =
        static_cast<RenderTexture*>(InstanceIDToObject(reinterpret_cast<EngineObject*>(shallow)->m_InstanceID, false));
    EXPECT_EQ(shallowNative->GetDepthFormat(), 1);

    EXPECT_TRUE(Icall<bool(Obj)>("RenderTexture::INTERNAL_CALL_Create")(temporary));
    EXPECT_TRUE(native->IsCreated());
    Icall<void(Obj)>("RenderTexture::set_active")(temporary);
    EXPECT_EQ(RenderTexture::GetActive(), native);
    // A null object is valid for set_active and means no active target, unlike the null object
    // that raises in GetTexture2DScriptingPtr.
    Icall<void(Obj)>("RenderTexture::set_active")(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    Icall<void(Obj)>("RenderTexture::INTERNAL_CALL_Release")(temporary);
    EXPECT_FALSE(native->IsCreated());

    Icall<void(Obj)>("RenderTexture::ReleaseTemporary")(temporary);
    // Release above only dropped the created state; ReleaseTemporary is what returns the object to
    // the pool. One entry is free, because the 16-bit one is still in use.
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 1u);
    // The same six arguments must give back the very same script object, which shows that the pool
    // reuses the free entry instead of making a new texture.
    EXPECT_EQ(Icall<GetTemporary>("RenderTexture::GetTemporary")(64, 32, 24, 0, 0, 1), temporary);
    // The render textures are not in m_Made, so TearDown does not handle them; the shared pool is
    // asked to clean up instead.
    GetRenderBufferManager().Cleanup();
}
} // namespace
} // namespace BindingsTest
