/*
 * Keeps a process-wide table that maps a context handle to the display and surface it is made
 * current with. Surface objects register their own contexts here, and shared contexts are entered
 * as they are created. Switching to a context, sharing it and releasing it start with a look-up in
 * that table. The mutex covers the table accesses; the EGL calls run outside it on values copied
 * from the entry.
 */
#include "Platform/GLContext/GLContextKit.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <EGL/egl.h>

#include <map>
#include <mutex>
#include <string>

namespace
{
struct KitContext
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    // Starts at 1, the reference of whoever made or registered the context.
    int references = 1;
    bool madeByKit = false;
};

std::mutex gKitMutex;
std::map<void*, KitContext> gKitContexts;

void ReportKitError(const char* what)
{
    ErrorString((std::string("GL context: ") + what + " (EGL error " + std::to_string(eglGetError()) + ")").c_str());
}
} // namespace

void* GLKitCurrentContext()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

bool GLKitSetCurrentContext(void* context)
{
    // Unbinding needs a display, which is taken from the current context. With no current display
    // nothing is bound, so that counts as success.
    if (context == nullptr)
    {
        EGLDisplay display = eglGetCurrentDisplay();
        return display == EGL_NO_DISPLAY || eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    KitContext entry;
    {
        std::lock_guard<std::mutex> lock(gKitMutex);
        auto found = gKitContexts.find(context);
        if (found == gKitContexts.end())
        {
            ErrorString("GL context: the context to make current is not the kit's");
            return false;
        }
        entry = found->second;
    }
    // A shared context has no surface in its entry, so it is bound with EGL_NO_SURFACE, which
    // needs a driver that supports surfaceless contexts.
    if (!eglMakeCurrent(entry.display, entry.surface, entry.surface, context))
    {
        ReportKitError("eglMakeCurrent failed");
        return false;
    }
    return true;
}

void* GLKitCreateSharedContext(void* context)
{
    EGLDisplay display = EGL_NO_DISPLAY;
    {
        std::lock_guard<std::mutex> lock(gKitMutex);
        auto found = gKitContexts.find(context);
        if (found == gKitContexts.end())
        {
            ErrorString("GL context: a shared context needs one of the kit's contexts");
            return nullptr;
        }
        display = found->second.display;
    }
    EGLint configId = 0;
    EGLint version = 3;
    eglQueryContext(display, context, EGL_CONFIG_ID, &configId);
    eglQueryContext(display, context, EGL_CONTEXT_CLIENT_VERSION, &version);
    // With EGL_CONFIG_ID given, EGL ignores the other attributes, so the parent's own config is
    // the one match.
    const EGLint configAttribs[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
    {
        ReportKitError("no config for a shared context");
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, version, EGL_NONE};
    EGLContext shared = eglCreateContext(display, config, context, contextAttribs);
    if (shared == EGL_NO_CONTEXT)
    {
        ReportKitError("eglCreateContext of a shared context failed");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gKitMutex);
    // The entry's defaults do the rest: no surface, and one reference that the caller gives back
    // with GLKitReleaseContext.
    KitContext& entry = gKitContexts[shared];
    entry.display = display;
    entry.madeByKit = true;
    return shared;
}

void GLKitRetainContext(void* context)
{
    std::lock_guard<std::mutex> lock(gKitMutex);
    auto found = gKitContexts.find(context);
    if (found != gKitContexts.end())
    {
        ++found->second.references;
    }
}

void GLKitReleaseContext(void* context)
{
    KitContext entry;
    {
        std::lock_guard<std::mutex> lock(gKitMutex);
        auto found = gKitContexts.find(context);
        // After a create and one retain the count is 2: the first release leaves 1 and returns
        // here, the second reaches 0 and goes on to destroy the context.
        if (found == gKitContexts.end() || --found->second.references > 0)
        {
            return;
        }
        entry = found->second;
        if (!entry.madeByKit)
        {
            // Its surface object destroys it and unregisters it.
            ++found->second.references;
            return;
        }
        // Erased before it is destroyed, so that no other thread can look up a handle that is
        // going away.
        gKitContexts.erase(found);
    }
    if (eglGetCurrentContext() == context)
    {
        eglMakeCurrent(entry.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(entry.display, context);
}

void GLKitRegisterContext(void* context, void* display, void* surface)
{
    std::lock_guard<std::mutex> lock(gKitMutex);
    KitContext& entry = gKitContexts[context];
    entry.display = display;
    entry.surface = surface;
}

// Drops the entry whatever its count; a later release of the handle finds nothing and returns.
void GLKitUnregisterContext(void* context)
{
    std::lock_guard<std::mutex> lock(gKitMutex);
    gKitContexts.erase(context);
}
