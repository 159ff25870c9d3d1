/*
 * Resolves the GL ES functions by name at run time and stores them in two process-wide records
 * that the rest of the device calls through. InitGlesFunctionTable drives it: clear both records,
 * bind the core entries, bind the extension entries, then let the probes fill the capability
 * record and the version-specific entries. Names are looked up in the process image first;
 * extension functions may fall back to the platform's lookup. The order matters, because each
 * stage calls GL through entries bound by an earlier one.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

// Its definition needs the GL prototypes, which GlesFunctionTable.h turns off for this file.
void* GlesLibraryAnchor();

GlesFunctionTable gGles;
GlesExtensionTable gGlesExt;

// The table is read and written by index as an array of pointers, so a count that differs from the
// list, or padding between members, must stop the build.
static_assert(sizeof(GlesFunctionTable) == GlesFunctionTable::kEntryCount * sizeof(void*));
static_assert(sizeof(GlesExtensionTable) == GlesExtensionTable::kEntryCount * sizeof(void*));

namespace
{
// Built from the same list as the struct's members, so a name and its slot agree by position in
// the list; the index argument is not used here.
constexpr const char* kEntryNames[GlesFunctionTable::kEntryCount] = {
#define VORLA_GLES_ENTRY(index, name, type) #name,
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionList.inl"
#undef VORLA_GLES_ENTRY
};

// Entries 0 to 93 are looked up for both renderer types; the later ones belong to the
// version-specific stage.
constexpr int kLastES20Core = 93;

void* gProcessImage = nullptr;
std::once_flag gProcessImageOnce;

template <class F>
void Assign(F& entry, void* function)
{
    entry = reinterpret_cast<F>(function);
}

// Both ends are included, so 0 to 93 makes 94 lookups. A name that is not found stores null.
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
    // The core names are tried only when neither KHR name was found; one KHR entry alone keeps the
    // other null.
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

} // namespace

const char* GlesFunctionTable::EntryName(int index)
{
    return index >= 0 && index < kEntryCount ? kEntryNames[index] : nullptr;
}

void* GlesFunctionTable::EntryAt(int index) const
{
    void* function = nullptr;
    // The members have different function pointer types, so the slot is copied as bytes. The index
    // is not checked: it must be 0 to 129.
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
                       // A null path opens the running program itself with the libraries loaded
                       // with it. This runs once, so if it fails, later lookups all return null.
                       gProcessImage = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
                   });
    if (gProcessImage == nullptr || name == nullptr)
    {
        return nullptr;
    }
    return dlsym(gProcessImage, name);
}

void* LookupGLExtensionEntryPoint(const char* name, const char* extension)
{
    // A hit here is returned without asking for the extension, so a non-null entry alone does not
    // prove that the context advertises it.
    if (void* function = LookupGLEntryPoint(name))
    {
        return function;
    }
    // The platform's lookup answers a stub for any name under a GL dispatch layer; a stub for a function
    // the driver lacks would be called, so it is asked only for advertised extensions.
    GLESPlatform* platform = GetGLESPlatform();
    if (platform == nullptr || !QueryGLExtension(extension))
    {
        return nullptr;
    }
    return platform->GetExtensionProcAddress(name);
}

void InitGlesFunctionTable(int renderer, GfxDeviceCaps& caps)
{
    RemoveApiFilters();
    // Clearing first keeps pointers from an earlier context out of entries that this run does not
    // assign.
    gGles = GlesFunctionTable{};
    gGlesExt = GlesExtensionTable{};
    LookupEntryRange(0, kLastES20Core);
    InitGlesExtensionEntries();

    ProbeCapsCommonGLES(renderer, caps);
    if (renderer == kGlesRendererES30)
    {
        InitGlesFunctionTable30(caps, gGles, gGlesExt);
    }
    else
    {
        InitGlesExtensions20(caps, gGles, gGlesExt);
    }
    ProbeTextureFormatsGLES(renderer, caps);

    // Filters were removed at the start and return only here, so the lookups and probes above run
    // without them.
    InstallApiFilters(caps.gles.maxVertexAttribs);
}
