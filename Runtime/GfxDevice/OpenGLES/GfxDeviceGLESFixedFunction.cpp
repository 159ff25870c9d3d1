// The OpenGL ES device's fixed-function state: lighting, material, colour, lights and texture
// combiners, which the emulation programs read through built-in values before each draw.
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <algorithm>

namespace
{
// Copies all four components; with opaque set, the source alpha is ignored and stored as 1, so
// (0.2, 0.4, 0.6, 0.5) is kept as (0.2, 0.4, 0.6, 1).
void FFStoreColor(float destination[4], const float source[4], bool opaque)
{
    for (int i = 0; i < 4; ++i)
    {
        destination[i] = source[i];
    }
    if (opaque)
    {
        destination[3] = 1.0f;
    }
}

// The name lookup runs on the first call only and its result is kept for the life of the process.
// A failed lookup is kept too, as -1, so the caller must test the index before using it.
int FFLightModelAmbientIndex()
{
    static const int index = []
    {
        int found = -1;
        GetBuiltinVectorIndex("glstate_lightmodel_ambient", &found);
        return found;
    }();
    return index;
}
} // namespace

void GfxDeviceGLES::SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial)
{
    FixedFunctionStateGLES& ff = m_State.fixedFunction;
    ff.lighting = lighting;
    ff.separateSpecular = separateSpecular;
    ff.colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                const float emissive[4], float shininess)
{
    FixedFunctionStateGLES& ff = m_State.fixedFunction;
    // Only the diffuse colour keeps the caller's alpha; the other three are stored opaque.
    FFStoreColor(ff.ambient, ambient, true);
    FFStoreColor(ff.diffuse, diffuse, false);
    FFStoreColor(ff.specular, specular, true);
    FFStoreColor(ff.emissive, emissive, true);
    // The input is a 0 to 1 fraction of the fixed-function exponent range of 0 to 128: 0.5 is
    // stored as 64, and 1.5 is clamped first and stored as 128.
    ff.shininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    FFStoreColor(m_State.fixedFunction.color, color, false);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

// Keeps the lights below startLight and resets the built-in values of the rest. The count is also
// held to the device limit and the array size: a startLight of 2 leaves lights 0 and 1, and a
// negative one leaves none.
void GfxDeviceGLES::DisableLights(int32_t startLight)
{
    FixedFunctionStateGLES& ff = m_State.fixedFunction;
    ff.lightCount =
        std::clamp(std::min(GetGraphicsCaps().maxLights, startLight), 0, FixedFunctionStateGLES::kMaxLights);
    for (int32_t i = ff.lightCount; i < FixedFunctionStateGLES::kMaxLights; ++i)
    {
        // A black colour makes a leftover light add nothing if a program still reads its slot.
        m_BuiltinValues.vectors[kBuiltinVectorLightColor0 + i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        m_BuiltinValues.vectors[kBuiltinVectorLightPosition0 + i] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

// Stores the type and built-in values of one light but leaves lightCount alone; that count comes
// from DisableLights. An index outside the array is ignored.
void GfxDeviceGLES::SetLight(int32_t light, const GfxLight& data)
{
    if (light < 0 || light >= FixedFunctionStateGLES::kMaxLights)
    {
        return;
    }
    m_State.fixedFunction.lightTypes[light] = data.type;
    SetLightBuiltins(light, data);
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    const int index = FFLightModelAmbientIndex();
    if (index >= 0)
    {
        m_BuiltinValues.vectors[index] = Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]);
    }
}

TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                                        const Prismark::PropertySheet*, bool, bool)
{
    // Each stage takes a texture-coordinate attribute besides position, colour and normal.
    if (stageCount < 0 || stageCount + 3 >= GetGraphicsCaps().gles.maxVertexAttribs)
    {
        return nullptr;
    }
    auto* combiners = new TextureCombinersGLES;
    combiners->stageCount = stageCount;
    // Only the pointer is kept, so the stage array must outlive the combiners; both setters below
    // read it again.
    combiners->stages = stages;
    return combiners;
}

// Takes the pointer by reference so that the caller's copy becomes null; a repeated call then
// deletes null, which does nothing.
void GfxDeviceGLES::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    combiners = nullptr;
}

// Resolves the stages against the property sheet into local arrays, then passes them on. The
// callee limits its count by the same stage count and maximum, so it never reads past the entries
// resolved here.
void GfxDeviceGLES::SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet)
{
    const auto* stagesOf = static_cast<const TextureCombinersGLES*>(combiners);
    if (stagesOf == nullptr || stagesOf->stages == nullptr)
    {
        return;
    }
    constexpr int kStages = FixedFunctionKeyGLES::kMaxStages;
    const int32_t count = std::clamp(stagesOf->stageCount, 0, kStages);
    Prismark::TexEnvBindingValue textures[kStages] = {};
    Matrix4x4f matrices[kStages];
    Vector4f colors[kStages];
    ResolveTextureStages(stagesOf->stages, count, sheet, textures, matrices, colors);
    SetTextureCombinersThreadable(combiners, textures, matrices, colors);
}

void GfxDeviceGLES::SetTextureCombinersThreadable(TextureCombiners* combiners,
                                                  const Prismark::TexEnvBindingValue* textures,
                                                  const Matrix4x4f* matrices, const Vector4f* colors)
{
    const auto* stagesOf = static_cast<const TextureCombinersGLES*>(combiners);
    if (stagesOf == nullptr)
    {
        return;
    }
    // A stage beyond the fourth would bind a unit that no emulation key or program covers.
    const int32_t count = std::clamp(
        std::min({stagesOf->stageCount, int32_t(FixedFunctionKeyGLES::kMaxStages), GetGraphicsCaps().maxTexImageUnits}),
        0, int32_t(GlesStateCache::kTextureUnitCount));
    m_State.unitsInUse = count;
    m_State.combinerStages = count;
    for (int32_t i = 0; i < count; ++i)
    {
        const Prismark::TexEnvBindingValue& texture = textures[i];
        // Only the low four bits of dimensionBits are passed on as the texture dimension.
        SetTexture(kShaderFragment, i, i, TextureID(texture.textureID), texture.dimensionBits & 0x0F, texture.mipBias);
        GlesStateCache::TextureUnit& unit = m_State.textureUnits[i];
        const Vector4f& color = colors[i];
        unit.envColor[0] = color.x;
        unit.envColor[1] = color.y;
        unit.envColor[2] = color.z;
        unit.envColor[3] = color.w;
        const Matrix4x4f& matrix = matrices[i];
        // Keeps two scales and two offsets and drops any rotation or shear. A matrix that scales
        // by 2 and shifts u by 0.5 becomes (2, 2, 0.5, 0).
        unit.scaleOffset[0] = matrix.Get(0, 0);
        unit.scaleOffset[1] = matrix.Get(1, 1);
        unit.scaleOffset[2] = matrix.Get(0, 3);
        unit.scaleOffset[3] = matrix.Get(1, 3);
        // Without a stage array the unit keeps the combiners it had before.
        if (stagesOf->stages != nullptr)
        {
            unit.colorCombiner = stagesOf->stages[i].colorCombiner;
            unit.alphaCombiner = stagesOf->stages[i].alphaCombiner;
        }
    }
    ResetProgramBinding();
    // Unit 0 is selected in GL and in the cache together; if they disagreed, a later texture bind
    // could land on the wrong unit.
    gGles.glActiveTexture(GL_TEXTURE0);
    m_State.activeTextureUnit = 0;
}

bool GfxDeviceGLES::IsCombineModeSupported(uint32_t)
{
    return true;
}
