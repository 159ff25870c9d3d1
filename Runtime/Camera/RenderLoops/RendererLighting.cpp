/*
 * Prepares the lighting state of one renderer ahead of its draw and decides which subshader or
 * pass that draw may use. The probe queries write to the caller's buffers, while the lightmap
 * setup writes the global keyword mask and the current device's built-in values. That shared state
 * lasts until something overwrites it, so it has to be set up again when the next renderer has
 * other lightmap indices. Built-in names are resolved to indices on each call, and a texture or
 * vector to be set whose name does not resolve is passed over.
 */
#include "Runtime/Camera/RenderLoops/RendererLighting.h"

#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/RuntimeShader.h"

#include <algorithm>

namespace
{
// The two limits are tested differently: a static index counts only below 0xFFFE, so 0xFFFE and
// 0xFFFF both mean no lightmap, while for the dynamic index only 0xFFFF does.
constexpr uint16_t kNoStaticLightmap = 0xFFFE;
constexpr uint16_t kNoDynamicLightmap = 0xFFFF;

// Keeps an on/off pair consistent: afterwards `enable` is set and `disable` is not, whatever the
// previous renderer left.
void SetExclusiveKeyword(ShaderKeywordMask& mask, int enable, int disable)
{
    mask.Enable(enable);
    mask.Disable(disable);
}

// Binds `texture` to the built-in texture `name` with its texel-size and decode vectors.
void BindBuiltinTexture(BuiltinShaderValues& values, const char* name, const char* texelSizeName,
                        const char* decodeName, ShaderTextureSource* texture)
{
    int slot = -1;
    if (!GetBuiltinTextureIndex(name, &slot))
    {
        return;
    }
    // Unlike the texture lookup, these two are not checked: the texture is still bound, with -1
    // for a vector whose lookup leaves its index untouched.
    int texelSize = -1;
    int decode = -1;
    GetBuiltinVectorIndex(texelSizeName, &texelSize);
    GetBuiltinVectorIndex(decodeName, &decode);
    Prismark::TexEnv::SetBuiltinTexture(values.textures[slot], texture, nullptr, texelSize, nullptr, decode);
}

void SetBuiltinVector(BuiltinShaderValues& values, const char* name, const Vector4f& value)
{
    int index = -1;
    if (GetBuiltinVectorIndex(name, &index))
    {
        values.vectors[index] = value;
    }
}
} // namespace

void GetObjectLightProbe(const VisibleNode& node, const float* ambientCoefficients, bool useProbes, float* coefficients)
{
    // The order of the tests matters: the renderer is dereferenced only after the null test, and a
    // failed interpolation falls through to the copy, which overwrites the whole buffer.
    if (useProbes && node.renderer != nullptr &&
        node.renderer->GetLightProbeInterpolation(node.worldAABB, coefficients))
    {
        return;
    }
    std::copy(ambientCoefficients, ambientCoefficients + kLightProbeCoefficientCount, coefficients);
}

void GetObjectReflectionProbes(const BaseRenderer& renderer, const VisibleNode& node,
                               const ReflectionProbeBlendInfo& defaultProbes, ReflectionProbeBlendInfo& out)
{
    const IReflectionProbes* probes = GetReflectionProbes();
    if (renderer.GetReflectionProbeUsage() > 0 && probes != nullptr)
    {
        probes->GetRendererProbes(renderer, node.worldAABB, renderer.GetProbeAnchor(),
                                  renderer.GetReflectionProbeUsage(), out);
        return;
    }
    // Reached with usage 0 or without a probe manager. The manager's own defaults come first;
    // `defaultProbes` is used only when there is no manager or it returns false.
    if (probes == nullptr || !probes->GetDefaultProbes(out))
    {
        out = defaultProbes;
    }
}

void SetupObjectLightmaps(const ILightmapSettings& settings, uint16_t staticIndex, uint16_t dynamicIndex)
{
    // The mask is global, so the directional keywords left by the previous renderer are cleared
    // before exactly one of the three is enabled again.
    ShaderKeywordMask& keywords = GetGlobalKeywordState().mask;
    keywords.Disable(kKeywordDirLightmapOff);
    keywords.Disable(kKeywordDirLightmapCombined);
    keywords.Disable(kKeywordDirLightmapSeparate);
    const bool hasStatic = staticIndex < kNoStaticLightmap;
    const bool hasDynamic = dynamicIndex != kNoDynamicLightmap;
    const int32_t directionalMode = settings.GetDirectionalMode();
    int directional = kKeywordDirLightmapOff;
    if (hasStatic || hasDynamic)
    {
        // Lightmaps mode 2 takes precedence over the directional mode: unless the mode for
        // rendering is 2 as well, the keyword is the off one, even with directional mode 1 or 2.
        if (settings.GetLightmapsMode() == 2)
        {
            directional =
                settings.GetLightmapsModeForRendering() == 2 ? kKeywordDirLightmapCombined : kKeywordDirLightmapOff;
        }
        else if (directionalMode == 2)
        {
            directional = kKeywordDirLightmapSeparate;
        }
        else if (directionalMode == 1)
        {
            directional = kKeywordDirLightmapCombined;
        }
    }
    keywords.Enable(directional);

    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    if (!hasStatic)
    {
        SetExclusiveKeyword(keywords, kKeywordLightmapOff, kKeywordLightmapOn);
    }
    else
    {
        SetExclusiveKeyword(keywords, kKeywordLightmapOn, kKeywordLightmapOff);
        // An index past the loaded lightmaps still counts as lightmapped but takes the default
        // pair: with 3 lightmaps, index 2 gets its own and index 5 the default.
        const LightmapPair pair = staticIndex < settings.GetLightmapCount() ? settings.GetLightmap(staticIndex)
                                                                            : settings.GetDefaultLightmap();
        BindBuiltinTexture(values, "vorla_Lightmap", "vorla_Lightmap_TexelSize", "vorla_Lightmap_HDR", pair.color);
        BindBuiltinTexture(values, "vorla_LightmapInd", "vorla_LightmapInd_TexelSize", "vorla_LightmapInd_HDR",
                           pair.directional);
    }

    if (!hasDynamic)
    {
        SetExclusiveKeyword(keywords, kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn);
        return;
    }
    SetExclusiveKeyword(keywords, kKeywordDynamicLightmapOn, kKeywordDynamicLightmapOff);
    const DynamicLightmapSet set = dynamicIndex < settings.GetDynamicLightmapCount()
                                       ? settings.GetDynamicLightmap(dynamicIndex)
                                       : settings.GetDefaultDynamicLightmap();
    BindBuiltinTexture(values, "vorla_DynamicLightmap", "vorla_DynamicLightmap_TexelSize", "vorla_DynamicLightmap_HDR",
                       set.lightmap);
    // These bindings follow the directional mode alone, not the keyword chosen above, which
    // lightmaps mode 2 may have decided otherwise.
    if (directionalMode == 1 || directionalMode == 2)
    {
        BindBuiltinTexture(values, "vorla_DynamicDirectionality", "vorla_DynamicLightmapDirectionality_TexelSize",
                           "vorla_DynamicLightmapDirectionality_HDR", set.directionality);
    }
    if (directionalMode == 2)
    {
        BindBuiltinTexture(values, "vorla_DynamicNormal", "vorla_DynamicLightmapDirectionality_TexelSize",
                           "vorla_DynamicLightmapDirectionality_HDR", set.normal);
    }
}

void SetLightmapDecodeValues(const ILightmapSettings& settings)
{
    // Any value other than linear is treated as gamma, so the decode values and the exponent agree
    // on one space; the exponent is about 0.4545 in gamma and 1 in linear.
    const ColorSpace colorSpace = GetActiveColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    SetBuiltinVector(values, "vorla_Lightmap_HDR", settings.GetFirstLightmapDecodeValues(colorSpace));
    // Real-time lightmaps store colour over a range of 5, gamma-encoded in gamma space.
    const float exponent = colorSpace == kGammaColorSpace ? 1.0f / 2.2f : 1.0f;
    SetBuiltinVector(values, "vorla_DynamicLightmap_HDR", Vector4f(5.0f, exponent, 0.0f, 0.0f));
}

bool GetSoftVegetationEnabled()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // Without quality settings the answer is false, so passes that require soft vegetation are
    // then refused.
    return settings != nullptr && settings->GetCurrent().softVegetation;
}

bool IsPassAllowedBySoftVegetation(int32_t passIndex, const Prismark::RuntimeShader* shader)
{
    // True here means only that the setting raises no objection; it does not tell the caller that
    // the subshader or pass exists.
    if (shader == nullptr || shader->usedSubShader < 0 || shader->usedSubShader >= shader->GetSubShaderCount())
    {
        return true;
    }
    const Prismark::SubShader& subShader = shader->GetSubShader(shader->usedSubShader);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
    {
        return true;
    }
    return !subShader.passes[size_t(passIndex)]->requiresSoftVegetation || GetSoftVegetationEnabled();
}

int32_t GetReplacementSubShaderIndex(const Prismark::RuntimeShader* shader, const Prismark::RuntimeShader* replacement,
                                     int32_t tagKey)
{
    if (replacement == nullptr)
    {
        // This index is not range-checked and can be negative, so a caller has to test the result
        // even when no replacement is in use.
        return shader != nullptr ? shader->usedSubShader : 0;
    }
    if (tagKey < 0)
    {
        return 0;
    }
    const int32_t value = shader != nullptr ? shader->GetTag(tagKey, true) : -1;
    if (value < 0)
    {
        return -1;
    }
    // The first match wins: if the shader's tag value is 7 and the replacement's subshaders carry
    // 4, 7 and 7, the result is 1.
    for (int32_t i = 0; i < replacement->GetSubShaderCount(); ++i)
    {
        const Prismark::ShaderTagMap& tags = replacement->GetSubShader(i).tags;
        const auto found = tags.find(tagKey);
        if (found != tags.end() && found->second == value)
        {
            return i;
        }
    }
    return -1;
}

void ApplyWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, type);
}
