/*
 * Prepares what a lit surface needs to read a light's shadow map: shader keywords, per-cascade
 * constants, fade numbers and, for directional lights, a screen-sized shadow texture. The keyword
 * functions edit only the mask of the state passed in, while the cascade constants go into the
 * device's shared builtin values and stay there until overwritten. The collection pass sets
 * depth-map keywords, draws one quad with a material made on demand, then switches the same state
 * to screen-space keywords for the draws that follow. The matrices and the culling setup must
 * already hold the results of shadow map rendering.
 */
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cmath>
#include <limits>

namespace
{
// Hidden and not saved.
constexpr uint32_t kCollectMaterialHideFlags = 61;
constexpr int32_t kCollectFormatARGB32 = 0;

// Slots in the builtin shader values for the cascade data. They start at -1 and the writers skip
// negative slots, so a name that stays unresolved is simply not written.
struct ShadowReceiverCascadeIndexes
{
    int world2Shadow[4] = {-1, -1, -1, -1};
    int splitsNear = -1;
    int splitsFar = -1;
    int splitSpheres[4] = {-1, -1, -1, -1};
    int splitSqRadii = -1;
    int cascadeScales = -1;

    ShadowReceiverCascadeIndexes()
    {
        GetBuiltinMatrixIndex("vorla_World2Shadow0", &world2Shadow[0]);
        GetBuiltinMatrixIndex("vorla_World2Shadow1", &world2Shadow[1]);
        GetBuiltinMatrixIndex("vorla_World2Shadow2", &world2Shadow[2]);
        GetBuiltinMatrixIndex("vorla_World2Shadow3", &world2Shadow[3]);
        GetBuiltinVectorIndex("_LightSplitsNear", &splitsNear);
        GetBuiltinVectorIndex("_LightSplitsFar", &splitsFar);
        GetBuiltinVectorIndex("vorla_ShadowSplitSpheres0", &splitSpheres[0]);
        GetBuiltinVectorIndex("vorla_ShadowSplitSpheres1", &splitSpheres[1]);
        GetBuiltinVectorIndex("vorla_ShadowSplitSpheres2", &splitSpheres[2]);
        GetBuiltinVectorIndex("vorla_ShadowSplitSpheres3", &splitSpheres[3]);
        GetBuiltinVectorIndex("vorla_ShadowSplitSqRadii", &splitSqRadii);
        GetBuiltinVectorIndex("vorla_ShadowCascadeScales", &cascadeScales);
    }
};

const ShadowReceiverCascadeIndexes& ReceiverIndexesOf()
{
    // The name lookups run once, on the first call, and later calls share the result.
    static const ShadowReceiverCascadeIndexes indexes;
    return indexes;
}

void SetReceiverVector(BuiltinShaderValues& values, int index, const Vector4f& value)
{
    // A negative slot would write in front of the array.
    if (index >= 0)
    {
        values.vectors[index] = value;
    }
}

// Kept by instance id: a material destroyed from outside (an unload) is made again, never used
// after it went.
InstanceID gCollectShadowsMaterial = 0;
} // namespace

// The state is reused from light to light, so each keyword handled here is switched off as well as
// on; otherwise the last light's variant would leak into this one. The single-cascade keyword is
// not touched and keeps what SetCascadeReceiverParameters gave it.
void SetShadowKeywords(ShaderKeywordState& state, int32_t lightType, int32_t shadowType, bool screenSpace,
                       bool softAllowed, const QualitySetting& quality)
{
    ShaderKeywordMask& mask = state.mask;
    mask.Disable(kKeywordShadowsOff);
    mask.Disable(kKeywordShadowsSoft);
    mask.Disable(kKeywordShadowsNative);
    // Soft shadows need both the light's type 2 and the caller's consent. The collection pass
    // passes false here because it picks its filter through a subshader instead.
    if (shadowType == 2 && softAllowed)
    {
        mask.Enable(kKeywordShadowsSoft);
    }
    // This has to agree with SetupCascade, which fits bounding spheres under the same
    // shadowProjection == 1 test; without that fit there are no real spheres to select by.
    if (lightType == kLightDirectional && shadowType != 0 && quality.shadowProjection == 1)
    {
        mask.Enable(kKeywordShadowsSplitSpheres);
    }
    else
    {
        mask.Disable(kKeywordShadowsSplitSpheres);
    }
    // Clearing the three modes first leaves exactly one of them on after the branches below.
    for (int keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube})
    {
        mask.Disable(keyword);
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (screenSpace)
    {
        mask.Enable(kKeywordShadowsScreen);
        // Once shadows have been collected, receivers read a colour texture, so native depth
        // comparison is on here only when the device does not use screen-space shadows.
        if (caps.hasNativeShadowMaps != 0 && caps.useScreenSpaceShadows == 0)
        {
            mask.Enable(kKeywordShadowsNative);
        }
    }
    else if (lightType == kLightPoint)
    {
        mask.Enable(kKeywordShadowsCube);
    }
    else
    {
        mask.Enable(kKeywordShadowsDepth);
        if (caps.hasNativeShadowMaps != 0)
        {
            mask.Enable(kKeywordShadowsNative);
        }
    }
}

void SetShadowsOffKeyword(ShaderKeywordState& state)
{
    // Relies on the shadow keywords having consecutive values between these two. A keyword
    // numbered outside the range would stay on together with the off keyword.
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
    {
        state.mask.Disable(keyword);
    }
    state.mask.Enable(kKeywordShadowsOff);
}

void SetCascadeReceiverParameters(const Matrix4x4f matrices[kMaxShadowCascades], const ShadowCullingSetup& setup,
                                  ShaderKeywordState& state)
{
    const ShadowReceiverCascadeIndexes& at = ReceiverIndexesOf();
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    // Starts at 1: the matrix of cascade 0 is left to the caller.
    for (int i = 1; i < kMaxShadowCascades; ++i)
    {
        if (at.world2Shadow[i] >= 0)
        {
            values.matrices[at.world2Shadow[i]] = matrices[i];
        }
    }
    // Five boundaries describe four cascades, and cascade i spans d[i] to d[i + 1]. Distances 0.3,
    // 10, 25, 50, 100 give near values (0.3, 10, 25, 50) and far values (10, 25, 50, 100).
    const float* d = setup.splitDistances;
    SetReceiverVector(values, at.splitsNear, Vector4f(d[0], d[1], d[2], d[3]));
    SetReceiverVector(values, at.splitsFar, Vector4f(d[1], d[2], d[3], d[4]));
    for (int i = 0; i < kMaxShadowCascades; ++i)
    {
        const Vector3f& c = setup.splitSphereCenters[i];
        // Squared radii allow a comparison with squared distances, without a square root. A
        // cascade that was not set up holds minus infinity, which no squared distance falls below.
        SetReceiverVector(values, at.splitSpheres[i], Vector4f(c.x, c.y, c.z, setup.splitSphereRadiiSquared[i]));
    }
    const float* r = setup.splitSphereRadiiSquared;
    SetReceiverVector(values, at.splitSqRadii, Vector4f(r[0], r[1], r[2], r[3]));
    // How much larger each cascade's texels are than the first's.
    const float first = Magnitude(matrices[0].GetAxis(0)) + 1e-6f;
    float scales[kMaxShadowCascades] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 1; i < kMaxShadowCascades; ++i)
    {
        // Axis lengths of 0.1 for the first cascade and 0.025 for this one give a scale of about
        // 4. The small term keeps an all-zero matrix from dividing by zero.
        scales[i] = first / (Magnitude(matrices[i].GetAxis(0)) + 1e-6f);
    }
    SetReceiverVector(values, at.cascadeScales, Vector4f(scales[0], scales[1], scales[2], scales[3]));
    if (setup.cascadeCount < 2)
    {
        state.mask.Enable(kKeywordShadowsSingleCascade);
    }
    else
    {
        state.mask.Disable(kKeywordShadowsSingleCascade);
    }
}

Material* GetCollectShadowsMaterial()
{
    if (auto* material = dynamic_cast<Material*>(InstanceIDToObject(gCollectShadowsMaterial, false)))
    {
        if (material->HasShaderLoaded())
        {
            return material;
        }
        // A material without its shader cannot draw. It is destroyed and its id cleared before a
        // new one is made, so the hidden object does not linger.
        DeleteObjectNow(material);
        gCollectShadowsMaterial = 0;
    }
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kCollectShadowsShaderName) : nullptr;
    Material* material = shader != nullptr ? Material::CreateWithShader(shader, kCollectMaterialHideFlags) : nullptr;
    // On failure the id becomes 0 and null is returned, so the next call tries the lookup again.
    gCollectShadowsMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// On return the result is still the active render texture, and the map passed in belongs to the
// pool again and must not be used. If the material or its pass is missing, the result holds just
// the clear colour.
RenderTexture* CollectScreenSpaceShadows(const ScreenSpaceShadowCamera& camera, RenderTexture* shadowMap,
                                         int32_t shadowType, ShaderKeywordState& state, const QualitySetting& quality)
{
    Material* material = GetCollectShadowsMaterial();
    // The quad samples the depth map itself, so the depth keywords must be in place before SetPass
    // reads the state.
    SetShadowKeywords(state, kLightDirectional, shadowType, false, false, quality);
    GfxDevice& device = GetGfxDevice();
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(-1, -1, 0, kCollectFormatARGB32, 0, 1, 1);
    if (target != nullptr)
    {
        target->SetName("Screenspace ShadowMap");
    }
    RenderTexture::SetActive(target, 0, -1);
    const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(1, clearColor, 1.0f, 0);
    {
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(0, device, -1.0f, 100.0f);
        if (material != nullptr)
        {
            InitShadowPropertyNames();
            material->SetTexture(FastPropertyName("_ShadowMapTexture"), shadowMap);
            int32_t subShader = 0;
            const GfxDeviceCaps& caps = GetGraphicsCaps();
            // The wide filter is used under the same conditions that enlarge the normal bias in
            // CascadeShadowBias. Without a matching subshader it falls back to the first one.
            if (shadowType == 2 && UseSoftShadowFiltering(quality) && caps.shaderLevel > 29)
            {
                Shader* shader = material->GetShader();
                const int32_t found = shader != nullptr
                                          ? shader->FindSubShaderWithTag(Prismark::GetShaderTagID("ShadowmapFilter"),
                                                                         Prismark::GetShaderTagID("PCF_5x5"))
                                          : -1;
                subShader = found >= 0 ? found : 0;
            }
            if (const ShaderChannelBindings* bindings = material->SetPass(0, state, subShader))
            {
                Matrix4x4f clipToCamera;
                if (!InvertMatrix4x4Full(camera.projection, clipToCamera))
                {
                    clipToCamera.SetIdentity();
                }
                static const float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
                device.ImmediateBegin(kPrimitiveQuads, bindings);
                for (const auto& corner : kCorners)
                {
                    // The camera ray through the corner, reaching the far plane; z points forward.
                    const Vector3f clip(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 1.0f);
                    // The homogeneous w is worked out by hand because the transformed point still
                    // has to be divided by it.
                    const float w = clipToCamera.Get(3, 0) * clip.x + clipToCamera.Get(3, 1) * clip.y +
                                    clipToCamera.Get(3, 2) * clip.z + clipToCamera.Get(3, 3);
                    Vector3f ray = clipToCamera.MultiplyPoint3(clip);
                    // A w near zero gives a zero ray, which the z test below then leaves unscaled
                    // instead of dividing by zero.
                    ray = std::fabs(w) > 1e-7f ? ray / w : Vector3f(0.0f, 0.0f, 0.0f);
                    if (ray.z != 0.0f)
                    {
                        // Scales the ray until its depth equals the far distance: with z = -500
                        // and a far plane of 1000 the ray is doubled.
                        ray = ray * (camera.projectionFar / std::fabs(ray.z));
                    }
                    device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
                    // The normal channel carries the ray. Camera space looks down -z, so z is
                    // negated to point forward.
                    device.ImmediateNormal(ray.x, ray.y, -ray.z);
                    device.ImmediateVertex(corner[0], corner[1], 0.1f);
                }
                device.ImmediateEnd();
            }
        }
    }
    // Released only after the quad is drawn, since the material samples it until then.
    if (shadowMap != nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(shadowMap);
    }
    // From here on receivers read the collected texture, so the state moves to the screen-space
    // variant.
    SetShadowKeywords(state, kLightDirectional, shadowType, true, UseSoftShadowFiltering(quality), quality);
    return target;
}

Vector4f ComputeShadowFadeParams(float farClip, float strength, float distance, float fadeRadius)
{
    // With distance 100 and radius 100 the scale is 0.05 and the offset -4, so the fade is 0 at 80
    // and 1 at 100. The guard also keeps a zero distance out of both divisions.
    if (fadeRadius > 0.0f && distance > 0.0f)
    {
        const float scale = 1.0f / (0.2f * distance);
        return Vector4f(1.0f - strength, farClip / distance, scale, -(fadeRadius - 0.2f * distance) * scale);
    }
    return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}
