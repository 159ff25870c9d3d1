/*
 * Maps the names of built-in shader matrices, vectors and textures to fixed indices and back. A
 * name's position in its array is its index, and aliases give further names to existing indices.
 * On first use, each array and its aliases are copied into a sorted table that is searched by
 * halves, while the way back from index to name reads the unsorted array.
 * SetBuiltinStateMatrixParam uses such an index to pick the slot it fills. Vertex channel names
 * are few and are matched separately, by a linear scan that ignores ASCII case.
 */
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// A second name for an index of the primary array. Lookup by name accepts it, but lookup by index
// answers with the primary name.
struct BuiltinNameAlias
{
    const char* name;
    int index;
};

// The position is also the slot number in BuiltinMatrixParams, so "_Object2World" fills slot 2.
// Reordering the names changes which slot each one fills.
const char* const kStateMatrixNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
    "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "_glesNormalMatrix",
};

// The order is part of the contract: light colours take 0 to 7, positions 8 to 15, spot directions
// 16 to 23 and attenuations 24 to 31. The alias table repeats these numbers as literals, so a name
// inserted among them would make aliases point at the wrong vector.
const char* const kVectorNames[] = {
    "vorla_LightColor0",
    "vorla_LightColor1",
    "vorla_LightColor2",
    "vorla_LightColor3",
    "vorla_LightColor4",
    "vorla_LightColor5",
    "vorla_LightColor6",
    "vorla_LightColor7",
    "vorla_LightPosition0",
    "vorla_LightPosition1",
    "vorla_LightPosition2",
    "vorla_LightPosition3",
    "vorla_LightPosition4",
    "vorla_LightPosition5",
    "vorla_LightPosition6",
    "vorla_LightPosition7",
    "vorla_SpotDirection0",
    "vorla_SpotDirection1",
    "vorla_SpotDirection2",
    "vorla_SpotDirection3",
    "vorla_SpotDirection4",
    "vorla_SpotDirection5",
    "vorla_SpotDirection6",
    "vorla_SpotDirection7",
    "vorla_LightAtten0",
    "vorla_LightAtten1",
    "vorla_LightAtten2",
    "vorla_LightAtten3",
    "vorla_LightAtten4",
    "vorla_LightAtten5",
    "vorla_LightAtten6",
    "vorla_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "vorla_OrthoParams",
    "_LightPositionRange",
    "vorla_Ambient",
    "vorla_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "vorla_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "vorla_ShadowSplitSpheres0",
    "vorla_ShadowSplitSpheres1",
    "vorla_ShadowSplitSpheres2",
    "vorla_ShadowSplitSpheres3",
    "vorla_ShadowSplitSqRadii",
    "vorla_ShadowCascadeScales",
    "vorla_ShadowFadeCenterAndType",
    "vorla_LODFade",
    "vorla_LightmapST",
    "vorla_DynamicLightmapST",
    "vorla_SHAr",
    "vorla_SHAg",
    "vorla_SHAb",
    "vorla_SHBr",
    "vorla_SHBg",
    "vorla_SHBb",
    "vorla_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "vorla_DeltaTime",
    "vorla_4LightPosX0",
    "vorla_4LightPosY0",
    "vorla_4LightPosZ0",
    "vorla_4LightAtten0",
    "vorla_FogStart",
    "vorla_FogEnd",
    "vorla_FogDensity",
    "vorla_FogColor",
    "vorla_FogParams",
    "vorla_ColorSpaceGrey",
    "vorla_ColorSpaceDouble",
    "vorla_ColorSpaceLuminance",
    "vorla_LightGammaCorrectionConsts",
    "vorla_NPOTScale",
    "vorla_CameraWorldClipPlanes0",
    "vorla_CameraWorldClipPlanes1",
    "vorla_CameraWorldClipPlanes2",
    "vorla_CameraWorldClipPlanes3",
    "vorla_CameraWorldClipPlanes4",
    "vorla_CameraWorldClipPlanes5",
    "vorla_AmbientSky",
    "vorla_AmbientEquator",
    "vorla_AmbientGround",
    "vorla_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "blackCube_TexelSize",
    "lightmap_TexelSize",
    "vorla_Lightmap_TexelSize",
    "vorla_LightmapInd_TexelSize",
    "vorla_DynamicLightmap_TexelSize",
    "vorla_DynamicLightmapDirectionality_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "_DitherMaskLOD2D_TexelSize",
    "vorla_RandomRotation16_TexelSize",
    "vorla_NHxRoughness_TexelSize",
    "vorla_SpecCube_TexelSize",
    "white_HDR",
    "black_HDR",
    "red_HDR",
    "gray_HDR",
    "grey_HDR",
    "grayscaleRamp_HDR",
    "greyscaleRamp_HDR",
    "bump_HDR",
    "blackCube_HDR",
    "lightmap_HDR",
    "vorla_Lightmap_HDR",
    "vorla_LightmapInd_HDR",
    "vorla_DynamicLightmap_HDR",
    "vorla_DynamicLightmapDirectionality_HDR",
    "_LightTextureB0_HDR",
    "_GUIClipTexture_HDR",
    "_DitherMaskLOD_HDR",
    "_DitherMaskLOD2D_HDR",
    "vorla_RandomRotation16_HDR",
    "vorla_NHxRoughness_HDR",
    "vorla_SpecCube0_HDR",
    "vorla_SpecCube0_BoxMax",
    "vorla_SpecCube0_BoxMin",
    "vorla_SpecCube0_ProbePosition",
    "vorla_SpecCube1_HDR",
    "vorla_SpecCube1_BoxMax",
    "vorla_SpecCube1_BoxMin",
    "vorla_SpecCube1_ProbePosition",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureST0",
    "_glesTextureST1",
    "_glesTextureST2",
    "_glesTextureST3",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
    "_glesLightColor0",
    "_glesLightColor1",
    "_glesLightColor2",
    "_glesLightColor3",
    "_glesLightColor4",
    "_glesLightColor5",
    "_glesLightColor6",
    "_glesLightColor7",
};
// Each index is the start of a group plus the light number. "glstate_light2_position" is 8 + 2 =
// 10, the index of "vorla_LightPosition2", and asking for the name of 10 gives that primary name.
// Lights 4 to 7 have no alias.
const BuiltinNameAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// The shadow matrices must stay at 5 to 8, because the aliases below refer to them by number.
const char* const kMatrixNames[] = {
    "vorla_MatrixV",
    "glstate_matrix_projection",
    "vorla_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "vorla_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    "vorla_CameraProjection",
    "vorla_CameraInvProjection",
};
// Two aliases share index 5, so "vorla_World2Shadow", "vorla_World2Shadow0" and "_World2Shadow"
// all find the same matrix.
const BuiltinNameAlias kMatrixAliases[] = {
    {"vorla_World2Shadow", 5},  {"vorla_World2Shadow0", 5}, {"vorla_World2Shadow1", 6},
    {"vorla_World2Shadow2", 7}, {"vorla_World2Shadow3", 8},
};
// Both spellings of a name are entries of their own, not aliases: "gray" is 3 and "grey" is 4, so
// code that compares indices sees two different textures.
const char* const kTextureNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "vorla_Lightmap",
    "vorla_LightmapInd",
    "vorla_DynamicLightmap",
    "vorla_DynamicDirectionality",
    "vorla_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "vorla_RandomRotation16",
    "vorla_NHxRoughness",
    "vorla_SpecCube0",
    "vorla_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
};

// The position is the channel number that GetShaderChannelFromName returns. Names must be upper
// case here, since the input is raised to upper case before the comparison. The first texture
// coordinate has no digit, so "TEXCOORD0" matches nothing.
const char* const kChannelNames[] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                     "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

// These checks tie the arrays to the counts in the header, so a name added or removed on one side
// alone does not compile. They do not notice a changed order.
static_assert(std::size(kStateMatrixNames) == kBuiltinStateMatrixCount);
static_assert(std::size(kVectorNames) == kBuiltinVectorCount);
static_assert(std::size(kMatrixNames) == kBuiltinMatrixCount);
static_assert(std::size(kTextureNames) == kBuiltinTextureCount);

// Holds a borrowed pointer to the name; the arrays and literals it comes from last as long as the
// process.
struct NameEntry
{
    const char* name;
    int index;
};

// The names with their positions and then the aliases, sorted by name in byte order. The entries
// live inside the table, so the tables built once stay for the process without a heap block.
template <size_t Capacity>
class NameTable
{
public:
    // The array is taken by reference so that its length is deduced. The table keeps a pointer to
    // it, so the array must outlive the table. Capacity has to equal the number of names plus
    // aliases, as it does for the members of Tables.
    template <size_t N>
    NameTable(const char* const (&names)[N], const BuiltinNameAlias* aliases, size_t aliasCount)
        : m_Primary(names)
        , m_Count(int(N))
    {
        static_assert(N <= Capacity);
        size_t used = 0;
        for (size_t i = 0; i < N; ++i)
        {
            m_Entries[used++] = {names[i], int(i)};
        }
        // The bound on used keeps the writes inside the array; aliases beyond Capacity would be
        // left out.
        for (size_t i = 0; i < aliasCount && used < Capacity; ++i)
        {
            m_Entries[used++] = {aliases[i].name, aliases[i].index};
        }
        // Sorts the whole array, not just the filled part, so every entry needs a name: strcmp
        // must not be given the null pointer of an unfilled one. The order must be the same as the
        // one Find searches by.
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const NameEntry& a, const NameEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    }

    // Returns false for a null or unknown name and leaves the index as it was, so callers must
    // test the result before using it.
    bool Find(const char* name, int* index) const
    {
        if (name == nullptr)
        {
            return false;
        }
        const auto found =
            std::lower_bound(m_Entries.begin(), m_Entries.end(), name,
                             [](const NameEntry& entry, const char* key) { return std::strcmp(entry.name, key) < 0; });
        // The search stops at the first entry not less than the name, which need not be equal.
        // Looking up "_LightMatrix" among the matrices stops at "_LightMatrix0", and only this
        // comparison turns that into a miss.
        if (found == m_Entries.end() || std::strcmp(found->name, name) != 0)
        {
            return false;
        }
        // A caller that only wants to know whether the name is built in may pass null.
        if (index != nullptr)
        {
            *index = found->index;
        }
        return true;
    }

    // Reads the original array, as the sorted entries no longer stand in index order. A negative
    // index, or one at or past the count, gives null.
    const char* Name(int index) const { return index >= 0 && index < m_Count ? m_Primary[index] : nullptr; }

private:
    std::array<NameEntry, Capacity> m_Entries{};
    // The names in index order, borrowed from the caller of the constructor.
    const char* const* m_Primary;
    int m_Count;
};

// Each capacity is the exact number of names plus aliases, which leaves no empty entry for the
// sort to meet. State matrices and textures have no aliases.
struct Tables
{
    NameTable<std::size(kStateMatrixNames)> stateMatrices{kStateMatrixNames, nullptr, 0};
    NameTable<std::size(kVectorNames) + std::size(kVectorAliases)> vectors{kVectorNames, kVectorAliases,
                                                                           std::size(kVectorAliases)};
    NameTable<std::size(kMatrixNames) + std::size(kMatrixAliases)> matrices{kMatrixNames, kMatrixAliases,
                                                                            std::size(kMatrixAliases)};
    NameTable<std::size(kTextureNames)> textures{kTextureNames, nullptr, 0};
};

// Built on first use and kept: the tables are constant, so freeing them with the shader globals only
// made every later start sort them again.
const Tables& GetTables()
{
    // The language runs this initialization once, even when several threads arrive together; later
    // calls get the finished, constant tables.
    static const Tables tables;
    return tables;
}
} // namespace

void InitBuiltinParamNames()
{
    // The result is dropped on purpose: the call only moves the sorting ahead of the first lookup.
    // Lookups work without it, since each goes through GetTables.
    GetTables();
}

// BuildProgramVariant relies on this answer to keep state matrices out of the referenced
// properties.
bool GetBuiltinStateMatrixIndex(const char* name, int* index)
{
    return GetTables().stateMatrices.Find(name, index);
}

// Accepts aliases too, so different names can give the same index.
bool GetBuiltinVectorIndex(const char* name, int* index)
{
    return GetTables().vectors.Find(name, index);
}

bool GetBuiltinMatrixIndex(const char* name, int* index)
{
    return GetTables().matrices.Find(name, index);
}

bool GetBuiltinTextureIndex(const char* name, int* index)
{
    return GetTables().textures.Find(name, index);
}

const char* GetBuiltinStateMatrixName(int index)
{
    return GetTables().stateMatrices.Name(index);
}

// Converting an alias to its index and back yields the primary name: "glstate_light0_diffuse"
// gives 0, and 0 gives "vorla_LightColor0".
const char* GetBuiltinVectorName(int index)
{
    return GetTables().vectors.Name(index);
}

const char* GetBuiltinMatrixName(int index)
{
    return GetTables().matrices.Name(index);
}

const char* GetBuiltinTextureName(int index)
{
    return GetTables().textures.Name(index);
}

// Records where a program expects a state matrix. For any other name it returns false with params
// untouched, so the caller can treat the name as an ordinary parameter. A second call for the same
// matrix overwrites the first.
bool SetBuiltinStateMatrixParam(BuiltinMatrixParams& params, const char* name, int32_t location, uint16_t columnCount,
                                uint16_t valueType, int32_t constantBufferKey)
{
    int index = -1;
    if (!GetBuiltinStateMatrixIndex(name, &index))
    {
        return false;
    }
    // The index needs no range check: state matrices have no aliases, so a found index is a
    // position in the name array, below kBuiltinStateMatrixCount.
    BuiltinMatrixParam& slot = params.slots[index];
    slot.location = location;
    slot.columnCount = columnCount;
    slot.valueType = valueType;
    slot.constantBufferKey = constantBufferKey;
    return true;
}

// Returns the channel's position in kChannelNames, or -1 for a null, overlong or unknown name.
// "texcoord1" is raised to "TEXCOORD1" and gives 4.
int GetShaderChannelFromName(const char* name)
{
    if (name == nullptr)
    {
        return -1;
    }
    // Only a to z change case; longer names than any channel cannot match.
    char upper[16];
    size_t length = 0;
    for (; name[length] != '\0'; ++length)
    {
        // Keeps one byte for the terminator: 15 characters fit, and a sixteenth ends the search.
        // The longest channel name has 9.
        if (length + 1 >= sizeof(upper))
        {
            return -1;
        }
        const char c = name[length];
        // Written out rather than left to toupper, so the result does not depend on the locale.
        upper[length] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    upper[length] = '\0';
    for (int channel = 0; channel < int(std::size(kChannelNames)); ++channel)
    {
        // Whole strings are compared, so "TEXCOORD" does not also match "TEXCOORD1".
        if (std::strcmp(upper, kChannelNames[channel]) == 0)
        {
            return channel;
        }
    }
    return -1;
}
