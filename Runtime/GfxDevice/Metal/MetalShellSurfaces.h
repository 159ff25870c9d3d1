#pragma once

// The shell's Metal entries through the player's back-end interface: the frame start, the back
// buffer, binding the shell's targets, taking the frame's command buffer, the completion report and
// the present route. The surfaces themselves are not made here yet, so CreateColorSurface keeps the
// base's answer (none).

#include "Runtime/GfxDevice/ShellSurfaceBackend.h"

ShellSurfaceBackend& GetMetalShellSurfaces();
