/*
 * Keeps the installed platform, the main context it reported and three optional callbacks as
 * process-wide pointers, and routes the device's context and present calls through them. The
 * platform has to be installed before InitializeGLESContexts, which fetches the main context and
 * makes the rendering context current. The pointers are not guarded by a lock.
 */
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"

#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"

namespace
{
GLESPlatform* gPlatform = nullptr;
GLESWindowRectSetter gWindowRectSetter = nullptr;
void* gMainContext = nullptr;
GLESDeviceResetQuery gResetQuery = nullptr;
GLESPresentHook gPresentHook = nullptr;
} // namespace

void SetGLESPlatform(GLESPlatform* platform)
{
    gPlatform = platform;
    // The stored context came from the platform before; it stays null until InitializeGLESContexts
    // asks the new one.
    gMainContext = nullptr;
}

GLESPlatform* GetGLESPlatform()
{
    return gPlatform;
}

void SetGLESWindowRectSetter(GLESWindowRectSetter setter)
{
    gWindowRectSetter = setter;
}

bool InitializeGLESContexts(int /*version*/)
{
    if (gPlatform == nullptr)
    {
        return false;
    }
    gMainContext = gPlatform->GetMainContext();
    int width = 0;
    int height = 0;
    gPlatform->GetTargetSize(width, height);
    const bool current = gPlatform->MakeCurrent();
    if (gWindowRectSetter != nullptr)
    {
        gWindowRectSetter(0, 0, width, height);
    }
    return current;
}

bool MakeGLESContextCurrent()
{
    return gPlatform != nullptr && gPlatform->MakeCurrent();
}

void ClearGLESContext()
{
    if (gPlatform != nullptr)
    {
        gPlatform->ClearCurrent();
    }
}

void* GetMainGLESContext()
{
    return gMainContext;
}

bool IsGLESDeviceUsable()
{
    return true;
}

void SetGLESDeviceResetQuery(GLESDeviceResetQuery query)
{
    gResetQuery = query;
}

bool QueryGLESDeviceReset(bool& contextLost)
{
    if (gResetQuery != nullptr)
    {
        return gResetQuery(contextLost);
    }
    contextLost = false;
    return true;
}

void SetGLESPresentHook(GLESPresentHook hook)
{
    gPresentHook = hook;
}

void NotifyPresentWithFrameStats()
{
    if (gPresentHook != nullptr)
    {
        // The hook replaces the platform's present; running both would hand the frame over twice.
        gPresentHook();
        return;
    }
    if (gPlatform != nullptr)
    {
        gPlatform->Present();
    }
}
