/*
 * Exercises property sheets, which hold shader values by name, together with the global sheet and
 * the current device's built-in values. The first tests store values and follow the vectors
 * derived from a texture ("_ST", "_TexelSize", "_HDR") through setters, copies and a device
 * switch. The lookup tests then check the search order: built-in value, sheet, global sheet,
 * default. The global sheet, the built-in block and the default slots outlive a test, so tests
 * that bind textures or set values there put them back before they end.
 */
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The tests use the global sheet without making it; the start-up callbacks have to run first.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks);

using Prismark::PropertySheet;

namespace
{
// A texture of a size for the slots; it keeps no list of its users.
class SheetTestTexture : public ShaderTextureSource
{
public:
    SheetTestTexture(int32_t width, int32_t height)
        : m_Width(width)
        , m_Height(height)
    {
    }

    int32_t GetTextureID() const override { return 21; }

    int32_t GetDimension() const override { return 2; }

    int32_t GetDataWidth() const override { return m_Width; }

    int32_t GetDataHeight() const override { return m_Height; }

    float GetTexelSizeX() const override { return 1.0f / float(m_Width); }

    float GetTexelSizeY() const override { return 1.0f / float(m_Height); }

    float GetUVScaleX() const override { return 1.0f; }

    float GetUVScaleY() const override { return 1.0f; }

    float GetMipBias() const override { return 0.0f; }

    Vector4f GetHDRDecodeValues(ColorSpace) const override { return Vector4f(2.0f, 1.0f, 0.0f, 0.0f); }

    // With no list kept, the texture cannot clear a slot that still points at it. A test must take
    // it out of the slot before the texture goes out of scope.
    void AddSlotUser(Prismark::TexEnv*) override {}

    void RemoveSlotUser(Prismark::TexEnv*) override {}

private:
    int32_t m_Width;
    int32_t m_Height;
};

// A sheet made and released through the reference count.
struct SheetHolder
{
    // Create hands over one reference, which the destructor gives back, also when a failed ASSERT
    // ends the test early.
    SheetHolder()
        : sheet(PropertySheet::Create())
    {
    }

    ~SheetHolder() { PropertySheet::Release(sheet); }

    // A copied holder would release the same single reference a second time.
    SheetHolder(const SheetHolder&) = delete;
    SheetHolder& operator=(const SheetHolder&) = delete;

    PropertySheet* operator->() { return sheet; }

    PropertySheet* sheet;
};
} // namespace

TEST(GlobalShaderState, StartUpMakesTheKeywordStateAndAnEmptyGlobalSheet)
{
    Prismark::GlobalShaderState* state = Prismark::GetGlobalShaderState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->keywords, &GetGlobalKeywordState());
    ASSERT_NE(state->sheet, nullptr);
    EXPECT_EQ(Prismark::GetGlobalPropertySheet(), state->sheet);
    EXPECT_EQ(state->sheet->GetOwner(), nullptr);
}

TEST(PropertySheet, SettersInsertAndOverwrite)
{
    SheetHolder sheet;
    const FastPropertyName color("_SheetColor");
    const FastPropertyName gammaOnly("_SheetGammaOnly");
    // The size of a sheet without entries, and the base of the sum at the end of the test.
    EXPECT_EQ(sheet->GetMemorySize(), 168u);

    // The name is new, so the other components start at 0; the second call has to keep the 5 that
    // is already there.
    sheet->SetVectorComponent(color, 2, 5.0f);
    EXPECT_EQ(sheet->GetVectors().at(color), Vector4f(0.0f, 0.0f, 5.0f, 0.0f));
    sheet->SetVectorComponent(color, 0, 1.0f);
    EXPECT_EQ(sheet->GetVectors().at(color), Vector4f(1.0f, 0.0f, 5.0f, 0.0f));

    sheet->SetFloat(FastPropertyName("_SheetFloat"), 1.0f);
    sheet->SetFloat(FastPropertyName("_SheetFloat"), 2.0f);
    EXPECT_EQ(sheet->GetFloats().at(FastPropertyName("_SheetFloat")), 2.0f);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    sheet->SetMatrix(FastPropertyName("_SheetMatrix"), matrix);
    sheet->SetComputeBuffer(FastPropertyName("_SheetBuffer"), 0x1234567890ull);

    // A gamma mark is kept apart from the values: a name that has only the mark does not count as
    // a property of the sheet.
    sheet->AddGammaProperty(gammaOnly);
    sheet->AddGammaProperty(color);
    EXPECT_TRUE(sheet->IsGammaProperty(gammaOnly));
    EXPECT_FALSE(sheet->HasProperty(gammaOnly));
    EXPECT_TRUE(sheet->HasProperty(color));
    EXPECT_TRUE(sheet->HasProperty(FastPropertyName("_SheetBuffer")));
    // An entry counts its 4-byte name id plus its value: 8 for a float, 20 for a vector, 68 for a
    // matrix, 12 for a buffer. The two gamma marks count 8 each. The float that was set twice
    // counts once, so the sum is 168 + 24 + 20 + 68 + 12 = 292.
    EXPECT_EQ(sheet->GetMemorySize(), 168u + 8 * (1 + 2) + 20 * 1 + 68 * 1 + 12 * 1);
}

TEST(PropertySheet, TextureWithoutObjectGetsItsDerivedVectors)
{
    SheetHolder sheet;
    const FastPropertyName target("_SheetTarget");
    // Set before the texture, so it keeps its value.
    sheet->SetVector(FastPropertyName("_SheetTarget_HDR"), Vector4f(7.0f, 7.0f, 7.0f, 7.0f));
    // 55 is a bare device id. There is no texture object to ask, so the caller passes the size,
    // the texel size and the UV scale (0.5, 1) itself.
    sheet->SetTextureWithSize(target, 55, 64, 32, 1.0f / 64, 1.0f / 32, 0.5f, 1.0f);
    // This reference is read again after the later setters, so they have to change the stored
    // entry in place.
    const PropertySheet::TextureProperty& property = sheet->GetTextures().at(target);
    EXPECT_EQ(property.texEnv.m_TextureID, 55);
    EXPECT_EQ(property.texEnv.m_AssignedDimension, Prismark::kTexDim2D);
    EXPECT_EQ(property.texEnv.m_OwnerSheet, sheet.sheet);
    EXPECT_EQ(*property.texelSize, Vector4f(1.0f / 64, 1.0f / 32, 64.0f, 32.0f));
    // "_ST" holds the UV scale times the slot's scale, then the offset: (0.5 * 1, 1 * 1, 0, 0).
    EXPECT_EQ(sheet->GetVectors().at(FastPropertyName("_SheetTarget_ST")), Vector4f(0.5f, 1.0f, 0.0f, 0.0f));
    // The property points at the sheet's own vector entry, not at a copy, so a change of scale or
    // offset is also seen by whoever reads "_ST" by name.
    EXPECT_EQ(property.scaleOffset, &sheet->GetVectors().at(FastPropertyName("_SheetTarget_ST")));
    // Setting the size resets "_HDR" to the defaults.
    EXPECT_EQ(*property.hdrDecode, Vector4f(1.0f, 0.01f, 0.0f, 0.0f));

    // Only a scale near (1, 1) as a whole snaps.
    sheet->SetTextureScale(target, 2.0f, 1.0f + 5e-7f);
    // x = 2 is far from 1, so y keeps its small excess; snapping each component on its own would
    // have made it exactly 1.
    EXPECT_EQ(property.texEnv.m_Scale[1], 1.0f + 5e-7f);
    sheet->SetTextureOffset(target, 0.25f, 0.0f);
    // x is the UV scale 0.5 times the scale 2, which gives 1. The offset is not multiplied by the
    // UV scale, or it would read 0.125 here.
    EXPECT_EQ(*property.scaleOffset, Vector4f(1.0f, 1.0f + 5e-7f, 0.25f, 0.0f));
    sheet->SetTextureScaleOffsetComponent(target, 0, 3.0f);
    // 0.5 * 3 = 1.5: the single-component setter also rewrites "_ST" at once.
    EXPECT_EQ(property.scaleOffset->x, 1.5f);

    // A copy has its own slot and vectors.
    PropertySheet* copy = PropertySheet::Create(*sheet.sheet);
    const PropertySheet::TextureProperty& copied = copy->GetTextures().at(target);
    EXPECT_NE(&copied.texEnv, &property.texEnv);
    // The pointers inside the copied slot must lead into the copy. Taken over unchanged, they
    // would make a setter on the copy write into the source sheet, and would dangle once the
    // source is released.
    EXPECT_EQ(copied.texEnv.m_OwnerSheet, copy);
    EXPECT_EQ(copied.scaleOffset, &copy->GetVectors().at(FastPropertyName("_SheetTarget_ST")));
    EXPECT_EQ(copied.texEnv.m_STVector, copied.scaleOffset);
    EXPECT_EQ(*copied.scaleOffset, *property.scaleOffset);
    copy->SetTextureWithSize(target, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    // A size of 0 by 0 gives a texel size of all ones, not a division by zero. The source sheet
    // still has its id 55, so the two slots are independent.
    EXPECT_EQ(*copied.texelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(property.texEnv.m_TextureID, 55);
    PropertySheet::Release(copy);
}

TEST(PropertySheet, BuiltinTextureNamesDeriveTheDeviceVectors)
{
    SheetHolder sheet;
    BuiltinShaderValues& builtins = GetCurrentBuiltinShaderValues();
    int texelIndex = -1;
    ASSERT_TRUE(GetBuiltinVectorIndex("grey_TexelSize", &texelIndex));
    const FastPropertyName light("grey");
    sheet->SetTextureWithSize(FastPropertyName("_SheetPlain"), 3, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    // Making the entry is enough to tie it to the built-in vector; no texture has to be set first.
    sheet->GetOrCreateTexEnv(light);
    // "grey_TexelSize" is itself a built-in vector, so the entry points into the device's block
    // and not at a vector of the sheet's own.
    EXPECT_EQ(sheet->GetTextures().at(light).texelSize, &builtins.vectors[texelIndex]);
}

// A device switch replaces the block of built-in values: the global sheet's built-in texture vectors
// move into the new device's block with the values of their textures, and later writes land there,
// never in the freed block; a copy made after the switch shares the new block too.
TEST(PropertySheet, BuiltinDerivedVectorsFollowTheCurrentDevicesValues)
{
    PropertySheet& global = *Prismark::GetGlobalPropertySheet();
    int texelIndex = -1;
    int hdrIndex = -1;
    ASSERT_TRUE(GetBuiltinVectorIndex("_GUIClipTexture_TexelSize", &texelIndex));
    ASSERT_TRUE(GetBuiltinVectorIndex("_GUIClipTexture_HDR", &hdrIndex));
    const FastPropertyName clip("_GUIClipTexture");
    SheetTestTexture texture(64, 16);
    // The blocks live on the heap so that each can be freed in the middle of the test, while the
    // global sheet goes on being used.
    auto first = std::make_unique<BuiltinShaderValues>();
    SetCurrentBuiltinShaderValues(first.get());
    global.SetTexture(clip, &texture);
    EXPECT_EQ(first->vectors[texelIndex], Vector4f(1.0f / 64, 1.0f / 16, 64.0f, 16.0f));

    auto second = std::make_unique<BuiltinShaderValues>();
    // The switch has to come before the first block is freed: until then the global sheet's texel
    // size still points into it.
    SetCurrentBuiltinShaderValues(second.get());
    first.reset();
    // Nobody wrote to the second block directly, so these values show that the switch itself
    // filled it from the bound texture.
    EXPECT_EQ(second->vectors[texelIndex], Vector4f(1.0f / 64, 1.0f / 16, 64.0f, 16.0f));
    EXPECT_EQ(second->vectors[hdrIndex], Vector4f(2.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(global.GetTextures().at(clip).texelSize, &second->vectors[texelIndex]);

    PropertySheet* copy = PropertySheet::Create(global);
    EXPECT_EQ(copy->GetTextures().at(clip).texelSize, &second->vectors[texelIndex]);
    PropertySheet::Release(copy);
    // Replaces the texture object by the bare id 10. The write goes through the moved pointers,
    // and "_HDR" falls from the texture's (2, 1, 0, 0) back to the defaults.
    global.SetTextureWithSize(clip, 10, 32, 8, 1.0f / 32, 1.0f / 8, 1.0f, 1.0f);
    EXPECT_EQ(second->vectors[texelIndex], Vector4f(1.0f / 32, 1.0f / 8, 32.0f, 8.0f));
    EXPECT_EQ(second->vectors[hdrIndex], Vector4f(1.0f, 0.01f, 0.0f, 0.0f));

    // Back on the default block, the slot without a texture object gives the default values.
    SetCurrentBuiltinShaderValues(nullptr);
    // Can be freed only now that the default block is current and the sheet's pointers have left
    // this one.
    second.reset();
    BuiltinShaderValues& defaults = GetCurrentBuiltinShaderValues();
    EXPECT_EQ(global.GetTextures().at(clip).texelSize, &defaults.vectors[texelIndex]);
    // The size 32 by 8 is not carried over: without a texture object there is nothing to derive it
    // from again.
    EXPECT_EQ(defaults.vectors[texelIndex], Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    // Takes the id 10 out of the global sheet, which later tests share.
    global.SetTexture(clip, nullptr);
}

TEST(PropertySheetLookup, SourcesInTheirOrder)
{
    SheetHolder sheet;
    // An ordinary sheet plays the global one, since the lookups take it as an argument; the real
    // global sheet stays untouched.
    SheetHolder global;
    const FastPropertyName inSheet("_LookupInSheet");
    const FastPropertyName inGlobal("_LookupInGlobal");
    const FastPropertyName missing("_LookupMissing");
    const FastPropertyName builtin("vorla_LightColor0");
    sheet->SetVector(inSheet, Vector4f(1, 2, 3, 4));
    sheet->SetFloat(inSheet, 1.5f);
    // The same name with other values in the second sheet shows that the first sheet wins.
    global->SetVector(inSheet, Vector4f(9, 9, 9, 9));
    global->SetVector(inGlobal, Vector4f(5, 6, 7, 8));
    global->SetFloat(inGlobal, 2.5f);
    sheet->SetComputeBuffer(inSheet, 77);
    BuiltinShaderValues& builtins = GetCurrentBuiltinShaderValues();
    // Writes into the shared block; the entry is cleared again after the cases.
    builtins.vectors[builtin.GetBuiltinIndex()] = Vector4f(0.5f, 0.25f, 0.0f, 1.0f);

    struct Case
    {
        int32_t nameID;
        int32_t source;
        Vector4f vector;
        float value;
    };

    // One case for each source. A built-in vector also answers a float lookup with its x, hence
    // 0.5 for (0.5, 0.25, 0, 1).
    const Case cases[] = {
        {-1, Prismark::kPropertySourceNoName, Vector4f(), 0.0f},
        {builtin.index, Prismark::kPropertySourceBuiltin, Vector4f(0.5f, 0.25f, 0.0f, 1.0f), 0.5f},
        {inSheet.index, Prismark::kPropertySourceSheet, Vector4f(1, 2, 3, 4), 1.5f},
        {inGlobal.index, Prismark::kPropertySourceGlobal, Vector4f(5, 6, 7, 8), 2.5f},
        {missing.index, Prismark::kPropertySourceDefault, Vector4f(), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nameID);
        int32_t source = -7;
        EXPECT_EQ(*PropertySheet::LookupVector(sheet.sheet, global.sheet, c.nameID, &source), c.vector);
        EXPECT_EQ(source, c.source);
        // Reset between the two lookups, so that a source left over from the vector lookup cannot
        // pass for the float's.
        source = -7;
        EXPECT_EQ(*PropertySheet::LookupFloat(sheet.sheet, global.sheet, c.nameID, &source), c.value);
        EXPECT_EQ(source, c.source);
    }
    builtins.vectors[builtin.GetBuiltinIndex()] = Vector4f();

    int32_t source = -7;
    const Matrix4x4f* view =
        PropertySheet::LookupMatrix(sheet.sheet, global.sheet, FastPropertyName("vorla_MatrixV").index, &source);
    // Compares addresses: the lookup returns the matrix inside the block, so the caller sees later
    // changes to it.
    EXPECT_EQ(view, &builtins.matrices[FastPropertyName("vorla_MatrixV").GetBuiltinIndex()]);
    EXPECT_EQ(source, Prismark::kPropertySourceBuiltin);
    // The default matrix is the identity.
    const Matrix4x4f* identity = PropertySheet::LookupMatrix(sheet.sheet, nullptr, missing.index, &source);
    EXPECT_TRUE(identity->IsIdentity(0.0f));
    EXPECT_EQ(source, Prismark::kPropertySourceDefault);
    EXPECT_EQ(*PropertySheet::LookupBuffer(sheet.sheet, global.sheet, inSheet.index, &source), 77u);
    EXPECT_EQ(source, Prismark::kPropertySourceSheet);
    // Without a sheet the search goes on to the global one. That has a vector under this name but
    // no buffer, and the kinds do not stand in for each other, so the default 0 comes back.
    EXPECT_EQ(*PropertySheet::LookupBuffer(nullptr, global.sheet, inSheet.index, &source), 0u);
    EXPECT_EQ(source, Prismark::kPropertySourceDefault);
    // A global entry counts only while it holds a buffer; built-in ids have none.
    global->SetComputeBuffer(inGlobal, 0);
    EXPECT_EQ(*PropertySheet::LookupBuffer(nullptr, global.sheet, inGlobal.index, &source), 0u);
    EXPECT_EQ(source, Prismark::kPropertySourceDefault);
    global->SetComputeBuffer(inGlobal, 9);
    EXPECT_EQ(*PropertySheet::LookupBuffer(nullptr, global.sheet, inGlobal.index, &source), 9u);
    EXPECT_EQ(source, Prismark::kPropertySourceGlobal);
    PropertySheet::LookupBuffer(sheet.sheet, global.sheet, builtin.index, &source);
    EXPECT_EQ(source, Prismark::kPropertySourceDefault);
}

TEST(PropertySheetLookup, TexturesFallBackToTheDefaultSlotOfTheirDimension)
{
    // The slots have to exist before the table of cases is built, because the table stores their
    // addresses.
    Prismark::CreateDefaultTextureSlots();
    SheetHolder sheet;
    SheetHolder global;
    const FastPropertyName mainTex("_LookupMainTex");
    const FastPropertyName globalTex("_LookupGlobalTex");
    const FastPropertyName emptyTex("_LookupEmptyNamed");
    const FastPropertyName emptyBuiltinTex("_LookupEmptyBuiltin");
    const FastPropertyName cubeTex("_LookupCube");
    sheet->SetTextureWithSize(mainTex, 10, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    global->SetTextureWithSize(globalTex, 20, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    // Empty sheet slots stand for the texture of their default name, global or built-in.
    sheet->GetOrCreateTexEnv(emptyTex).texEnv.m_DefaultTextureNameID = globalTex.index;
    sheet->GetOrCreateTexEnv(emptyBuiltinTex).texEnv.m_DefaultTextureNameID = FastPropertyName("white").index;
    // "white" is entry 0 of the built-in textures. It gets the id 40 and dimension 2, so that it
    // fits the 2D requests below.
    Prismark::TexEnv& white = GetCurrentBuiltinShaderValues().textures[0];
    white.SetTexture(40, 2, nullptr, nullptr);
    // A slot of another dimension does not fit.
    sheet->GetOrCreateTexEnv(cubeTex).texEnv.SetTexture(50, Prismark::kTexDimCube, nullptr, nullptr);

    struct Case
    {
        int32_t nameID;
        int32_t dimension;
        int32_t source;
        const Prismark::TexEnv* slot;
    };

    // Dimension 5 accepts a slot of another dimension: the cube slot is found for 4 and for 5, but
    // a request for 2 gets the default slot. The same holds after a default name is followed:
    // `emptyTex` leads to a 2D texture, so a request for 3 ends at default slot 3. The reported
    // source is where the texture was found, so an empty sheet slot can report global or built-in.
    const Case cases[] = {
        {-1, 2, Prismark::kPropertySourceNoName, Prismark::GetDefaultTextureSlot(2)},
        {FastPropertyName("white").index, 2, Prismark::kPropertySourceBuiltin,
         &GetCurrentBuiltinShaderValues().textures[0]},
        {mainTex.index, 2, Prismark::kPropertySourceSheet, &sheet->GetTextures().at(mainTex).texEnv},
        {globalTex.index, 5, Prismark::kPropertySourceGlobal, &global->GetTextures().at(globalTex).texEnv},
        {FastPropertyName("_LookupNoTex").index, 3, Prismark::kPropertySourceDefault,
         Prismark::GetDefaultTextureSlot(3)},
        {emptyTex.index, 2, Prismark::kPropertySourceGlobal, &global->GetTextures().at(globalTex).texEnv},
        {emptyBuiltinTex.index, 2, Prismark::kPropertySourceBuiltin, &white},
        {emptyTex.index, 3, Prismark::kPropertySourceDefault, Prismark::GetDefaultTextureSlot(3)},
        {cubeTex.index, 2, Prismark::kPropertySourceDefault, Prismark::GetDefaultTextureSlot(2)},
        {cubeTex.index, 4, Prismark::kPropertySourceSheet, &sheet->GetTextures().at(cubeTex).texEnv},
        {cubeTex.index, 5, Prismark::kPropertySourceSheet, &sheet->GetTextures().at(cubeTex).texEnv},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nameID);
        int32_t source = -7;
        EXPECT_EQ(PropertySheet::LookupTexture(sheet.sheet, global.sheet, c.nameID, c.dimension, &source), c.slot);
        EXPECT_EQ(source, c.source);
    }
    // The default slots are shared by all lookups, so a request must leave the slot's own
    // dimension as it was.
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(3)->m_AssignedDimension, 3);
    // Gives the dimension of the slot that is found, or -1 when neither sheet has the name.
    EXPECT_EQ(PropertySheet::LookupTextureDimension(sheet.sheet, global.sheet, globalTex.index), 2);
    EXPECT_EQ(PropertySheet::LookupTextureDimension(sheet.sheet, global.sheet, FastPropertyName("_None").index), -1);

    Prismark::GlobalShaderState state;
    state.sheet = global.sheet;
    EXPECT_EQ(Prismark::LookupTexEnvAnyDimension(globalTex, sheet.sheet, &state),
              &global->GetTextures().at(globalTex).texEnv);
    // `white` belongs to the shared built-in block, so its id goes back to 0 before other tests
    // read it.
    white.SetTexture(0, 0, nullptr, nullptr);
    Prismark::DestroyDefaultTextureSlots();
}

TEST(PropertySheetLookup, EmptySlotBindsTheGlobalTextureOfItsDefaultName)
{
    // The real global sheet is needed here: PrepareBinding takes no sheets, so a default name can
    // only be resolved against the process-wide one.
    PropertySheet* global = Prismark::GetGlobalPropertySheet();
    ASSERT_NE(global, nullptr);
    const FastPropertyName fallback("_LookupFallbackTex");
    global->SetTextureWithSize(fallback, 31, 8, 8, 0.125f, 0.125f, 1.0f, 1.0f);

    SheetHolder sheet;
    const FastPropertyName mainTex("_LookupEmptyTex");
    sheet->GetOrCreateTexEnv(mainTex).texEnv.m_DefaultTextureNameID = fallback.index;
    // Setting no texture leaves the slot without an object or id of its own, so the binding has to
    // come from the default name.
    Prismark::TexEnv& slot = sheet->SetTexture(mainTex, nullptr);
    // Starts zeroed, so the 31 below can only have been written by PrepareBinding.
    Prismark::TexEnvBindingValue value{};
    Prismark::TexEnv::PrepareBinding(slot, value);
    EXPECT_EQ(value.textureID, 31);
    // Only the id is borrowed: the texel size stays at ones and does not take the 8 by 8 of the
    // fallback texture.
    EXPECT_EQ(*sheet->GetTextures().at(mainTex).texelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    // The global sheet outlives the test, so the fallback's id is set back to 0.
    global->SetTextureWithSize(fallback, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Enough ids to grow the lookup index many times and make its probe runs collide and wrap.
TEST(PropertySheetLookup, EveryPropertyOfALargeSheetFindsItsOwnValue)
{
    SheetHolder sheet;
    std::vector<FastPropertyName> names;
    for (int i = 0; i < 300; ++i)
    {
        // Every name is interned, but each third one (0, 3, 6 and so on) gets no value. The 100
        // misses thus lie among 200 hits, and a search for an absent id must end without returning
        // a neighbour's value.
        names.push_back(FastPropertyName(("_LookupMany" + std::to_string(i)).c_str()));
        if (i % 3 != 0)
        {
            sheet->SetFloat(names.back(), float(i));
        }
    }
    // Copied after the index has grown, so the copy is tested with an index of full size.
    PropertySheet* copy = PropertySheet::Create(*sheet.sheet);
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE(i);
        for (const PropertySheet* from :
             {static_cast<const PropertySheet*>(sheet.sheet), static_cast<const PropertySheet*>(copy)})
        {
            int32_t source = -7;
            // With no global sheet given, a miss goes straight to the default value 0.
            const float* value = PropertySheet::LookupFloat(from, nullptr, names[i].index, &source);
            if (i % 3 != 0)
            {
                // Compares the address with the entry in the map of the sheet that was asked. A
                // copy whose index still led into the source would return an equal number but fail
                // here.
                EXPECT_EQ(value, &from->GetFloats().at(names[i]));
                EXPECT_EQ(source, Prismark::kPropertySourceSheet);
            }
            else
            {
                EXPECT_EQ(*value, 0.0f);
                EXPECT_EQ(source, Prismark::kPropertySourceDefault);
            }
        }
    }
    PropertySheet::Release(copy);
}
