// The split of a program text into its vertex and fragment texts, and the placing of the fragment
// precision line, over arbitrary text; no GL is called. The first byte picks the precision.
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const bool high = (data[0] & 1) != 0;
    const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string vertex;
    std::string fragment;
    SplitGlslStagesGLES(source, vertex, fragment);
    const std::string compiled = InsertFragmentPrecisionGLES(fragment, high);
    const size_t precision = std::strlen(high ? "precision highp float;\n" : "precision mediump float;\n");
    // Each stage is pieces of the source; the fragment text gains the precision line only.
    if (vertex.size() > source.size() || fragment.size() > source.size() ||
        compiled.size() != fragment.size() + precision)
    {
        __builtin_trap();
    }
    return 0;
}
