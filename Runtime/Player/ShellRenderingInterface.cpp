/*
 * Connects the application shell to rendering. Shell calls are passed to the back-end installed
 * for a graphics interface, or to a base object when there is none; present statistics and
 * frame-rate changes travel the other way through the delegate callbacks. Surfaces created here
 * are later bound, set as back buffer or made the main display through the same back-ends. The
 * remaining functions answer from the player and quality settings, with a default for when those
 * do not exist. Back-ends and callbacks are unlocked globals, so they must be installed before the
 * calls that rely on them.
 */
#include "Runtime/Player/ShellRenderingInterface.h"

#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/ShellSurfaceBackend.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Player/DisplaySurfaceRecord.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Textures/CaptureTextureBias.h"

#include <algorithm>
#include <cstring>

namespace
{
// Starts with no callbacks set, so the notify functions test each one before calling it.
ShellDelegateCallbacks g_ShellDelegate;
DetachSurfaceFromCamerasFunction g_DetachFromCameras = nullptr;

ScreenBlitFunction g_ScreenBlit = nullptr;

// Interface values 2, 3 and 4; an interface without an installed back-end answers as the base does.
ShellSurfaceBackend g_NoBackend;
// Indexed by interface value minus kVorlaApiGLES2. The pointers are not owned, so a back-end must
// outlive its entry.
ShellSurfaceBackend* g_Backends[3] = {};

ShellSurfaceBackend& BackendFor(int api)
{
    // The range test guards the index: 2 maps to slot 0 and 4 to slot 2, while 1 or 5 gets the
    // base object instead of reading outside the array.
    if (api >= kVorlaApiGLES2 && api <= kVorlaApiMetal && g_Backends[api - kVorlaApiGLES2] != nullptr)
    {
        return *g_Backends[api - kVorlaApiGLES2];
    }
    return g_NoBackend;
}

// The entries without an interface value (the context, extensions, present, rebinding) are OpenGL ES's.
ShellSurfaceBackend& GlesBackend()
{
    // An OpenGL ES back-end must be installed under kVorlaApiGLES3 to be reached from here; the
    // kVorlaApiGLES2 slot is not consulted.
    return BackendFor(kVorlaApiGLES3);
}

bool IsGLESApi(int api)
{
    return api == kVorlaApiGLES2 || api == kVorlaApiGLES3;
}

void NotifyTargetFrameRateChanged()
{
    VorlaNotifyFramerateChange(GetApplicationTargetFrameRate());
}

void PresentThroughShell()
{
    // The back-ends call this without arguments, so the statistics are gathered at the moment of
    // the present.
    VorlaFrameStats stats;
    FillFrameStats(stats);
    VorlaNotifyPresent(stats);
}
} // namespace

void SetShellSurfaceBackend(int api, ShellSurfaceBackend* backend)
{
    if (api >= kVorlaApiGLES2 && api <= kVorlaApiMetal)
    {
        // Storing null uninstalls a back-end, after which lookups fall back to the base object.
        // Values outside the range are ignored.
        g_Backends[api - kVorlaApiGLES2] = backend;
    }
}

void SetShellDelegateCallbacks(const ShellDelegateCallbacks& callbacks)
{
    // The whole set is replaced, so a callback left null in the new set is switched off.
    g_ShellDelegate = callbacks;
    // Script code's new target frame rate reaches the delegate (the rate is stored before).
    GetApplicationPlatformHooks().targetFrameRateChanged =
        callbacks.framerateChange != nullptr ? &NotifyTargetFrameRateChanged : nullptr;
}

void VorlaNotifyGfxInited()
{
    if (g_ShellDelegate.gfxInited != nullptr)
    {
        g_ShellDelegate.gfxInited();
    }
}

void VorlaNotifyPresent(const VorlaFrameStats& stats)
{
    if (g_ShellDelegate.present != nullptr)
    {
        g_ShellDelegate.present(stats);
    }
}

void VorlaNotifyFramerateChange(int fps)
{
    if (g_ShellDelegate.framerateChange != nullptr)
    {
        g_ShellDelegate.framerateChange(fps);
    }
}

void FillFrameStats(VorlaFrameStats& stats)
{
    // Timing is filled even without a device; the draw counters then keep whatever values the
    // caller passed in.
    stats.timing = GetPlayerState().timing;
    if (!HasGfxDevice())
    {
        return;
    }
    const GfxDeviceStats& device = GetRealGfxDevice().GetFrameStats();
    stats.drawCalls = device.m_Draw.drawCalls;
    stats.batches = device.m_Dynamic.batches + device.m_Static.batches;
    stats.triangles = device.m_Draw.drawCounters[1];
    stats.vertices = device.m_Draw.drawCounters[3];
    stats.setPassCalls = device.m_SetPassCalls;
    stats.renderTargetChanges = device.m_Draw.renderTargetChanges;
}

void InstallShellPresentRoute()
{
    // The route is set on the back-end objects found now, so they must be installed first; one
    // installed later needs this call again.
    GlesBackend().RoutePresent(&PresentThroughShell);
    BackendFor(kVorlaApiMetal).RoutePresent(&PresentThroughShell);
}

void InstallScreenCaptureTextureSteps()
{
    // Writes only the two texture members, leaving the screen rectangle and camera steps as they
    // were installed.
    GetScreenCaptureHooks().applyTextureBias = &BeginCaptureTextureBias;
    GetScreenCaptureHooks().restoreTextureBias = &EndCaptureTextureBias;
}

bool VorlaHasGLExtension(const char* name)
{
    return GlesBackend().HasExtension(name);
}

void* GetEngineGLESContext()
{
    return GlesBackend().GetContext();
}

RenderSurfaceBase* VorlaCreateColorSurfaceGLES(RenderSurfaceBase* surface, bool backBuffer, uint32_t glTexture,
                                               uint32_t glRenderbuffer, uint32_t glFormat, const VorlaSurfaceDesc& desc)
{
    // The same structure describes Metal textures; here only the OpenGL ES members are filled and
    // the others stay as constructed.
    ShellColorObjects objects;
    objects.glTexture = glTexture;
    objects.glRenderbuffer = glRenderbuffer;
    objects.glFormat = glFormat;
    return GlesBackend().CreateColorSurface(surface, backBuffer, objects, desc);
}

RenderSurfaceBase* VorlaCreateDepthSurfaceGLES(RenderSurfaceBase* surface, bool backBuffer, uint32_t glRenderbuffer,
                                               uint32_t glFormat, const VorlaSurfaceDesc& desc)
{
    return GlesBackend().CreateDepthSurface(surface, backBuffer, glRenderbuffer, glFormat, desc);
}

RenderSurfaceBase* VorlaCreateDepthSurface(int api, RenderSurfaceBase* surface, bool backBuffer,
                                           const VorlaSurfaceDesc& desc)
{
    // The zeros take the place of the renderbuffer and format that the OpenGL ES entry passes,
    // since this caller supplies neither.
    return BackendFor(api).CreateDepthSurface(surface, backBuffer, 0, 0, desc);
}

void VorlaDestroySurface(int api, RenderSurfaceBase* surface)
{
    // The value must match the interface the surface was created under, because it alone picks the
    // back-end that destroys it.
    BackendFor(api).DestroySurface(surface);
}

void VorlaRegisterFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    GlesBackend().RegisterFramebuffer(color, depth, framebuffer);
}

void VorlaSetBackbufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GlesBackend().SetBackbuffer(color, depth);
}

void VorlaBindSurfacesGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GlesBackend().BindSurfaces(color, depth);
}

void VorlaSetMainSurface(VorlaDisplaySurfaceBase* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    // Only OpenGL ES surfaces become the back buffer here; Metal has its own entry for that,
    // VorlaSetBackbufferMTL.
    if (IsGLESApi(surface->api))
    {
        BackendFor(surface->api).SetBackbuffer(surface->targetColorBuffer, surface->targetDepthBuffer);
    }
    // The size is updated with or without a device; only the switch of render targets needs one.
    SetScreenRenderingSize(int32_t(surface->targetWidth), int32_t(surface->targetHeight));
    if (HasGfxDevice())
    {
        GetRealGfxDevice().SetRenderTargets(SurfacePairBinding(surface->targetColorBuffer, surface->targetDepthBuffer));
    }
}

void SetDetachSurfaceFromCamerasFunction(DetachSurfaceFromCamerasFunction detach)
{
    g_DetachFromCameras = detach;
}

void VorlaDetachSurfaceFromCameras(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The back-end finishes its work before the cameras let go of the surfaces, and does so even
    // when no detach function is installed.
    GlesBackend().FinishWork();
    if (g_DetachFromCameras != nullptr)
    {
        g_DetachFromCameras(color, depth);
    }
}

void SetScreenBlitFunction(ScreenBlitFunction blit)
{
    g_ScreenBlit = blit;
}

void VorlaBlitToScreenGLES(uint32_t glTexture, int width, int height, int screenWidth, int screenHeight)
{
    // An installed function replaces the back-end's blit entirely; the two never both run for one
    // call.
    if (g_ScreenBlit != nullptr)
    {
        g_ScreenBlit(glTexture, width, height, screenWidth, screenHeight);
        return;
    }
    ShellColorObjects source;
    source.glTexture = glTexture;
    GlesBackend().BlitToScreen(source, width, height, screenWidth, screenHeight);
}

void VorlaRebindDeviceTargets()
{
    GlesBackend().RebindTargets();
}

bool VorlaIsScreenCapturePending()
{
    return IsScreenCapturePending();
}

void VorlaCaptureScreen()
{
    CaptureScreenNow();
}

void VorlaFinishRendering()
{
    if (HasGfxDevice())
    {
        GetGfxDevice().FinishRendering();
    }
}

RenderSurfaceBase* VorlaCreateColorSurfaceMTL(RenderSurfaceBase* surface, void* texture, void* resolveTexture,
                                              const VorlaSurfaceDesc& desc)
{
    ShellColorObjects objects;
    objects.texture = texture;
    objects.resolveTexture = resolveTexture;
    // No back-buffer flag is taken from the caller: the surface is created as an ordinary one, and
    // VorlaSetBackbufferMTL names the back buffer separately.
    return BackendFor(kVorlaApiMetal).CreateColorSurface(surface, false, objects, desc);
}

RenderSurfaceBase* VorlaCreateDepthSurfaceMTL(RenderSurfaceBase* surface, void* depthTexture, void* stencilTexture,
                                              const VorlaSurfaceDesc& desc)
{
    // Depth and stencil arrive as two separate textures, so this uses a different back-end method
    // from the renderbuffer-based depth surfaces.
    return BackendFor(kVorlaApiMetal)
        .CreateDepthSurfaceOverTextures(surface, false, depthTexture, stencilTexture, desc);
}

void VorlaSetBackbufferMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    BackendFor(kVorlaApiMetal).SetBackbuffer(color, depth);
}

void VorlaBindSurfacesMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    BackendFor(kVorlaApiMetal).BindSurfaces(color, depth);
}

void VorlaStartFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t frameNumber)
{
    BackendFor(kVorlaApiMetal).StartFrame(color, depth, frameNumber);
}

void* VorlaTakeCommandBufferMTL()
{
    return BackendFor(kVorlaApiMetal).TakeCommandBuffer();
}

void VorlaFrameCompletedMTL(int32_t frameNumber)
{
    BackendFor(kVorlaApiMetal).FrameCompleted(frameNumber);
}

void VorlaBlitToScreenMTL(void* texture, int width, int height, int screenWidth, int screenHeight)
{
    ShellColorObjects source;
    source.texture = texture;
    // The installed screen blit function is not consulted here, as it takes an OpenGL ES texture
    // name.
    BackendFor(kVorlaApiMetal).BlitToScreen(source, width, height, screenWidth, screenHeight);
}

// Hands the native screen pointers to script code as an array of pointer-sized integers, one per
// screen. The change is marked at the end even when the script call is skipped.
void VorlaUpdateDisplayList(void* const* screens, int count)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A count of 0 is let through and sends an empty array, so script code can drop its old list;
    // a negative count cannot size an array.
    if (manager != nullptr && count >= 0)
    {
        const CommonScriptingClasses& classes = manager->GetCommonClasses();
        // A class library without the script-side Display class has no list to rebuild.
        if (classes.recreateDisplayList != nullptr && classes.intptr != nullptr)
        {
            ScriptingArrayPtr array = NewScriptingArray(classes.intptr, int32_t(sizeof(void*)), count);
            // An empty array has no element 0 to point at, and the screens pointer is not read in
            // that case.
            if (count > 0)
            {
                std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(void*)), screens,
                            size_t(count) * sizeof(void*));
            }
            ScriptingInvocation invocation(classes.recreateDisplayList);
            invocation.AddArray(array);
            // Receives a failure of the script call; the display list is marked as changed below
            // either way.
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
    }
    VorlaMarkDisplayListChanged();
}

bool VorlaDisableDepthAndStencilBuffers()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

bool VorlaUseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Missing settings answer yes here, the opposite of the depth and stencil query above.
    return settings == nullptr || settings->useOSAutorotation;
}

int VorlaTargetResolutionSetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->targetResolution : 0;
}

int VorlaAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // 60 applies only when there are no settings; a stored 0 is returned as it is.
    return settings != nullptr ? settings->accelerometerFrequency : 60;
}

int VorlaAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

int VorlaDesiredSampleCount(int defaultCount)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The shell's default is used only without quality settings. The clamp covers both sources, so
    // 8 becomes 4 and -1 becomes 0.
    const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : defaultCount;
    return std::clamp(samples, 0, 4);
}

bool VorlaUsesLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Tests the effective colour space, not a raw setting, and answers false when there are no
    // settings.
    return settings != nullptr && settings->GetEffectiveColorSpace() == kLinearColorSpace;
}
