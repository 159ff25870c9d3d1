/*
 * Checks a single texture slot: what it takes over from an assigned texture, how it registers as
 * that texture's user, and which id and dimension it finally binds. Scale, offset and UV scale are
 * combined into an optional vector that the slot keeps up to date. Slots without a texture fall
 * back to a built-in or default one, the built-in ones being read from the current device. Several
 * tests change process-wide settings and put them back before they end.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <gtest/gtest.h>

using Prismark::TexEnv;
using Prismark::TexEnvBindingValue;

TEST(TexEnv, SetTextureTakesTheTexturesValuesAndRegistersAsUser)
{
    TestShaderTextureSource texture;
    texture.textureID = 21;
    texture.uvScaleX = 0.5f;
    texture.uvScaleY = 0.25f;
    texture.mipBias = -1.0f;
    // Declared outside the slot's scope because the slot keeps the address it is given and writes
    // to it again on later changes.
    Vector4f st;
    {
        TexEnv slot;
        slot.SetScale(2.0f, 2.0f);
        slot.SetTexture(21, 2, &texture, &st);
        EXPECT_EQ(slot.m_UVScale[0], 0.5f);
        EXPECT_EQ(slot.m_MipBias, -1.0f);
        EXPECT_EQ(texture.users, std::vector<TexEnv*>{&slot});
        // Scale times UV scale: 2 * 0.5 = 1 and 2 * 0.25 = 0.5, followed by the offset of 0.
        EXPECT_EQ(st, Vector4f(1.0f, 0.5f, 0.0f, 0.0f));
        {
            // Copying a slot registers the copy as a further user, and its destructor removes just
            // that one entry.
            TexEnv copy(slot);
            EXPECT_EQ(texture.users.size(), 2u);
        }
        EXPECT_EQ(texture.users, std::vector<TexEnv*>{&slot});
        // A slot without a texture object takes the neutral values.
        slot.SetTexture(30, 2, nullptr, nullptr);
        EXPECT_TRUE(texture.users.empty());
        EXPECT_EQ(slot.m_UVScale[1], 1.0f);
        EXPECT_EQ(slot.m_MipBias, 0.0f);
        slot.SetTexture(21, 2, &texture, nullptr);
        // Release leaves the user list but keeps the id, so a released slot still reports 21.
        slot.Release();
        EXPECT_TRUE(texture.users.empty());
        EXPECT_EQ(slot.m_TextureID, 21);
    }
    EXPECT_TRUE(texture.users.empty());
}

// The mismatch is reported as an error but does not undo the assignment; callers must not take a
// kept texture as proof of a matching dimension.
TEST(TexEnv, DimensionMismatchOfATextureIsReportedAndKept)
{
    TestShaderTextureSource cube;
    cube.textureID = 5;
    cube.dimension = Prismark::kTexDimCube;
    TexEnv slot;
    slot.m_DeclaredDimension = Prismark::kTexDim2D;
    ScopedReportCapture capture;
    slot.SetTexture(5, Prismark::kTexDimCube, &cube, nullptr);
    EXPECT_TRUE(capture.HasReport("Error assigning cubemap texture to 2D texture property: Dimensions must match",
                                  kReportError));
    EXPECT_EQ(slot.m_AssignedDimension, Prismark::kTexDimCube);
    EXPECT_EQ(slot.m_Texture, &cube);
    // An id alone, and a property of any dimension, are not checked.
    capture.Clear();
    slot.SetTexture(6, Prismark::kTexDimCube, nullptr, nullptr);
    slot.m_DeclaredDimension = Prismark::kTexDimAny;
    slot.SetTexture(5, Prismark::kTexDimCube, &cube, nullptr);
    EXPECT_TRUE(capture.GetReports().empty());
}

TEST(TexEnv, MissingTextureFallsBackToTheBuiltinDefault)
{
    ScopedCurrentTestDevice current;
    TestShaderTextureSource white;
    white.textureID = 40;
    // The built-in textures belong to the current device, so the default that the slot below
    // resolves to has to be put there first.
    current->GetBuiltinValues().textures[0].SetTexture(40, 2, &white, nullptr);
    TexEnv slot;
    slot.m_DefaultTextureNameID = int32_t(0xC0000000u); // the built-in texture "white"
    // Id 0 means no texture, so the resolved id is taken from the default name and becomes 40.
    slot.SetTexture(0, 2, nullptr, nullptr);
    EXPECT_EQ(slot.m_ResolvedTextureID, 40);
    TexEnvBindingValue value{};
    value.dimensionBits = 0xA0;
    TexEnv::PrepareBinding(slot, value);
    EXPECT_EQ(value.textureID, 40);
    // PrepareBinding replaces the low four bits with the dimension and leaves the high four as
    // they were: 0xA0 becomes 0xA2.
    EXPECT_EQ(value.dimensionBits, 0xA2);
    // The built-in slot outlives the local texture, so it has to leave the texture's user list
    // before the texture is destroyed.
    current->GetBuiltinValues().textures[0].Release();
}

TEST(TexEnv, BindingValueCarriesTextureMipBiasAndDimension)
{
    struct Case
    {
        int32_t dimension;
        uint8_t expectedLowBits;
    };

    // Dimensions 0 and 5 are bound as 2, while 2, 3 and 4 are bound as themselves. With 0x5F to
    // start from, dimension 3 gives 0x53 and dimension 5 gives 0x52.
    const Case cases[] = {{0, 2}, {5, 2}, {2, 2}, {3, 3}, {4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dimension);
        TestShaderTextureSource texture;
        texture.textureID = 12;
        texture.mipBias = 0.75f;
        TexEnv slot;
        slot.SetTexture(12, c.dimension, &texture, nullptr);
        TexEnvBindingValue value{};
        value.dimensionBits = 0x5F;
        TexEnv::PrepareBinding(slot, value);
        EXPECT_EQ(value.textureID, 12);
        EXPECT_EQ(value.mipBias, 0.75f);
        EXPECT_EQ(value.dimensionBits, uint8_t(0x50 | c.expectedLowBits));
        // The mapping applies to the bound value alone; the slot keeps the dimension it was given.
        EXPECT_EQ(slot.m_AssignedDimension, c.dimension);
    }
}

// Tiny rounding errors are removed by snapping a pair to its neutral value, but a pair with one
// component clearly away from neutral is stored exactly.
TEST(TexEnv, ScaleAndOffsetSnapNearTheirNeutralValues)
{
    struct Case
    {
        float x;
        float y;
        float storedX;
        float storedY;
    };

    // Scale pairs snap to (1, 1) only when both are near 1.
    const Case scales[] = {
        {1.0000005f, 0.9999995f, 1.0f, 1.0f}, {1.1f, 1.0f, 1.1f, 1.0f}, {1.0f + 5e-7f, 2.0f, 1.0f + 5e-7f, 2.0f}};
    for (const Case& c : scales)
    {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        TexEnv slot;
        slot.SetScale(c.x, c.y);
        EXPECT_EQ(slot.m_Scale[0], c.storedX);
        EXPECT_EQ(slot.m_Scale[1], c.storedY);
    }
    // For offsets the neutral pair is (0, 0), and the same rule holds: with 0.5 in y, the tiny x
    // value is kept.
    const Case offsets[] = {{-5e-7f, 5e-7f, 0.0f, 0.0f}, {-5e-7f, 0.5f, -5e-7f, 0.5f}};
    for (const Case& c : offsets)
    {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        TexEnv slot;
        slot.SetOffset(c.x, c.y);
        EXPECT_EQ(slot.m_Offset[0], c.storedX);
        EXPECT_EQ(slot.m_Offset[1], c.storedY);
    }

    Vector4f st;
    TexEnv slot;
    slot.SetTexture(1, 2, nullptr, &st);
    slot.SetScale(1.0f, 2.0f);
    // Setting a single component skips the snapping, so values this close to neutral are stored as
    // given.
    slot.SetScaleOffsetComponent(0, 1.0f + 5e-7f);
    slot.SetScaleOffsetComponent(3, 5e-7f);
    EXPECT_EQ(slot.m_Scale[0], 1.0f + 5e-7f);
    EXPECT_EQ(slot.m_Offset[1], 5e-7f);
    slot.SetUVScale(0.5f, 1.0f);
    // The vector passed to SetTexture is rewritten by the later setters: x is the stored scale
    // times the new UV scale 0.5, and y is 2 * 1.
    EXPECT_EQ(st, Vector4f((1.0f + 5e-7f) * 0.5f, 2.0f, 0.0f, 5e-7f));
}

namespace
{
// File-level because the dirty hook is a plain function pointer and cannot carry a test's local
// list.
std::vector<Prismark::PropertySheet*> g_TexEnvDirtySheets;

void RecordTexEnvDirtySheet(Prismark::PropertySheet* sheet)
{
    g_TexEnvDirtySheets.push_back(sheet);
}
} // namespace

TEST(TexEnv, EmptySlotsBindTheDefaultTextureOfTheirDimension)
{
    // The list outlives a single run of the test, so it is emptied before use.
    g_TexEnvDirtySheets.clear();
    Prismark::SetDefaultTextureIDForDimension(Prismark::kTexDimCube, 77);
    TexEnv cube;
    cube.m_DeclaredDimension = Prismark::kTexDimCube;
    cube.m_AssignedDimension = Prismark::kTexDimNone;
    TexEnvBindingValue value{};
    value.dimensionBits = 0xB7;
    TexEnv::PrepareBinding(cube, value);
    // The declared dimension picks the default texture, while the missing assigned dimension is
    // bound as 2, which turns 0xB7 into 0xB2.
    EXPECT_EQ(value.textureID, 77);
    EXPECT_EQ(value.dimensionBits, 0xB2);
    // The table of defaults is shared by the whole process, so the entry is put back to 0 for
    // later tests.
    Prismark::SetDefaultTextureIDForDimension(Prismark::kTexDimCube, 0);
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(Prismark::kTexDimCube), 0);
    // A dimension outside the table answers 0.
    EXPECT_EQ(Prismark::GetDefaultTextureIDForDimension(9), 0);

    // An id without a texture object leaves the texture's users; mip bias and UV scale mark the
    // owner sheet dirty.
    TestShaderTextureSource texture;
    texture.textureID = 3;
    TexEnv slot;
    slot.SetTexture(3, 2, &texture, nullptr);
    slot.SetTextureId(9, 0.5f, 0.25f);
    EXPECT_TRUE(texture.users.empty());
    EXPECT_EQ(slot.m_ResolvedTextureID, 9);
    EXPECT_EQ(slot.m_UVScale[1], 0.25f);
    Prismark::PropertySheet* owner = Prismark::PropertySheet::Create();
    slot.m_OwnerSheet = owner;
    // Installed after the slot has its owner, so the recorded calls come from the two setters
    // below and nothing else.
    Prismark::SetMarkPropertySheetDirtyFunction(&RecordTexEnvDirtySheet);
    slot.SetMipBias(0.5f);
    slot.SetUVScale(1.0f, 1.0f);
    Prismark::SetMarkPropertySheetDirtyFunction(nullptr);
    // Every setter call reports its sheet, with no merging of repeats, so the owner is listed
    // twice.
    EXPECT_EQ(g_TexEnvDirtySheets, (std::vector<Prismark::PropertySheet*>{owner, owner}));
    Prismark::PropertySheet::Release(owner);
}

// Each derived vector goes to two places, the caller's variable and the device's built-in vectors
// at the given index. An index of -1 or a null pointer leaves out that target.
TEST(TexEnv, BuiltinTexturesWriteTheirTexelSizeAndDecodeValues)
{
    ScopedCurrentTestDevice current;
    TestShaderTextureSource texture;
    texture.textureID = 12;
    texture.width = 8;
    texture.height = 4;
    texture.hdrGamma = Vector4f(2.0f, 0.5f, 0.0f, 0.0f);
    TexEnv& slot = current->GetBuiltinValues().textures[1];
    Vector4f texelSize;
    Vector4f decode;
    TexEnv::SetBuiltinTexture(slot, &texture, &texelSize, 106, &decode, 127);
    EXPECT_EQ(slot.m_Texture, &texture);
    EXPECT_EQ(texelSize, Vector4f(0.125f, 0.25f, 8.0f, 4.0f));
    EXPECT_EQ(decode, Vector4f(2.0f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(current->GetBuiltinValues().vectors[106], texelSize);
    EXPECT_EQ(current->GetBuiltinValues().vectors[127], decode);
    // Without a texel-size index the decode vector is not written either.
    current->GetBuiltinValues().vectors[127] = Vector4f();
    TexEnv::SetBuiltinTexture(slot, &texture, nullptr, -1, nullptr, 127);
    EXPECT_EQ(current->GetBuiltinValues().vectors[127], Vector4f());
    // Passing no texture clears the built-in slot, which also ends its registration while the
    // local texture is still alive.
    TexEnv::SetBuiltinTexture(slot, nullptr, nullptr, -1, nullptr, -1);
    EXPECT_EQ(slot.m_Texture, nullptr);
    EXPECT_TRUE(texture.users.empty());
}

// Shader values can be read with no device set: a default block answers then, and the device's own
// block takes over once one is current.
TEST(BuiltinShaderValues, DefaultBlockAnswersWithoutDevice)
{
    SetGfxDevice(nullptr);
    EXPECT_EQ(&GetCurrentBuiltinShaderValues(), &GetDefaultBuiltinShaderValues());
    EXPECT_EQ(GetDefaultBuiltinShaderValues().vectors[9], Vector4f(1, 1, 1, 1));
    ScopedCurrentTestDevice current;
    EXPECT_EQ(&GetCurrentBuiltinShaderValues(), &current->GetBuiltinValues());
}
