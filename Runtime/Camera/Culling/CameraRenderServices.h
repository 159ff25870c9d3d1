#pragma once

// What camera culling and rendering reach of the systems above them: the render loop, image filters,
// shadows, the light manager, command buffers, lens flares, the GUI layer, the skybox and the
// script-side camera events. The table breaks a real cycle (those systems use the camera); each entry
// left null does nothing: no loop draws, no image effects, no shadow set-up, no lights, no command
// buffers, no skybox material. The systems install their entries from their own start-up callbacks;
// tests install recording fakes. Main thread only.

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <map>

class Camera;
class Material;
class Object;
class RenderTexture;
class ShadowMapCache;
class Shader;
struct CullResults;
struct RenderLoop;
struct SceneCullingParameters;
struct ShadowCullData;

// The managed camera events, `VorlaEngine.Camera::FireOnPreCull` and the two render ones.
enum CameraScriptEvent : int32_t
{
    kCameraFireOnPreCull = 0,
    kCameraFireOnPreRender = 1,
    kCameraFireOnPostRender = 2,
};

// The render loop's drawing entry: the loop, the path, the cull results, the shadow-map cache and
// a flag value the loops pass on.
using DoRenderLoopFunction = void (*)(RenderLoop& loop, int32_t renderingPath, CullResults& results,
                                      ShadowMapCache& shadowCache, int32_t flags);
// The caller function of a cubemap render, stored into every face's cull results for its caller.
using CullResultsCallerFunction = void (*)(void* argument);
// A custom render function of `Camera::DoRender`.
using CameraRenderFunction = void (*)(Camera& camera, RenderLoop& loop, CullResults& results);

struct CameraRenderServices
{
    // Render loop; the render-loop library installs these.
    DoRenderLoopFunction doRenderLoop = nullptr;
    void (*releaseBuiltinTargets)(RenderLoop& loop) = nullptr;
    void (*renderVisibleShadowCasters)(Camera& camera, CullResults& results) = nullptr;
    void (*renderVisibleWithReplacementTag)(Camera& camera, CullResults& results, Shader& shader,
                                            const char* tag) = nullptr;

    // Image filters: whether the camera has any, the preparation of their temporary textures, their
    // source or destination texture, a stage's drawing and the blit between two textures (into one
    // face of a cube destination, or -1 for none). The
    // render-loop library installs the stage; the image filter chain installs the rest.
    bool (*hasImageEffects)(Camera& camera) = nullptr;
    void (*prepareImageEffects)(Camera& camera, bool needsIntermediate, bool hdr, int32_t antiAliasing) = nullptr;
    RenderTexture* (*getImageEffectTexture)(Camera& camera, bool destination) = nullptr;
    void (*renderImageEffects)(Camera& camera, RenderLoop& loop, RenderTexture* target, int32_t stage) = nullptr;
    void (*blit)(RenderTexture* source, RenderTexture* destination, int32_t face) = nullptr;

    // Shadows: the caster-culling set-up of a camera, the scheduling of the shadowed lights' caster
    // culling (which the shadow maps await) and the release of the culling data; the render-loop
    // library's shadow system installs them.
    ShadowCullData* (*setupShadowCulling)(Camera& camera, const Vector3f& position, CullResults& results) = nullptr;
    void (*setupShadowedLights)(CullResults& results, int32_t firstRecord, bool forwardPath) = nullptr;
    void (*destroyShadowCullData)(ShadowCullData* data) = nullptr;

    // Light manager: the number of lights, and the selection of the lights affecting the view into
    // the cull results' active lights, indices, counts and flags; the lighting module installs them.
    int32_t (*lightCount)() = nullptr;
    void (*findActiveLights)(CullResults& results, const SceneCullingParameters& parameters) = nullptr;

    // Command buffers of a camera event, and their end-of-render step; the command-buffer executor installs them.
    void (*executeCommandBuffers)(Camera& camera, int32_t event) = nullptr;
    void (*endCommandBuffers)(Camera& camera) = nullptr;

    // Drawing over the camera's image right after its render loop, before flares and the GUI layer;
    // the GI runtime's debug view installs it.
    void (*drawAfterRenderLoop)(Camera& camera) = nullptr;

    // Lens flares and the render manager's per-camera script callbacks; the GUI layer. The flare
    // manager and the GUI layer install them.
    void (*renderFlaresAndCallbacks)(Camera& camera) = nullptr;
    void (*renderGUILayer)(Camera& camera) = nullptr;

    // Skybox: the camera's material (its skybox component's, else the scene's render settings') and
    // the drawing, behind the camera's skybox clear and `GL.ClearWithSkybox`; the lighting module
    // installs them.
    Material* (*findSkyboxMaterial)(Camera& camera) = nullptr;
    void (*drawSkybox)(Material& material, Camera& camera) = nullptr;

    // A built-in shader by name when the device supports it (the script mapper's look-up), and
    // whether an object is a shader; the camera's script links install them.
    Shader* (*findSupportedShader)(const char* name) = nullptr;
    Shader* (*asShader)(Object* object) = nullptr;

    // The managed camera events; the script side installs it when the class is found.
    void (*fireScriptEvent)(Camera& camera, CameraScriptEvent event) = nullptr;
};

void SetCameraRenderServices(const CameraRenderServices& services);
const CameraRenderServices& GetCameraRenderServices();

// Camera events whose command buffers run at the points of a camera render.
enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventAfterEverything = 20,
};
