#include "Runtime/Player/ShellRenderingInterface.h"

#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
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
ShellDelegateCallbacks g_ShellDelegate;
DetachSurfaceFromCamerasFunction g_DetachFromCameras = nullptr;

void BlitWithFramebuffer(uint32_t glTexture, int width, int height, int screenWidth, int screenHeight);
ScreenBlitFunction g_ScreenBlit = &BlitWithFramebuffer;

GlesSurfaceRecord* AsGles(RenderSurfaceBase* surface)
{
    return static_cast<GlesSurfaceRecord*>(surface);
}

GlesSurfaceRequest RequestFor(const VorlaSurfaceDesc& desc, bool backBuffer)
{
    GlesSurfaceRequest request;
    request.width = int32_t(desc.width);
    request.height = int32_t(desc.height);
    request.samples = std::max(desc.samples, 1);
    request.backBuffer = backBuffer;
    return request;
}

RenderTargetBinding PairBinding(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetBinding binding;
    binding.color[0] = color;
    binding.colorCount = color != nullptr ? 1 : 0;
    binding.depth = depth;
    binding.mipLevel = 0;
    binding.cubeFace = -1;
    return binding;
}

bool IsGLESApi(int api)
{
    return api == kVorlaApiGLES2 || api == kVorlaApiGLES3;
}

void ReleaseGlesSurface(GlesSurfaceRecord* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    // The GL objects are the shell's; only the device's name for a wrapped texture goes with the record.
    if (surface->textureID != 0)
    {
        GetTextureIdMap().Unregister(surface->textureID);
    }
    FreeSurfaceRecord(surface);
}

// Puts a GL switch back as it was for the scope.
class SavedCapability
{
public:
    explicit SavedCapability(GLenum capability)
        : m_Capability(capability)
    {
        GLint enabled = 0;
        gGles.glGetIntegerv(capability, &enabled);
        m_Enabled = enabled != 0;
        gGles.glDisable(capability);
    }

    ~SavedCapability()
    {
        if (m_Enabled)
        {
            gGles.glEnable(m_Capability);
        }
    }

    SavedCapability(const SavedCapability&) = delete;
    SavedCapability& operator=(const SavedCapability&) = delete;

private:
    GLenum m_Capability;
    bool m_Enabled = false;
};

void BlitWithFramebuffer(uint32_t glTexture, int width, int height, int screenWidth, int screenHeight)
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    if (targets == nullptr || glTexture == 0 || gGles.glBlitFramebuffer == nullptr)
    {
        return;
    }
    const float transparent[4] = {0, 0, 0, 0};
    GetGfxDevice().Clear(kClearColor, transparent, 1.0f, 0);
    // A blit is cut by the scissor, which the device may have left on.
    const SavedCapability scissor(GL_SCISSOR_TEST);

    GLuint source = 0;
    gGles.glGenFramebuffers(1, &source);
    gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gGles.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture, 0);
    gGles.glBlitFramebuffer(0, 0, width, height, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gGles.glDeleteFramebuffers(1, &source);
    targets->RebindBoundTargets();
}

void NotifyTargetFrameRateChanged()
{
    VorlaNotifyFramerateChange(GetApplicationTargetFrameRate());
}

void PresentThroughShell()
{
    VorlaFrameStats stats;
    FillFrameStats(stats);
    VorlaNotifyPresent(stats);
}
} // namespace

void SetShellDelegateCallbacks(const ShellDelegateCallbacks& callbacks)
{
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
    SetGLESPresentHook(&PresentThroughShell);
}

void InstallScreenCaptureTextureSteps()
{
    GetScreenCaptureHooks().applyTextureBias = &BeginCaptureTextureBias;
    GetScreenCaptureHooks().restoreTextureBias = &EndCaptureTextureBias;
}

bool VorlaHasGLExtension(const char* name)
{
    return name != nullptr && QueryGLExtension(name);
}

void* GetEngineGLESContext()
{
    return GetMainGLESContext();
}

RenderSurfaceBase* VorlaCreateColorSurfaceGLES(RenderSurfaceBase* surface, bool backBuffer, uint32_t glTexture,
                                               uint32_t glRenderbuffer, uint32_t glFormat, const VorlaSurfaceDesc& desc)
{
    GlesSurfaceRecord* record = AsGles(surface);
    const TextureID keptTexture = record != nullptr ? record->textureID : 0;
    record = InitSurfaceRecord(record, true, 2, keptTexture, glRenderbuffer, glFormat, 0, RequestFor(desc, backBuffer));
    if (glTexture != 0)
    {
        if (record->textureID != 0)
        {
            GetTextureIdMap().Register(record->textureID, glTexture);
        }
        else
        {
            AttachNativeTexture(record, glTexture);
        }
        record->renderbuffer = 0;
    }
    else if (record->textureID != 0)
    {
        GetTextureIdMap().Unregister(record->textureID);
        record->textureID = 0;
    }
    return record;
}

RenderSurfaceBase* VorlaCreateDepthSurfaceGLES(RenderSurfaceBase* surface, bool backBuffer, uint32_t glRenderbuffer,
                                               uint32_t glFormat, const VorlaSurfaceDesc& desc)
{
    GlesSurfaceRecord* record = AsGles(surface);
    const uint32_t flags = glRenderbuffer == 0 ? kGlesSurfaceNoStorage : 0;
    return InitSurfaceRecord(record, false, 2, 0, glRenderbuffer, glFormat, flags, RequestFor(desc, backBuffer));
}

RenderSurfaceBase* VorlaCreateDepthSurface(int api, RenderSurfaceBase* surface, bool backBuffer,
                                           const VorlaSurfaceDesc& desc)
{
    if (!IsGLESApi(api))
    {
        // No Metal device here, and no other interface makes surfaces.
        return surface;
    }
    return InitSurfaceRecord(AsGles(surface), false, 2, 0, 0, 0, kGlesSurfaceNoStorage, RequestFor(desc, backBuffer));
}

void VorlaDestroySurface(int api, RenderSurfaceBase* surface)
{
    if (IsGLESApi(api))
    {
        ReleaseGlesSurface(AsGles(surface));
    }
}

void VorlaRegisterFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    RegisterFramebufferForSurfaces(AsGles(color), AsGles(depth), framebuffer);
}

void VorlaSetBackbufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetBackBufferSurfacesGLES(AsGles(color), AsGles(depth));
}

void VorlaBindSurfacesGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (HasGfxDevice())
    {
        GetGfxDevice().SetRenderTargets(PairBinding(color, depth));
    }
}

void VorlaSetMainSurface(VorlaDisplaySurfaceBase* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    if (IsGLESApi(surface->api))
    {
        VorlaSetBackbufferGLES(surface->targetColorBuffer, surface->targetDepthBuffer);
    }
    SetScreenRenderingSize(int32_t(surface->targetWidth), int32_t(surface->targetHeight));
    if (HasGfxDevice())
    {
        GetRealGfxDevice().SetRenderTargets(PairBinding(surface->targetColorBuffer, surface->targetDepthBuffer));
    }
}

void SetDetachSurfaceFromCamerasFunction(DetachSurfaceFromCamerasFunction detach)
{
    g_DetachFromCameras = detach;
}

void VorlaDetachSurfaceFromCameras(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (gGles.glFinish != nullptr && GetGlesRenderTargets() != nullptr)
    {
        gGles.glFinish();
    }
    if (g_DetachFromCameras != nullptr)
    {
        g_DetachFromCameras(color, depth);
    }
}

void SetScreenBlitFunction(ScreenBlitFunction blit)
{
    g_ScreenBlit = blit != nullptr ? blit : &BlitWithFramebuffer;
}

void VorlaBlitToScreenGLES(uint32_t glTexture, int width, int height, int screenWidth, int screenHeight)
{
    g_ScreenBlit(glTexture, width, height, screenWidth, screenHeight);
}

void VorlaRebindDeviceTargets()
{
    if (GlesRenderTargetState* targets = GetGlesRenderTargets())
    {
        targets->RebindBoundTargets();
    }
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

RenderSurfaceBase* VorlaCreateColorSurfaceMTL(RenderSurfaceBase* /*surface*/, void* /*texture*/,
                                              void* /*resolveTexture*/, const VorlaSurfaceDesc& /*desc*/)
{
    return nullptr;
}

void VorlaSetBackbufferMTL(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}

void VorlaBindSurfacesMTL(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}

void VorlaStartFrameMTL(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/, int32_t /*frameNumber*/) {}

void* VorlaTakeCommandBufferMTL()
{
    return nullptr;
}

void VorlaFrameCompletedMTL(int32_t /*frameNumber*/) {}

void VorlaBlitToScreenMTL(void* /*texture*/, int /*width*/, int /*height*/, int /*screenWidth*/, int /*screenHeight*/)
{
}

void VorlaUpdateDisplayList(void* const* screens, int count)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr && count >= 0)
    {
        const CommonScriptingClasses& classes = manager->GetCommonClasses();
        // A class library without the script-side Display class has no list to rebuild.
        if (classes.recreateDisplayList != nullptr && classes.intptr != nullptr)
        {
            ScriptingArrayPtr array = NewScriptingArray(classes.intptr, int32_t(sizeof(void*)), count);
            if (count > 0)
            {
                std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(void*)), screens,
                            size_t(count) * sizeof(void*));
            }
            ScriptingInvocation invocation(classes.recreateDisplayList);
            invocation.AddArray(array);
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
    const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : defaultCount;
    return std::clamp(samples, 0, 4);
}

bool VorlaUsesLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetEffectiveColorSpace() == kLinearColorSpace;
}
