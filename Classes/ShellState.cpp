#include "Classes/ShellState.h"

namespace
{
ShellFlags g_ShellFlags;
RenderPluginDelegate* g_ShellRenderDelegate = nullptr;
} // namespace

ShellFlags& GetShellFlags()
{
    return g_ShellFlags;
}

// Made on first use: modules fill their seams from static initialisers.
ShellViewEngine& GetShellViewEngine()
{
    static ShellViewEngine engine;
    return engine;
}

RenderPluginDelegate* GetShellRenderDelegate()
{
    return g_ShellRenderDelegate;
}

void SetShellRenderDelegate(RenderPluginDelegate* delegate)
{
    g_ShellRenderDelegate = delegate;
}
