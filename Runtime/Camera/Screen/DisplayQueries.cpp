#include "Runtime/Camera/Screen/DisplayQueries.h"

#include "Runtime/Camera/Screen/ScreenManager.h"

namespace
{
DisplayQueries g_DisplayQueries;
} // namespace

void SetDisplayQueries(const DisplayQueries& queries)
{
    g_DisplayQueries = queries;
}

int GetDisplayCount()
{
    return g_DisplayQueries.displayCount != nullptr ? g_DisplayQueries.displayCount() : 1;
}

void GetDisplayRenderingSize(int index, int* width, int* height)
{
    int w = 0;
    int h = 0;
    if (g_DisplayQueries.renderingSize != nullptr)
    {
        g_DisplayQueries.renderingSize(index, &w, &h);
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
