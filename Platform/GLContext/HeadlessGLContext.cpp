/*
 * Sets up an OpenGL ES 3 context with its own pbuffer on an EGL display that the whole process
 * shares. Create works through display, API, config, surface and context in that order, as each
 * EGL object is made from earlier ones, and gives up at the first failure. The constructor then
 * registers the handles with the context kit, so the kit's functions can switch to this context or
 * share from it. Creation binds nothing: a thread has to call MakeCurrent before it draws.
 */
#include "Platform/GLContext/HeadlessGLContext.h"

#include "Platform/GLContext/GLContextKit.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>
#include <string>

namespace
{
// Set once, after eglInitialize has succeeded. A failed attempt leaves it at EGL_NO_DISPLAY for
// the rest of the process, because call_once does not run the set-up again after a normal return.
EGLDisplay gDisplay = EGL_NO_DISPLAY;
std::once_flag gDisplayOnce;

// eglGetError describes the latest EGL call on this thread, so this has to run before another EGL
// call is made. The code is printed in decimal: EGL_BAD_DISPLAY, 0x3008, shows as 12296.
void ReportEGLError(const char* what)
{
    ErrorString(
        (std::string("GL context: ") + what + " failed (EGL error " + std::to_string(eglGetError()) + ")").c_str());
}

// Initialised once per process and never terminated: terminating it after a shader compile leaves
// Mesa's allocations behind as a leak.
EGLDisplay GetSurfacelessDisplay()
{
    std::call_once(gDisplayOnce,
                   []
                   {
                       auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                           eglGetProcAddress("eglGetPlatformDisplayEXT"));
                       if (getPlatformDisplay == nullptr)
                       {
                           ErrorString("GL context: eglGetPlatformDisplayEXT is not available");
                           return;
                       }
                       EGLDisplay display =
                           getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                       if (display == EGL_NO_DISPLAY)
                       {
                           ReportEGLError("eglGetPlatformDisplayEXT");
                           return;
                       }
                       EGLint major = 0;
                       EGLint minor = 0;
                       if (!eglInitialize(display, &major, &minor))
                       {
                           ReportEGLError("eglInitialize");
                           return;
                       }
                       gDisplay = display;
                   });
    return gDisplay;
}
} // namespace

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::Create(int width, int height, bool depthAndStencil)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString("GL context: the target size must be positive");
        return nullptr;
    }
    EGLDisplay display = GetSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
    {
        return nullptr;
    }
    // The bound API is per-thread state that eglCreateContext reads, so it is set on each Create
    // and not once with the display.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        ReportEGLError("eglBindAPI");
        return nullptr;
    }
    // The sizes are minimums. EGL sorts smaller depth and stencil sizes first, so asking for 0
    // prefers a config without these buffers, while 24 and 8 rule such configs out.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    depthAndStencil ? 24 : 0,
                                    EGL_STENCIL_SIZE,
                                    depthAndStencil ? 8 : 0,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Finding no match is not an EGL error: the call succeeds with a count of 0, so the count is
    // tested too.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount < 1)
    {
        ReportEGLError("eglChooseConfig");
        return nullptr;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE)
    {
        ReportEGLError("eglCreatePbufferSurface");
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT)
    {
        ReportEGLError("eglCreateContext");
        // No object owns the surface yet, so it is destroyed by hand, after the report so that the
        // error code is still that of eglCreateContext.
        eglDestroySurface(display, surface);
        return nullptr;
    }
    return std::unique_ptr<HeadlessGLContext>(new HeadlessGLContext(display, surface, context, width, height));
}

HeadlessGLContext::HeadlessGLContext(void* display, void* surface, void* context, int width, int height)
    : m_Display(display)
    , m_Surface(surface)
    , m_Context(context)
    , m_Width(width)
    , m_Height(height)
{
    GLKitRegisterContext(m_Context, m_Display, m_Surface);
}

HeadlessGLContext::~HeadlessGLContext()
{
    // Unregistered first, so the kit can no longer hand out a context that is being destroyed. It
    // is then unbound, because EGL puts off destroying a context for as long as it is current.
    GLKitUnregisterContext(m_Context);
    if (eglGetCurrentContext() == m_Context)
    {
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(m_Display, m_Context);
    eglDestroySurface(m_Display, m_Surface);
}

void* HeadlessGLContext::GetMainContext()
{
    return m_Context;
}

bool HeadlessGLContext::MakeCurrent()
{
    if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
    {
        ReportEGLError("eglMakeCurrent");
        return false;
    }
    return true;
}

// Releases whatever context the calling thread has current, without checking that it is this one.
void HeadlessGLContext::ClearCurrent()
{
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void HeadlessGLContext::GetTargetSize(int& width, int& height)
{
    width = m_Width;
    height = m_Height;
}

void HeadlessGLContext::Present()
{
    // A pbuffer has no front buffer to swap to; the frame is kept where it was drawn.
    eglSwapBuffers(m_Display, m_Surface);
}

// A non-null result does not prove that the extension is supported, so callers have to check the
// extension list as well.
void* HeadlessGLContext::GetExtensionProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
