#pragma once

#include "Platform/Managed/ClassBuilder.h"

#include <bit>
#include <cstdint>

// What the value types' .cpp files share: hash contributions, boxing of components into their
// format texts, exact comparison and the index error.
namespace VorlaEngine::Detail
{
// A float's bit pattern read as a signed integer; both zeros give 0, since Equals holds them equal.
inline int32_t HashOf(float value)
{
    return value == 0.0f ? 0 : std::bit_cast<int32_t>(value);
}

// Exact comparison of the class library: NaN equals NaN and 0 equals -0.
bool SameSingle(float a, float b);

// The string as a newly allocated UTF-8 text for a native form, freed with std::free; null for a
// null string (or when allocation fails).
char* NewNativeUtf8(const Managed::String* string);

// The unboxed value when `boxed` is a boxed T, else null.
template <class T>
const T* UnboxAs(Managed::Object* boxed)
{
    if (!boxed || Managed::GetObjectClass(boxed) != Managed::ClassOf<T>())
    {
        return nullptr;
    }
    return static_cast<const T*>(Managed::Unbox(boxed));
}

// `values` boxed as singles into an object array and formatted with `text` by VorlaString.Format.
Managed::String* FormatSingles(const char* text, const float* values, int32_t count);
// Each value first turned into text with `format` (System.Single.ToString (format)), then formatted.
Managed::String* FormatSinglesWith(const char* text, const float* values, int32_t count, Managed::String* format);
Managed::String* FormatObjects(const char* text, Managed::Object* const* objects, int32_t count);

// System.IndexOutOfRangeException with the type's message.
[[noreturn]] void RaiseIndexError(const char* message);
} // namespace VorlaEngine::Detail
