/*
 * Answers questions about displays from a table of function pointers, and falls back to a single
 * display of the screen manager's size while the entries are null.
 */
#include "Runtime/Camera/Screen/DisplayQueries.h"

#include "Runtime/Camera/Screen/ScreenManager.h"

namespace
{
DisplayServices g_DisplayServices;
} // namespace

DisplayServices& GetDisplayServices()
{
    return g_DisplayServices;
}

int GetDisplayCount()
{
    return g_DisplayServices.displayCount != nullptr ? g_DisplayServices.displayCount() : 1;
}

void GetDisplayRenderingSize(int index, int* width, int* height)
{
    int w = 0;
    int h = 0;
    // Once both entries are set the screen manager is no longer asked, so an index without a
    // screen gives 0 x 0, even index 0.
    if (g_DisplayServices.screenAt != nullptr && g_DisplayServices.systemResolution != nullptr)
    {
        if (void* screen = g_DisplayServices.screenAt(index))
        {
            g_DisplayServices.systemResolution(screen, &w, &h);
        }
    }
    else if (ScreenManager* screen = GetScreenManagerPtr(); index == 0 && screen != nullptr)
    {
        w = screen->GetWidth();
        h = screen->GetHeight();
    }
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }
}

bool IsDisplayActive(int display)
{
    return !display;
}
