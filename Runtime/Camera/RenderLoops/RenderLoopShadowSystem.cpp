/*
 * Connects shadow culling, shadow-map rendering and shadow receiving to the camera and the render
 * loops. Installed hooks create a shadow record during culling, which travels with the cull
 * results. BeginRun then selects those results, and most later calls read the record through them.
 * RenderShadowMap also remembers a directional light's cascades by light ID, and SetShadowKeywords
 * looks them up, so the map has to be rendered first for the cascade parameters to be set. The
 * selected results and the cascades are state shared by all users of the one system object.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopShadowSystem.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Culling/ShadowCasterCulling.h"
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

#include <memory>

namespace
{
const RenderLoopShadowSystem gShadowSystem;

// Copies the camera's view into a plain record and lets PrepareShadowCullingSetup derive the setup
// from it. The position comes from the caller and is not read from the camera.
ShadowCullData* SetupShadowCulling(Camera& camera, const Vector3f& position, CullResults& results)
{
    // Held by a unique_ptr while it is filled, so an exception on the way frees it.
    auto data = std::make_unique<ShadowCullData>();
    ShadowCameraView view;
    view.camera = &camera;
    view.orthographic = camera.GetOrthographic();
    view.fieldOfView = camera.GetFieldOfView();
    view.aspect = camera.GetAspect();
    view.nearClip = camera.GetNear();
    view.farClip = camera.GetFar();
    view.projectionNear = camera.GetProjectionNear();
    view.projectionFar = camera.GetProjectionFar();
    view.worldToClip = camera.GetWorldToClipMatrix();
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.cameraToWorld = camera.GetCameraToWorldMatrix();
    view.position = position;
    const Rectf rect = camera.GetPixelRect(false);
    view.pixelWidth = rect.width;
    view.pixelHeight = rect.height;
    view.layerCullDistances = camera.GetLayerCullDistances();
    view.layerCullSpherical = camera.GetLayerCullSpherical();
    PrepareShadowCullingSetup(view, GetRenderLoopQuality(), &results.sceneCullParameters, results.replacementShader,
                              results.replacementTagID, data->setup);
    // PrepareShadowCullingSetup receives only the setup member, so these two fields of the record
    // are filled here.
    data->orthographic = view.orthographic;
    data->fieldOfView = view.fieldOfView;
    // Ownership passes to the caller here; DestroyShadowCullData is the matching release.
    return data.release();
}

void SetupShadowedLights(CullResults& results, int32_t firstRecord, bool)
{
    // Results without a shadow record have nothing to set up, and their lights are left as they
    // are.
    if (results.shadowCullData != nullptr)
    {
        SetupShadowedLightsCulling(*results.shadowCullData, results, firstRecord);
    }
}

// Deletes the record when the local owner goes out of scope; a null pointer does nothing. The
// pointer must not be used afterwards.
void DestroyShadowCullData(ShadowCullData* data)
{
    // The cull results hand back the record SetupShadowCulling released to them.
    const std::unique_ptr<ShadowCullData> owned(data);
}

void InstallShadowSystem()
{
    // The current table is copied, changed and written back, so services set by other modules
    // survive. Starting from an empty table would drop them.
    CameraRenderServices services = GetCameraRenderServices();
    services.setupShadowCulling = &SetupShadowCulling;
    services.setupShadowedLights = &SetupShadowedLights;
    services.destroyShadowCullData = &DestroyShadowCullData;
    SetCameraRenderServices(services);
    SetRenderLoopShadows(&gShadowSystem);
    InitShadowPropertyNames();
}

// Clears the three hooks and returns the render loops to their default shadow service, leaving the
// other camera services in place.
void UninstallShadowSystem()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.setupShadowCulling = nullptr;
    services.setupShadowedLights = nullptr;
    services.destroyShadowCullData = nullptr;
    SetCameraRenderServices(services);
    SetRenderLoopShadows(nullptr);
}

// Defined after gShadowSystem, so the object is constructed before the callbacks that hand out its
// address are registered.
const RegisterInitCallbacksOnLoad g_ShadowSystemRegistration(InstallShadowSystem, UninstallShadowSystem, 1);

// Grows one box over the world bounds of every caster. An empty list returns the default-made box
// unchanged.
MinMaxAABB UnionOfCasters(const ShadowCasterList& casters)
{
    MinMaxAABB bounds;
    for (const ShadowCasterRecord& record : casters.records)
    {
        bounds.Encapsulate(MinMaxAABB(record.node.worldAABB));
    }
    return bounds;
}
} // namespace

const RenderLoopShadowSystem& GetRenderLoopShadowSystem()
{
    return gShadowSystem;
}

ShadowCullData* RenderLoopShadowSystem::CurrentData() const
{
    // Null has two causes: no results selected by BeginRun, or results culled without a shadow
    // record. Callers have to check for it.
    return m_Results != nullptr ? m_Results->shadowCullData : nullptr;
}

void RenderLoopShadowSystem::BeginRun(const CullResults* results) const
{
    // Cascades belong to one set of results, so a different pointer discards them. Another run
    // over the same results keeps them, and its SetShadowKeywords calls can still find the
    // cascades of maps rendered earlier.
    if (results != m_Results)
    {
        m_Cascades.clear();
    }
    // The results are not owned and must stay alive for as long as the calls that follow use them.
    m_Results = results;
}

bool RenderLoopShadowSystem::ShadowsEnabled() const
{
    // The leading :: reaches the free function; the bare name would find this member instead.
    return ::ShadowsEnabled(GetRenderLoopQuality(), true);
}

bool RenderLoopShadowSystem::SoftShadows() const
{
    return UseSoftShadowFiltering(GetRenderLoopQuality());
}

bool RenderLoopShadowSystem::IsInsideShadowRange(const CullResults& results, const AABB& bounds) const
{
    // Uses the results passed in and not those chosen by BeginRun. The null test must come first
    // because the second operand dereferences the record.
    return results.shadowCullData != nullptr && ::IsInsideShadowRange(results.shadowCullData->setup, bounds);
}

void RenderLoopShadowSystem::ClearShadowKeywords(ShaderKeywordState& passContext) const
{
    SetShadowsOffKeyword(passContext);
}

void RenderLoopShadowSystem::SetShadowKeywords(ShaderKeywordState& passContext, const ActiveLight& light,
                                               bool screenSpace, bool soft) const
{
    ::SetShadowKeywords(passContext, light.type, light.shadowType, screenSpace, soft, GetRenderLoopQuality());
    // RenderShadowMap stores cascades for directional lights only, so other types are finished
    // once their keywords are set.
    if (light.type != kLightDirectional)
    {
        return;
    }
    const auto found = m_Cascades.find(light.lightID);
    // An entry exists only if RenderShadowMap has succeeded for this light since the cascades were
    // last cleared. Otherwise the receiver parameters are not touched.
    if (found != m_Cascades.end())
    {
        SetCascadeReceiverParameters(found->second.matrices, found->second.setup, passContext);
    }
}

Vector4f RenderLoopShadowSystem::GetShadowFadeCenterAndType() const
{
    const ShadowCullData* data = CurrentData();
    if (data == nullptr)
    {
        // The same zero vector the default shadow service gives.
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // GetShadowFadeSphere fills all three outputs, but only the centre and flag are returned here;
    // GetLightShadowData uses the distance and radius.
    float centerAndFlag[4];
    float distance = 0.0f;
    float radius = 0.0f;
    GetShadowFadeSphere(data->setup, data->setup.orthographic, data->setup.fieldOfView, GetRenderLoopQuality(),
                        centerAndFlag, distance, radius);
    return Vector4f(centerAndFlag[0], centerAndFlag[1], centerAndFlag[2], centerAndFlag[3]);
}

Vector4f RenderLoopShadowSystem::GetLightShadowData(const ActiveLight& light) const
{
    const ShadowCullData* data = CurrentData();
    if (data == nullptr)
    {
        // Without a record the light keeps its own strength, while far plane, fade distance and
        // radius go in as 0.
        return ComputeShadowFadeParams(0.0f, light.shadowStrength, 0.0f, 0.0f);
    }
    float centerAndFlag[4];
    float distance = 0.0f;
    float radius = 0.0f;
    GetShadowFadeSphere(data->setup, data->setup.orthographic, data->setup.fieldOfView, GetRenderLoopQuality(),
                        centerAndFlag, distance, radius);
    return ComputeShadowFadeParams(data->setup.projectionFar, light.shadowStrength, distance, radius);
}

// The receiver bounds are ignored; the map is fitted using the union of the gathered casters. On
// failure the output stays untouched and no cascades are recorded.
bool RenderLoopShadowSystem::RenderShadowMap(const ActiveLight& light, const AABB&, ShadowMapResult& out) const
{
    ShadowCullData* data = CurrentData();
    if (data == nullptr)
    {
        return false;
    }
    ShadowCasterList casters;
    GatherShadowCasters(data->setup, light, casters);
    // The caster passes' keywords stay with this map.
    ShaderKeywordState state = GetGlobalKeywordState();
    int32_t cascadeCount = 0;
    Matrix4x4f matrices[kMaxShadowCascades];
    RenderTexture* map = RenderShadowMapWithCasters(data->setup, light, UnionOfCasters(casters), casters, state,
                                                    GetRenderLoopQuality(), matrices, cascadeCount);
    if (map == nullptr)
    {
        return false;
    }
    out.map = map;
    out.width = map->GetWidth();
    out.height = map->GetHeight();
    out.matrixCount = cascadeCount;
    // All slots are copied whatever the cascade count, so readers must go by matrixCount. The
    // target array has four elements, which kMaxShadowCascades must not exceed.
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        out.matrices[k] = matrices[k];
    }
    if (light.type == kLightDirectional)
    {
        // Indexing creates the light's entry or reuses the existing one, so rendering the same
        // light again replaces its earlier cascades.
        LightCascades& cascades = m_Cascades[light.lightID];
        for (int k = 0; k < kMaxShadowCascades; ++k)
        {
            cascades.matrices[k] = matrices[k];
        }
        // Stored beside the matrices because SetCascadeReceiverParameters needs both from the same
        // rendering.
        cascades.setup = data->setup;
    }
    return true;
}

RenderTexture* RenderLoopShadowSystem::CollectScreenSpaceShadows(const ActiveLight& light,
                                                                 const ShadowMapResult& map) const
{
    const ShadowCullData* data = CurrentData();
    if (data == nullptr || map.map == nullptr)
    {
        return nullptr;
    }
    ScreenSpaceShadowCamera camera;
    // The camera's projection: its view-projection without its view.
    camera.projection = data->setup.cameraViewProjection;
    // With P the projection and V the view, (P * V) * inverse(V) leaves P. This holds only while
    // cameraToWorld is the inverse of the view contained in cameraViewProjection.
    camera.projection *= data->setup.cameraToWorld;
    camera.projectionFar = data->setup.projectionFar;
    // A local keyword state is handed to the collection, in the same way as for the caster passes.
    ShaderKeywordState state = GetGlobalKeywordState();
    return ::CollectScreenSpaceShadows(camera, map.map, light.shadowType, state, GetRenderLoopQuality());
}

void RenderLoopShadowSystem::SetShadowMapTexture(ShaderKeywordState&, RenderTexture* map) const
{
    // The binding is global, so the keyword state argument is not used.
    if (map != nullptr)
    {
        map->SetGlobalShaderProperty(FastPropertyName("_ShadowMapTexture"));
    }
    else if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        // Writes null under the same name, so a map bound earlier does not remain in the global
        // sheet. Without a global sheet nothing happens.
        sheet->SetTexture(FastPropertyName("_ShadowMapTexture"), nullptr);
    }
}
