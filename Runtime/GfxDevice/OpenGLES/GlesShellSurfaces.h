#pragma once

// The OpenGL ES back-end of the shell's rendering interface: surface records over the shell's GL
// textures and renderbuffers, its framebuffers in the device's cache, the back buffer, the
// framebuffer blit to the screen, the present route and the context questions.

class ShellSurfaceBackend;

// The process-wide back-end; the application installs it for both OpenGL ES interface values.
ShellSurfaceBackend& GetGlesShellSurfaces();
