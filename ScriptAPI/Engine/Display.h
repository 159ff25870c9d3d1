#pragma once

#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdint>

// VorlaEngine.Display: the script's list of connected displays, rebuilt by the native side when the
// displays change (each rebuild makes new objects, so a display taken earlier keeps its handle),
// with per-display sizes, render buffers and activation over the platform's internal calls.
namespace VorlaEngine
{
struct Vector3;

class Display : public Managed::ScriptObject
{
public:
    struct DisplaysUpdatedDelegate : Managed::Delegate
    {
    };

    // Registered as System.IntPtr.
    void* nativeDisplay;

    // Before the first report: one placeholder display with handle 0, which is also the main one.
    static Managed::ArrayOf<Display*>* displays;
    static Display* _mainDisplay;
    static DisplaysUpdatedDelegate* onDisplaysUpdated;

    static void Construct(Display* self);
    static void Construct(Display* self, void* handle);

    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate* value);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate* value);

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
    void Activate();
    void Activate(int32_t width, int32_t height, int32_t refreshRate);
    void SetParams(int32_t width, int32_t height, int32_t x, int32_t y);
    void SetRenderingResolution(int32_t w, int32_t h);
    // x and y are truncated toward zero; the answer is (x, y, display index) of the platform.
    static Vector3 RelativeMouseAt(const Vector3& inputMouseCoordinates);
    static Display* get_main();
    // The display list, after the class constructor has run.
    static Managed::ArrayOf<Display*>* GetDisplays();

    // Called by the native side. A null array raises System.NullReferenceException; an empty one
    // empties the list and raises System.IndexOutOfRangeException, keeping the main display.
    static void RecreateDisplayList(Managed::ArrayOf<void*>* nativeDisplay);
    static void FireDisplaysUpdated();

    // Internal calls.
    static void GetRenderingExtImpl(void* nativeDisplay, int32_t* w, int32_t* h);
    static void GetSystemExtImpl(void* nativeDisplay, int32_t* w, int32_t* h);
    static void GetRenderingBuffersImpl(void* nativeDisplay, RenderBuffer* color, RenderBuffer* depth);
    static void SetRenderingResolutionImpl(void* nativeDisplay, int32_t w, int32_t h);
    static void ActivateDisplayImpl(void* nativeDisplay, int32_t width, int32_t height, int32_t refreshRate);
    static void SetParamsImpl(void* nativeDisplay, int32_t width, int32_t height, int32_t x, int32_t y);
    static int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* rx, int32_t* ry);
};
} // namespace VorlaEngine
