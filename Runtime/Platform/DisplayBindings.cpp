// The displays the shell keeps, as the engine sees them, and the internal calls of VorlaEngine.Display
// over them.
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/DisplayServices.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{

// The script-side VorlaEngine.RenderBuffer value.
struct ScriptingRenderBuffer
{
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};

void WriteSize(int32_t* width, int32_t* height, int w, int h)
{
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }
}

void Display_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    int w = 0;
    int h = 0;
    if (GetDisplayServices().systemResolution != nullptr)
    {
        GetDisplayServices().systemResolution(nativeDisplay, &w, &h);
    }
    WriteSize(width, height, w, h);
}

void Display_GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    Display_GetSystemExtImpl(nativeDisplay, width, height);
}

void Display_GetRenderingBuffersImpl(void* nativeDisplay, ScriptingRenderBuffer* color, ScriptingRenderBuffer* depth)
{
    RenderSurfaceBase* colorBuffer = nullptr;
    RenderSurfaceBase* depthBuffer = nullptr;
    if (GetDisplayServices().renderBuffers != nullptr)
    {
        GetDisplayServices().renderBuffers(nativeDisplay, &colorBuffer, &depthBuffer);
    }
    if (color != nullptr)
    {
        color->m_BufferPtr = colorBuffer;
    }
    if (depth != nullptr)
    {
        depth->m_BufferPtr = depthBuffer;
    }
}

void Display_SetRenderingResolutionImpl(void* nativeDisplay, int32_t width, int32_t height)
{
    if (GetDisplayServices().setRenderingResolution != nullptr)
    {
        GetDisplayServices().setRenderingResolution(nativeDisplay, width, height);
    }
}

void Display_ActivateDisplayImpl(void* /*nativeDisplay*/, int32_t /*width*/, int32_t /*height*/,
                                 int32_t /*refreshRate*/)
{
}

void Display_SetParamsImpl(void* /*nativeDisplay*/, int32_t /*width*/, int32_t /*height*/, int32_t /*x*/, int32_t /*y*/)
{
}

int32_t Display_RelativeMouseAtImpl(int32_t /*x*/, int32_t /*y*/, int32_t* rx, int32_t* ry)
{
    WriteSize(rx, ry, 0, 0);
    return 0;
}

InternalCallRegistration s_DisplaySystemExt("VorlaEngine.Display::GetSystemExtImpl", &Display_GetSystemExtImpl);
InternalCallRegistration s_DisplayRenderingExt("VorlaEngine.Display::GetRenderingExtImpl",
                                               &Display_GetRenderingExtImpl);
InternalCallRegistration s_DisplayRenderingBuffers("VorlaEngine.Display::GetRenderingBuffersImpl",
                                                   &Display_GetRenderingBuffersImpl);
InternalCallRegistration s_DisplaySetRenderingResolution("VorlaEngine.Display::SetRenderingResolutionImpl",
                                                         &Display_SetRenderingResolutionImpl);
InternalCallRegistration s_DisplayActivate("VorlaEngine.Display::ActivateDisplayImpl", &Display_ActivateDisplayImpl);
InternalCallRegistration s_DisplaySetParams("VorlaEngine.Display::SetParamsImpl", &Display_SetParamsImpl);
InternalCallRegistration s_DisplayRelativeMouse("VorlaEngine.Display::RelativeMouseAtImpl",
                                                &Display_RelativeMouseAtImpl);
} // namespace

void RequestMainDisplayResolution(int width, int height)
{
    LogToConsole("Requesting Resolution: %ux%u\n", unsigned(width), unsigned(height));
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->RequestResolution(width, height, 1, -1);
    }
}
