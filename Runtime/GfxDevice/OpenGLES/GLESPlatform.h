#pragma once

// What the OpenGL ES device needs of the platform's GL context kit. The kit implements it; the player
// installs one at start-up and the GL tests install the headless one.
class GLESPlatform
{
public:
    virtual ~GLESPlatform() = default;

    // The shell's main context (opaque), or null when there is none yet.
    virtual void* GetMainContext() = 0;
    // Makes the rendering context current on the calling thread, creating it on first use.
    virtual bool MakeCurrent() = 0;
    // Leaves no context current on the calling thread.
    virtual void ClearCurrent() = 0;
    // The size of the surface the system framebuffer draws into.
    virtual void GetTargetSize(int& width, int& height) = 0;
    // Hands the finished frame over (shown in a window, or kept for read-back on an offscreen surface).
    virtual void Present() = 0;
    // The platform's extension-function lookup. It may answer a stub for any name, so callers ask it
    // only for functions of extensions the context advertises.
    virtual void* GetExtensionProcAddress(const char* name) = 0;
};

// The installed platform, or null. Not owned.
void SetGLESPlatform(GLESPlatform* platform);
GLESPlatform* GetGLESPlatform();
