#include "Runtime/GfxDevice/GfxDeviceCreation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/ManagerTable.h"

namespace
{
RealGfxDeviceCreator g_Creators[3] = {};
GfxDeviceClientCreator g_ClientCreator = nullptr;
int32_t g_InterfaceChoice = 0;

int CreatorSlot(int32_t rendererType)
{
    switch (rendererType)
    {
        case kGfxRendererOpenGLES20:
            return 0;
        case kGfxRendererOpenGLES30:
            return 1;
        case kGfxRendererMetal:
            return 2;
        default:
            return -1;
    }
}

// The threaded client runs only on these renderer types.
bool ClientSupportsRenderer(int32_t rendererType)
{
    switch (rendererType)
    {
        case 0:
        case 1:
        case 2:
        case 6:
        case 12:
        case 13:
        case 14:
            return true;
        default:
            return false;
    }
}
} // namespace

void RegisterRealGfxDeviceCreator(int32_t rendererType, RealGfxDeviceCreator creator)
{
    const int slot = CreatorSlot(rendererType);
    if (slot < 0)
    {
        ErrorString(FormatString("Renderer type %d has no real graphics device", int(rendererType)).c_str());
        return;
    }
    g_Creators[slot] = creator;
}

GfxDevice* CreateRealGfxDevice(int32_t rendererType)
{
    const int slot = CreatorSlot(rendererType);
    if (slot < 0 || g_Creators[slot] == nullptr)
    {
        return nullptr;
    }
    return g_Creators[slot]();
}

GfxDevice* CreateGraphicsDevice(int32_t rendererType, uint32_t flags)
{
    if ((flags & kGfxCreateDirect) != 0)
    {
        return CreateRealGfxDevice(rendererType);
    }
    // Neither form can run: a client only has no device to call, and a threaded client without a
    // render thread has no reader for its ring, so its first synchronous command would wait forever.
    if ((flags & kGfxCreateClientOnly) != 0)
    {
        ErrorString("GfxDevice: a device client without a real device is not supported");
        SetGfxThreadingMode(0);
        return nullptr;
    }
    if ((flags & (kGfxCreateThreaded | kGfxCreateNoRenderThread)) == (kGfxCreateThreaded | kGfxCreateNoRenderThread))
    {
        ErrorString("GfxDevice: a threaded device client needs its render thread");
        SetGfxThreadingMode(0);
        return nullptr;
    }
    if (g_ClientCreator == nullptr)
    {
        SetGfxThreadingMode(0);
        return nullptr;
    }
    return g_ClientCreator(rendererType, flags);
}

void SetGfxDeviceClientCreator(GfxDeviceClientCreator creator)
{
    g_ClientCreator = creator;
}

int32_t GetGraphicsInterfaceChoice()
{
    return g_InterfaceChoice;
}

void SetGraphicsInterfaceChoice(int32_t choice)
{
    g_InterfaceChoice = choice;
}

int32_t GetRendererTypeForInterfaceChoice(int32_t choice)
{
    switch (choice)
    {
        case 2:
            return kGfxRendererOpenGLES20;
        case 3:
            return kGfxRendererOpenGLES30;
        case 4:
            return kGfxRendererMetal;
        default:
            return kGfxRendererNone;
    }
}

uint32_t GetGfxDeviceCreationFlags(int32_t rendererType)
{
    // 1 forces the threaded device, 2 forbids it; nothing sets it on this platform.
    const int threadingOverride = 0;
    bool threaded = GetProcessorCount() > 1 && IsInteractiveSession();
    if (threadingOverride == 1)
    {
        threaded = true;
    }
    else if (threadingOverride == 2)
    {
        threaded = false;
    }
    uint32_t flags = threaded ? kGfxCreateThreaded : 0u;
    if (!ClientSupportsRenderer(rendererType))
    {
        flags |= kGfxCreateDirect;
    }
    return flags;
}

namespace
{
constexpr int kMaxDeviceCreatedCallbacks = 8;
// Constant-initialised, so registration from any static initialiser is safe.
constinit GfxDeviceCreatedCallback g_DeviceCreatedCallbacks[kMaxDeviceCreatedCallbacks] = {};
} // namespace

void AddGfxDeviceCreatedCallback(GfxDeviceCreatedCallback callback)
{
    for (GfxDeviceCreatedCallback& slot : g_DeviceCreatedCallbacks)
    {
        if (slot == nullptr || slot == callback)
        {
            slot = callback;
            return;
        }
    }
}

void RunGfxDeviceCreatedCallbacks()
{
    for (GfxDeviceCreatedCallback callback : g_DeviceCreatedCallbacks)
    {
        if (callback != nullptr)
        {
            callback();
        }
    }
}

bool InitializeGfxDevice()
{
    const int32_t rendererType = GetRendererTypeForInterfaceChoice(GetGraphicsInterfaceChoice());
    const uint32_t flags = GetGfxDeviceCreationFlags(rendererType);
    if (!IsManagerSlotFilled(kPlayerSettingsSlot))
    {
        SetManagerBySlot(kPlayerSettingsSlot, CreateManagerFromCode(kPlayerSettingsSlot));
    }
    GfxDevice* device = CreateGraphicsDevice(rendererType, flags);
    if (device == nullptr)
    {
        return false;
    }
    SetGfxDevice(device);
    UpdateDeferredCaps(GetGraphicsCaps());
    RunGfxDeviceCreatedCallbacks();
    return true;
}
