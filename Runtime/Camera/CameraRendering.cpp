// A camera's render: the path and HDR decisions, the render sequence with its script messages and
// events, the target and matrix set-up, the built-in shader values, the depth textures, clearing and
// the skybox, the stand-alone render, cubemap faces and the stereo pair.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/ShaderTimeValues.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Time/TimeManager.h"

#include <cmath>

namespace
{
// GetDepthNormalsShader looks this name up through the findSupportedShader service; without a
// supported shader of this name the depth-normals texture is not drawn.
constexpr const char* kDepthNormalsShaderName = "Hidden/Camera-DepthNormalTexture";

// The reports, each one literal.
// clang-format off
constexpr const char* kRecursiveRenderWarning = "Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) if you wish to do this.";
constexpr const char* kHDRWithAntiAliasingWarning = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.";
constexpr const char* kHDRFormatWarning = "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
constexpr const char* kHDRDeferredWarning = "HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, which are not available on this platform. This camera will render without HDR buffers.";

// clang-format on

bool IsDeferredPath(int32_t path)
{
    // Path 2 needs the device's deferred lighting support and path 3 its deferred shading support,
    // as GetRenderingPath tests; path 1 is the forward path it falls back to.
    return path == 2 || path == 3;
}

int32_t QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the answer is 0, which every caller here treats as no
    // anti-aliasing.
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool QualitySoftParticles()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softParticles;
}

bool SupportsRenderTextureFormat(int32_t format)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // The range is tested before the table is indexed, so a negative or too large format counts as
    // unsupported and reads nothing outside the table.
    return format >= 0 && format < GfxDeviceCaps::kRenderTextureFormatCount &&
           caps.supportsRenderTextureFormat[format] != 0;
}

void SendCameraMessage(Camera& camera, const MessageIdentifier& message, CameraScriptEvent event)
{
    MessageData data;
    // The components on the game object get the message first and the static script event follows.
    // The event hook is optional and is empty until the script side installs it.
    camera.SendMessageToGameObject(message, data);
    if (GetCameraRenderServices().fireScriptEvent != nullptr)
    {
        GetCameraRenderServices().fireScriptEvent(camera, event);
    }
}

void ExecuteCommandBuffers(Camera& camera, int32_t event)
{
    if (GetCameraRenderServices().executeCommandBuffers != nullptr)
    {
        GetCameraRenderServices().executeCommandBuffers(camera, event);
    }
}

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = 0;
    // A name that is not a built-in vector is ignored, so a misspelt name shows up only as a
    // shader value that never changes.
    if (GetBuiltinVectorIndex(name, &index))
    {
        device.GetBuiltinValues().vectors[index] = value;
    }
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    int index = 0;
    if (GetBuiltinMatrixIndex(name, &index))
    {
        device.GetBuiltinValues().matrices[index] = value;
    }
}

void SetGlobalKeyword(ShaderKeywordState& keywords, int keyword, bool enabled)
{
    // A negative index stands for a keyword that has no bit, so the mask is left alone.
    if (keyword < 0)
    {
        return;
    }
    if (enabled)
    {
        keywords.mask.Enable(keyword);
    }
    else
    {
        keywords.mask.Disable(keyword);
    }
}

void SetViewportRect(GfxDevice& device, const PixelRect& rounded)
{
    // The rectangle is copied to an array because FlipViewportRectY changes it in place to suit
    // the device's vertical direction; the caller's rectangle stays as it was.
    int32_t viewport[4] = {rounded.x, rounded.y, rounded.width, rounded.height};
    FlipViewportRectY(device, viewport);
    device.SetViewport(viewport);
}

RenderTexture* TakeDepthTexture(int32_t depthFormat, int32_t colorFormat, const char* name)
{
    // The buffer is on loan: the caller has to keep the pointer and give it back with
    // ReleaseTempBuffer, which ReleaseTemporaryTextures does for both depth textures. Null means
    // no buffer was to be had.
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, 1, 1);
    if (texture != nullptr)
    {
        texture->SetName(name);
        texture->SetFilterMode(0);
    }
    return texture;
}

void BindGlobalTexture(const char* name, RenderTexture* texture)
{
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetTexture(FastPropertyName(name), texture);
    }
}

Material* FindCameraSkyboxMaterial(const CameraRenderServices& services, Camera& camera)
{
    return services.findSkyboxMaterial != nullptr ? services.findSkyboxMaterial(camera) : nullptr;
}

// Clears a depth target, sets the camera up for it and draws into it between its two command-buffer events,
// then publishes it under its global texture name.
template <typename Draw>
void RenderCameraDepthTarget(Camera& camera, RenderTexture* texture, const float (&clearColor)[4], int32_t beforeEvent,
                             int32_t afterEvent, const char* globalName, Draw draw)
{
    // The target is bound before the clear, because the device clears whatever is bound at that
    // moment.
    RenderTexture::SetActive(texture, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    // Mask 7 is the colour bit 1 together with the bits 6 that a depth-only camera clears; depth
    // goes to 1.0.
    device.Clear(7, clearColor, 1.0f, 0);
    // A copy, not a reference: SetupRender switches the HDR and colour-space keywords in it, and
    // those changes must not reach the global state.
    ShaderKeywordState keywords = GetGlobalKeywordState();
    // With no flags SetupRender neither prepares image filters nor binds a target, so the depth
    // target bound above stays the one drawn into while the matrices and shader values become the
    // camera's.
    camera.SetupRender(keywords, 0);
    ExecuteCommandBuffers(camera, beforeEvent);
    draw();
    ExecuteCommandBuffers(camera, afterEvent);
    // Drawing can leave the device set for mirrored objects; the switch is turned off so the next
    // pass starts from the normal state.
    device.SetOddNegativeScale(false);
    BindGlobalTexture(globalName, texture);
}

// Face f's view rotation: rows are the face's three axes.
const float kCubemapFaceAxes[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
} // namespace

// The face must be 0 to 5, as it indexes the axis table without a test. For face 0 at position (1,
// 2, 3), the world point (6, 2, 3) has the offset (5, 0, 0) and becomes (0, 0, -5): straight
// ahead, since the view looks along -z.
Matrix4x4f GetCubemapFaceViewMatrix(int32_t face, const Vector3f& position)
{
    Matrix4x4f rotation;
    rotation.SetIdentity();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // Only the upper three by three part is replaced; the identity set before supplies the
            // fourth row and column.
            rotation.Get(row, column) = kCubemapFaceAxes[face][row][column];
        }
    }
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    // The translation is multiplied in on the right, so a point is first moved relative to the eye
    // and then turned. The other order would turn the offset as well.
    rotation *= translation;
    return rotation;
}

// Path and HDR.

int32_t Camera::GetRenderingPath()
{
    // The decision is made on a local, so the stored path is kept and takes effect again once the
    // reason for a fallback is gone.
    int32_t path = m_RenderingPath;
    // A stored -1 means the project's setting decides; without player settings the forward path 1
    // is used.
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettings();
        path = settings != nullptr ? settings->renderingPath : 1;
    }
    if (IsDeferredPath(path))
    {
        const GfxDeviceCaps& caps = GetGraphicsCaps();
        const bool supported = path == 2 ? caps.hasDeferredLighting != 0 : caps.hasDeferredShading != 0;
        // A deferred path is given up for 1 when the device lacks it or render textures, when the
        // camera is orthographic, or when its near plane is oblique. The result is worked out on
        // each call, so it can change with the projection.
        if (!supported || m_Orthographic || caps.hasRenderToTexture == 0 || HasObliqueNearPlane(GetProjectionMatrix()))
        {
            return 1;
        }
    }
    return path;
}

// Tells whether this camera may draw to HDR buffers at the moment. It only answers, while
// CheckHDRSupport gives the user the reasons for a refusal.
bool Camera::GetUsesHDR()
{
    if (!m_HDR)
    {
        return false;
    }
    const int32_t path = GetRenderingPath();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // HasGfxDevice comes first in the expression because the format has to be asked of the device;
    // without one, HDR counts as unsupported.
    const bool formatSupported = HasGfxDevice() && SupportsRenderTextureFormat(GetGfxDevice().GetDefaultHDRRTFormat());
    // Anti-aliasing rules HDR out on the paths that are not deferred. With a quality setting of 4,
    // path 1 returns false here, while path 3 goes on to the last test.
    if (!formatSupported || (QualityAntiAliasing() != 0 && !IsDeferredPath(path)))
    {
        return false;
    }
    // Only path 3 depends on targets of mixed bit depth; other paths that got this far have HDR.
    return path != 3 || caps.hasMixedBitDepthRenderTargets != 0;
}

// Only reports and changes no state. The tests are independent of each other, but the first needs
// path 1 and the last path 3, so one call gives at most two warnings.
void Camera::CheckHDRSupport()
{
    if (!m_HDR)
    {
        return;
    }
    const int32_t path = GetRenderingPath();
    if (QualityAntiAliasing() > 0 && path == 1)
    {
        WarningStringObject(kHDRWithAntiAliasingWarning, GetInstanceID());
    }
    if (!HasGfxDevice() || !SupportsRenderTextureFormat(GetGfxDevice().GetDefaultHDRRTFormat()))
    {
        WarningStringObject(kHDRFormatWarning, GetInstanceID());
    }
    if (path == 3 && GetGraphicsCaps().hasMixedBitDepthRenderTargets == 0)
    {
        WarningStringObject(kHDRDeferredWarning, GetInstanceID());
    }
}

// The render sequence.

void Camera::Render(CullResults& results, const ShaderKeywordState& keywords, int32_t renderFlags)
{
    const uint32_t flags = uint32_t(renderFlags);
    // Nothing to draw, or a render already running for this camera.
    if (!IsValidToRender() || !results.isValid)
    {
        return;
    }
    if (m_IsRendering)
    {
        // A script callback running inside a render can ask for the same camera again. Letting it
        // in would replace the target and the temporary textures the outer render is still using.
        WarningStringObject(kRecursiveRenderWarning, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The device frame, the velocity since the last render and the current camera.
    if (!device.IsInsideFrame())
    {
        // This method does not close the frame. StandaloneRender and RenderToCubemap open one
        // themselves before coming here, so they know whether they have to end it.
        device.BeginFrame();
    }
    // Set only after the early returns, so no exit above can leave the camera marked as rendering.
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManager();
    // A move of 2 units in a frame of 0.5 seconds has the inverse delta 2 and gives a speed of 4
    // units per second. Without a time manager the velocity is zero, as it is for a second render
    // from the same position.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Grab passes and mesh drawing find the camera through this id, so it has to be set before
        // any callback or drawing runs.
        manager->SetCurrentCameraID(GetInstanceID());
    }
    // The render hooks, then the scripts' pre-render callbacks.
    GetGlobalCallbacks().cameraRender.Invoke(*this);
    if ((flags & kRenderFlagNoScriptCallbacks) == 0)
    {
        // Sent before the set-up below, so changes a script makes here to the camera's matrices,
        // clear flags or target still count for this render.
        SendCameraMessage(*this, kPreRender, kCameraFireOnPreRender);
    }
    // Depth textures, the camera's set-up and the drawing itself.
    ShaderKeywordState state = keywords;
    // Has to come before the main set-up: each depth pass calls SetupRender itself and leaves its
    // own current target behind, which the next line then replaces.
    RenderDepthTextures(results);
    // The image filter flag is added for this call alone, so the effects are prepared once per
    // render and not again for each depth texture.
    SetupRender(state, flags | kRenderFlagPrepareImageFilters);
    // The null function selects the regular render loop; DoRender also sends the post-render
    // callbacks when it is finished.
    DoRender(results, nullptr, flags);
    const CameraRenderServices& services = GetCameraRenderServices();
    if (services.drawAfterRenderLoop != nullptr)
    {
        services.drawAfterRenderLoop(*this);
    }
    // An explicit render, such as those from StandaloneRender and RenderToCubemap, gets the
    // closing stages even when the camera component is disabled.
    const bool enabledOrExplicit = (flags & kRenderFlagExplicit) != 0 || GetEnabled();
    // Flares and callbacks, then the final image effects.
    if (enabledOrExplicit)
    {
        // A render with a replacement shader goes without flares and their callbacks but still
        // receives its image effects.
        if (results.replacementShader == nullptr)
        {
            RenderFlaresAndCallbacks();
        }
        if (services.renderImageEffects != nullptr)
        {
            services.renderImageEffects(*this, *m_RenderLoop, GetTargetTexture(), 0);
        }
    }
    // Back on the camera's own target: the GUI layer and the last command buffers.
    m_CurrentTargetTexture = GetTargetTexture();
    // Cleared before the GUI layer and the last command buffers run, so code reached from them
    // finds the camera no longer rendering.
    m_IsRendering = false;
    if (enabledOrExplicit)
    {
        // The script flag holds back only the GUI layer; the command buffers after it run in
        // either case.
        if ((flags & kRenderFlagNoScriptCallbacks) == 0)
        {
            RenderGUILayer();
        }
        ExecuteCommandBuffers(*this, kCameraEventAfterEverything);
    }
    // The culling jobs are done before their results go; the one-frame renderers go with them.
    results.WaitForJobs();
    // RenderStereo sets the keep flag for its first eye. Both eyes are culled before either is
    // drawn, so clearing here would take the renderers away from the second eye's results.
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
    {
        m_IntermediateRenderers->Clear(0);
    }
    // Comes last because it gives back the depth textures, which image effects and command buffers
    // may read up to this point.
    EndRender();
}

void Camera::RenderFlaresAndCallbacks()
{
    if (GetCameraRenderServices().renderFlaresAndCallbacks != nullptr)
    {
        GetCameraRenderServices().renderFlaresAndCallbacks(*this);
    }
}

void Camera::RenderGUILayer()
{
    if (GetCameraRenderServices().renderGUILayer != nullptr)
    {
        GetCameraRenderServices().renderGUILayer(*this);
    }
}

// Returns what one render borrowed: command buffer resources, the loop's built-in targets, the two
// depth textures and the cached shadows. The service hooks are optional, and the loop and the
// shadow cache are tested too.
void Camera::EndRender()
{
    const CameraRenderServices& services = GetCameraRenderServices();
    if (services.endCommandBuffers != nullptr)
    {
        services.endCommandBuffers(*this);
    }
    if (services.releaseBuiltinTargets != nullptr && m_RenderLoop != nullptr)
    {
        services.releaseBuiltinTargets(*m_RenderLoop);
    }
    ReleaseTemporaryTextures();
    if (m_ShadowCache != nullptr)
    {
        m_ShadowCache->Clear();
    }
}

void Camera::ReleaseTemporaryTextures()
{
    if (m_DepthTexture != nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(m_DepthTexture);
        // The pointer is cleared with the release, so calling this method twice does not give the
        // same buffer back twice. The depth passes and EndRender both rely on that.
        m_DepthTexture = nullptr;
    }
    if (m_DepthNormalsTexture != nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(m_DepthNormalsTexture);
        m_DepthNormalsTexture = nullptr;
    }
}

// Set-up.

bool Camera::NeedsIntermediateTarget()
{
    // Tested before anti-aliasing, so a deferred path gets its intermediate target whatever the
    // quality setting is.
    if (IsDeferredPath(GetRenderingPath()))
    {
        return true;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // The device cannot resolve an anti-aliased back buffer into an intermediate texture.
    if (caps.hasMultiSample != 0 && QualityAntiAliasing() > 1)
    {
        return false;
    }
    const CameraRenderServices& services = GetCameraRenderServices();
    // An installed service decides alone; the loop's own effect chain is asked only when there is
    // none, and then the render loop has to exist.
    if (services.hasImageEffects != nullptr)
    {
        return services.hasImageEffects(*this);
    }
    return m_RenderLoop->GetImageEffectChain().HasEffects();
}

bool Camera::RendersDirectlyToBackBuffer(bool needsIntermediate)
{
    // An intermediate texture or a target texture of the camera's own settles the question before
    // the surfaces are compared.
    if (needsIntermediate || GetTargetTexture() != nullptr)
    {
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceRef color = m_TargetColorBuffers[0];
    // Only the first colour buffer is looked at. A camera pointed at other render buffers fails
    // here even though it has no target texture.
    if (color == nullptr || color != device.GetBackBufferColorSurface())
    {
        return false;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const bool antiAliasedBackBuffer = caps.hasMultiSample != 0 && QualityAntiAliasing() >= 2;
    // Clearing to a skybox or a colour without anti-aliasing answers false, so SetupRender asks
    // for an effect texture. With a quality setting of 4, or with depth-only or no clearing, the
    // back buffer is drawn to directly.
    return antiAliasedBackBuffer || (m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor);
}

Rectf Camera::GetTargetRect() const
{
    RenderTexture* target = GetTargetTexture();
    // On its own target the camera keeps to its pixel rectangle; an intermediate texture is filled
    // from its corner. A camera on the right half of an 800 by 600 window has the rectangle (400,
    // 0, 400, 600), but in an intermediate texture of 400 by 600 it has (0, 0, 400, 600).
    if (m_CurrentTargetTexture == nullptr || m_CurrentTargetTexture == target)
    {
        return GetPixelRect(false);
    }
    return Rectf(0.0f, 0.0f, float(m_CurrentTargetTexture->GetGLWidth()), float(m_CurrentTargetTexture->GetGLHeight()));
}

// For drawing outside Render: makes this camera the current one and, unlike a call without flags,
// also binds its target and sets the viewport.
void Camera::SetupRenderCurrent(ShaderKeywordState& keywords)
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCameraID(GetInstanceID());
    }
    SetupRender(keywords, kRenderFlagExplicit | kRenderFlagSetRenderTarget);
}

// Works out the current target, then sets the viewport, matrices and shader values. The keywords
// are changed in place, so a caller that wants to keep its state has to pass a copy. Without the
// target flag the chosen target is remembered but not bound.
void Camera::SetupRender(ShaderKeywordState& keywords, uint32_t renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const CameraRenderServices& services = GetCameraRenderServices();
    const int32_t path = GetRenderingPath();
    // The HDR and colour-space keywords.
    m_UsesHDRThisRender = GetUsesHDR();
    SetGlobalKeyword(keywords, GetHDRKeyword(), m_UsesHDRThisRender);
    // The gamma keyword is on for every colour space other than linear.
    SetGlobalKeyword(keywords, GetGammaColorSpaceKeyword(), GetActiveColorSpace() != kLinearColorSpace);
    // The intermediate texture the image filters draw through.
    const bool needsIntermediate = NeedsIntermediateTarget();
    RenderTexture* target = GetTargetTexture();
    int32_t antiAliasing = 1;
    // The sample count comes from the camera's own target texture; without one, without
    // multisampling or on a deferred path it stays 1.
    if (target != nullptr && caps.hasMultiSample != 0 && !IsDeferredPath(path))
    {
        antiAliasing = target->GetAntiAliasing();
    }
    // Preparation goes before getImageEffectTexture is asked below, so the effects know the HDR
    // choice and sample count before they hand out a texture.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0 && services.prepareImageEffects != nullptr)
    {
        services.prepareImageEffects(*this, needsIntermediate, m_UsesHDRThisRender, antiAliasing);
    }
    // The current target.
    m_CurrentTargetTexture = nullptr;
    if (!RendersDirectlyToBackBuffer(needsIntermediate) && services.getImageEffectTexture != nullptr)
    {
        const bool destination = (renderFlags & kRenderFlagImageFilterDestination) != 0;
        m_CurrentTargetTexture = services.getImageEffectTexture(*this, destination);
        if (m_CurrentTargetTexture != nullptr && !destination && target != nullptr &&
            (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing) && services.blit != nullptr)
        {
            // A camera that does not clear draws over what its target already holds.
            services.blit(target, m_CurrentTargetTexture, -1);
        }
    }
    // Null is still possible after this and means the camera draws to its target buffers, which
    // can be the back buffer.
    if (m_CurrentTargetTexture == nullptr)
    {
        m_CurrentTargetTexture = target;
    }
    // The render manager's viewport.
    const PixelRect windowRect = GetRoundedPixelRect();
    // Stored even when no target is bound, because the grab source answers with this viewport
    // while the camera draws.
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        const int32_t viewport[4] = {windowRect.x, windowRect.y, windowRect.width, windowRect.height};
        manager->SetCurrentViewport(viewport);
    }
    // Targets and viewport.
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        // Other displays are pointed at by the display manager, which does not exist yet.
        if (m_CurrentTargetTexture != nullptr && !m_CurrentTargetTexture->IsCreated())
        {
            m_CurrentTargetTexture->Create();
        }
        // Tested again because Create can fail. The texture is then dropped and the camera's
        // target buffers are used in its place.
        if (m_CurrentTargetTexture != nullptr && (caps.hasRenderToTexture == 0 || !m_CurrentTargetTexture->IsCreated()))
        {
            m_CurrentTargetTexture = nullptr;
        }
        bool backBuffer = false;
        if (m_CurrentTargetTexture != nullptr)
        {
            RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
        }
        else
        {
            SetRenderTargets(m_TargetColorCount, m_TargetColorBuffers, m_TargetDepthBuffer, m_TargetBuffersSource, 0,
                             -1, 0);
            m_CurrentTargetTexture = m_TargetBuffersSource;
            // Buffers that come from no texture are treated as the back buffer, so the viewport is
            // the camera's place in the window and not a rectangle inside a texture.
            backBuffer = m_TargetBuffersSource == nullptr;
        }
        if (m_TargetDisplay == 0)
        {
            // GetTargetRect depends on m_CurrentTargetTexture, so this has to follow the binding
            // above, which can still change that member.
            SetViewportRect(device, backBuffer ? windowRect : RoundRectToPixels(GetTargetRect()));
        }
    }
    // The camera's matrices and shader values.
    device.SetProjectionMatrix(GetProjectionMatrix());
    // Both matrices must be on the device before SetCameraShaderProps, since the frustum planes it
    // updates are derived from the device's state.
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    const TimeManager* time = GetTimeManager();
    // Without a time manager the shaders see time zero.
    SetBuiltinTimeShaderParams(time != nullptr ? float(time->GetCurTime()) : 0.0f);
    const Vector3f position = GetPosition();
    SetBuiltinVector(device, "_WorldSpaceCameraPos", Vector4f(position.x, position.y, position.z, 0.0f));
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToCamera = flipZ;
    // The view matrix looks along -z; multiplying by the flip gives shaders a camera space with +z
    // ahead. A point 5 units in front has z -5 in the view matrix and 5 in the published one.
    worldToCamera *= GetWorldToCameraMatrix();
    Matrix4x4f cameraToWorld;
    // Inverted after the flip, so the two published matrices are exact counterparts. The affine
    // inverse is enough because a view matrix has no projective row.
    InvertMatrix4x4Affine(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, "_WorldToCamera", worldToCamera);
    SetBuiltinMatrix(device, "_CameraToWorld", cameraToWorld);
    Matrix4x4f reflection = worldToCamera;
    // Without its translation column the matrix turns directions only, so a reflection does not
    // depend on where the camera stands.
    reflection.Get(0, 3) = 0.0f;
    reflection.Get(1, 3) = 0.0f;
    reflection.Get(2, 3) = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    // Multiplied in on the right, the flip negates the incoming y before the rotation is applied.
    reflection *= flipY;
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetMatrix(FastPropertyName("_Reflection"), reflection);
    }
    UpdateDeviceFrustumPlanes(device);
    const float nearClip = GetProjectionNear();
    const float farClip = GetProjectionFar();
    // A near or far distance of zero takes 1 as its inverse, which keeps infinity out of the
    // shader values.
    const float invNear = nearClip == 0.0f ? 1.0f : 1.0f / nearClip;
    const float invFar = farClip == 0.0f ? 1.0f : 1.0f / farClip;
    // The sign tells shaders that the projection is upside down, as it is while RenderToCubemap
    // draws its faces.
    const float sign = device.GetInvertProjectionMatrix() ? -1.0f : 1.0f;
    SetBuiltinVector(device, "_ProjectionParams", Vector4f(sign, nearClip, farClip, invFar));
    const Rectf pixels = GetPixelRect(true);
    // The last two values are one plus the size of a pixel: for 800 by 600 they are 1.00125 and
    // about 1.00167.
    SetBuiltinVector(device, "_ScreenParams",
                     Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));
    const float farOverNear = farClip * invNear;
    // With near 0.5 and far 100 the ratio is 200 and the vector is (-199, 200, -1.99, 2). A shader
    // takes 1 / (x * depth + y): depth 0 gives 1 / 200, which is near over far, and depth 1 gives
    // 1.
    SetBuiltinVector(device, "_ZBufferParams",
                     Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * invFar, farOverNear * invFar));
    const Matrix4x4f& projection = GetProjectionMatrix();
    float orthographic = 0.0f;
    // The last row of the matrix is tested, not m_Orthographic, so a projection set from outside
    // is judged by what it really does.
    if (projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f &&
        projection.Get(3, 3) == 1.0f)
    {
        orthographic = 1.0f;
    }
    // The orthographic size is half the height, so size 5 with aspect 1.6 gives the half extents 8
    // and 5.
    SetBuiltinVector(device, "vorla_OrthoParams",
                     Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic));
    Matrix4x4f inverseProjection;
    // The full inverse is needed because a perspective matrix has a last row other than (0, 0, 0,
    // 1), which the affine form does not handle.
    InvertMatrix4x4Full(projection, inverseProjection);
    SetBuiltinMatrix(device, "vorla_CameraProjection", projection);
    SetBuiltinMatrix(device, "vorla_CameraInvProjection", inverseProjection);
}

void Camera::DoRender(CullResults& results, CameraRenderFunction customRender, uint32_t renderFlags)
{
    // Asked again although Render has already tested it: the pre-render callbacks have run since
    // then and may have changed the camera.
    if (!IsValidToRender())
    {
        return;
    }
    const CameraRenderServices& services = GetCameraRenderServices();
    // A custom function takes the place of the whole render loop, but the post-render callbacks
    // below are still sent.
    if (customRender != nullptr)
    {
        customRender(*this, *m_RenderLoop, results);
    }
    else if (services.doRenderLoop != nullptr)
    {
        // The path is the one the results were culled for. Asking GetRenderingPath again could
        // give another answer after the callbacks and no longer fit the culled lists.
        services.doRenderLoop(*m_RenderLoop, results.sceneCullParameters.renderingPath, results, *m_ShadowCache, 0);
    }
    if ((renderFlags & kRenderFlagNoScriptCallbacks) == 0)
    {
        SendCameraMessage(*this, kPostRender, kCameraFireOnPostRender);
    }
    GetGfxDevice().SetOddNegativeScale(false);
}

// Depth textures.

void Camera::RenderDepthTextures(CullResults& results)
{
    // A reference this time: the soft particle keyword changed here is meant to stay in the global
    // state for the drawing that follows.
    ShaderKeywordState& keywords = GetGlobalKeywordState();
    // Switched off before anything else, so a camera that leaves at one of the returns below does
    // not inherit the keyword from the camera before it.
    SetGlobalKeyword(keywords, GetSoftParticlesKeyword(), false);
    const bool softOff = m_Orthographic || !QualitySoftParticles();
    const int32_t path = GetRenderingPath();
    const bool deferred = IsDeferredPath(path);
    // A deferred path has scene depth of its own, so soft particles do not wait for a depth
    // texture drawn here.
    if (deferred && !softOff)
    {
        SetGlobalKeyword(keywords, GetSoftParticlesKeyword(), true);
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const bool nativeDepth = caps.hasDepthTexture != 0;
    // Bit 1 asks for the depth texture and bit 2 for the depth-normals texture. The work is done
    // on a local, so additions for this render do not stay in the camera's setting.
    int32_t mode = m_DepthTextureMode;
    if (!nativeDepth && deferred)
    {
        mode |= 1;
    }
    m_ScreenSpaceShadowsThisRender = false;
    // A replacement shader's lit passes are not known here, so any replacement shader counts as one
    // without them.
    if (!deferred && caps.useScreenSpaceShadows != 0 && results.replacementShader == nullptr &&
        results.lightsCastShadows)
    {
        // An oblique near plane rules screen-space shadows out; otherwise they need the depth
        // texture, so its bit is added on the next line.
        m_ScreenSpaceShadowsThisRender = !HasObliqueNearPlane(GetProjectionMatrix());
        mode |= m_ScreenSpaceShadowsThisRender ? 1 : 0;
    }
    // The deferred paths drop what they do not need drawn here. A mode of 3 with native depth
    // becomes 2 and then 0, so nothing is drawn; without native depth the 1 added above remains.
    if (deferred && nativeDepth)
    {
        mode &= ~1;
    }
    if (deferred)
    {
        mode &= ~2;
    }
    // Depth-normals are held to the depth format's support too, since this test stands before both
    // textures.
    if (mode == 0 || !SupportsRenderTextureFormat(RenderTexture::kFormatDepth) || !IsValidToRender())
    {
        return;
    }
    if (caps.hasRenderToTexture == 0)
    {
        return;
    }
    // For the other paths the keyword is turned on only here, after the returns, when a depth
    // texture is really going to be asked for.
    if ((mode & 1) != 0 && !softOff)
    {
        SetGlobalKeyword(keywords, GetSoftParticlesKeyword(), true);
    }
    // The depth texture goes first because RenderDepthTexture begins by releasing both temporary
    // textures; in the other order it would give back a fresh depth-normals texture.
    if ((mode & 1) != 0)
    {
        RenderDepthTexture(results);
    }
    if ((mode & 2) != 0)
    {
        RenderDepthNormalsTexture(results);
    }
    const int32_t kind = GetGfxDevice().GetRenderer();
    if (kind == kGfxRendererOpenGLES20 || kind == kGfxRendererOpenGLES30)
    {
        // On the two OpenGL ES renderers the current target is bound again here, so the last depth
        // target does not remain the active one.
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
    }
}

void Camera::RenderDepthTexture(CullResults& results)
{
    ReleaseTemporaryTextures();
    RenderTexture* texture = TakeDepthTexture(2, RenderTexture::kFormatDepth, "Camera DepthTexture");
    if (texture == nullptr)
    {
        // The member is null at this point, and the render goes on without a depth texture.
        return;
    }
    // Stored before drawing so that EndRender gives the buffer back.
    m_DepthTexture = texture;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    RenderCameraDepthTarget(*this, texture, white, kCameraEventBeforeDepthTexture, kCameraEventAfterDepthTexture,
                            "_CameraDepthTexture",
                            [&]
                            {
                                // The hook is tested inside the draw step, so without it the
                                // cleared texture is still published and shaders do not read one
                                // from an earlier camera.
                                if (GetCameraRenderServices().renderVisibleShadowCasters != nullptr)
                                {
                                    GetCameraRenderServices().renderVisibleShadowCasters(*this, results);
                                }
                            });
}

Shader* GetDepthNormalsShader()
{
    const CameraRenderServices& services = GetCameraRenderServices();
    return services.findSupportedShader != nullptr ? services.findSupportedShader(kDepthNormalsShaderName) : nullptr;
}

void Camera::RenderDepthNormalsTexture(CullResults& results)
{
    const CameraRenderServices& services = GetCameraRenderServices();
    Shader* shader = GetDepthNormalsShader();
    // The shader is looked up before a buffer is taken, so this return has nothing to give back.
    if (shader == nullptr)
    {
        return;
    }
    // Releases this one texture and not both, since RenderDepthTexture may have filled
    // m_DepthTexture just before.
    if (m_DepthNormalsTexture != nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(m_DepthNormalsTexture);
        m_DepthNormalsTexture = nullptr;
    }
    RenderTexture* texture = TakeDepthTexture(1, 0, "Camera DepthNormalsTexture");
    if (texture == nullptr)
    {
        return;
    }
    m_DepthNormalsTexture = texture;
    const float color[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    RenderCameraDepthTarget(*this, texture, color, kCameraEventBeforeDepthNormalsTexture,
                            kCameraEventAfterDepthNormalsTexture, "_CameraDepthNormalsTexture",
                            [&]
                            {
                                if (services.renderVisibleWithReplacementTag != nullptr)
                                {
                                    // The objects are drawn with the depth-normals shader, matched
                                    // by their RenderType tag; the shader pointer was tested
                                    // above.
                                    services.renderVisibleWithReplacementTag(*this, results, *shader, "RenderType");
                                }
                            });
}

// Clearing and the skybox.

uint32_t Camera::GetClearFlagsForDevice(bool colorOnly) const
{
    // Skybox and solid colour keep the full mask 7, so the colour is cleared even when a skybox
    // will cover it.
    uint32_t flags = 7;
    switch (m_ClearFlags)
    {
        case kClearDepthOnly:
            flags = 6;
            break;
        case kClearNothing:
            flags = 0;
            break;
        default:
            break;
    }
    // Bit 1 is colour. A depth-only camera asked for colour alone gets 6 & 1 = 0, and Clear then
    // does nothing.
    return colorOnly ? flags & 1u : flags;
}

ColorRGBAf Camera::GetClearColor() const
{
    ColorRGBAf color = m_BackGroundColor;
    // The background colour is stored in gamma space and converted only for linear rendering.
    // Alpha is coverage, not light, and stays as it is.
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    return color;
}

void Camera::Clear(bool colorOnly)
{
    const uint32_t flags = GetClearFlagsForDevice(colorOnly);
    if (flags == 0)
    {
        return;
    }
    // The rectangle follows the current target, so a camera drawing into an intermediate texture
    // clears all of it, and otherwise only its own part of the target.
    ClearRectangle(flags, GetClearColor(), GetTargetRect());
}

void ClearRectangle(uint32_t clearFlags, const ColorRGBAf& color, const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    const PixelRect rounded = RoundRectToPixels(rect);
    int32_t scissor[4] = {rounded.x, rounded.y, rounded.width, rounded.height};
    FlipViewportRectY(device, scissor);
    // The scissor confines the clear, which would otherwise cover the whole bound target and wipe
    // out other cameras' parts of the window.
    device.SetScissorRect(scissor);
    const float values[4] = {color.r, color.g, color.b, color.a};
    device.Clear(clearFlags, values, 1.0f, 0);
    // Scissoring is off after this call even if it was on before, so that later drawing is not cut
    // to this rectangle.
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kClearSkybox)
    {
        return;
    }
    const CameraRenderServices& services = GetCameraRenderServices();
    Material* material = FindCameraSkyboxMaterial(services, *this);
    // Without a material neither command buffer event runs, so buffers attached around the skybox
    // depend on there being one.
    if (material == nullptr)
    {
        return;
    }
    ExecuteCommandBuffers(*this, kCameraEventBeforeSkybox);
    if (services.drawSkybox != nullptr)
    {
        services.drawSkybox(*material, *this);
    }
    ExecuteCommandBuffers(*this, kCameraEventAfterSkybox);
}

// Draws a camera's skybox outside its normal render. Unlike Camera::RenderSkybox it ignores the
// clear flags, sets the device matrices itself and runs no command buffers.
void ClearWithSkybox(bool clearDepth, Camera* camera)
{
    if (camera == nullptr)
    {
        return;
    }
    const CameraRenderServices& services = GetCameraRenderServices();
    Material* material = FindCameraSkyboxMaterial(services, *camera);
    if (material == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    camera->GetCullingProjectionWithNear(projection, camera->GetNear());
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    // The planes are derived from the matrices just set, so this has to come after both.
    UpdateDeviceFrustumPlanes(device);
    if (clearDepth)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Mask 6 leaves the colour bit out, so the black value has no effect on the picture.
        device.Clear(6, black, 1.0f, 0);
    }
    if (services.drawSkybox != nullptr)
    {
        services.drawSkybox(*material, *camera);
    }
}

// Stand-alone, cubemap and stereo renders.

void SaveDeviceState(CameraDeviceState& state)
{
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(state.viewport);
    state.activeTexture = RenderTexture::GetActive();
    RenderManager* manager = GetRenderManagerPtr();
    // Id 0 stands for no current camera.
    state.currentCamera = manager != nullptr ? manager->GetCurrentCameraID() : 0;
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
}

void RestoreDeviceState(CameraDeviceState& state, ShaderKeywordState& keywords)
{
    GfxDevice& device = GetGfxDevice();
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCameraID(state.currentCamera);
        // The camera that was current may have been unloaded since the save; its set-up is then
        // skipped, and the saved device values below still go back.
        if (Camera* camera = dynamic_cast<Camera*>(FindLoadedObject(state.currentCamera)))
        {
            // Goes before the saved values are written, because SetupRender replaces the matrices
            // and the shader values. The shader values become the earlier camera's again, and the
            // exact matrices follow below.
            camera->SetupRender(keywords, 0);
        }
    }
    RenderTexture::SetActive(state.activeTexture, 0, -1, 0);
    device.SetViewport(state.viewport);
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    // The planes are not part of the saved state; they are worked out again from the restored
    // matrices.
    UpdateDeviceFrustumPlanes(device);
}

namespace
{
// What a render outside the frame's camera loop needs first: pending renderer updates.
void PrepareRenderersOutsideLoop()
{
    // Pending changes go first, since they can move or add renderers whose bounds the scene then
    // refreshes.
    UpdatePendingRenderers();
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->UpdateDirtyBounds();
    }
}
} // namespace

// Renders the camera once, outside the frame's camera loop, optionally with a replacement shader,
// and puts the device back as it was unless the caller asks to keep the new state.
void Camera::StandaloneRender(uint32_t renderFlags, Shader* replacement, const char* tag)
{
    PrepareRenderersOutsideLoop();
    // The canvas module's two hooks are reached through event 16 until it installs its own.
    GetGlobalCallbacks().cameraStandaloneRender.Invoke(*this);
    const bool keepState = (renderFlags & kRenderFlagStandaloneKeepDeviceState) != 0;
    CameraDeviceState state;
    if (!keepState)
    {
        SaveDeviceState(state);
    }
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCameraID(GetInstanceID());
    }
    // An aspect that follows the target is worked out again, as the target may have changed size
    // since the last render.
    if (m_ImplicitAspect)
    {
        ResetAspect();
    }
    {
        CullResults results;
        // With a null replacement Cull falls back on the camera's own replacement shader. If
        // culling is refused, the results stay invalid and Render returns without drawing.
        CullWithReplacement(replacement, tag, results);
        GfxDevice& device = GetGfxDevice();
        // Remembers who opened the frame, so that a call from within a running frame leaves it
        // open for its owner.
        bool beganFrame = false;
        if (!device.IsInsideFrame())
        {
            device.BeginFrame();
            beganFrame = true;
            if (!device.IsValidState())
            {
                device.EndFrame();
                return;
            }
        }
        uint32_t flags = renderFlags | kRenderFlagExplicit;
        if (replacement != nullptr)
        {
            // With a replacement shader the pre-render and post-render callbacks and the GUI layer
            // are left out.
            flags |= kRenderFlagNoScriptCallbacks;
        }
        Render(results, GetGlobalKeywordState(), int32_t(flags));
        if (!keepState)
        {
            RestoreDeviceState(state, GetGlobalKeywordState());
        }
        if (beganFrame)
        {
            device.EndFrame();
        }
    }
}

bool Camera::RenderToCubemap(Texture* texture, uint32_t faceMask, CullResultsCallerFunction callerFunction,
                             void* callerArgument)
{
    // A null texture gets class id 0, so it fails the same test as a texture of the wrong kind.
    const int32_t classID = texture != nullptr ? texture->ClassIDOfInstance() : 0;
    if (classID != Cubemap::kClassID && classID != RenderTexture::kClassID)
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    Cubemap* cubemap = classID == Cubemap::kClassID ? static_cast<Cubemap*>(texture) : nullptr;
    RenderTexture* cubeTarget = classID == RenderTexture::kClassID ? static_cast<RenderTexture*>(texture) : nullptr;
    int32_t format = 0;
    if (cubemap != nullptr)
    {
        // ReadPixels writes the faces into the cubemap's own pixel memory, so that memory has to
        // be accessible.
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const SharedTextureData* pixels = cubemap->GetPixelStore();
        if (pixels != nullptr && pixels->GetFormat() != int32_t(TextureFormat::RGB24) &&
            pixels->GetFormat() != int32_t(TextureFormat::ARGB32))
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
        // A cubemap is drawn through the device's default format and a render texture through its
        // own.
        format = device.GetDefaultRTFormat();
    }
    else
    {
        if (cubeTarget->GetDimension() != Prismark::kTexDimCube)
        {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
        format = cubeTarget->GetColorFormat();
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (caps.hasRenderToTexture == 0 || caps.hasRenderToCubemap == 0)
    {
        return false;
    }
    bool beganFrame = false;
    // The checks that can refuse the texture come before the frame is opened. From here on a
    // failure also has to close a frame that was opened here.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    PrepareRenderersOutsideLoop();
    const int32_t size = texture->GetDataWidth();
    // One face-sized texture serves all faces in turn: each is drawn into it and copied out before
    // the next begins.
    RenderTexture* temporary = GetRenderBufferManager().GetTempBuffer(size, size, 2, format, 0, 0, 1);
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        if (beganFrame)
        {
            device.EndFrame();
        }
        return false;
    }
    CameraDeviceState state;
    SaveDeviceState(state);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCameraID(GetInstanceID());
    }
    // The camera's own members are borrowed for the faces. Any further member changed below needs
    // to be saved here and put back after the loop.
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    m_TargetTexture.SetInstanceID(temporary->GetInstanceID());
    // GetRenderingPath resolves the -1 setting too, so a deferred path inherited from the project
    // is also replaced by the forward path.
    if (GetRenderingPath() > 1)
    {
        m_RenderingPath = 1;
    }
    // A 90 degree view with aspect 1 has a half-width of tan 45 = 1 at distance 1, so the six
    // faces meet at their edges without gap or overlap.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    // The field of view and the aspect were written directly, so the cached projection has to be
    // marked as out of date.
    MarkProjectionDirty();
    device.SetInvertProjectionMatrix(true);
    // Read once, so every face is drawn from the same point even if a callback moves the camera
    // between two of them.
    const Vector3f position = GetPosition();
    for (int32_t face = 0; face < 6; ++face)
    {
        // A mask of 5, binary 101, draws faces 0 and 2 and leaves the others as they are.
        if ((faceMask & (1u << face)) == 0)
        {
            continue;
        }
        RenderTexture::SetActive(temporary, 0, -1, 0);
        SetWorldToCameraMatrix(GetCubemapFaceViewMatrix(face, position));
        // Each face looks another way and sees other objects, so it is culled on its own with new
        // results.
        CullResults results;
        results.callerFunction = callerFunction;
        results.callerArgument = callerArgument;
        CullWithReplacement(nullptr, "", results);
        // The target flag makes SetupRender bind the texture and set the viewport. The explicit
        // flag keeps the closing stages for a disabled camera.
        Render(results, GetGlobalKeywordState(), int32_t(kRenderFlagExplicit | kRenderFlagSetRenderTarget));
        if (cubemap != nullptr)
        {
            // Copies the active target into this face's pixels in memory; the upload waits until
            // all faces are done.
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, false, false);
        }
        else if (GetCameraRenderServices().blit != nullptr)
        {
            // The face is bound before sRGB writing is set for the cube target, and then the
            // temporary texture is drawn into it.
            RenderTexture::SetActive(cubeTarget, 0, face, 0);
            RenderTexture::ApplySRGBWrite(cubeTarget);
            GetCameraRenderServices().blit(temporary, cubeTarget, face);
        }
    }
    ResetWorldToCameraMatrix();
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    m_TargetTexture = savedTarget;
    // Needed a second time, or the projection made for the faces would stay cached.
    MarkProjectionDirty();
    // Comes after the camera's members are back: if this camera was the current one before,
    // RestoreDeviceState runs its SetupRender, which must see the original target and lens.
    RestoreDeviceState(state, GetGlobalKeywordState());
    device.SetInvertProjectionMatrix(false);
    // By now neither the camera nor the device refers to the temporary texture, so it can go back
    // to the pool.
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        cubemap->SetColorSpace(1);
        // One upload for all faces, after the last of them has been read back.
        cubemap->UpdateImageData();
    }
    if (beganFrame)
    {
        device.EndFrame();
    }
    return true;
}

void Camera::RenderStereo(int32_t renderFlags)
{
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    // Both flags are read before the loop sets matrices by hand, since they decide at the end
    // whether the camera returns to computed matrices.
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const float separation = m_StereoSeparation;
    // Half the field of view, turned from degrees into radians: 60 degrees gives tan 30, about
    // 0.577, the half-height of the view at distance 1.
    const float tangent = std::tan(m_FieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float shift = -(0.5f * separation / m_StereoConvergence) / (tangent * m_Aspect);
    Matrix4x4f eyeViews[2] = {view, view};
    Matrix4x4f eyeProjections[2] = {projection, projection};
    CullResults eyeResults[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        // Eye 0 gets -1 and eye 1 gets +1, so the two eyes are moved by the same amount in
        // opposite directions.
        const float k = float(2 * eye - 1);
        eyeViews[eye].Get(0, 3) += k * 0.5f * separation;
        eyeProjections[eye].Get(0, 2) += k * shift;
        SetWorldToCameraMatrix(eyeViews[eye]);
        SetProjectionMatrix(eyeProjections[eye]);
        // Culled while this eye's matrices are set, so each eye has its own visible list. Both are
        // finished before drawing starts.
        CullDefault(eyeResults[eye]);
    }
    // A disabled camera is culled for both eyes but draws neither.
    if (GetEnabled())
    {
        for (int eye = 0; eye < 2; ++eye)
        {
            // The loop above ended with the second eye's matrices, so each eye's own pair is set
            // again before it is drawn.
            SetWorldToCameraMatrix(eyeViews[eye]);
            SetProjectionMatrix(eyeProjections[eye]);
            const uint32_t flags = uint32_t(renderFlags) | (eye == 0 ? kRenderFlagKeepIntermediateRenderers : 0u);
            Render(eyeResults[eye], GetGlobalKeywordState(), int32_t(flags));
        }
    }
    // A computed view is reset and not written back: a matrix set by hand would stay fixed and no
    // longer follow the camera's transform.
    if (implicitView)
    {
        ResetWorldToCameraMatrix();
    }
    else
    {
        SetWorldToCameraMatrix(view);
    }
    // The same choice for the projection, so that later changes to the lens still take effect.
    if (implicitProjection)
    {
        ResetProjectionMatrix();
    }
    else
    {
        SetProjectionMatrix(projection);
    }
}
