#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProgramParamLayout, AddsParametersAndOrdersThemByNameID)
{
    // Interned in this order, so "_LayoutB" sorts before "_LayoutA".
    const int32_t b = FastPropertyName("_LayoutB").index;
    const int32_t a = FastPropertyName("_LayoutA").index;
    ASSERT_LT(b, a);
    UsedPropertySet used;
    ProgramParamLayout layout;
    EXPECT_EQ(layout.GetState(), ProgramParamLayout::kNew);
    layout.AddVectorParam("_LayoutA", 4, 4, ProgramParamLayout::kFloat, -1, &used);
    layout.AddMatrixParam(8, 4, "_LayoutB", 4, ProgramParamLayout::kFloat, -1, &used);
    layout.AddTextureParam("_LayoutTex", 0, -1, 2, &used);
    // Built-in names take no room in the used-property record.
    layout.AddVectorParam("_Time", 12, 4, ProgramParamLayout::kFloat, -1, &used);
    EXPECT_EQ(layout.GetValueByteCount(), 16 + 68 + 16 + 16);
    EXPECT_EQ(layout.GetState(), ProgramParamLayout::kChanged);
    EXPECT_EQ(used.nameIDs.size(), 3u);
    EXPECT_EQ(used.byteCount, 16 + 68 + 16);
    EXPECT_EQ(used.nameIDs.count(FastPropertyName("_Time").index), 0u);

    layout.MakeReady();
    EXPECT_EQ(layout.GetState(), ProgramParamLayout::kReady);
    ASSERT_EQ(layout.GetValueParams().size(), 3u);
    EXPECT_EQ(layout.GetValueParams()[0].nameID, b);
    EXPECT_EQ(layout.GetValueParams()[1].nameID, a);
    EXPECT_TRUE(layout.GetValueParams()[0].isMatrix);
    int32_t buffer = 7;
    const ProgramParamLayout::ValueParameter* found = layout.FindParam(a, &buffer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->location, 4);
    EXPECT_EQ(buffer, -1);
    EXPECT_EQ(layout.FindParam(FastPropertyName("_NotInLayout").index, &buffer), nullptr);
    EXPECT_NE(layout.FindTextureParam(FastPropertyName("_LayoutTex").index, 2), nullptr);
    EXPECT_EQ(layout.FindTextureParam(FastPropertyName("_LayoutTex").index, 4), nullptr);
}

TEST(ProgramParamLayout, StateMatricesAndConstantBuffers)
{
    ProgramParamLayout layout;
    layout.AddMatrixParam(3, 4, "glstate_matrix_mvp", 4, ProgramParamLayout::kFloat, -1, nullptr);
    EXPECT_EQ(layout.GetBuiltinMatrixParams().slots[0].location, 3);
    EXPECT_TRUE(layout.GetValueParams().empty());
    EXPECT_EQ(layout.GetValueByteCount(), 0);

    const int32_t cb = layout.AddConstantBuffer("_LayoutCB", 64, 1);
    layout.AddVectorParam("_LayoutInCB", 16, 4, ProgramParamLayout::kFloat, cb, nullptr);
    layout.AddMatrixParam(0, 4, "glstate_matrix_modelview0", 4, ProgramParamLayout::kFloat, cb, nullptr);
    const int32_t key = FastPropertyName("_LayoutCB").index | (64 << 16);
    EXPECT_EQ(layout.GetBuiltinMatrixParams().slots[1].constantBufferKey, key);
    layout.MakeReady();
    int32_t buffer = -1;
    const ProgramParamLayout::ValueParameter* found = layout.FindParam(FastPropertyName("_LayoutInCB").index, &buffer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(buffer, cb);
    EXPECT_EQ(found->location, 16);

    ProgramBuildResult output;
    ProgramParamLayout* created = output.CreateParameters();
    EXPECT_EQ(output.parameters, created);
    EXPECT_EQ(created->GetState(), ProgramParamLayout::kNew);
}

TEST(ProgramParamLayout, ArrayNames)
{
    struct Case
    {
        const char* name;
        int32_t size;
        bool expected;
        bool ends;
    };

    const Case cases[] = {
        {"_Lights[0]", 1, true, true}, {"_Lights", 4, true, false}, {"_Lights", 1, false, false},
        {"[0]", 1, false, false},      {"[0]", 2, true, false},     {"a[0]", 1, true, true},
    };
    for (const Case& c : cases)
    {
        bool ends = !c.ends;
        EXPECT_EQ(ProgramParamLayout::IsArrayParamName(c.name, std::strlen(c.name), c.size, &ends), c.expected)
            << c.name;
        EXPECT_EQ(ends, c.ends) << c.name;
    }
}

TEST(GfxPatchInfo, ListsDoubleFromOneAndClearingKeepsTheirStorage)
{
    GfxPatchInfo patches;
    GfxPatch patch;
    patch.nameID = 5;
    patches.Add(GfxPatchInfo::kVector, patch);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kVector).capacity(), 1u);
    patches.Add(GfxPatchInfo::kVector, patch);
    patches.Add(GfxPatchInfo::kVector, patch);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kVector).capacity(), 4u);
    patches.Add(GfxPatchInfo::kTexture, patch);
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kVector), 3u);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kVector)[2].nameID, 5);
    patches.Clear();
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kVector), 0u);
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kTexture), 0u);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kVector).capacity(), 4u);
}
