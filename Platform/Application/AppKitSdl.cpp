// The windowed backend's SDL side: the only source that includes SDL.
#include "Platform/Application/AppKitWindowed.h"
#include "Runtime/Core/Utilities/SystemLibrary.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <mutex>
#include <string>
#include <thread>

namespace VorlaKit
{
namespace
{
// SDL's entry points, loaded when the first window is made. Linking SDL would load it and the forty
// libraries behind it (sound servers, X11, Wayland, codecs) into every process, headless ones
// included, before main.
struct SdlLibrary
{
    decltype(&::SDL_SetHint) setHint;
    decltype(&::SDL_InitSubSystem) initSubSystem;
    decltype(&::SDL_QuitSubSystem) quitSubSystem;
    decltype(&::SDL_GetError) getError;
    decltype(&::SDL_GL_SetAttribute) glSetAttribute;
    decltype(&::SDL_CreateWindow) createWindow;
    decltype(&::SDL_DestroyWindow) destroyWindow;
    decltype(&::SDL_GL_CreateContext) glCreateContext;
    decltype(&::SDL_GL_DeleteContext) glDeleteContext;
    decltype(&::SDL_GL_MakeCurrent) glMakeCurrent;
    decltype(&::SDL_GL_SetSwapInterval) glSetSwapInterval;
    decltype(&::SDL_GL_GetDrawableSize) glGetDrawableSize;
    decltype(&::SDL_GL_SwapWindow) glSwapWindow;
    decltype(&::SDL_GL_GetProcAddress) glGetProcAddress;
    decltype(&::SDL_EnableScreenSaver) enableScreenSaver;
    decltype(&::SDL_DisableScreenSaver) disableScreenSaver;
    decltype(&::SDL_PollEvent) pollEvent;
};

SdlLibrary gSdl{};
const SdlLibrary* gLoadedSdl = nullptr;
std::string gSdlLoadError;
std::once_flag gSdlOnce;

void LoadSdlOnce()
{
    SystemLibrary library;
    std::string reason;
    if (!library.Open("libSDL2-2.0.so.0", reason))
    {
        gSdlLoadError = "SDL2 could not be loaded: " + reason;
        return;
    }
    library.Resolve("SDL_SetHint", gSdl.setHint);
    library.Resolve("SDL_InitSubSystem", gSdl.initSubSystem);
    library.Resolve("SDL_QuitSubSystem", gSdl.quitSubSystem);
    library.Resolve("SDL_GetError", gSdl.getError);
    library.Resolve("SDL_GL_SetAttribute", gSdl.glSetAttribute);
    library.Resolve("SDL_CreateWindow", gSdl.createWindow);
    library.Resolve("SDL_DestroyWindow", gSdl.destroyWindow);
    library.Resolve("SDL_GL_CreateContext", gSdl.glCreateContext);
    library.Resolve("SDL_GL_DeleteContext", gSdl.glDeleteContext);
    library.Resolve("SDL_GL_MakeCurrent", gSdl.glMakeCurrent);
    library.Resolve("SDL_GL_SetSwapInterval", gSdl.glSetSwapInterval);
    library.Resolve("SDL_GL_GetDrawableSize", gSdl.glGetDrawableSize);
    library.Resolve("SDL_GL_SwapWindow", gSdl.glSwapWindow);
    library.Resolve("SDL_GL_GetProcAddress", gSdl.glGetProcAddress);
    library.Resolve("SDL_EnableScreenSaver", gSdl.enableScreenSaver);
    library.Resolve("SDL_DisableScreenSaver", gSdl.disableScreenSaver);
    library.Resolve("SDL_PollEvent", gSdl.pollEvent);
    if (!library.Missing().empty())
    {
        gSdlLoadError = "SDL2 lacks " + library.Missing();
        return;
    }
    gLoadedSdl = &gSdl;
}

// Null, with the reason in `error`, when the library or one of its entry points is missing.
const SdlLibrary* LoadSdlLibrary(std::string& error)
{
    std::call_once(gSdlOnce, &LoadSdlOnce);
    if (gLoadedSdl == nullptr)
    {
        error = gSdlLoadError;
    }
    return gLoadedSdl;
}

// Only valid once LoadSdlLibrary answered the library: every window is made after that.
const SdlLibrary& Sdl()
{
    return gSdl;
}

// The window's OpenGL ES 3 context; SDL is told to make it over EGL, as the offscreen kit does.
class SdlWindowGLES final : public GLESPlatform
{
public:
    SdlWindowGLES(SDL_Window* window, SDL_GLContext context, void* eglContext)
        : m_Window(window)
        , m_Context(context)
        , m_EGLContext(eglContext)
    {
    }

    void* GetMainContext() override { return m_EGLContext; }

    bool MakeCurrent() override { return Sdl().glMakeCurrent(m_Window, m_Context) == 0; }

    void ClearCurrent() override { Sdl().glMakeCurrent(m_Window, nullptr); }

    void GetTargetSize(int& width, int& height) override { Sdl().glGetDrawableSize(m_Window, &width, &height); }

    void Present() override { Sdl().glSwapWindow(m_Window); }

    void* GetExtensionProcAddress(const char* name) override { return Sdl().glGetProcAddress(name); }

private:
    SDL_Window* m_Window;
    SDL_GLContext m_Context;
    void* m_EGLContext;
};

double SdlSeconds(Uint32 milliseconds)
{
    return double(milliseconds) / 1000.0;
}
} // namespace

struct WindowedBackend::Impl
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<SdlWindowGLES> gles;
    // SDL makes the context over EGL (forced above): these are its objects.
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    EGLContext eglContext = EGL_NO_CONTEXT;

    ~Impl()
    {
        gles.reset();
        if (context != nullptr)
        {
            Sdl().glDeleteContext(context);
        }
        if (window != nullptr)
        {
            Sdl().destroyWindow(window);
        }
        Sdl().quitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<WindowedBackend> WindowedBackend::Create(Size size, const char* title, std::string& error)
{
    if (LoadSdlLibrary(error) == nullptr)
    {
        return nullptr;
    }
    Sdl().setHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Our mouse-to-touch mapping and the fingers' own touches: neither is synthesised from the other.
    Sdl().setHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Sdl().setHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (Sdl().initSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = Sdl().getError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Sdl().glSetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    Sdl().glSetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().glSetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    Sdl().glSetAttribute(SDL_GL_RED_SIZE, 8);
    Sdl().glSetAttribute(SDL_GL_GREEN_SIZE, 8);
    Sdl().glSetAttribute(SDL_GL_BLUE_SIZE, 8);
    Sdl().glSetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Sdl().glSetAttribute(SDL_GL_STENCIL_SIZE, 8);
    impl->window = Sdl().createWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width),
                                      int(size.height), SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (impl->window == nullptr)
    {
        error = Sdl().getError();
        return nullptr;
    }
    impl->context = Sdl().glCreateContext(impl->window);
    if (impl->context == nullptr)
    {
        error = Sdl().getError();
        return nullptr;
    }
    if (Sdl().glMakeCurrent(impl->window, impl->context) != 0)
    {
        error = Sdl().getError();
        return nullptr;
    }
    impl->eglDisplay = eglGetCurrentDisplay();
    impl->eglSurface = eglGetCurrentSurface(EGL_DRAW);
    impl->eglContext = eglGetCurrentContext();
    if (impl->eglContext == EGL_NO_CONTEXT)
    {
        error = "the window's GL context is not an EGL one";
        return nullptr;
    }
    // The display link paces frames, not the swap.
    Sdl().glSetSwapInterval(0);
    impl->gles = std::make_unique<SdlWindowGLES>(impl->window, impl->context, impl->eglContext);
    return std::unique_ptr<WindowedBackend>(new WindowedBackend(std::move(impl), size));
}

WindowedBackend::WindowedBackend(std::unique_ptr<Impl> impl, Size size)
    : m_Impl(std::move(impl))
    , m_Size(size)
{
}

WindowedBackend::~WindowedBackend() = default;

GLESPlatform& WindowedBackend::GetGLESPlatform()
{
    return *m_Impl->gles;
}

void WindowedBackend::GetEGLObjects(void*& display, void*& surface, void*& context) const
{
    display = m_Impl->eglDisplay;
    surface = m_Impl->eglSurface;
    context = m_Impl->eglContext;
}

void WindowedBackend::SetScreenSaverEnabled(bool enabled)
{
    if (enabled)
    {
        Sdl().enableScreenSaver();
    }
    else
    {
        Sdl().disableScreenSaver();
    }
}

bool WindowedBackend::PumpEvents(Application& application)
{
    SDL_Event event;
    while (Sdl().pollEvent(&event) != 0)
    {
        TouchEvent touches;
        switch (event.type)
        {
            case SDL_QUIT:
                ApplyLifeCycleStep(application, LifeCycleStep::Terminate);
                break;
            case SDL_WINDOWEVENT:
            {
                WindowEventKind kind;
                switch (event.window.event)
                {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        kind = WindowEventKind::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        kind = WindowEventKind::FocusLost;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        kind = WindowEventKind::Minimized;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        kind = WindowEventKind::Restored;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        kind = WindowEventKind::Closed;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        m_Size = {double(event.window.data1), double(event.window.data2)};
                        application.ResizeScreen(m_Size);
                        continue;
                    default:
                        continue;
                }
                for (LifeCycleStep step : LifeCycleStepsForWindowEvent(kind))
                {
                    ApplyLifeCycleStep(application, step);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which != SDL_TOUCH_MOUSEID &&
                    m_Touches.Down(0, event.button.x, event.button.y, SdlSeconds(event.button.timestamp), touches))
                {
                    application.DeliverTouches(touches, kTouchBegan);
                }
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID &&
                    m_Touches.Move(0, event.motion.x, event.motion.y, SdlSeconds(event.motion.timestamp), touches))
                {
                    application.DeliverTouches(touches, kTouchMoved);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which != SDL_TOUCH_MOUSEID &&
                    m_Touches.Up(0, event.button.x, event.button.y, SdlSeconds(event.button.timestamp), touches))
                {
                    application.DeliverTouches(touches, kTouchEnded);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            {
                // Finger positions are fractions of the window.
                const int64_t id = int64_t(event.tfinger.fingerId) + 1;
                const double x = double(event.tfinger.x) * m_Size.width;
                const double y = double(event.tfinger.y) * m_Size.height;
                const double time = SdlSeconds(event.tfinger.timestamp);
                if (event.type == SDL_FINGERDOWN && m_Touches.Down(id, x, y, time, touches))
                {
                    application.DeliverTouches(touches, kTouchBegan);
                }
                else if (event.type == SDL_FINGERMOTION && m_Touches.Move(id, x, y, time, touches))
                {
                    application.DeliverTouches(touches, kTouchMoved);
                }
                else if (event.type == SDL_FINGERUP && m_Touches.Up(id, x, y, time, touches))
                {
                    application.DeliverTouches(touches, kTouchEnded);
                }
                break;
            }
            default:
                break;
        }
    }
    if (application.IsTerminated())
    {
        return false;
    }
    std::this_thread::sleep_until(m_Timer.NextBlank(VerticalBlankTimer::Clock::now()));
    return true;
}
} // namespace VorlaKit
