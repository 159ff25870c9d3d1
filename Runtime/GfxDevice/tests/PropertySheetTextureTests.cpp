/*
 * Checks how a property sheet holds textures and the vectors derived from them: scale and offset,
 * texel size and HDR decode values. Assigning a texture registers the sheet's slot as a user of it
 * and rewrites the vectors; clearing, replacing or releasing takes the registration back. The
 * tests watch both sides, the sheet's vectors and the texture's list of users, which must agree
 * whenever a sheet is changed, copied or released.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <gtest/gtest.h>

using Prismark::PropertySheet;

namespace
{
// A sheet on the shader label with its texture "_SheetTex" declared 2D.
class SheetTextureTest : public ::testing::Test
{
protected:
    SheetTextureTest()
        : sheet(PropertySheet::Create())
        , name("_SheetTex")
    {
        // The slot must exist with its declared dimension before a texture is assigned, since the
        // mismatch test compares against it.
        sheet->GetOrCreateTexEnv(name).texEnv.m_DeclaredDimension = Prismark::kTexDim2D;
        texture.textureID = 17;
        texture.width = 8;
        texture.height = 2;
        texture.uvScaleX = 0.5f;
        texture.hdrGamma = Vector4f(2.0f, 0.5f, 0.0f, 0.0f);
        texture.hdrLinear = Vector4f(4.0f, 0.5f, 0.0f, 0.0f);
    }

    // The sheet is released in the destructor body, before the texture member is destroyed, so its
    // slots can still take themselves off the texture's user list. The pointer is null when a test
    // has released the sheet itself.
    ~SheetTextureTest() override
    {
        if (sheet != nullptr)
        {
            PropertySheet::Release(sheet);
        }
    }

    Vector4f Vector(const char* text) const { return sheet->GetVectors().at(FastPropertyName(text)); }

    PropertySheet* sheet;
    FastPropertyName name;
    TestShaderTextureSource texture;
};
} // namespace

TEST_F(SheetTextureTest, TextureSetsItsDerivedVectorsAndClearingResetsThem)
{
    // A derived vector that exists before its texture property keeps its value.
    sheet->SetVector(FastPropertyName("_SheetKept_ST"), Vector4f(3.0f, 3.0f, 3.0f, 3.0f));
    // Creating the slot fills in whichever derived vectors are absent: "_ST" is already there and
    // stays, while "_TexelSize" gets its neutral value of ones.
    sheet->GetOrCreateTexEnv(FastPropertyName("_SheetKept"));
    EXPECT_EQ(Vector("_SheetKept_ST"), Vector4f(3.0f, 3.0f, 3.0f, 3.0f));
    EXPECT_EQ(Vector("_SheetKept_TexelSize"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));

    Prismark::TexEnv& slot = sheet->SetTexture(name, &texture);
    EXPECT_EQ(slot.m_Texture, &texture);
    EXPECT_EQ(texture.users, std::vector<Prismark::TexEnv*>{&slot});
    // The scale is multiplied by the texture's UV scale, 1 * 0.5 in x. Texel size is (1/width,
    // 1/height, width, height), here (1/8, 1/2, 8, 2).
    EXPECT_EQ(Vector("_SheetTex_ST"), Vector4f(0.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector("_SheetTex_TexelSize"), Vector4f(0.125f, 0.5f, 8.0f, 2.0f));
    EXPECT_EQ(Vector("_SheetTex_HDR"), Vector4f(2.0f, 0.5f, 0.0f, 0.0f));

    sheet->SetTexture(name, nullptr);
    EXPECT_TRUE(texture.users.empty());
    EXPECT_EQ(slot.m_TextureID, 0);
    EXPECT_EQ(Vector("_SheetTex_TexelSize"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector("_SheetTex_HDR"), Vector4f(1.0f, 0.01f, 0.0f, 0.0f));
    EXPECT_EQ(Vector("_SheetTex_ST"), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));

    // In linear colour space the texture's linear decode values are taken.
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    sheet->SetTextureWithScaleOffset(name, &texture, 2.0f, 1.0f, 0.25f, 5e-7f);
    ClearActiveColorSpaceSettings();
    EXPECT_EQ(Vector("_SheetTex_HDR"), Vector4f(4.0f, 0.5f, 0.0f, 0.0f));
    // The offset snaps only as a whole.
    EXPECT_EQ(Vector("_SheetTex_ST"), Vector4f(1.0f, 1.0f, 0.25f, 5e-7f));
}

// A cube texture on a 2D property gives a single error, but the assignment still goes through, so
// the slot reports the cube dimension afterwards.
TEST_F(SheetTextureTest, DimensionMismatchIsReportedOnceAndKept)
{
    texture.dimension = Prismark::kTexDimCube;
    ScopedReportCapture capture;
    Prismark::TexEnv& slot = sheet->SetTexture(name, &texture);
    ASSERT_EQ(capture.GetReports().size(), 1u);
    EXPECT_EQ(capture.GetReports()[0].text,
              "Error assigning cubemap texture to 2D texture property: Dimensions must match");
    EXPECT_EQ(capture.GetReports()[0].mode, kReportError);
    EXPECT_EQ(slot.m_Texture, &texture);
    EXPECT_EQ(slot.m_AssignedDimension, Prismark::kTexDimCube);
}

// A copied sheet has slots of its own, registered separately with the same texture, so changing
// the copy must leave the original slot and its registration alone.
TEST_F(SheetTextureTest, CopyOwnsNewSlotsAndReleaseLeavesTheTextures)
{
    sheet->SetTexture(name, &texture);
    sheet->SetTextureScale(name, 3.0f, 1.0f);
    PropertySheet* copy = PropertySheet::Create(*sheet);
    const Prismark::TexEnv& original = sheet->GetTextures().at(name).texEnv;
    const Prismark::TexEnv& copied = copy->GetTextures().at(name).texEnv;
    EXPECT_EQ(texture.users.size(), 2u);
    EXPECT_EQ(copied.m_OwnerSheet, copy);
    // The copy takes over the scale as well: 3 * 0.5 = 1.5.
    EXPECT_EQ(copy->GetVectors().at(FastPropertyName("_SheetTex_ST")), Vector4f(1.5f, 1.0f, 0.0f, 0.0f));

    TestShaderTextureSource other;
    other.textureID = 23;
    copy->SetTexture(name, &other);
    EXPECT_EQ(original.m_Texture, &texture);
    EXPECT_EQ(copied.m_Texture, &other);
    // The user list holds non-const pointers while the sheet hands out const slots, hence the
    // cast; it serves the comparison alone.
    EXPECT_EQ(texture.users, std::vector<Prismark::TexEnv*>{const_cast<Prismark::TexEnv*>(&original)});

    copy->ReleaseTextureSlots();
    EXPECT_TRUE(other.users.empty());
    // Releasing the slots ends the registration with the texture but keeps the texture's id.
    EXPECT_EQ(copied.m_TextureID, 23);
    PropertySheet::Release(copy);
    PropertySheet::Release(sheet);
    // Tells the fixture's destructor that the sheet is already gone; otherwise it would be
    // released twice.
    sheet = nullptr;
    EXPECT_TRUE(texture.users.empty());
}
