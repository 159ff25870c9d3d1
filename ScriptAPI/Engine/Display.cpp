/*
 * Keeps the script's display list and forwards per-display queries and settings to internal calls,
 * each given the display's native handle. The list, the main display and the update event are
 * static fields set up by EnsureClassConstructed, which the static members that use them call
 * first. RecreateDisplayList wraps a new set of handles in new objects and replaces the list and
 * the main display; FireDisplaysUpdated is a separate step that calls the listeners. The instance
 * members need no static state and work from nativeDisplay alone.
 */
#include "ScriptAPI/Engine/Display.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
// These three stay null until EnsureClassConstructed runs. The registration below gives out their
// addresses, so they are the storage behind the script's static fields as well.
Managed::ArrayOf<Display*>* Display::displays = nullptr;
Display* Display::_mainDisplay = nullptr;
Display::DisplaysUpdatedDelegate* Display::onDisplaysUpdated = nullptr;

namespace
{
using DisplayArray = Managed::ArrayOf<Display*>;

// A type ending in & in these names is a by-reference parameter and matches a pointer in the
// function type given to Get further down; the order of the parameters must agree too.
constinit Managed::InternalCallSite
    s_RenderingExt("VorlaEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
constinit Managed::InternalCallSite
    s_SystemExt("VorlaEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
constinit Managed::InternalCallSite s_RenderingBuffers(
    "VorlaEngine.Display::GetRenderingBuffersImpl(System.IntPtr,VorlaEngine.RenderBuffer&,VorlaEngine.RenderBuffer&)");
constinit Managed::InternalCallSite s_SetRenderingResolution(
    "VorlaEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)");
constinit Managed::InternalCallSite
    s_ActivateDisplay("VorlaEngine.Display::ActivateDisplayImpl(System.IntPtr,System.Int32,System.Int32,System.Int32)");
constinit Managed::InternalCallSite s_SetParams(
    "VorlaEngine.Display::SetParamsImpl(System.IntPtr,System.Int32,System.Int32,System.Int32,System.Int32)");
constinit Managed::InternalCallSite s_RelativeMouseAt(
    "VorlaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");

bool g_ClassConstructed = false;

// The handle constructor is called here by hand, since NewObject is given nothing but the class.
Display* NewDisplay(void* handle)
{
    auto* display = reinterpret_cast<Display*>(Managed::NewObject(Managed::ClassOf<Display>()));
    Display::Construct(display, handle);
    return display;
}

// Takes the class of the elements, Display, and not that of the array.
DisplayArray* NewDisplayArray(int32_t length)
{
    return reinterpret_cast<DisplayArray*>(Managed::NewArray(Managed::ClassOf<Display>(), length));
}

// What the class constructor does, once, before the first member that reads a static field.
void EnsureClassConstructed()
{
    if (g_ClassConstructed)
    {
        return;
    }
    // Set before the work below, so a call that comes back here while the first list is being
    // built returns at once instead of building a second one.
    g_ClassConstructed = true;
    // The placeholder sits at index 0 and is the main display too: both refer to one object whose
    // handle is null.
    Display::displays = NewDisplayArray(1);
    (*Display::displays)[0] = NewDisplay(nullptr);
    Display::_mainDisplay = (*Display::displays)[0];
    Display::onDisplaysUpdated = nullptr;
}

// The delegate helpers return the base type. The cast is unchecked and keeps null as null, which
// FireDisplaysUpdated relies on to see that nobody listens.
Display::DisplaysUpdatedDelegate* AsDisplaysUpdated(Managed::Delegate* combined)
{
    return static_cast<Display::DisplaysUpdatedDelegate*>(combined);
}
} // namespace

void Display::Construct(Display* self)
{
    self->nativeDisplay = nullptr;
}

void Display::Construct(Display* self, void* handle)
{
    self->nativeDisplay = handle;
}

void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate* value)
{
    // Has to come first: the class constructor sets onDisplaysUpdated to null, so running it after
    // the combination would drop the listener just added.
    EnsureClassConstructed();
    onDisplaysUpdated = AsDisplaysUpdated(Managed::CombineDelegates(onDisplaysUpdated, value));
}

void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate* value)
{
    EnsureClassConstructed();
    onDisplaysUpdated = AsDisplaysUpdated(Managed::RemoveDelegate(onDisplaysUpdated, value));
}

int32_t Display::get_renderingWidth()
{
    // The internal call reports width and height together, and the half not asked for is dropped.
    // Both start at 0, so 0 is the answer should the call leave them unwritten. The three getters
    // that follow work the same way.
    int32_t w = 0;
    int32_t h = 0;
    GetRenderingExtImpl(nativeDisplay, &w, &h);
    return w;
}

int32_t Display::get_renderingHeight()
{
    int32_t w = 0;
    int32_t h = 0;
    GetRenderingExtImpl(nativeDisplay, &w, &h);
    return h;
}

int32_t Display::get_systemWidth()
{
    int32_t w = 0;
    int32_t h = 0;
    GetSystemExtImpl(nativeDisplay, &w, &h);
    return w;
}

int32_t Display::get_systemHeight()
{
    int32_t w = 0;
    int32_t h = 0;
    GetSystemExtImpl(nativeDisplay, &w, &h);
    return h;
}

RenderBuffer Display::get_colorBuffer()
{
    // The call fills color and depth as a pair, so both need storage even though one is returned.
    RenderBuffer color;
    RenderBuffer depth;
    GetRenderingBuffersImpl(nativeDisplay, &color, &depth);
    return color;
}

RenderBuffer Display::get_depthBuffer()
{
    RenderBuffer color;
    RenderBuffer depth;
    GetRenderingBuffersImpl(nativeDisplay, &color, &depth);
    return depth;
}

// Makes the same internal call as the sized overload, with width 0, height 0 and refresh rate 60.
void Display::Activate()
{
    ActivateDisplayImpl(nativeDisplay, 0, 0, 60);
}

void Display::Activate(int32_t width, int32_t height, int32_t refreshRate)
{
    ActivateDisplayImpl(nativeDisplay, width, height, refreshRate);
}

// Size comes before position here and in the internal call. All four are int32_t, so the compiler
// would not notice a swap.
void Display::SetParams(int32_t width, int32_t height, int32_t x, int32_t y)
{
    SetParamsImpl(nativeDisplay, width, height, x, y);
}

void Display::SetRenderingResolution(int32_t w, int32_t h)
{
    SetRenderingResolutionImpl(nativeDisplay, w, h);
}

// Needs no display object, and the input's z is not read. An input of (10.9, -3.7, 5) is sent as
// 10 and -3; if the call writes 10 and 3 and returns 1, the result is (10, 3, 1), with the display
// index in z.
Vector3 Display::RelativeMouseAt(const Vector3& inputMouseCoordinates)
{
    int32_t rx = 0;
    int32_t ry = 0;
    // The conversion truncates toward zero, as the script cast does.
    const int32_t display = RelativeMouseAtImpl(static_cast<int32_t>(inputMouseCoordinates.x),
                                                static_cast<int32_t>(inputMouseCoordinates.y), &rx, &ry);
    return {static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(display)};
}

Display* Display::get_main()
{
    EnsureClassConstructed();
    return _mainDisplay;
}

Managed::ArrayOf<Display*>* Display::GetDisplays()
{
    EnsureClassConstructed();
    return displays;
}

void Display::RecreateDisplayList(Managed::ArrayOf<void*>* nativeDisplay)
{
    // Runs even though the list is about to be replaced: otherwise the first later access would
    // run it and put the placeholder back over the real displays.
    EnsureClassConstructed();
    if (nativeDisplay == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const int32_t count = nativeDisplay->Length();
    // The new array is filled completely before it is published, so displays never refers to a
    // half-built list. The old array is not written to, and a script holding it still sees the old
    // objects.
    DisplayArray* list = NewDisplayArray(count);
    for (int32_t i = 0; i < count; ++i)
    {
        (*list)[i] = NewDisplay((*nativeDisplay)[i]);
    }
    displays = list;
    // Coming after the assignment, this leaves the new empty list in place and the main display as
    // it was, and it keeps the index below in range. With handles A and B the list has two
    // objects, and the one wrapping A becomes the main display.
    if (count == 0)
    {
        Managed::RaiseIndexOutOfRange();
    }
    _mainDisplay = (*displays)[0];
}

void Display::FireDisplaysUpdated()
{
    EnsureClassConstructed();
    // Null means no listener was added or all have been removed.
    if (onDisplaysUpdated != nullptr)
    {
        Managed::InvokeDelegate(onDisplaysUpdated, nullptr, 0);
    }
}

void Display::GetRenderingExtImpl(void* handle, int32_t* w, int32_t* h)
{
    s_RenderingExt.Get<void(void*, int32_t*, int32_t*)>()(handle, w, h);
}

void Display::GetSystemExtImpl(void* handle, int32_t* w, int32_t* h)
{
    s_SystemExt.Get<void(void*, int32_t*, int32_t*)>()(handle, w, h);
}

void Display::GetRenderingBuffersImpl(void* handle, RenderBuffer* color, RenderBuffer* depth)
{
    s_RenderingBuffers.Get<void(void*, RenderBuffer*, RenderBuffer*)>()(handle, color, depth);
}

void Display::SetRenderingResolutionImpl(void* handle, int32_t w, int32_t h)
{
    s_SetRenderingResolution.Get<void(void*, int32_t, int32_t)>()(handle, w, h);
}

void Display::ActivateDisplayImpl(void* handle, int32_t width, int32_t height, int32_t refreshRate)
{
    s_ActivateDisplay.Get<void(void*, int32_t, int32_t, int32_t)>()(handle, width, height, refreshRate);
}

void Display::SetParamsImpl(void* handle, int32_t width, int32_t height, int32_t x, int32_t y)
{
    s_SetParams.Get<void(void*, int32_t, int32_t, int32_t, int32_t)>()(handle, width, height, x, y);
}

int32_t Display::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    return s_RelativeMouseAt.Get<int32_t(int32_t, int32_t, int32_t*, int32_t*)>()(x, y, rx, ry);
}

namespace
{
using D = Display;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// RegisterDelegate is given only names, so the chained assignment ties the class to its C++ type
// by filling that type's ClassHolder. The empty list says the delegate takes no parameters.
Managed::Class* const s_DisplaysUpdatedDelegate = Managed::ClassHolder<D::DisplaysUpdatedDelegate>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "Display/DisplaysUpdatedDelegate", {});

// GetDisplays has no entry here, so it serves C++ callers; scripts read the displays field. The
// casts choose between overloads of Construct and Activate.
Managed::Class* const s_Display =
    Managed::ClassBuilder<D>(kEngineImage, "VorlaEngine", "Display")
        .Flags(Managed::kClassSealed)
        .Field<&D::nativeDisplay>("nativeDisplay", Managed::kFieldPrivate)
        .StaticField<DisplayArray*>("displays", &D::displays)
        .StaticField<D*>("_mainDisplay", &D::_mainDisplay, Managed::kFieldPrivate)
        .StaticField<D::DisplaysUpdatedDelegate*>("onDisplaysUpdated", &D::onDisplaysUpdated, Managed::kFieldPrivate)
        .Constructor<static_cast<void (*)(D*)>(&D::Construct)>()
        .Constructor<static_cast<void (*)(D*, void*)>(&D::Construct)>()
        .Method<&D::add_onDisplaysUpdated>("add_onDisplaysUpdated")
        .Method<&D::remove_onDisplaysUpdated>("remove_onDisplaysUpdated")
        .Method<&D::get_renderingWidth>("get_renderingWidth")
        .Method<&D::get_renderingHeight>("get_renderingHeight")
        .Method<&D::get_systemWidth>("get_systemWidth")
        .Method<&D::get_systemHeight>("get_systemHeight")
        .Method<&D::get_colorBuffer>("get_colorBuffer")
        .Method<&D::get_depthBuffer>("get_depthBuffer")
        .Method<static_cast<void (D::*)()>(&D::Activate)>("Activate")
        .Method<static_cast<void (D::*)(int32_t, int32_t, int32_t)>(&D::Activate)>("Activate")
        .Method<&D::SetParams>("SetParams")
        .Method<&D::SetRenderingResolution>("SetRenderingResolution")
        .Method<&D::RelativeMouseAt>("RelativeMouseAt")
        .Method<&D::get_main>("get_main")
        .Method<&D::RecreateDisplayList>("RecreateDisplayList", kPrivate)
        .Method<&D::FireDisplaysUpdated>("FireDisplaysUpdated", kPrivate)
        .Method<&D::GetRenderingExtImpl>("GetRenderingExtImpl", kPrivate)
        .Method<&D::GetSystemExtImpl>("GetSystemExtImpl", kPrivate)
        .Method<&D::GetRenderingBuffersImpl>("GetRenderingBuffersImpl", kPrivate)
        .Method<&D::SetRenderingResolutionImpl>("SetRenderingResolutionImpl", kPrivate)
        .Method<&D::ActivateDisplayImpl>("ActivateDisplayImpl", kPrivate)
        .Method<&D::SetParamsImpl>("SetParamsImpl", kPrivate)
        .Method<&D::RelativeMouseAtImpl>("RelativeMouseAtImpl", kPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
