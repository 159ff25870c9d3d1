#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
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
    Vector4f st;
    {
        TexEnv slot;
        slot.SetScale(2.0f, 2.0f);
        slot.SetTexture(21, 2, &texture, &st);
        EXPECT_EQ(slot.m_UVScale[0], 0.5f);
        EXPECT_EQ(slot.m_MipBias, -1.0f);
        EXPECT_EQ(texture.users, std::vector<TexEnv*>{&slot});
        EXPECT_EQ(st, Vector4f(1.0f, 0.5f, 0.0f, 0.0f));
        {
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
        slot.Release();
        EXPECT_TRUE(texture.users.empty());
        EXPECT_EQ(slot.m_TextureID, 21);
    }
    EXPECT_TRUE(texture.users.empty());
}

TEST(TexEnv, DimensionMismatchIsReportedAndKept)
{
    TexEnv slot;
    slot.m_DeclaredDimension = Prismark::kTexDimCube;
    ScopedReportCapture capture;
    slot.SetTexture(5, Prismark::kTexDim2D, nullptr, nullptr);
    EXPECT_TRUE(capture.HasReport("Error assigning 2D texture to cubemap texture property: Dimensions must match",
                                  kReportError));
    EXPECT_EQ(slot.m_AssignedDimension, Prismark::kTexDim2D);
    EXPECT_EQ(slot.m_TextureID, 5);
    capture.Clear();
    slot.SetTexture(6, Prismark::kTexDimCube, nullptr, nullptr);
    EXPECT_TRUE(capture.GetReports().empty());
}

TEST(TexEnv, MissingTextureFallsBackToTheBuiltinDefault)
{
    ScopedCurrentTestDevice current;
    TestShaderTextureSource white;
    white.textureID = 40;
    current->GetBuiltinValues().textures[0].SetTexture(40, 2, &white, nullptr);
    TexEnv slot;
    slot.m_DefaultTextureNameID = int32_t(0xC0000000u); // the built-in texture "white"
    slot.SetTexture(0, 2, nullptr, nullptr);
    EXPECT_EQ(slot.m_ResolvedTextureID, 40);
    TexEnvBindingValue value{};
    value.dimensionBits = 0xA0;
    TexEnv::GetBindingValue(slot, value);
    EXPECT_EQ(value.textureID, 40);
    EXPECT_EQ(value.dimensionBits, 0xA2);
    current->GetBuiltinValues().textures[0].Release();
}

TEST(TexEnv, BindingValueCarriesTextureMipBiasAndDimension)
{
    struct Case
    {
        int32_t dimension;
        uint8_t expectedLowBits;
    };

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
        TexEnv::GetBindingValue(slot, value);
        EXPECT_EQ(value.textureID, 12);
        EXPECT_EQ(value.mipBias, 0.75f);
        EXPECT_EQ(value.dimensionBits, uint8_t(0x50 | c.expectedLowBits));
        EXPECT_EQ(slot.m_AssignedDimension, c.dimension);
    }
}

TEST(TexEnv, ScaleAndOffsetSnapNearTheirNeutralValues)
{
    Vector4f st;
    TexEnv slot;
    slot.SetTexture(1, 2, nullptr, &st);
    slot.SetScale(1.0f + 5e-7f, 2.0f);
    slot.SetOffset(-5e-7f, 0.5f);
    EXPECT_EQ(slot.m_Scale[0], 1.0f);
    EXPECT_EQ(slot.m_Scale[1], 2.0f);
    EXPECT_EQ(slot.m_Offset[0], 0.0f);
    EXPECT_EQ(slot.m_Offset[1], 0.5f);
    slot.SetScaleOffsetComponent(0, 1.0f + 5e-7f);
    slot.SetScaleOffsetComponent(3, 5e-7f);
    EXPECT_EQ(slot.m_Scale[0], 1.0f + 5e-7f);
    EXPECT_EQ(slot.m_Offset[1], 5e-7f);
    slot.SetUVScale(0.5f, 1.0f);
    EXPECT_EQ(st, Vector4f((1.0f + 5e-7f) * 0.5f, 2.0f, 0.0f, 5e-7f));
}

TEST(BuiltinShaderValues, DefaultBlockAnswersWithoutDevice)
{
    SetGfxDevice(nullptr);
    EXPECT_EQ(&GetCurrentBuiltinShaderValues(), &GetDefaultBuiltinShaderValues());
    EXPECT_EQ(GetDefaultBuiltinShaderValues().vectors[9], Vector4f(1, 1, 1, 1));
    ScopedCurrentTestDevice current;
    EXPECT_EQ(&GetCurrentBuiltinShaderValues(), &current->GetBuiltinValues());
}
