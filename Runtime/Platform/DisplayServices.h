#pragma once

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

// The number of displays the cameras may aim at. The camera module's `GetDisplayCount` and
// `GetDisplayRenderingSize` answer through these two; only display 0 renders on this platform, which
// the render manager's `IsDisplayActive` answers.
int GetDisplayServicesCount();
// The rendering size of display `index`; 0 x 0 for a display that does not exist.
void GetDisplayRenderingSize(int index, int* width, int* height);

// The main display's resolution request: logged as "Requesting Resolution: %ux%u\n" and handed to the
// screen manager (full screen, refresh rate unspecified).
void RequestMainDisplayResolution(int width, int height);
