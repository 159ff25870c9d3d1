#pragma once

#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"

#include <memory>

// An OpenGL ES 3 context over EGL on Mesa's surfaceless platform, drawing into a pbuffer of the target
// size (RGBA 8888, depth 24 and stencil 8 unless left out); the pbuffer is the system framebuffer 0.
// Needs no display.
// The context can be made current or released on any thread, by one thread at a time.
class HeadlessGLContext final : public GLESPlatform
{
public:
    // Null, with an error reported, when no display, config, surface or context can be had. A caller
    // that only copies finished frames into framebuffer 0 leaves its depth and stencil out, which
    // spares the driver a buffer it would allocate and clear at the first make-current.
    static std::unique_ptr<HeadlessGLContext> Create(int width, int height, bool depthAndStencil = true);
    ~HeadlessGLContext() override;

    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    void* GetMainContext() override;
    bool MakeCurrent() override;
    void ClearCurrent() override;
    void GetTargetSize(int& width, int& height) override;
    // The frame stays in the pbuffer for read-back.
    void Present() override;
    void* GetExtensionProcAddress(const char* name) override;

private:
    HeadlessGLContext(void* display, void* surface, void* context, int width, int height);

    void* m_Display;
    void* m_Surface;
    void* m_Context;
    int m_Width;
    int m_Height;
};
