/*
 * Checks the built-in textures' bytes, formats, sampler settings, shader slots and cube fill
 * directions on a test device that records its calls. The fixture's Make sets the device
 * capabilities and then creates the textures; the tests find them by name among the live objects,
 * compare CPU pixels with fixed numbers and count the recorded uploads. The textures outlive a
 * single call and are shared by the process, so the fixture's destructor removes them before the
 * next test. The startup test works without the fixture and reaches creation through a class hook
 * and the device-created callbacks.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Returns null when no live texture has the name, which is how the fallback test shows that the
// volume textures were not made.
Texture* FindBuiltinByName(const char* name)
{
    std::vector<Object*> textures;
    FindObjectsOfClass(Texture::kClassID, &textures, true);
    for (Object* object : textures)
    {
        if (std::strcmp(object->GetName(), name) == 0)
        {
            return static_cast<Texture*>(object);
        }
    }
    return nullptr;
}

// The pointer leads into the texture's own pixel store, so it is valid only while that texture
// lives. A missing texture, another texture type or an absent store gives null.
const uint8_t* PixelsOf(const char* name)
{
    auto* texture = dynamic_cast<Texture2D*>(FindBuiltinByName(name));
    return texture != nullptr && texture->GetPixelStore() != nullptr ? texture->GetPixelStore()->GetData() : nullptr;
}

// Returns a reference into the current shader values, so a check sees the slot's present binding
// and not a snapshot.
Prismark::TexEnv& BuiltinSlot(const char* name)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinTextureIndex(name, &index));
    return GetCurrentBuiltinShaderValues().textures[index];
}

const char* const kBuiltinNames[] = {
    "VorlaNormalMap",   "VorlaWhite",        "VorlaBlack",         "VorlaRandomRotation",
    "VorlaRed",         "VorlaGrey",         "VorlaGrayscaleRamp", "VorlaHalo",
    "VorlaAttenuation", "VorlaBlackCube",    "VorlaDefault2D",     "VorlaDefault3D",
    "VorlaDefaultCube", "VorlaDitherMask2D", "VorlaDitherMask3D",  "VorlaNHxRoughness",
};

// The built-ins made on the recording device; the device's capabilities are the test's to set first.
class BuiltinTexturesTest : public TextureDeviceTest
{
protected:
    // Runs before the base fixture is destroyed, and also after a failed ASSERT has cut a test
    // short.
    ~BuiltinTexturesTest() override { DestroyBuiltinTexturesForTests(); }

    void Make(bool has16Bit, bool has3D)
    {
        // The capabilities must be set before InitBuiltinTextures, since they decide the lookups'
        // format and whether the volume textures exist.
        Caps().supportsTextureFormat[int(TextureFormat::R16)] = has16Bit ? 1 : 0;
        Caps().has3DTextures = has3D ? 1 : 0;
        InitBuiltinTextures();
    }
};

TEST_F(BuiltinTexturesTest, ContentsFormatsAndSamplers)
{
    Make(true, true);
    for (const char* name : kBuiltinNames)
    {
        SCOPED_TRACE(name);
        Texture* texture = FindBuiltinByName(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        // Cubes (dimension 4) and the default volume keep an aniso of 1. The dither volume does
        // not: it is expected to have 0 like the 2D textures.
        const bool keepsDefaultAniso = texture->GetDimension() == 4 || std::strcmp(name, "VorlaDefault3D") == 0;
        EXPECT_EQ(texture->GetSettings().m_Aniso, keepsDefaultAniso ? 1 : 0);
    }

    const auto* attenuation = reinterpret_cast<const uint16_t*>(PixelsOf("VorlaAttenuation"));
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(GetBuiltinAttenuationTexture()->GetPixelStore()->GetFormat(), int32_t(TextureFormat::R16));
    // The first three values fit 65535 / (1 + 25 i / 1024): entry 512 gives 65535 / 13.5 = 4854.
    // The last entry would be about 2523 by that formula but must be 7, so the table has to fade
    // out towards its end.
    EXPECT_EQ(attenuation[0], 65535);
    EXPECT_EQ(attenuation[1], 63973);
    EXPECT_EQ(attenuation[512], 4854);
    EXPECT_EQ(attenuation[1023], 7);
    EXPECT_EQ(GetBuiltinAttenuationTexture()->GetSettings().m_WrapMode, 1);

    // A local copy, because each call advances the state it is given; the second expected word
    // depends on the first call.
    BuiltinRandomState state = kBuiltinRandomStart;
    EXPECT_EQ(NextBuiltinRandomWord(state), 0x714AC516u);
    EXPECT_EQ(NextBuiltinRandomWord(state), 0x714AC336u);

    const uint8_t* dither = PixelsOf("VorlaDitherMask2D");
    ASSERT_NE(dither, nullptr);
    for (int cell = 0; cell < 16; ++cell)
    {
        int set = 0;
        for (int j = 0; j < 16; ++j)
        {
            set += dither[cell * 16 + j] == 255 ? 1 : 0;
        }
        // Each cell is 16 bytes, and the count of set bytes skips 8: cell 7 has 7, cell 8 has 9
        // and cell 15 has all 16.
        EXPECT_EQ(set, cell < 8 ? cell : cell + 1) << "cell " << cell;
    }
    auto* dither3D = static_cast<Texture3D*>(FindBuiltinByName("VorlaDitherMask3D"));
    ASSERT_NE(dither3D, nullptr);
    // 256 bytes are the 16 cells of 16, so the volume must hold the same cells in the same order
    // as the 2D mask.
    EXPECT_EQ(std::memcmp(dither3D->GetData(), dither, 256), 0);
    EXPECT_EQ(dither3D->GetSettings().m_FilterMode, 0);

    const uint8_t* halo = PixelsOf("VorlaHalo");
    ASSERT_NE(halo, nullptr);
    // One byte per texel in rows of 64: the index is y * 64 + x, here (32, 32), and the four
    // corners below must be 0.
    EXPECT_EQ(halo[32 * 64 + 32], 255);
    EXPECT_EQ(halo[0], 0);
    EXPECT_EQ(halo[63], 0);
    EXPECT_EQ(halo[63 * 64], 0);
    EXPECT_EQ(halo[63 * 64 + 63], 0);

    const uint8_t* normal = PixelsOf("VorlaNormalMap");
    ASSERT_NE(normal, nullptr);
    for (int texel = 0; texel < 16; ++texel)
    {
        EXPECT_EQ(normal[texel * 4 + 0], 127);
        EXPECT_EQ(normal[texel * 4 + 1], 127);
        EXPECT_EQ(normal[texel * 4 + 2], 255);
        EXPECT_EQ(normal[texel * 4 + 3], 127);
    }
    const uint8_t* ramp = PixelsOf("VorlaGrayscaleRamp");
    ASSERT_NE(ramp, nullptr);
    // Second row, column 200, second channel: with rows of 256 texels, the byte equals the column
    // number.
    EXPECT_EQ(ramp[(256 + 200) * 4 + 1], 200);

    // The first rotation texel comes from the first state word.
    const uint8_t* rotation = PixelsOf("VorlaRandomRotation");
    ASSERT_NE(rotation, nullptr);
    // The four bytes behave like a 2 x 2 rotation matrix: the diagonal is equal, and the other two
    // are negatives of each other, which in bytes means that they add up to 255.
    EXPECT_EQ(rotation[0], rotation[3]);
    EXPECT_EQ(int(rotation[1]) + int(rotation[2]), 255);
}

TEST_F(BuiltinTexturesTest, DefaultsAndBindings)
{
    Make(true, true);
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(2), FindBuiltinByName("VorlaDefault2D")->GetTextureID());
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(3), FindBuiltinByName("VorlaDefault3D")->GetTextureID());
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(4), FindBuiltinByName("VorlaDefaultCube")->GetTextureID());
    // Dimension 5 shares the 2D default, while dimension 0 has no default and gives ID 0.
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(5), Prismark::GetDefaultTextureIDForDimension(2));
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(0), 0);
    EXPECT_EQ(GetBuiltinBlackTextureID(), GetBuiltinBlackTexture()->GetTextureID());
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), GetBuiltinBlackCubeTexture()->GetTextureID());
    EXPECT_STREQ(GetBuiltinHaloTexture()->GetName(), "VorlaHalo");

    EXPECT_EQ(BuiltinSlot("white").m_TextureID, GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_EQ(BuiltinSlot("bump").m_TextureID, FindBuiltinByName("VorlaNormalMap")->GetTextureID());
    EXPECT_EQ(BuiltinSlot("vorla_SpecCube0").m_AssignedDimension, 4);
    EXPECT_EQ(BuiltinSlot("_DitherMaskLOD").m_AssignedDimension, 3);
    int texelSize = -1;
    ASSERT_TRUE(GetBuiltinVectorIndex("grayscaleRamp_TexelSize", &texelSize));
    const Vector4f& ramp = GetCurrentBuiltinShaderValues().vectors[texelSize];
    // The vector holds 1/width, 1/height, width and height of the 256 x 2 ramp.
    EXPECT_FLOAT_EQ(ramp.x, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(ramp.y, 0.5f);
    EXPECT_FLOAT_EQ(ramp.z, 256.0f);
    EXPECT_FLOAT_EQ(ramp.w, 2.0f);

    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    // 12 + 2 + 2 uploads equal the 16 names in kBuiltinNames.
    EXPECT_EQ(uploads.size(), 12u);
    EXPECT_EQ(CallsNamed("UploadTextureCube").size(), 2u);
    EXPECT_EQ(CallsNamed("UploadTexture3D").size(), 2u);

    // Made once.
    std::vector<Object*> before;
    FindObjectsOfClass(Texture::kClassID, &before, true);
    // A repeated call must leave the set as it is; a second copy of a texture would raise the
    // count of live objects.
    InitBuiltinTextures();
    std::vector<Object*> after;
    FindObjectsOfClass(Texture::kClassID, &after, true);
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(BuiltinTexturesTest, DevicesWithout3DOr16BitTexturesGetTheFallbacks)
{
    Make(false, false);
    EXPECT_EQ(FindBuiltinByName("VorlaDefault3D"), nullptr);
    EXPECT_EQ(FindBuiltinByName("VorlaDitherMask3D"), nullptr);
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(3), 0);
    // Without volume textures this slot stays empty, while the 2D mask's slot is still bound, so
    // shaders have a dither source on such devices.
    EXPECT_EQ(BuiltinSlot("_DitherMaskLOD").m_Texture, nullptr);
    EXPECT_EQ(BuiltinSlot("_DitherMaskLOD").m_TextureID, 0);
    EXPECT_NE(BuiltinSlot("_DitherMaskLOD2D").m_Texture, nullptr);
    for (const char* name : {"VorlaAttenuation", "VorlaNHxRoughness"})
    {
        SCOPED_TRACE(name);
        auto* texture = static_cast<Texture2D*>(FindBuiltinByName(name));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetPixelStore()->GetFormat(), int32_t(TextureFormat::Alpha8));
    }
    const uint8_t* attenuation = PixelsOf("VorlaAttenuation");
    // These are the 16-bit entries scaled to bytes by dividing by 257 and rounding: 63973 gives
    // 249, 4854 gives 19 and 7 gives 0.
    EXPECT_EQ(attenuation[0], 255);
    EXPECT_EQ(attenuation[1], 249);
    EXPECT_EQ(attenuation[512], 19);
    EXPECT_EQ(attenuation[1023], 0);
    EXPECT_TRUE(CallsNamed("UploadTexture3D").empty());
}

// The fill callback has no context argument, so it records through this static list. The list
// outlives a test and has to be cleared before use.
std::vector<Vector3f>& CubeDirections()
{
    static std::vector<Vector3f> directions;
    return directions;
}

void RecordCubeDirection(uint8_t* texel, const Vector3f& direction)
{
    CubeDirections().push_back(direction);
    std::memset(texel, 0, 4);
}

TEST_F(BuiltinTexturesTest, CubeFillsGetEachFacesDirections)
{
    CubeDirections().clear();
    Cubemap* cube = CreateBuiltinCubemap("probe", 2, int32_t(TextureFormat::RGBA32), &RecordCubeDirection, 0);
    ASSERT_NE(cube, nullptr);
    // 6 faces of 2 x 2 texels, with one callback for each. The size is asserted because the loop
    // below indexes up to entry 20.
    ASSERT_EQ(CubeDirections().size(), 24u);
    // Texel (0, 0) of each face: u = su x -1, v = sv x -1, the fixed component c.
    const Vector3f expected[6] = {Vector3f(1, 1, 1),   Vector3f(-1, 1, -1), Vector3f(-1, 1, -1),
                                  Vector3f(-1, -1, 1), Vector3f(-1, 1, 1),  Vector3f(1, 1, -1)};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        // Each face adds four entries, so face * 4 is its texel (0, 0). At size 2 the coordinate
        // is 2x / 2 - 1: -1 for column 0 and 0 for column 1, so it never reaches +1.
        const Vector3f& d = CubeDirections()[size_t(face) * 4];
        EXPECT_EQ(d.x, expected[face].x);
        EXPECT_EQ(d.y, expected[face].y);
        EXPECT_EQ(d.z, expected[face].z);
    }
    // Texel (1, 0) of face 0 moves u (z) to 0.
    EXPECT_EQ(CubeDirections()[1].z, 0.0f);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(cube->GetHideFlags(), 61u);
    EXPECT_EQ(CallsNamed("UploadTextureCube").size(), 1u);
    DeleteObjectNow(cube);
}

// The hook runs first with no device and must create nothing; the device-created callbacks then do
// the work. The first null check also needs earlier tests to have removed their textures.
TEST(BuiltinTexturesStartup, RenderSettingsHookWaitsForTheDevice)
{
    const ClassLifecycleHooks* hooks = FindClassHooks(104);
    ASSERT_NE(hooks, nullptr);
    ASSERT_NE(hooks->postInitialize, nullptr);
    hooks->postInitialize();
    EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
    {
        ScopedGfxDeviceCaps caps;
        ScopedCurrentTestDevice device;
        RunGfxDeviceCreatedCallbacks();
        EXPECT_NE(GetBuiltinWhiteTexture(), nullptr);
        EXPECT_NE(FindBuiltinByName("VorlaNHxRoughness"), nullptr);
        // No fixture cleans up here, so the textures are destroyed before the scoped device and
        // capabilities end with this block.
        DestroyBuiltinTexturesForTests();
    }
}
} // namespace
