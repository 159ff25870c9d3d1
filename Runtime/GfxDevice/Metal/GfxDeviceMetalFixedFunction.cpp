// The Metal device's fixed-function state: texture stages and combiners, the key of the generated
// programs, and the built-in values and constants those programs read.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
class TextureCombinersMetal final : public TextureCombiners
{
public:
    TextureCombinersMetal(int32_t count, const Prismark::TextureStageDesc* descriptions)
        : stageCount(count)
        , stages(descriptions)
    {
    }

    int32_t stageCount;
    const Prismark::TextureStageDesc* stages; // the pass's, not copied
};

// Gives -1 for a name that is not a built-in vector, so callers can test the sign instead of
// carrying a separate flag.
int32_t VectorIndex(const std::string& name)
{
    int index = -1;
    return GetBuiltinVectorIndex(name.c_str(), &index) ? index : -1;
}

// Indices of numbered built-in vectors ("<prefix>0" ...), looked up once.
struct NumberedVectors
{
    // Appends the digit to the prefix, so "_glesTextureST" with a count of 4 looks up
    // _glesTextureST0 to _glesTextureST3. Entries past the count keep -1, and the bound of 8 keeps
    // the loop inside the array.
    NumberedVectors(const char* prefix, int count)
    {
        for (int i = 0; i < count && i < 8; ++i)
        {
            indices[i] = VectorIndex(prefix + std::to_string(i));
        }
    }

    int32_t indices[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Only the first constant buffer of the layout counts, and a layout without buffers needs no
// space.
int32_t ProgramRegionSize(const ProgramParamLayout& layout)
{
    return layout.GetConstantBuffers().empty() ? 0 : layout.GetConstantBuffers().front().size;
}
} // namespace

// The object keeps the caller's stage pointer, so that array must outlive it. A negative count
// becomes zero. The caller owns the result and gives it back through DeleteTextureCombiners.
TextureCombiners* GfxDeviceMetal::CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                                         const Prismark::PropertySheet*, bool, bool)
{
    return new TextureCombinersMetal(std::max(stageCount, 0), stages);
}

// Clears the caller's pointer as well, so a second call with the same variable deletes null, which
// does nothing.
void GfxDeviceMetal::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    combiners = nullptr;
}

// Resolves the stages against the property sheet into arrays on the stack, then hands those to the
// threadable variant, which does the actual state change. A null object or one without a stage
// table returns early and leaves the current stages as they were.
void GfxDeviceMetal::SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet)
{
    const auto* metal = static_cast<const TextureCombinersMetal*>(combiners);
    if (metal == nullptr || metal->stages == nullptr)
    {
        return;
    }
    // The arrays below have kMetalMaxTextureStages entries, so the count must be limited before
    // ResolveTextureStages fills them.
    const int32_t count = std::clamp(metal->stageCount, 0, int32_t(kMetalMaxTextureStages));
    Prismark::TexEnvBindingValue textures[kMetalMaxTextureStages] = {};
    Matrix4x4f matrices[kMetalMaxTextureStages];
    Vector4f colors[kMetalMaxTextureStages];
    ResolveTextureStages(metal->stages, count, sheet, textures, matrices, colors);
    SetTextureCombinersThreadable(combiners, textures, matrices, colors);
}

// Copies already resolved values into the device's stages. Each of the three arrays may be null,
// and the matching part of a stage then keeps its earlier value; an array that is given needs an
// entry for each stage in use.
void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombiners* combiners,
                                                   const Prismark::TexEnvBindingValue* textures,
                                                   const Matrix4x4f* matrices, const Vector4f* colors)
{
    const auto* metal = static_cast<const TextureCombinersMetal*>(combiners);
    if (metal == nullptr)
    {
        // With no stages, the next key asks for programs without texture combiners.
        m_StageCount = 0;
        return;
    }
    // Stages from the fifth on are ignored.
    m_StageCount = std::min({metal->stageCount, GetGraphicsCaps().maxTexImageUnits, int32_t(kMetalMaxTextureStages)});
    for (int32_t i = 0; i < m_StageCount; ++i)
    {
        MetalTextureStage& stage = m_TextureStages[i];
        // The low four bits of dimensionBits hold the dimension; without binding values the stage
        // counts as dimension 2.
        const int32_t dimension = textures != nullptr ? (textures[i].dimensionBits & 0x0F) : 2;
        if (textures != nullptr)
        {
            // The stage number serves as both texture unit and sampler index.
            SetTexture(kShaderFragment, i, i, textures[i].textureID, dimension, textures[i].mipBias);
        }
        if (colors != nullptr)
        {
            stage.envColor[0] = colors[i].x;
            stage.envColor[1] = colors[i].y;
            stage.envColor[2] = colors[i].z;
            stage.envColor[3] = colors[i].w;
        }
        if (matrices != nullptr)
        {
            // Scale on the diagonal, offset in the last column.
            stage.scaleOffset[0] = matrices[i].m_Data[0];
            // The matrix is stored column by column, so 0 and 5 are the x and y scale, while 12
            // and 13 are the x and y offset.
            stage.scaleOffset[1] = matrices[i].m_Data[5];
            stage.scaleOffset[2] = matrices[i].m_Data[12];
            stage.scaleOffset[3] = matrices[i].m_Data[13];
        }
        if (metal->stages != nullptr)
        {
            stage.colorWord = metal->stages[i].colorCombiner;
            stage.alphaWord = metal->stages[i].alphaCombiner;
            stage.usesLightmapTransform = metal->stages[i].usesLightmapMatrix;
        }
        // Kept for BuildFixedFunctionKeyMetal, which marks stages of dimension 4 as cube stages.
        stage.dimension = uint8_t(dimension);
    }
}

// Reduces the device state to what selects a generated program: flags, light types, combiner
// words, fog mode and alpha test. Colours and other plain values stay out of the key and reach the
// programs as built-in vectors, so changing them needs no new program.
void GfxDeviceMetal::BuildFixedFunctionKeyMetal(FixedFunctionKeyMetal& key, const ShaderChannelBindings& bindings) const
{
    // Starting from a default key keeps leftovers of an earlier use out of the entries for unused
    // lights and stages.
    key = FixedFunctionKeyMetal();
    key.flags = m_LightingOn ? kFixedFunctionLighting : 0;
    if (m_LightingOn)
    {
        key.lightCount = uint8_t(std::clamp(m_LightCount, 0, int32_t(kMaxLights)));
        // Stays true when lighting is on with no lights, so that case also gets the
        // all-directional flag.
        bool allDirectional = true;
        for (int i = 0; i < key.lightCount; ++i)
        {
            // Four bits per light, the first light lowest: types 1 and 2 give 0x21.
            key.lightTypes |= (uint32_t(m_LightTypes[i]) & 0xFu) << (4 * i);
            allDirectional = allDirectional && m_LightTypes[i] == 1;
        }
        key.flags |= allDirectional ? kFixedFunctionAllDirectional : 0;
        key.flags |= m_SeparateSpecular ? kFixedFunctionSeparateSpecular : 0;
        // Mode 0 adds no flag. An unknown mode is reported and then treated like 0, so a key is
        // still produced.
        if (m_ColorMaterialMode == 1)
        {
            key.flags |= kFixedFunctionColorMaterialEmission;
        }
        else if (m_ColorMaterialMode == 2)
        {
            key.flags |= kFixedFunctionColorMaterialAmbientDiffuse;
        }
        else if (m_ColorMaterialMode != 0)
        {
            ErrorString("Unsupported color material mode");
        }
    }
    key.stageCount = uint8_t(std::clamp(m_StageCount, 0, int32_t(kMetalMaxTextureStages)));
    for (int i = 0; i < key.stageCount; ++i)
    {
        key.colorWords[i] = m_TextureStages[i].colorWord;
        key.alphaWords[i] = m_TextureStages[i].alphaWord;
        // One bit per stage: cube maps on stages 0 and 2 give 5.
        key.cubeStages |= m_TextureStages[i].dimension == 4 ? uint8_t(1u << i) : 0;
    }
    key.fogMode = m_Fog.mode > 0 ? uint8_t(m_Fog.mode) : 0;
    const uint8_t alphaTest = m_CurrentBlend != nullptr ? uint8_t(m_CurrentBlend->sourceState.alphaTest) : 0;
    // Zero in the key means no alpha test. A missing blend state, a function that lets everything
    // pass and values outside 1 to 254 all end up there, so they share one program.
    key.alphaTest = alphaTest >= 1 && alphaTest <= 254 && alphaTest != kFuncAlways ? alphaTest : 0;
    if (bindings.channels[1] != kShaderChannelColor)
    {
        key.flags |= kFixedFunctionNoVertexColor;
    }
    for (int slot = 0; slot < kMetalFixedInputSlots; ++slot)
    {
        if (bindings.channels[slot] == kShaderChannelNormal)
        {
            key.flags |= kFixedFunctionNormals;
        }
    }
}

// Builds the key, makes the matching programs current, reserves their constant space, refreshes
// the built-in vectors and finally writes the constants. Returns false when either program is
// missing; both stages have been rebound by then, but no constant space has been touched.
bool GfxDeviceMetal::ApplyFixedFunctionPrograms(const ShaderChannelBindings& bindings)
{
    FixedFunctionKeyMetal key;
    BuildFixedFunctionKeyMetal(key, bindings);
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GetFixedFunctionProgramsMetal(key, true, true, &vertex, &fragment);
    const ProgramParamLayout& vertexLayout = FixedFunctionVertexLayoutMetal();
    const ProgramParamLayout& fragmentLayout = FixedFunctionFragmentLayoutMetal();
    // The generated programs stay current until SetShadersThreadable replaces them.
    m_Stages[kShaderVertex] = ShaderStageBinding{vertex, const_cast<ProgramParamLayout*>(&vertexLayout), nullptr};
    m_Stages[kShaderFragment] = ShaderStageBinding{fragment, const_cast<ProgramParamLayout*>(&fragmentLayout), nullptr};
    // Both stages have just changed, so anything derived from the earlier pair is marked out of
    // date.
    m_StageMasksCurrent = false;
    m_PlainPairPlaced = false;
    if (vertex == nullptr || fragment == nullptr)
    {
        return false;
    }
    m_ConstantBlockRefused = false;
    // Reset comes first, then one reservation per stage, then the alignment of the whole block;
    // the writes at the end rely on this space.
    MetalResetConstantBlock();
    MetalReserveStageConstants(kShaderVertex, ProgramRegionSize(vertexLayout));
    MetalReserveStageConstants(kShaderFragment, ProgramRegionSize(fragmentLayout));
    MetalAlignConstantBlock();

    // The name lookups run on the first call only. Just the indices are kept, and the values
    // behind them are read afresh on each call.
    static const NumberedVectors envColors("_glesTextureEnvColor", 4);
    static const NumberedVectors textureST("_glesTextureST", 4);
    static const NumberedVectors halvedLights("_glesLightColor", 8);
    static const NumberedVectors lightColors("vorla_LightColor", 8);
    static const int32_t lightmapST = VectorIndex("vorla_LightmapST");
    static const int32_t emission = VectorIndex("_glesFrontMaterial.emission");
    static const int32_t ambient = VectorIndex("_glesFrontMaterial.ambient");
    static const int32_t diffuse = VectorIndex("_glesFrontMaterial.diffuse");
    static const int32_t specular = VectorIndex("_glesFrontMaterial.specular");
    static const int32_t shininess = VectorIndex("_glesFrontMaterial.shininess");
    static const int32_t fogColor = VectorIndex("_glesFogColor");
    static const int32_t fogParams = VectorIndex("_glesFogParams");
    const auto set = [this](int32_t index, const Vector4f& value)
    {
        // An index of -1 would write in front of the array, so names that were not found are
        // skipped.
        if (index >= 0)
        {
            m_BuiltinValues.vectors[index] = value;
        }
    };
    const auto vector = [](const float* v)
    {
        return Vector4f(v[0], v[1], v[2], v[3]);
    };
    for (int32_t i = 0; i < m_StageCount && i < kMetalMaxTextureStages; ++i)
    {
        const MetalTextureStage& stage = m_TextureStages[i];
        set(envColors.indices[i], vector(stage.envColor));
        // A lightmap stage takes its scale and offset from the vorla_LightmapST vector instead of
        // its own matrix.
        const bool lightmap = stage.usesLightmapTransform != 0 && lightmapST >= 0;
        set(textureST.indices[i], lightmap ? m_BuiltinValues.vectors[lightmapST] : vector(stage.scaleOffset));
    }
    if (m_LightingOn)
    {
        set(emission, vector(m_MaterialEmissive));
        set(ambient, vector(m_MaterialAmbient));
        set(diffuse, vector(m_MaterialDiffuse));
        set(specular, vector(m_MaterialSpecular));
        set(shininess, Vector4f(m_MaterialShininess, m_MaterialShininess, m_MaterialShininess, m_MaterialShininess));
        for (int32_t i = 0; i < m_LightCount && i < kMaxLights; ++i)
        {
            if (lightColors.indices[i] >= 0)
            {
                // The generated programs get light colours at half strength: (1, 0.8, 0.6, 1) is
                // stored as (0.5, 0.4, 0.3, 0.5). The source vector itself is left unchanged.
                const Vector4f color = m_BuiltinValues.vectors[lightColors.indices[i]];
                set(halvedLights.indices[i], Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f));
            }
        }
    }
    if (m_Fog.mode > 0)
    {
        set(fogColor, m_Fog.color);
        float z = 0.0f;
        float w = 0.0f;
        const float range = m_Fog.end - m_Fog.start;
        // Linear fog as z * distance + w. With start 10 and end 60, z is -0.02 and w is 1.2, which
        // gives 1 at distance 10 and 0 at 60. A range close to zero leaves both at 0 rather than
        // dividing by it.
        if (m_Fog.mode == 1 && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = m_Fog.end / range;
        }
        set(fogParams, Vector4f(m_Fog.density * 1.2011224f, m_Fog.density * 1.442695f, z, w));
    }
    // Null stands for no recorded value stream, unlike ApplyGpuProgram, which passes a cursor.
    WriteProgramConstantsMetal(*vertex, vertexLayout, nullptr);
    WriteProgramConstantsMetal(*fragment, fragmentLayout, nullptr);
    return true;
}
