/*
 * Checks how a shader program's parameters are laid out as bytes, how those bytes are filled from
 * property sheets, and which values are listed for patching later. A layout collects parameters,
 * orders them by name index, and PrepareValues then writes values followed by textures into a
 * caller's buffer, looking in the material's sheet before the global one. Given a patch list, it
 * also notes the offset and source of values that may change after recording. The expected offsets
 * rest on name indices growing in the order names are first interned, so several tests assert that
 * order before relying on it.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

// Parameters are added in the opposite order to their name indices, so a layout that merely kept
// insertion order would fail the index checks after MakeReady.
TEST(ProgramParamLayout, AddsParametersAndOrdersThemByNameID)
{
    // Interned in this order, so "_LayoutB" sorts before "_LayoutA".
    const int32_t b = FastPropertyName("_LayoutB").index;
    const int32_t a = FastPropertyName("_LayoutA").index;
    // A fatal check, because the positions expected below mean nothing if another test has
    // interned the two names the other way round.
    ASSERT_LT(b, a);
    UsedPropertySet used;
    ProgramParamLayout layout;
    EXPECT_EQ(layout.GetState(), ProgramParamLayout::kNew);
    layout.AddVectorParam("_LayoutA", 4, 4, ProgramParamLayout::kFloat, -1, &used);
    layout.AddMatrixParam(8, 4, "_LayoutB", 4, ProgramParamLayout::kFloat, -1, &used);
    layout.AddTextureParam("_LayoutTex", 0, -1, 2, &used);
    // Built-in names take no room in the used-property record.
    layout.AddVectorParam("_Time", 12, 4, ProgramParamLayout::kFloat, -1, &used);
    // A vector takes 16 bytes, a matrix 4 bytes of element count plus 64 of data, and a texture
    // 16. With the built-in vector that makes 16 + 68 + 16 + 16 = 116.
    EXPECT_EQ(layout.GetValueByteCount(), 16 + 68 + 16 + 16);
    EXPECT_EQ(layout.GetState(), ProgramParamLayout::kChanged);
    EXPECT_EQ(used.nameIDs.size(), 3u);
    // The record holds 100 bytes, the layout's 116 less the 16 of "_Time".
    EXPECT_EQ(used.byteCount, 16 + 68 + 16);
    EXPECT_EQ(used.nameIDs.count(FastPropertyName("_Time").index), 0u);

    // MakeReady moves the layout from kChanged to kReady, and the sorted order is checked after
    // it. Textures are kept apart, so three value parameters remain: the two added here and
    // "_Time".
    layout.MakeReady();
    EXPECT_EQ(layout.GetState(), ProgramParamLayout::kReady);
    ASSERT_EQ(layout.GetValueParams().size(), 3u);
    EXPECT_EQ(layout.GetValueParams()[0].nameID, b);
    EXPECT_EQ(layout.GetValueParams()[1].nameID, a);
    EXPECT_TRUE(layout.GetValueParams()[0].isMatrix);
    // Starts at a value that is neither -1 nor a likely buffer index, so the check below proves
    // that FindParam wrote it. The -1 it writes means the parameter sits outside any constant
    // buffer.
    int32_t buffer = 7;
    const ProgramParamLayout::ValueParameter* found = layout.FindParam(a, &buffer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->location, 4);
    EXPECT_EQ(buffer, -1);
    EXPECT_EQ(layout.FindParam(FastPropertyName("_NotInLayout").index, &buffer), nullptr);
    // A texture lookup has to match the dimension as well as the name: the same name with
    // dimension 4 finds nothing, because the parameter was added with dimension 2.
    EXPECT_NE(layout.FindTextureParam(FastPropertyName("_LayoutTex").index, 2), nullptr);
    EXPECT_EQ(layout.FindTextureParam(FastPropertyName("_LayoutTex").index, 4), nullptr);
}

// Built-in state matrices go to slots of their own instead of the value list, which is why adding
// one leaves the value list empty and the byte count at 0.
TEST(ProgramParamLayout, StateMatricesAndConstantBuffers)
{
    ProgramParamLayout layout;
    layout.AddMatrixParam(3, 4, "glstate_matrix_mvp", 4, ProgramParamLayout::kFloat, -1, nullptr);
    EXPECT_EQ(layout.GetBuiltinMatrixParams().slots[0].location, 3);
    EXPECT_TRUE(layout.GetValueParams().empty());
    EXPECT_EQ(layout.GetValueByteCount(), 0);

    // The returned number ties later parameters to this buffer. It is passed as their buffer
    // argument and comes back from FindParam.
    const int32_t cb = layout.AddConstantBuffer("_LayoutCB", 64, 1);
    layout.AddVectorParam("_LayoutInCB", 16, 4, ProgramParamLayout::kFloat, cb, nullptr);
    layout.AddMatrixParam(0, 4, "glstate_matrix_modelview0", 4, ProgramParamLayout::kFloat, cb, nullptr);
    // The key packs the buffer's name index into the low bits and its size above bit 16, so two
    // buffers of one name but different sizes get different keys. Size 64 contributes 64 << 16 =
    // 0x400000.
    const int32_t key = FastPropertyName("_LayoutCB").index | (64 << 16);
    EXPECT_EQ(layout.GetBuiltinMatrixParams().slots[1].constantBufferKey, key);
    layout.MakeReady();
    int32_t buffer = -1;
    const ProgramParamLayout::ValueParameter* found = layout.FindParam(FastPropertyName("_LayoutInCB").index, &buffer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(buffer, cb);
    EXPECT_EQ(found->location, 16);

    ProgramBuildResult output;
    // The result object keeps the new layout in its own parameters member; the returned pointer is
    // a plain view of it, so the caller must not delete it.
    ProgramParamLayout* created = output.CreateParameters();
    EXPECT_EQ(output.parameters.get(), created);
    EXPECT_EQ(created->GetState(), ProgramParamLayout::kNew);
}

// A name counts as an array if it has the "[0]" suffix after at least one character, or if its
// size is above 1. "a[0]" with size 1 passes by its suffix, while a bare "[0]" passes only with
// size 2 and does not count as having the suffix.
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
        // Set to the opposite of the expected answer, so a case fails if the function returns
        // without writing the flag.
        bool ends = !c.ends;
        EXPECT_EQ(ProgramParamLayout::IsArrayParamName(c.name, std::strlen(c.name), c.size, &ends), c.expected)
            << c.name;
        EXPECT_EQ(ends, c.ends) << c.name;
    }
}

// The patch lists are refilled often, so their growth is pinned down: capacity goes 1, 2, 4 over
// three adds, and Clear empties the lists but leaves the capacity for the next use.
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
    // Each kind has its own list, so a texture patch leaves the vector count at 3.
    patches.Add(GfxPatchInfo::kTexture, patch);
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kVector), 3u);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kVector)[2].nameID, 5);
    patches.Clear();
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kVector), 0u);
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kTexture), 0u);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kVector).capacity(), 4u);
}

namespace
{
// The layout of a small program: "_PrepVec", "_PrepMat" and the 2D texture "_PrepTex".
struct PrepareValuesFixture
{
    // The matrix is added before the vector so that, on first use, it gets the lower name index
    // and comes first in the block. The resulting bytes are: 0 to 3 matrix element count, 4 to 67
    // matrix, 68 to 83 vector, 84 to 99 texture binding.
    PrepareValuesFixture()
        : sheet(Prismark::PropertySheet::Create())
        , global(Prismark::PropertySheet::Create())
    {
        layout.AddMatrixParam(0, 4, "_PrepMat", 4, ProgramParamLayout::kFloat, -1, nullptr);
        layout.AddVectorParam("_PrepVec", 4, 4, ProgramParamLayout::kFloat, -1, nullptr);
        layout.AddTextureParam("_PrepTex", 3, -1, Prismark::kTexDim2D, nullptr);
    }

    // Sheets are made by Create and given back through Release, so both go here even when a fatal
    // check leaves the test early.
    ~PrepareValuesFixture()
    {
        Prismark::PropertySheet::Release(sheet);
        Prismark::PropertySheet::Release(global);
    }

    ProgramParamLayout layout;
    Prismark::PropertySheet* sheet;
    Prismark::PropertySheet* global;
    // Room for the largest use, which writes 132 bytes starting at offset 16 and so ends at 148.
    alignas(16) uint8_t values[256] = {};
};
} // namespace

// Values come from both sheets here, the matrix and texture from the material's and the vector
// from the global one, and all are found, so missing stays false. The layout is passed without a
// call to MakeReady and the block still comes out in name order.
TEST(ProgramParamLayout, PrepareValuesWritesInNameOrderThenTextures)
{
    PrepareValuesFixture f;
    const FastPropertyName vec("_PrepVec");
    const FastPropertyName mat("_PrepMat");
    ASSERT_LT(mat.index, vec.index);
    EXPECT_EQ(f.layout.GetValueByteCount(), 100);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // One element away from identity lets the read-back tell a copied matrix from a default one.
    matrix.m_Data[12] = 5.0f;
    f.sheet->SetMatrix(mat, matrix);
    f.global->SetVector(vec, Vector4f(1, 2, 3, 4));
    f.sheet->SetTextureWithSize(FastPropertyName("_PrepTex"), 44, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);

    bool missing = false;
    uint8_t* end = f.layout.PrepareValues(f.sheet, f.global, f.values, f.values, nullptr, &missing);
    EXPECT_EQ(end - f.values, 100);
    EXPECT_FALSE(missing);
    int32_t count = 0;
    // The matrix is preceded by its element count, 16 for a 4x4 matrix, so the data itself begins
    // at byte 4.
    std::memcpy(&count, f.values, 4);
    EXPECT_EQ(count, 16);
    Matrix4x4f written;
    std::memcpy(written.m_Data, f.values + 4, 64);
    EXPECT_EQ(written.m_Data[12], 5.0f);
    EXPECT_EQ(written.m_Data[0], 1.0f);
    Vector4f vector;
    std::memcpy(&vector, f.values + 68, 16);
    EXPECT_EQ(vector, Vector4f(1, 2, 3, 4));
    Prismark::TexEnvBindingValue binding;
    std::memcpy(&binding, f.values + 84, 16);
    EXPECT_EQ(binding.textureID, 44);
    // Only the low four bits of this byte carry the dimension, hence the mask.
    EXPECT_EQ(binding.dimensionBits & 0x0F, Prismark::kTexDim2D);
}

// The two added parameters raise the block from 100 to 132 bytes. Writing begins at values + 16
// while the recording base stays at values, so that offsets counted from the wrong pointer would
// show.
TEST(ProgramParamLayout, PrepareValuesWithPatchListsPatchesWhatCanChange)
{
    ScopedCurrentTestDevice device;
    PrepareValuesFixture f;
    f.layout.AddVectorParam("_Time", 8, 4, ProgramParamLayout::kFloat, -1, nullptr);
    f.layout.AddVectorParam("_PrepInt", 12, 1, ProgramParamLayout::kInt, -1, nullptr);
    const FastPropertyName time("_Time");
    // Built-in vectors are read from the current device, so the scoped device must be in place
    // before the values are prepared.
    device->GetBuiltinValues().vectors[time.GetBuiltinIndex()] = Vector4f(9, 8, 7, 6);
    f.sheet->SetVector(FastPropertyName("_PrepVec"), Vector4f(1, 1, 1, 1));
    f.global->SetFloat(FastPropertyName("_PrepInt"), 3.0f);

    GfxPatchInfo patches;
    bool missing = false;
    uint8_t* end = f.layout.PrepareValues(f.sheet, f.global, f.values + 16, f.values, &patches, &missing);
    EXPECT_EQ(end - f.values, 16 + 132);
    EXPECT_TRUE(missing);
    // The sheet's vector is baked; the missing matrix, the global float and the built-in vector
    // are patched at their offsets from the recording base.
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kVector), 1u);
    ASSERT_EQ(patches.GetCount(GfxPatchInfo::kMatrix), 1u);
    // A null source marks a value found in neither sheet; the patch entry is still made, so its
    // place in the recording is known.
    EXPECT_EQ(patches.Get(GfxPatchInfo::kMatrix)[0].source, nullptr);
    ASSERT_EQ(patches.GetCount(GfxPatchInfo::kFloat), 1u);
    const GfxPatch& intPatch = patches.Get(GfxPatchInfo::kFloat)[0];
    // The patch points at the global sheet's own storage for the float, so the entry must stay in
    // place for as long as the patch is used.
    EXPECT_EQ(intPatch.source, &f.global->GetFloats().at(FastPropertyName("_PrepInt")));
    float written = 0.0f;
    std::memcpy(&written, f.values + intPatch.destinationOffset, 4);
    // The parameter was declared kInt, yet the value is stored as the float 3.0, and the other 12
    // bytes of its 16-byte slot are filled with zero.
    EXPECT_EQ(written, 3.0f);
    uint32_t padding[3] = {1, 1, 1};
    std::memcpy(padding, f.values + intPatch.destinationOffset + 4, 12);
    EXPECT_EQ(padding[0] | padding[1] | padding[2], 0u);
    const GfxPatch& timePatch = patches.Get(GfxPatchInfo::kVector)[0];
    EXPECT_EQ(timePatch.nameID, time.index);
    EXPECT_EQ(timePatch.source, &device->GetBuiltinValues().vectors[time.GetBuiltinIndex()]);
    // The matrix comes first at offset 16, and its patch skips the 4-byte element count, which
    // does not change; that gives 20.
    EXPECT_EQ(patches.Get(GfxPatchInfo::kMatrix)[0].destinationOffset, 16 + 4);
    // "_PrepTex" is in neither sheet, and a texture that is not found adds no patch entry, unlike
    // a missing matrix.
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kTexture), 0u);
}

// Covers the helpers for state whose four components may each come from a different place.
// Literals and values from the material's sheet are written for good, while global and missing
// ones are also listed for patching.
TEST(GfxPatchInfo, PatchFunctionsBakeLiteralsAndSheetValues)
{
    Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    const FastPropertyName inSheet("_PatchSheetFloat");
    const FastPropertyName inGlobal("_PatchGlobalFloat");
    sheet->SetFloat(inSheet, 2.0f);
    global->SetFloat(inGlobal, 4.0f);
    global->SetTextureWithSize(FastPropertyName("_PatchTex"), 12, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);

    alignas(16) uint8_t recording[64] = {};
    float* floats = reinterpret_cast<float*>(recording);
    GfxPatchInfo patches;
    ShaderVectorParam split;
    // This component has no name, so its literal value is used as it stands.
    split.components[0].value = 1.0f;
    split.components[1].nameID = inSheet.index;
    split.components[2].nameID = inGlobal.index;
    split.components[3].nameID = FastPropertyName("_PatchMissing").index;
    PatchVector(&patches, split, floats, recording, sheet, global);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 2.0f);
    EXPECT_EQ(floats[2], 4.0f);
    EXPECT_EQ(floats[3], 0.0f);
    // Just components 2 and 3 are listed, at byte offsets 2 * 4 = 8 and 3 * 4 = 12. The missing
    // one is written as 0 and has a null source.
    ASSERT_EQ(patches.GetCount(GfxPatchInfo::kFloat), 2u);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kFloat)[0].destinationOffset, 8);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kFloat)[1].destinationOffset, 12);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kFloat)[1].source, nullptr);

    // The binding sits 16 bytes into the recording, right after the four floats, which gives the
    // texture patch its offset of 16.
    auto* binding = reinterpret_cast<Prismark::TexEnvBindingValue*>(recording + 16);
    float derived[4] = {};
    EXPECT_TRUE(PatchTexture(&patches, FastPropertyName("_PatchTex").index, 2, Prismark::kTexDimAny, binding, derived,
                             recording, sheet, global));
    EXPECT_EQ(binding->textureID, 12);
    EXPECT_EQ(derived[0], 1.0f);
    ASSERT_EQ(patches.GetCount(GfxPatchInfo::kTexture), 1u);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kTexture)[0].textureStage, 2);
    EXPECT_EQ(patches.Get(GfxPatchInfo::kTexture)[0].destinationOffset, 16);
    // A name found in neither sheet makes PatchTexture return false and leaves the patch list as
    // it was. The derived output is optional and may be null.
    EXPECT_FALSE(PatchTexture(&patches, FastPropertyName("_PatchNoTex").index, 0, Prismark::kTexDim2D, binding, nullptr,
                              recording, sheet, global));
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kTexture), 1u);
    Prismark::PropertySheet::Release(sheet);
    Prismark::PropertySheet::Release(global);
}

// Whatever the layout remembers from an earlier prepare must not outlive a change: a new value, a
// new entry in the material's sheet and a different sheet each have to show in the next result.
TEST(ProgramParamLayout, RepeatedPreparesFollowTheSheets)
{
    PrepareValuesFixture f;
    const FastPropertyName vec("_PrepVec");
    const auto preparedVector = [&f](const Prismark::PropertySheet* sheet)
    {
        // Both the patch list and the missing flag may be null when the caller has no use for
        // them.
        f.layout.PrepareValues(sheet, f.global, f.values, f.values, nullptr, nullptr);
        Vector4f value;
        std::memcpy(&value, f.values + 68, 16);
        return value;
    };
    f.global->SetVector(vec, Vector4f(1, 1, 1, 1));
    EXPECT_EQ(preparedVector(f.sheet), Vector4f(1, 1, 1, 1));
    f.global->SetVector(vec, Vector4f(2, 2, 2, 2));
    EXPECT_EQ(preparedVector(f.sheet), Vector4f(2, 2, 2, 2));
    // A new entry in the material's sheet now hides the global one.
    f.sheet->SetVector(vec, Vector4f(3, 3, 3, 3));
    EXPECT_EQ(preparedVector(f.sheet), Vector4f(3, 3, 3, 3));
    Prismark::PropertySheet* other = Prismark::PropertySheet::Create();
    // With another sheet that lacks the vector, the lookup falls back to the global value, still
    // 2, and not to the 3 found in the previous sheet.
    EXPECT_EQ(preparedVector(other), Vector4f(2, 2, 2, 2));
    // The texture is added after this sheet has already been prepared once, so the next prepare
    // must notice the new entry.
    other->SetTextureWithSize(FastPropertyName("_PrepTex"), 61, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    preparedVector(other);
    Prismark::TexEnvBindingValue binding;
    std::memcpy(&binding, f.values + 84, 16);
    EXPECT_EQ(binding.textureID, 61);
    Prismark::PropertySheet::Release(other);
}

// A shader's Float property lives in the material's floats; a one-float uniform takes it as (f, 0, 0, 0)
// when no vector of the name exists, while a vector of the name still wins and wider uniforms ignore floats.
TEST(ProgramParamLayout, OneFloatUniformsTakeFloatPropertiesWhenNoVectorExists)
{
    ProgramParamLayout layout;
    layout.AddVectorParam("_PrepSingle", 0, 1, ProgramParamLayout::kFloat, -1, nullptr);
    layout.AddVectorParam("_PrepWide", 1, 4, ProgramParamLayout::kFloat, -1, nullptr);
    const FastPropertyName single("_PrepSingle");
    const FastPropertyName wide("_PrepWide");
    ASSERT_LT(single.index, wide.index);
    Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    alignas(16) uint8_t values[64] = {};
    const auto prepare = [&](GfxPatchInfo* patches)
    {
        // Filling with 0xFF first means that the zeros expected below were written by
        // PrepareValues and are not left over from the array's initial state.
        std::memset(values, 0xFF, sizeof(values));
        layout.PrepareValues(sheet, global, values, values, patches, nullptr);
        std::pair<Vector4f, Vector4f> both;
        std::memcpy(&both.first, values, 16);
        std::memcpy(&both.second, values + 16, 16);
        return both;
    };
    global->SetFloat(single, 0.25f);
    // The wide uniform has four components, so this float must not reach it and its slot stays (0,
    // 0, 0, 0).
    sheet->SetFloat(wide, 7.0f);
    EXPECT_EQ(prepare(nullptr), std::make_pair(Vector4f(0.25f, 0, 0, 0), Vector4f(0, 0, 0, 0)));
    global->SetFloat(single, 0.5f);
    EXPECT_EQ(prepare(nullptr).first, Vector4f(0.5f, 0, 0, 0)) << "the remembered address is read as a float";

    GfxPatchInfo patches;
    prepare(&patches);
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kFloat), 1u) << "a global float is patched as a float";
    EXPECT_EQ(patches.GetCount(GfxPatchInfo::kVector), 1u) << "the wide uniform finds no vector";
    // The count check above does not stop the test, so this guard keeps a failed count from
    // indexing an empty list while the sheets still get released below.
    if (patches.GetCount(GfxPatchInfo::kFloat) == 1u)
    {
        EXPECT_EQ(patches.Get(GfxPatchInfo::kFloat)[0].source, &global->GetFloats().at(single));
    }

    // The vector goes into the material's sheet while the global float of the same name remains,
    // so both candidates exist at once.
    sheet->SetVector(single, Vector4f(1, 2, 3, 4));
    EXPECT_EQ(prepare(nullptr).first, Vector4f(1, 2, 3, 4)) << "a vector of the name is the uniform's value";
    Prismark::PropertySheet::Release(sheet);
    Prismark::PropertySheet::Release(global);
}
