#include "Classes/ShellState.h"

namespace
{
ShellFlags g_ShellFlags;
ShellViewEngine g_ShellViewEngine;
RenderPluginDelegate* g_ShellRenderDelegate = nullptr;
} // namespace

ShellFlags& GetShellFlags()
{
    return g_ShellFlags;
}

ShellViewEngine& GetShellViewEngine()
{
    return g_ShellViewEngine;
}

RenderPluginDelegate* GetShellRenderDelegate()
{
    return g_ShellRenderDelegate;
}

void SetShellRenderDelegate(RenderPluginDelegate* delegate)
{
    g_ShellRenderDelegate = delegate;
}
