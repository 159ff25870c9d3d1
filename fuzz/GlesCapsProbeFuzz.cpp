// The OpenGL ES capability probe over arbitrary driver texts, with no GL context: the function table
// holds only a glGetString and a glGetIntegerv that answer the input. The input splits at its zero
// bytes into the version, renderer, vendor and extension texts and an extension name to query; a
// missing piece is a text the driver does not give. Each text lives in a buffer of exactly its own
// size plus the terminator, so a read past any of them is caught.
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <stdlib.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
constexpr int kPieceCount = 5;
std::unique_ptr<char[]> gPieces[kPieceCount];
GLint gInteger = 0;

const GLubyte* FuzzGetString(GLenum name)
{
    const char* text = nullptr;
    switch (name)
    {
        case GL_VERSION:
            text = gPieces[0].get();
            break;
        case GL_RENDERER:
            text = gPieces[1].get();
            break;
        case GL_VENDOR:
            text = gPieces[2].get();
            break;
        case GL_EXTENSIONS:
            text = gPieces[3].get();
            break;
        default:
            break;
    }
    return reinterpret_cast<const GLubyte*>(text);
}

void FuzzGetIntegerv(GLenum name, GLint* value)
{
    // Every limit, negative and huge ones included, from the input.
    *value = gInteger ^ static_cast<GLint>(name);
}

bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

// A driver that lists program binary formats starts the program binary cache, which finds its
// folder through the file system, as the engine's start-up has it; its caches land under /tmp.
void StartCapsProbeFileSystem()
{
    static const bool started = []
    {
        char home[] = "/tmp/vorla-caps-probe-fuzz-XXXXXX";
        if (mkdtemp(home) != nullptr)
        {
            setenv("HOME", home, 1);
            setenv("XDG_CACHE_HOME", home, 1);
        }
        FileSystem::Create();
        return true;
    }();
    (void)started;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartCapsProbeFileSystem();
    SetConsoleHook(&SwallowConsole);
    gInteger = 0;
    for (size_t i = 0; i < size && i < sizeof(gInteger); ++i)
    {
        gInteger = static_cast<GLint>(static_cast<uint32_t>(gInteger) << 8 | data[i]);
    }

    size_t start = 0;
    for (auto& piece : gPieces)
    {
        piece.reset();
        if (start > size)
        {
            continue;
        }
        const void* zero = start < size ? std::memchr(data + start, 0, size - start) : nullptr;
        const size_t end = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
        piece.reset(new char[end - start + 1]);
        std::memcpy(piece.get(), data + start, end - start);
        piece[end - start] = '\0';
        start = end + 1;
    }

    gGles = GlesFunctionTable{};
    gGlesExt = GlesExtensionTable{};
    gGles.glGetString = &FuzzGetString;
    gGles.glGetIntegerv = &FuzzGetIntegerv;
    ForgetGLExtensionString();

    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps = GfxDeviceCaps();
    const int renderer = (gInteger & 1) != 0 ? kGlesRendererES30 : kGlesRendererES20;
    ProbeCapsCommonGLES(renderer, caps);
    if (renderer == kGlesRendererES30)
    {
        InitGlesFunctionTable30(caps, gGles, gGlesExt);
        ProbeTextureFormatsGLES(renderer, caps);
        ProbeCapsGLES30(caps);
    }
    else
    {
        InitGlesExtensions20(caps, gGles, gGlesExt);
        ProbeTextureFormatsGLES(renderer, caps);
        ProbeCapsGLES20(caps);
    }

    const char* name = gPieces[4].get();
    const bool found = QueryGLExtension(name);
    // A name found as a word is itself a word, and only with an extension text to find it in.
    if (found && (gPieces[3] == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr))
    {
        __builtin_trap();
    }
    if (name != nullptr)
    {
        const int at = FindInRendererString(name, static_cast<int>(std::strlen(name)));
        if (at >= 0 && std::strncmp(caps.rendererString.c_str() + at, name, std::strlen(name)) != 0)
        {
            __builtin_trap();
        }
    }
    if (caps.maxTexUnits < 1 || caps.maxTexUnits > 32 || caps.gles.maxVertexAttribs < 0 ||
        (renderer == kGlesRendererES30 && caps.gles.maxVertexAttribs > 11))
    {
        __builtin_trap();
    }

    gGles = GlesFunctionTable{};
    SetConsoleHook(nullptr);
    return 0;
}
