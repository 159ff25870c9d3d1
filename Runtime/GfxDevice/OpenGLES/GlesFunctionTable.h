#pragma once

// The GL types and enums only: every GL call goes through gGles.
#define GL_GLES_PROTOTYPES 0
// The extension header needs the core one first.
// clang-format off
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
// clang-format on

#include <cstdint>

struct GfxDeviceCaps;

// Renderer types the table is built for.
constexpr int kGlesRendererES20 = 8;
constexpr int kGlesRendererES30 = 11;

// Every GL ES function the device calls, in a fixed order; a missing function stays null and callers
// test it (or the capability derived from it) before use.
struct GlesFunctionTable
{
#define VORLA_GLES_ENTRY(index, name, type) type name;
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionList.inl"
#undef VORLA_GLES_ENTRY

    static constexpr int kEntryCount = 130;
    // The entry at an index of the fixed order, as an untyped pointer (null when missing).
    void* EntryAt(int index) const;
    void SetEntryAt(int index, void* function);
    // The function's name at an index of the fixed order (its OpenGL ES 3.0 core name).
    static const char* EntryName(int index);
};

// Extension functions with no place in the table.
struct GlesExtensionTable
{
    PFNGLPUSHGROUPMARKEREXTPROC glPushGroupMarkerEXT;
    PFNGLPOPGROUPMARKEREXTPROC glPopGroupMarkerEXT;
    PFNGLLABELOBJECTEXTPROC glLabelObjectEXT;
    PFNGLGETOBJECTLABELEXTPROC glGetObjectLabelEXT;
    // The IMG or EXT variant, chosen with the multisampling capabilities.
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC glFramebufferTexture2DMultisample;
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC glResolveMultisampleFramebufferAPPLE;
    PFNGLALPHAFUNCQCOMPROC glAlphaFuncQCOM;
    PFNGLDEBUGMESSAGECONTROLKHRPROC glDebugMessageControl;
    PFNGLDEBUGMESSAGECALLBACKKHRPROC glDebugMessageCallback;
    PFNGLQUERYCOUNTEREXTPROC glQueryCounter;
    PFNGLGETQUERYOBJECTUI64VEXTPROC glGetQueryObjectui64v;

    static constexpr int kEntryCount = 11;
};

// The process-wide records; used only by the thread that holds the GL context.
extern GlesFunctionTable gGles;
extern GlesExtensionTable gGlesExt;

// Address of the named function in the running process (the process image opened once), or null.
void* LookupGLEntryPoint(const char* name);

// For functions of an extension: the process image first, then the platform's extension lookup, but
// only when the current context advertises the extension. Null otherwise.
void* LookupGLExtensionEntryPoint(const char* name, const char* extension);

// Fills both records for the renderer type and probes the context into the capability record (all
// but the version limits, which device creation probes next); a context must be current. Installs the
// call filters last.
void InitGlesFunctionTable(int renderer, GfxDeviceCaps& caps);
