/*
 * Pins down how a material property block stores its data: records in order, each with a name id,
 * a shape and an offset into one shared array of floats. The tests cover adding, replacing and
 * finding by name, colours that convert by the active colour space, a block built over records it
 * does not own, and the hash over the values. The colour space is process-wide, so a scope object
 * switches it to linear and clears it again.
 */
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Linear colour space for the scope.
class LinearColorSpaceScope
{
public:
    LinearColorSpaceScope() { SetActiveColorSpaceSettings(kLinearColorSpace, true); }

    // Runs on an early return from a failed ASSERT too; otherwise later tests would go on
    // converting their colours to linear.
    ~LinearColorSpaceScope() { ClearActiveColorSpaceSettings(); }
};
} // namespace

TEST(MaterialPropertyBlock, RecordsKeepInsertionOrderAndPackTheirFloatsBackToBack)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(FastPropertyName("_Cutoff"), 0.5f);
    block.AddPropertyVector(FastPropertyName("_Tint"), Vector4f(1, 2, 3, 4));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    block.AddPropertyMatrix(FastPropertyName("_Matrix"), matrix);
    block.AddPropertyTexture(FastPropertyName("_BlockTex"), 2, 0x1122334455667788ll);

    ASSERT_EQ(block.GetPropertyCount(), 4u);
    // The 64-bit texture id takes two floats, so the total is 1 + 4 + 16 + 2 = 23.
    ASSERT_EQ(block.GetValueCount(), 1u + 4u + 16u + 2u);
    const ShaderPropertyRecord* records = block.GetPropertiesBegin();
    EXPECT_EQ(records[0].nameID, FastPropertyName("_Cutoff").index);
    // An offset is the sum of the sizes before it: the vector starts at 1, the matrix at 1 + 4 =
    // 5, the texture at 5 + 16 = 21.
    EXPECT_EQ(records[1].offset, 1);
    EXPECT_EQ(records[1].cols, 4);
    EXPECT_EQ(records[2].rows, 4);
    EXPECT_EQ(records[2].offset, 5);
    EXPECT_EQ(records[3].offset, 21);
    EXPECT_EQ(records[3].arraySize, 2);
    EXPECT_EQ(records[3].textureDimension, 2);
    int64_t textureID = 0;
    // The id lies as raw bytes at float 21, which is byte 84 and no multiple of 8, so it is copied
    // out rather than read through an int64_t pointer.
    std::memcpy(&textureID, block.GetValuesBegin() + 21, sizeof(textureID));
    EXPECT_EQ(textureID, 0x1122334455667788ll);
    EXPECT_EQ(block.GetValuesBegin()[5], 1.0f);
}

TEST(MaterialPropertyBlock, ReplaceRulesCheckTheShapeOfTheFirstRecordOfTheName)
{
    MaterialPropertyBlock block;
    const FastPropertyName tint("_Tint");
    block.AddPropertyVector(tint, Vector4f(1, 2, 3, 4));
    // A float does not fit the stored vector, so the call only reports: x stays 1 and no second
    // record appears.
    const std::string reports = CaptureReports([&] { block.ReplacePropertyFloat(tint, 9.0f); });
    EXPECT_NE(reports.find("The material property is different from already stored property."), std::string::npos)
        << reports;
    ASSERT_NE(block.FindVector(tint), nullptr);
    EXPECT_EQ(block.FindVector(tint)->x, 1.0f);
    EXPECT_EQ(block.GetPropertyCount(), 1u);

    // A float is found only under its own shape.
    EXPECT_EQ(block.FindFloat(tint), nullptr);

    block.ReplacePropertyVector(tint, Vector4f(5, 6, 7, 8));
    EXPECT_EQ(block.FindVector(tint)->w, 8.0f);
    EXPECT_EQ(block.GetPropertyCount(), 1u);

    const FastPropertyName fresh("_Fresh");
    // The name is not stored yet, so replacing component 2 of 4 adds a whole vector with zeros in
    // the other three.
    block.ReplacePropertyVectorComponent(fresh, 4, 2, 3.5f);
    const Vector4f* added = block.FindVector(fresh);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->x, 0.0f);
    EXPECT_EQ(added->y, 0.0f);
    EXPECT_EQ(added->z, 3.5f);
    EXPECT_EQ(added->w, 0.0f);

    const FastPropertyName texture("_Tex");
    block.ReplacePropertyTexture(texture, 2, 7);
    // A texture's dimension is not part of the shape that must match: the record changes from 2 to
    // 4 in place, and the count stays at 3 with `_Tint`, `_Fresh` and `_Tex`.
    block.ReplacePropertyTexture(texture, 4, 9);
    EXPECT_EQ(block.GetPropertyCount(), 3u);
    EXPECT_EQ(block.GetPropertiesBegin()[2].textureDimension, 4);
}

TEST(MaterialPropertyBlock, ColoursConvertToLinearOnlyInLinearSpaceAndReadBack)
{
    const FastPropertyName color("_Color");
    {
        MaterialPropertyBlock gamma;
        gamma.AddPropertyColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ(gamma.FindVector(color)->x, 0.5f);
    }
    const LinearColorSpaceScope linear;
    MaterialPropertyBlock block;
    block.AddPropertyColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f* stored = block.FindVector(color);
    ASSERT_NE(stored, nullptr);
    // The sRGB curve gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214; alpha is stored as given.
    EXPECT_NEAR(stored->x, 0.214f, 0.001f);
    EXPECT_NEAR(stored->z, 0.214f, 0.001f);
    EXPECT_EQ(stored->w, 0.5f);
    ColorRGBAf back;
    // Reading back undoes the conversion, so the caller gets the 0.5 it put in, within rounding.
    ASSERT_TRUE(block.GetColor(color, back));
    EXPECT_NEAR(back.r, 0.5f, 0.001f);
    EXPECT_EQ(back.a, 0.5f);
    EXPECT_FALSE(block.GetColor(FastPropertyName("_Missing"), back));

    // One component converts whatever it is, alpha included.
    block.ReplacePropertyColorComponent(color, 4, 3, 0.5f);
    EXPECT_NEAR(block.FindVector(color)->w, 0.214f, 0.001f);
}

TEST(MaterialPropertyBlock, BorrowedRecordsAreNeverFreedAndHashesCoverTheValuesOnly)
{
    ShaderPropertyRecord records[1];
    records[0].nameID = 3;
    const float values[1] = {2.0f};
    {
        // The records are used in place while the values are copied, as the two pointer checks
        // below show. The record array therefore has to outlive the block.
        MaterialPropertyBlock borrowed(records, 1, values, 1);
        EXPECT_EQ(borrowed.GetPropertiesBegin(), records);
        EXPECT_NE(borrowed.GetValuesBegin(), values);
        EXPECT_EQ(borrowed.GetHash(), 0u);
        EXPECT_NE(borrowed.FindFloat(FastPropertyName::FromIndex(3)), nullptr);
    }
    // The records outlive the block untouched (a free of stack memory would have failed above).
    EXPECT_EQ(records[0].nameID, 3);

    MaterialPropertyBlock empty;
    EXPECT_EQ(empty.ComputeHash(), MaterialPropertyBlock::GetEmptyBlockHash());
    EXPECT_EQ(MaterialPropertyBlock::GetEmptyBlockHash(), MurmurHash2A(nullptr, 0, kMurmurHash2ASeed));

    MaterialPropertyBlock first;
    first.AddPropertyFloat(FastPropertyName("_A"), 1.0f);
    first.AddPropertyFloat(FastPropertyName("_B"), 2.0f);
    MaterialPropertyBlock second;
    second.AddPropertyVector(FastPropertyName("_C"), Vector4f(1.0f, 2.0f, 0.0f, 0.0f));
    MaterialPropertyBlock third;
    third.AddPropertyFloat(FastPropertyName("_X"), 1.0f);
    third.AddPropertyFloat(FastPropertyName("_Y"), 2.0f);
    // Names are left out of the hash: 1 and 2 under other names hash the same, so equal hashes do
    // not prove equal blocks. The vector begins with the same two floats but adds two zeros, and
    // hashes differently.
    EXPECT_EQ(first.ComputeHash(), third.ComputeHash());
    EXPECT_NE(first.ComputeHash(), second.ComputeHash());
    EXPECT_NE(first.GetHash(), MaterialPropertyBlock::GetEmptyBlockHash());
}
