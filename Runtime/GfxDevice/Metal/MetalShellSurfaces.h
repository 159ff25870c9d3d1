#pragma once

// The shell's Metal entries through the player's back-end interface: colour surfaces over the shell's
// textures, depth surfaces with a texture of their own, the frame start, the back buffer, binding
// the shell's targets, taking the frame's command buffer, the completion report and the present
// route.

#include "Runtime/GfxDevice/ShellSurfaceBackend.h"

ShellSurfaceBackend& GetMetalShellSurfaces();
