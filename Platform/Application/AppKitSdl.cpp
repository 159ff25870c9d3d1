// The windowed backend's SDL side.
#include "Platform/Application/AppKitSdlLibrary.h"
#include "Platform/Application/AppKitWindowed.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <cstring>
#include <string>
#include <thread>

namespace VorlaKit
{
namespace
{
// The window's OpenGL ES 3 context; SDL is told to make it over EGL, as the offscreen kit does.
class SdlWindowGLES final : public GLESPlatform
{
public:
    // All three handles are borrowed: WindowedBackend::Impl owns them and destroys this object
    // before the context and the window go.
    SdlWindowGLES(SDL_Window* window, SDL_GLContext context, void* eglContext)
        : m_Window(window)
        , m_Context(context)
        , m_EGLContext(eglContext)
    {
    }

    // The EGL context, not the SDL_GLContext that the other methods hand to SDL.
    void* GetMainContext() override { return m_EGLContext; }

    // SDL answers 0 for success and a negative number for failure, hence the comparison.
    bool MakeCurrent() override { return Sdl().glMakeCurrent(m_Window, m_Context) == 0; }

    // A null context releases whichever one is current on the calling thread; the window itself is
    // untouched.
    void ClearCurrent() override { Sdl().glMakeCurrent(m_Window, nullptr); }

    // The size is in drawable pixels, which can exceed the window's own size on a high-density
    // display.
    void GetTargetSize(int& width, int& height) override { Sdl().glGetDrawableSize(m_Window, &width, &height); }

    // The swap interval is set to 0 in Create, so this asks for no wait on the display; PumpEvents
    // does the pacing.
    void Present() override { Sdl().glSwapWindow(m_Window); }

    void* GetExtensionProcAddress(const char* name) override { return Sdl().glGetProcAddress(name); }

private:
    SDL_Window* m_Window;
    SDL_GLContext m_Context;
    void* m_EGLContext;
};

// SDL stamps events in whole milliseconds while the router takes seconds. The cast comes before
// the division to keep the fraction: 1500 becomes 1.5, not 1.
double SdlSeconds(Uint32 milliseconds)
{
    return double(milliseconds) / 1000.0;
}

// The engine's key codes of SDL's keys that are not their own character.
struct SdlKeyEntry
{
    // The layout-dependent key symbol, not the physical scancode.
    SDL_Keycode sdl;
    int32_t key;
};

// Searched from front to back by KeyCodeForSdlKey after the printable range is handled, so the
// order is free but each SDL key should appear once. Delete has to be listed because 127 lies just
// outside that range. The engine's codes are fixed numbers shared with other code: AppKitText.cpp,
// for one, tests for 8, 13, 27 and 271.
constexpr SdlKeyEntry kSdlKeys[] = {
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},           {SDLK_CLEAR, 12},       {SDLK_RETURN, 13},
    {SDLK_PAUSE, 19},         {SDLK_ESCAPE, 27},       {SDLK_DELETE, 127},     {SDLK_KP_0, 256},
    {SDLK_KP_1, 257},         {SDLK_KP_2, 258},        {SDLK_KP_3, 259},       {SDLK_KP_4, 260},
    {SDLK_KP_5, 261},         {SDLK_KP_6, 262},        {SDLK_KP_7, 263},       {SDLK_KP_8, 264},
    {SDLK_KP_9, 265},         {SDLK_KP_PERIOD, 266},   {SDLK_KP_DIVIDE, 267},  {SDLK_KP_MULTIPLY, 268},
    {SDLK_KP_MINUS, 269},     {SDLK_KP_PLUS, 270},     {SDLK_KP_ENTER, 271},   {SDLK_KP_EQUALS, 272},
    {SDLK_UP, 273},           {SDLK_DOWN, 274},        {SDLK_RIGHT, 275},      {SDLK_LEFT, 276},
    {SDLK_INSERT, 277},       {SDLK_HOME, 278},        {SDLK_END, 279},        {SDLK_PAGEUP, 280},
    {SDLK_PAGEDOWN, 281},     {SDLK_F1, 282},          {SDLK_F2, 283},         {SDLK_F3, 284},
    {SDLK_F4, 285},           {SDLK_F5, 286},          {SDLK_F6, 287},         {SDLK_F7, 288},
    {SDLK_F8, 289},           {SDLK_F9, 290},          {SDLK_F10, 291},        {SDLK_F11, 292},
    {SDLK_F12, 293},          {SDLK_F13, 294},         {SDLK_F14, 295},        {SDLK_F15, 296},
    {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301},    {SDLK_SCROLLLOCK, 302}, {SDLK_RSHIFT, 303},
    {SDLK_LSHIFT, 304},       {SDLK_RCTRL, 305},       {SDLK_LCTRL, 306},      {SDLK_RALT, 307},
    {SDLK_LALT, 308},         {SDLK_RGUI, 309},        {SDLK_LGUI, 310},       {SDLK_MODE, 313},
    {SDLK_HELP, 315},         {SDLK_PRINTSCREEN, 316}, {SDLK_SYSREQ, 317},     {SDLK_MENU, 319},
};
} // namespace

// Answers 0 for a key the engine has no code for, and the event pump drops such keys. Keypad
// digits stay apart from the digit row: SDLK_1 is returned as 49, while SDLK_KP_1 is found in the
// table as 257.
int32_t KeyCodeForSdlKey(int32_t sdlKey)
{
    // Printable keys are their own lower-case character in both.
    if (sdlKey >= 32 && sdlKey < 127)
    {
        // Capitals are folded to small letters, so 'A' (65) becomes 65 - 65 + 97 = 97, the code of
        // 'a'.
        return sdlKey >= 'A' && sdlKey <= 'Z' ? sdlKey - 'A' + 'a' : sdlKey;
    }
    for (const SdlKeyEntry& entry : kSdlKeys)
    {
        if (entry.sdl == sdlKey)
        {
            return entry.key;
        }
    }
    return 0;
}

// Takes an engine key code, not an SDL one. Printable codes are their own character, so 97 gives
// 'a'; Return (13), Delete (127) and the codes from 256 up give 0, meaning no character. Shift
// plays no part here: text as typed arrives through SDL_TEXTINPUT.
uint32_t KeyCharacter(int32_t key)
{
    return key >= 32 && key < 127 ? uint32_t(key) : 0;
}

// Owns the window's SDL objects and one reference on SDL's video subsystem. Create makes it only
// after initSubSystem has succeeded, so the quit in the destructor has a matching init.
struct WindowedBackend::Impl
{
    // The handles stay null until Create gets that far, which lets the destructor clean up after a
    // start that failed half way.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<SdlWindowGLES> gles;
    // SDL makes the context over EGL (forced above): these are its objects.
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    // Like the display and the context, borrowed from SDL: the destructor never passes these to
    // EGL, since deleting the SDL context and window disposes of them.
    EGLSurface eglSurface = EGL_NO_SURFACE;
    EGLContext eglContext = EGL_NO_CONTEXT;

    ~Impl()
    {
        // Teardown runs in reverse order of creation: first the wrapper that borrows the handles,
        // then the context, then the window it draws to, and the video subsystem last because the
        // other calls need it.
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

// Each failure returns null with the reason in `error`. Once `impl` exists, an early return also
// undoes all that was built so far, through its destructor. The context is left current on the
// calling thread when this succeeds.
std::unique_ptr<WindowedBackend> WindowedBackend::Create(Size size, const char* title, std::string& error,
                                                         bool fullScreen)
{
    // This has to come before the first use of Sdl(), whose function pointers are null until the
    // library is loaded.
    if (LoadSdlLibrary(error) == nullptr)
    {
        return nullptr;
    }
    // Hints go in before the video subsystem starts and before there is a window. Without this one
    // SDL may make the context through GLX on X11, and the EGL check further down would then
    // refuse it.
    Sdl().setHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Our mouse-to-touch mapping and the fingers' own touches: neither is synthesised from the other.
    Sdl().setHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Sdl().setHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Nothing needs undoing if this fails, as `impl` is not made yet.
    if (Sdl().initSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = Sdl().getError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before createWindow. They ask for OpenGL ES 3.0 with 8 bits per colour channel, 24 for
    // depth and 8 for stencil.
    Sdl().glSetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    Sdl().glSetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().glSetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    Sdl().glSetAttribute(SDL_GL_RED_SIZE, 8);
    Sdl().glSetAttribute(SDL_GL_GREEN_SIZE, 8);
    Sdl().glSetAttribute(SDL_GL_BLUE_SIZE, 8);
    Sdl().glSetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Sdl().glSetAttribute(SDL_GL_STENCIL_SIZE, 8);
    impl->window =
        Sdl().createWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width), int(size.height),
                           SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (fullScreen ? Uint32(SDL_WINDOW_FULLSCREEN) : 0u));
    if (impl->window == nullptr)
    {
        // The message is copied into `error` before `impl` is destroyed on return; the cleanup
        // makes more SDL calls, which could replace SDL's own text.
        error = Sdl().getError();
        return nullptr;
    }
    impl->context = Sdl().glCreateContext(impl->window);
    if (impl->context == nullptr)
    {
        error = Sdl().getError();
        return nullptr;
    }
    // The eglGetCurrent calls below only see what is current on this thread, so the context must
    // be bound before them.
    if (Sdl().glMakeCurrent(impl->window, impl->context) != 0)
    {
        error = Sdl().getError();
        return nullptr;
    }
    // A full-screen window need not get the size asked for. If 1280 by 720 was requested and the
    // drawable is 1920 by 1080, the backend starts with 1920 by 1080; a zero answer keeps the
    // requested size.
    if (fullScreen)
    {
        int width = 0;
        int height = 0;
        Sdl().glGetDrawableSize(impl->window, &width, &height);
        if (width > 0 && height > 0)
        {
            size = {double(width), double(height)};
        }
    }
    impl->eglDisplay = eglGetCurrentDisplay();
    impl->eglSurface = eglGetCurrentSurface(EGL_DRAW);
    impl->eglContext = eglGetCurrentContext();
    // No current EGL context means that SDL used another way to make it, and then there would be
    // no EGL objects for GetEGLObjects to hand out.
    if (impl->eglContext == EGL_NO_CONTEXT)
    {
        error = "the window's GL context is not an EGL one";
        return nullptr;
    }
    // Text input stays on for the whole run; a first responder only changes where its events go.
    Sdl().startTextInput();
    // The display link paces frames, not the swap.
    Sdl().glSetSwapInterval(0);
    // Made last, when all three handles it borrows are known.
    impl->gles = std::make_unique<SdlWindowGLES>(impl->window, impl->context, impl->eglContext);
    return std::unique_ptr<WindowedBackend>(new WindowedBackend(std::move(impl), size));
}

WindowedBackend::WindowedBackend(std::unique_ptr<Impl> impl, Size size)
    : m_Impl(std::move(impl))
    , m_Size(size)
{
}

// Defaulted here, where Impl is a complete type, because deleting it through a unique_ptr needs
// its full definition.
WindowedBackend::~WindowedBackend() = default;

// The reference lives as long as this backend.
GLESPlatform& WindowedBackend::GetGLESPlatform()
{
    return *m_Impl->gles;
}

// The caller borrows these handles; they go stale when the backend is destroyed.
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

void WindowedBackend::SetCursor(bool visible, bool locked)
{
    // Applied on change only: relative mode re-centres the pointer each time it is switched on.
    if (m_CursorApplied && visible == m_CursorVisible && locked == m_CursorLocked)
    {
        return;
    }
    // Remembered before SDL is called and without looking at its answer, so a switch that SDL
    // refuses is not tried again until a different state is asked for.
    m_CursorApplied = true;
    m_CursorVisible = visible;
    m_CursorLocked = locked;
    Sdl().showCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    Sdl().setRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

// One turn of the main loop: handle all waiting events, then sleep until the next blank. False
// tells the caller that the application has terminated, and in that case there is no sleep first.
bool WindowedBackend::PumpEvents(Application& application)
{
    // Passes m_Size by reference, so a resize seen while draining updates the backend's own size.
    PumpSdlEvents(application, m_Size);
    if (application.IsTerminated())
    {
        return false;
    }
    std::this_thread::sleep_until(m_Timer.NextBlank(VerticalBlankTimer::Clock::now()));
    return true;
}

// Empties SDL's queue and passes each event on to the router, the life cycle or the controllers.
// `windowSize` is read and written: a resize stores the new size, and finger events later in the
// same drain are scaled by it.
void PumpSdlEvents(Application& application, Size& windowSize)
{
    PointerRouter& router = application.GetBackend().GetPointerRouter();
    SDL_Event event;
    while (Sdl().pollEvent(&event) != 0)
    {
        switch (event.type)
        {
            case SDL_QUIT:
                // The drain goes on after this; PumpEvents looks at IsTerminated once the queue is
                // empty.
                ApplyLifeCycleStep(application, LifeCycleStep::Terminate);
                break;
            case SDL_WINDOWEVENT:
            {
                // Left unset here, so each case below must either assign it or leave by
                // `continue`, which moves on to the next event and skips the life cycle steps.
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
                        // For this event data1 is the new width and data2 the new height.
                        windowSize = {double(event.window.data1), double(event.window.data2)};
                        application.ResizeScreen(windowSize);
                        continue;
                    default:
                        continue;
                }
                // One window event can stand for several steps, which are applied in the order the
                // list gives.
                for (LifeCycleStep step : LifeCycleStepsForWindowEvent(kind))
                {
                    ApplyLifeCycleStep(application, step);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            {
                // SDL numbers the left, middle and right buttons 1, 2 and 3.
                const int32_t button = event.button.button == SDL_BUTTON_LEFT     ? 0
                                       : event.button.button == SDL_BUTTON_RIGHT  ? 1
                                       : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                                  : -1;
                // Side buttons map to -1 and are dropped. Events marked SDL_TOUCH_MOUSEID were
                // made by SDL from a touch, and the finger cases already report that touch;
                // SdlEventPump::Create does not set the hint that turns them off.
                if (event.button.which != SDL_TOUCH_MOUSEID && button >= 0)
                {
                    router.MouseButton(application, button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                                       event.button.y, SdlSeconds(event.button.timestamp), event.button.clicks);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID)
                {
                    router.MouseMotion(application, event.motion.x, event.motion.y, SdlSeconds(event.motion.timestamp));
                }
                break;
            case SDL_MOUSEWHEEL:
                if (event.wheel.which != SDL_TOUCH_MOUSEID)
                {
                    // With flipped ("natural") scrolling SDL reports both axes negated. Undoing
                    // that gives the router one sign convention: a flipped y of -1 arrives as 1.
                    const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
                    router.Wheel(flip * event.wheel.x, flip * event.wheel.y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            {
                // A held key's repeats are no new presses.
                const int32_t key = KeyCodeForSdlKey(int32_t(event.key.keysym.sym));
                // Releases carry a repeat of 0, so they pass this test and each press gets its
                // matching key up.
                if (event.key.repeat == 0 && key != 0)
                {
                    router.Key(application, key, event.type == SDL_KEYDOWN, KeyCharacter(key),
                               SdlSeconds(event.key.timestamp));
                }
                break;
            }
            case SDL_TEXTINPUT:
                // The text sits in a fixed array inside the event, so strnlen keeps the length
                // within it. The view is good only during this call, as the next poll overwrites
                // `event`.
                router.Text(std::string_view(event.text.text, strnlen(event.text.text, sizeof(event.text.text))));
                break;
            case SDL_TEXTEDITING:
                // The composition so far, not yet committed; an empty string means there is none
                // now.
                router.EditingText(
                    std::string_view(event.edit.text, strnlen(event.edit.text, sizeof(event.edit.text))));
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                // This loop takes every event off the queue, so a controller press not handed over
                // here would be lost to the controller code.
                NoteControllerButtonDown(event.cbutton.which, event.cbutton.button);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            {
                // Finger positions are fractions of the window.
                const int32_t phase = event.type == SDL_FINGERDOWN     ? kTouchBegan
                                      : event.type == SDL_FINGERMOTION ? kTouchMoved
                                                                       : kTouchEnded;
                // Fractions times the window size give window positions: x of 0.25 in a window 800
                // wide is 200. The touch device and finger ids go along together, since a finger
                // id is told apart within its device.
                router.Finger(application, int64_t(event.tfinger.touchId), int64_t(event.tfinger.fingerId), phase,
                              double(event.tfinger.x) * windowSize.width, double(event.tfinger.y) * windowSize.height,
                              SdlSeconds(event.tfinger.timestamp));
                break;
            }
            default:
                break;
        }
    }
}

// Holds only a reference on the video subsystem. SDL counts init and quit calls, so releasing this
// one leaves a subsystem that a window also started running.
struct SdlEventPump::Impl
{
    ~Impl() { Sdl().quitSubSystem(SDL_INIT_VIDEO); }
};

// Starts SDL's event handling without making a window or a context. Impl is made after
// initSubSystem succeeds, so a failed start does not quit what it never began.
std::unique_ptr<SdlEventPump> SdlEventPump::Create(std::string& error)
{
    if (LoadSdlLibrary(error) == nullptr)
    {
        return nullptr;
    }
    if (Sdl().initSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = Sdl().getError();
        return nullptr;
    }
    // Text input stays on for the whole run, as the window's does.
    Sdl().startTextInput();
    return std::unique_ptr<SdlEventPump>(new SdlEventPump(std::make_unique<Impl>()));
}

SdlEventPump::SdlEventPump(std::unique_ptr<Impl> impl)
    : m_Impl(std::move(impl))
{
}

SdlEventPump::~SdlEventPump() = default;

// `sdlEvent` must point to a whole SDL_Event, since sizeof(SDL_Event) bytes are read whatever its
// type. True means the event was queued: SDL answers 1 for that, 0 when an event filter dropped it
// and a negative number on error.
bool SdlEventPump::Push(const void* sdlEvent)
{
    SDL_Event copy;
    // A copy, because pushEvent takes a non-const pointer and the caller's event is const.
    std::memcpy(&copy, sdlEvent, sizeof(copy));
    return Sdl().pushEvent(&copy) == 1;
}

} // namespace VorlaKit
