/*
 * Checks how shader names turn into numbers: built-in parameter tables, vertex channels and
 * interned property names. A built-in name gets a fixed id that carries its table and index, while
 * an ordinary name gets the next free index from a process-wide table. Tests that expect exact
 * ordinary indexes therefore call Cleanup first or intern their names back to back. The last test
 * covers the masks that channel bindings keep.
 */
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BuiltinShaderParamNames, NamesAndAliasesFindTheirIndexes)
{
    struct Case
    {
        // The lookups share one signature, so a single table of cases can cover vectors, matrices,
        // textures and state matrices.
        bool (*lookup)(const char*, int*);
        const char* name;
        int expected; // -1: not in the table
    };

    const Case cases[] = {
        {&GetBuiltinVectorIndex, "glstate_light2_position", 10},
        {&GetBuiltinVectorIndex, "vorla_LightPosition2", 10},
        {&GetBuiltinVectorIndex, "glstate_light3_spotDirection", 19},
        {&GetBuiltinVectorIndex, "_glesLightColor7", 179},
        {&GetBuiltinVectorIndex, "VORLA_LightColor0", -1},
        {&GetBuiltinMatrixIndex, "vorla_World2Shadow0", 5},
        {&GetBuiltinMatrixIndex, "_World2Shadow", 5},
        {&GetBuiltinMatrixIndex, "vorla_CameraInvProjection", 16},
        {&GetBuiltinTextureIndex, "white", 0},
        {&GetBuiltinTextureIndex, "_PlanarReflectionTex2", 23},
        {&GetBuiltinStateMatrixIndex, "_glesNormalMatrix", 6},
        {&GetBuiltinStateMatrixIndex, "_MainTex", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int index = -1;
        // The return value alone tells whether the name was found; the index is compared only for
        // names that should exist.
        EXPECT_EQ(c.lookup(c.name, &index), c.expected >= 0);
        if (c.expected >= 0)
        {
            EXPECT_EQ(index, c.expected);
        }
    }
    // The index pointer is optional: null asks only whether the name exists.
    EXPECT_TRUE(GetBuiltinVectorIndex("_Time", nullptr));
    EXPECT_STREQ(GetBuiltinVectorName(10), "vorla_LightPosition2");
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
    EXPECT_STREQ(GetBuiltinTextureName(13), "vorla_DynamicDirectionality");
    // Index 179 is a valid vector, as the table above shows, and 180 gives null instead of a name.
    EXPECT_EQ(GetBuiltinVectorName(180), nullptr);
}

TEST(BuiltinShaderParamNames, StateMatrixSlotsAndChannels)
{
    BuiltinMatrixParams params;
    EXPECT_TRUE(SetBuiltinStateMatrixParam(params, "glstate_matrix_mvp", 3, 4, 1, 9));
    EXPECT_EQ(params.slots[0].location, 3);
    EXPECT_EQ(params.slots[0].columnCount, 4);
    EXPECT_EQ(params.slots[0].constantBufferKey, 9);
    // A name that is no state matrix is refused, and the slot after the one just set still has its
    // unset location, -1.
    EXPECT_FALSE(SetBuiltinStateMatrixParam(params, "vorla_MatrixV", 1, 4, 1, 0));
    EXPECT_EQ(params.slots[1].location, -1);

    struct Case
    {
        const char* name;
        int channel;
    };

    // Letter case is ignored, but the whole name has to match: an unlisted number, an empty string
    // and an overlong name all give -1.
    const Case cases[] = {{"TaNgEnT", 7}, {"texcoord1", 4}, {"TEXCOORD4", -1},
                          {"vertex", 0},  {"", -1},         {"COLORCOLORCOLORCOLOR", -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetShaderChannelFromName(c.name), c.channel) << c.name;
    }
}

TEST(FastPropertyName, InternsOrdinaryAndBuiltinNames)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* primary;
    };

    // The top two bits of an id choose the table: 01 vector, 10 matrix, 11 texture. The rest is
    // the index there, so 0x80000006 is matrix 6. An alias gets the id of its primary name, and
    // GetName returns the primary spelling.
    const Case cases[] = {
        {"vorla_LightColor0", 0x40000000u, "vorla_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "vorla_LightColor0"},
        {"white", 0xC0000000u, "white"},
        {"vorla_World2Shadow1", 0x80000006u, "_World2Shadow1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName name;
        EXPECT_EQ(uint32_t(name.Init(c.name)), c.id);
        EXPECT_TRUE(name.IsBuiltin());
        EXPECT_STREQ(name.GetName(), c.primary);
    }
    // Names no other test of the executable interns, so the two are interned here one after the other.
    FastPropertyName mainTex("_NameTestMainTex");
    EXPECT_FALSE(mainTex.IsBuiltin());
    EXPECT_EQ(FastPropertyName("_NameTestMainTex").index, mainTex.index);
    const FastPropertyName otherCase("_nametestmaintex");
    EXPECT_NE(otherCase.index, mainTex.index);
    EXPECT_EQ(otherCase.index, mainTex.index + 1);
    EXPECT_STREQ(FastPropertyName::GetName(mainTex.index), "_NameTestMainTex");
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(1000000), "<noninit>");
    // The top four bits of this hash are clear, which keeps it apart from the built-in ids with
    // their marks in the top two bits.
    EXPECT_EQ(FastPropertyName::HashName("_MainTex") >> 28, 0u);
    EXPECT_EQ(FastPropertyName::InitFromHash(FastPropertyName::HashName("_nametestmaintex")), otherCase.index);
    // Looking up by hash never interns: an unknown hash gives -1.
    EXPECT_EQ(FastPropertyName::InitFromHash(FastPropertyName::HashName("never interned")), -1);
}

TEST(FastPropertyName, CleanupStartsOver)
{
    FastPropertyName::Cleanup();
    const FastPropertyName first("_FirstAfterCleanup");
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(FastPropertyName("_Color").index, 1);
    // A built-in name takes no index from the ordinary table. Its id is the vector mark plus 68,
    // whatever was interned before.
    EXPECT_EQ(uint32_t(FastPropertyName("_Time").index), 0x40000000u | 68u);
}

TEST(CachedPropertyName, KeepsItsIdUntilACleanupAndThenNamesItsOwnTextAgain)
{
    FastPropertyName::Cleanup();
    // Static, so the one object lives through both clean-ups and its stored id can go stale.
    static const CachedPropertyName cached("_CachedAcrossCleanups");
    const FastPropertyName first = cached.Get();
    EXPECT_STREQ(first.GetName(), "_CachedAcrossCleanups");
    EXPECT_EQ(cached.Get(), first);

    // Names handed out anew in another order: the kept id now names another property.
    FastPropertyName::Cleanup();
    const FastPropertyName other("_InternedFirstNow");
    EXPECT_EQ(other.index, first.index);
    // Get has to notice the clean-up and intern its text again; returning the kept id would name
    // "_InternedFirstNow".
    const FastPropertyName again = cached.Get();
    EXPECT_NE(again, other);
    EXPECT_STREQ(again.GetName(), "_CachedAcrossCleanups");
    EXPECT_EQ(FastPropertyName("_CachedAcrossCleanups"), again);
}

TEST(ShaderChannelBindings, BindAndUnbindKeepTheSourceMask)
{
    ShaderChannelBindings bindings;
    EXPECT_EQ(bindings.targetMask, 0u);
    EXPECT_EQ(bindings.channels[27], 255);
    // Target -1 records that the source channel is needed (colour, bit 2) without binding it to
    // any target.
    bindings.Bind(kShaderChannelColor, -1);
    EXPECT_EQ(bindings.sourceMask, 1u << 2);
    EXPECT_EQ(bindings.targetMask, 0u);
    bindings.Bind(kShaderChannelTangent, 5);
    EXPECT_EQ(bindings.channels[5], kShaderChannelTangent);
    EXPECT_EQ(bindings.targetMask, 1u << 5);
    bindings.Unbind(5);
    EXPECT_EQ(bindings.targetMask, 0u);
    EXPECT_EQ(bindings.channels[5], 255);
    // Unbind frees the target but leaves the source bit set, so the mask still holds colour and
    // tangent: 4 + 128 = 132.
    EXPECT_EQ(bindings.sourceMask, (1u << 2) | (1u << 7));
}
