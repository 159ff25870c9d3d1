#pragma once

// The displays the cameras may aim at, and the one table through which the shell's displays reach
// the engine: the shell's display manager installs its entries (a display is named by its platform
// screen, an opaque handle). Until it does, there is one display of the screen manager's size and no
// render buffers. Main thread.

struct RenderSurfaceBase;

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

// The number of displays the cameras may aim at.
int GetDisplayCount();
// The rendering size of display `index`; 0 x 0 for a display that does not exist.
void GetDisplayRenderingSize(int index, int* width, int* height);
// Only display 0 renders on this platform: the answer is the negation of the display number.
bool IsDisplayActive(int display);
