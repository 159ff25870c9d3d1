// Keyword-set parsing over arbitrary text: every piece between spaces is registered (the registry
// overflows into index 127 after 128 names) and the set's text form names only registered keywords.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
bool Quiet(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        SetConsoleHook(&Quiet);
        return true;
    }();
    (void)started;
    // An exact-size copy, so a read past the text is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const ShaderKeywordMask mask = ParseShaderKeywordSet(text.get());
    const std::string names = ShaderKeywordMask::ToString(mask);
    if (!mask.IsEmpty() && names.empty())
    {
        __builtin_trap();
    }
    // Start over now and then so both the filling and the overflowing registry are exercised.
    if (ShaderKeyword::GetKeywordCount() >= kMaxShaderKeywords && (size & 7) == 0)
    {
        ShaderKeyword::Cleanup();
    }
    return 0;
}
