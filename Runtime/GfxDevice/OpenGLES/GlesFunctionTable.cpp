#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/GlesDebugLabels.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>

void* GlesLibraryAnchor();

GlesFunctionTable gGles;
GlesExtensionTable gGlesExt;

static_assert(sizeof(GlesFunctionTable) == GlesFunctionTable::kEntryCount * sizeof(void*));
static_assert(sizeof(GlesExtensionTable) == GlesExtensionTable::kEntryCount * sizeof(void*));

namespace
{
constexpr const char* kEntryNames[GlesFunctionTable::kEntryCount] = {
#define VORLA_GLES_ENTRY(index, name, type) #name,
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionList.inl"
#undef VORLA_GLES_ENTRY
};

constexpr int kLastES20Core = 93;
constexpr int kFirstES30 = 95;
// ES 3.0 drivers report more attributes than the device's vertex layouts ever use.
constexpr int32_t kMaxVertexAttribs = 11;

void* gProcessImage = nullptr;
std::once_flag gProcessImageOnce;

template <class F>
void Assign(F& entry, void* function)
{
    entry = reinterpret_cast<F>(function);
}

void LookupEntryRange(int first, int last)
{
    for (int i = first; i <= last; ++i)
    {
        gGles.SetEntryAt(i, LookupGLEntryPoint(kEntryNames[i]));
    }
}

void InitGlesExtensionEntries()
{
    Assign(gGlesExt.glPushGroupMarkerEXT, LookupGLExtensionEntryPoint("glPushGroupMarkerEXT", "GL_EXT_debug_marker"));
    Assign(gGlesExt.glPopGroupMarkerEXT, LookupGLExtensionEntryPoint("glPopGroupMarkerEXT", "GL_EXT_debug_marker"));
    Assign(gGlesExt.glLabelObjectEXT, LookupGLExtensionEntryPoint("glLabelObjectEXT", "GL_EXT_debug_label"));
    Assign(gGlesExt.glGetObjectLabelEXT, LookupGLExtensionEntryPoint("glGetObjectLabelEXT", "GL_EXT_debug_label"));
    Assign(gGlesExt.glAlphaFuncQCOM, LookupGLExtensionEntryPoint("glAlphaFuncQCOM", "GL_QCOM_alpha_test"));

    Assign(gGlesExt.glDebugMessageControl, LookupGLExtensionEntryPoint("glDebugMessageControlKHR", "GL_KHR_debug"));
    Assign(gGlesExt.glDebugMessageCallback, LookupGLExtensionEntryPoint("glDebugMessageCallbackKHR", "GL_KHR_debug"));
    if (gGlesExt.glDebugMessageControl == nullptr && gGlesExt.glDebugMessageCallback == nullptr)
    {
        // The core names of newer contexts.
        Assign(gGlesExt.glDebugMessageControl, LookupGLEntryPoint("glDebugMessageControl"));
        Assign(gGlesExt.glDebugMessageCallback, LookupGLEntryPoint("glDebugMessageCallback"));
    }

    // The counter and its 64-bit read are decided independently.
    Assign(gGlesExt.glQueryCounter, LookupGLExtensionEntryPoint("glQueryCounterEXT", "GL_EXT_disjoint_timer_query"));
    if (gGlesExt.glQueryCounter == nullptr)
    {
        Assign(gGlesExt.glQueryCounter, LookupGLExtensionEntryPoint("glQueryCounterNV", "GL_NV_timer_query"));
    }
    Assign(gGlesExt.glGetQueryObjectui64v,
           LookupGLExtensionEntryPoint("glGetQueryObjectui64vEXT", "GL_EXT_disjoint_timer_query"));
    if (gGlesExt.glGetQueryObjectui64v == nullptr)
    {
        Assign(gGlesExt.glGetQueryObjectui64v,
               LookupGLExtensionEntryPoint("glGetQueryObjectui64vNV", "GL_NV_timer_query"));
    }
}

// The ES 2.0 extension functions of entries 94 to 108 and 125 to 129, each with the extension that
// offers it. The multisampled renderbuffer storage (entry 106) is chosen with the multisampling
// capabilities, not here.
struct ExtensionEntry
{
    int index;
    const char* name;
    const char* extension;
};

constexpr ExtensionEntry kExtensionEntries20[] = {
    {94, "glMapBufferOES", "GL_OES_mapbuffer"},
    {95, "glReadBufferNV", "GL_NV_read_buffer"},
    {96, "glTexImage3DOES", "GL_OES_texture_3D"},
    {97, "glTexSubImage3DOES", "GL_OES_texture_3D"},
    {98, "glGenQueriesEXT", "GL_EXT_occlusion_query_boolean"},
    {99, "glDeleteQueriesEXT", "GL_EXT_occlusion_query_boolean"},
    {100, "glBeginQueryEXT", "GL_EXT_occlusion_query_boolean"},
    {101, "glEndQueryEXT", "GL_EXT_occlusion_query_boolean"},
    {102, "glGetQueryObjectuivEXT", "GL_EXT_occlusion_query_boolean"},
    {103, "glUnmapBufferOES", "GL_OES_mapbuffer"},
    {104, "glDrawBuffersNV", "GL_NV_draw_buffers"},
    {105, "glBlitFramebufferNV", "GL_NV_framebuffer_blit"},
    {107, "glMapBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {108, "glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {125, "glGetProgramBinaryOES", "GL_OES_get_program_binary"},
    {126, "glProgramBinaryOES", "GL_OES_get_program_binary"},
    {127, "glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer"},
    {128, "glTexStorage2DEXT", "GL_EXT_texture_storage"},
    {129, "glTexStorage3DEXT", "GL_EXT_texture_storage"},
};

void LookupExtensionEntries20()
{
    for (const ExtensionEntry& entry : kExtensionEntries20)
    {
        void* function = LookupGLExtensionEntryPoint(entry.name, entry.extension);
        // The query functions come with the timer-query extension as well.
        if (function == nullptr && entry.index >= 98 && entry.index <= 102)
        {
            function = LookupGLExtensionEntryPoint(entry.name, "GL_EXT_disjoint_timer_query");
        }
        gGles.SetEntryAt(entry.index, function);
    }
    if (gGles.glDrawBuffers == nullptr)
    {
        gGles.glDrawBuffers = reinterpret_cast<PFNGLDRAWBUFFERSPROC>(LookupGLEntryPoint("glDrawBuffers"));
    }
}
} // namespace

void* GlesFunctionTable::EntryAt(int index) const
{
    void* function = nullptr;
    std::memcpy(&function, reinterpret_cast<const char*>(this) + index * sizeof(void*), sizeof(void*));
    return function;
}

void GlesFunctionTable::SetEntryAt(int index, void* function)
{
    std::memcpy(reinterpret_cast<char*>(this) + index * sizeof(void*), &function, sizeof(void*));
}

void* LookupGLEntryPoint(const char* name)
{
    std::call_once(gProcessImageOnce,
                   []
                   {
                       // Referencing the anchor keeps the GL ES library linked, so the process image holds its
                       // functions.
                       (void)GlesLibraryAnchor();
                       gProcessImage = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
                   });
    if (gProcessImage == nullptr || name == nullptr)
    {
        return nullptr;
    }
    return dlsym(gProcessImage, name);
}

bool HasGLExtension(const char* extension)
{
    if (gGles.glGetString == nullptr || extension == nullptr || extension[0] == '\0')
    {
        return false;
    }
    const char* list = reinterpret_cast<const char*>(gGles.glGetString(GL_EXTENSIONS));
    if (list == nullptr)
    {
        return false;
    }
    const size_t length = std::strlen(extension);
    for (const char* at = std::strstr(list, extension); at != nullptr; at = std::strstr(at + 1, extension))
    {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
        {
            return true;
        }
    }
    return false;
}

void* LookupGLExtensionEntryPoint(const char* name, const char* extension)
{
    if (void* function = LookupGLEntryPoint(name))
    {
        return function;
    }
    // The platform's lookup answers a stub for any name under a GL dispatch layer; a stub for a function
    // the driver lacks would be called, so it is asked only for advertised extensions.
    GLESPlatform* platform = GetGLESPlatform();
    if (platform == nullptr || !HasGLExtension(extension))
    {
        return nullptr;
    }
    return platform->GetExtensionProcAddress(name);
}

void InitGlesFunctionTable30()
{
    LookupEntryRange(kFirstES30, GlesFunctionTable::kEntryCount - 1);
}

void InitGlesFunctionTable(int renderer, GlesTableCaps& caps)
{
    RemoveApiFilters();
    gGles = GlesFunctionTable{};
    gGlesExt = GlesExtensionTable{};
    LookupEntryRange(0, kLastES20Core);
    InitGlesExtensionEntries();

    caps.hasDebugLabels = HasGLExtension("GL_EXT_debug_label") && gGlesExt.glLabelObjectEXT != nullptr &&
                          gGlesExt.glGetObjectLabelEXT != nullptr;
    GLint attribs = 0;
    if (gGles.glGetIntegerv != nullptr)
    {
        gGles.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
    }
    caps.maxVertexAttribs = std::max<GLint>(attribs, 0);
    if (renderer == kGlesRendererES30)
    {
        caps.maxVertexAttribs = std::min(caps.maxVertexAttribs, kMaxVertexAttribs);
    }
    SetGlesDebugLabelsEnabled(caps.hasDebugLabels);

    if (renderer == kGlesRendererES30)
    {
        InitGlesFunctionTable30();
    }
    else
    {
        LookupExtensionEntries20();
    }

    InstallApiFilters(caps.maxVertexAttribs);
}
