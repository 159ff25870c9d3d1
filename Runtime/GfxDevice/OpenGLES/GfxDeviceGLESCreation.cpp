/*
 * Creates the OpenGL ES 2.0 and 3.0 graphics devices and registers a creator for each. Both
 * creators run one template, which sets up the GL context, fills the function table and the
 * capabilities, and only then constructs the device. They differ in device class, renderer value,
 * context version and limit probe. The registration function ties each creator to its renderer and
 * registers the GLSL program creator as well.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

GfxDeviceGLES20::GfxDeviceGLES20()
{
    LogToConsole("Creating OpenGLES2.0 graphics device\n");
    m_Renderer = kGfxRendererOpenGLES20;
}

GfxDeviceGLES30::GfxDeviceGLES30()
{
    LogToConsole("Creating OpenGL ES 3.0 graphics device\n");
    m_Renderer = kGfxRendererOpenGLES30;
}

namespace
{
// The platform's rendering first, then the entry points and capabilities of the level, then the
// device, whose memory a throwing constructor gives back (the class's own operator delete).
template <class Device>
GfxDevice* CreateGfxDeviceGLESLevel(int renderer, int version, void (*probeLimits)(GfxDeviceCaps&))
{
    // On failure the function returns null before the function table or the capabilities are
    // touched, so a caller has to check the result.
    if (!InitializeGLESContexts(version))
    {
        ErrorString("OpenGL ES device: no GL context could be made current");
        return nullptr;
    }
    GfxDeviceCaps& caps = GetGraphicsCaps();
    InitGlesFunctionTable(renderer, caps);
    probeLimits(caps);
    return new Device;
}
} // namespace

GfxDevice* CreateGfxDeviceGLES20()
{
    return CreateGfxDeviceGLESLevel<GfxDeviceGLES20>(kGlesRendererES20, 2, &ProbeCapsGLES20);
}

GfxDevice* CreateGfxDeviceGLES30()
{
    return CreateGfxDeviceGLESLevel<GfxDeviceGLES30>(kGlesRendererES30, 3, &ProbeCapsGLES30);
}

void RegisterGfxDeviceGLESCreators()
{
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES20, &CreateGfxDeviceGLES20);
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES30, &CreateGfxDeviceGLES30);
    RegisterGlslProgramCreatorGLES();
}
