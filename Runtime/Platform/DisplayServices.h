#pragma once

#include "Runtime/Camera/Screen/DisplayQueries.h"

struct RenderSurfaceBase;

// The shell's displays as the engine sees them: the shell's display manager installs these entries
// (a display is named by its platform screen, an opaque handle). Until it does, there is one display
// of the screen's surface size and no render buffers. Main thread.
struct DisplayServices
{
    int (*displayCount)() = nullptr;
    // The screen of display `index` (0 is the main screen), or null.
    void* (*screenAt)(int index) = nullptr;
    void* (*mainScreen)() = nullptr;
    void (*systemResolution)(void* screen, int* width, int* height) = nullptr;
    void (*renderBuffers)(void* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth) = nullptr;
    void (*setRenderingResolution)(void* screen, int width, int height) = nullptr;
};

DisplayServices& GetDisplayServices();

// GetDisplayCount, GetDisplayRenderingSize and IsDisplayActive (DisplayQueries.h) answer from these
// services once this library is linked.

// The main display's resolution request: logged as "Requesting Resolution: %ux%u\n" and handed to the
// screen manager (full screen, refresh rate unspecified).
void RequestMainDisplayResolution(int width, int height);
