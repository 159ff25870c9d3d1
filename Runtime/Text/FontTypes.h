#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstdint>
#include <vector>

// Containers of the text module: every one of them allocates on the "Font" label.
namespace TextRenderingPrivate
{
using FontString = LabelledString<kMemFont>;

template <class T>
using FontVector = std::vector<T, stl_allocator<T, kMemFont>>;

// Font style bits, as the script side's font style numbers them.
enum FontStyleBits : int32_t
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

// The largest size, in pixels, that rich text may ask for and that reaches FreeType.
constexpr int32_t kMaxTextSize = 500;
} // namespace TextRenderingPrivate
