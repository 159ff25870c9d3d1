/*
 * Turns floats into managed text, compares them and raises the index error on behalf of the value
 * types. Both float formatters end in FormatObjects: one boxes the values, the other makes each a
 * string first, and the objects are then copied into a managed array for VorlaString::Format.
 */
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/VorlaString.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace VorlaEngine::Detail
{
bool SameSingle(float a, float b)
{
    return Managed::SingleEquals(a, b);
}

Managed::String* FormatObjects(const char* text, Managed::Object* const* objects, int32_t count)
{
    using namespace Managed;
    auto* args = reinterpret_cast<ArrayOf<Object*>*>(NewArray(GetCorlib().object, count));
    if (!args)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    for (int32_t i = 0; i < count; ++i)
    {
        (*args)[i] = objects[i];
    }
    return VorlaString::Format(NewString(text), args);
}

Managed::String* FormatSingles(const char* text, const float* values, int32_t count)
{
    // Room for sixteen values, so count must not exceed 16; FormatSinglesWith has the same limit.
    Managed::Object* boxed[16];
    for (int32_t i = 0; i < count; ++i)
    {
        boxed[i] = Managed::Box(Managed::GetCorlib().single, &values[i]);
    }
    return FormatObjects(text, boxed, count);
}

Managed::String* FormatSinglesWith(const char* text, const float* values, int32_t count, Managed::String* format)
{
    // Converted once, ahead of the loop; a null format gives an empty specifier.
    const std::string specifier = format ? Managed::ToUtf8(format) : std::string();
    Managed::Object* strings[16];
    for (int32_t i = 0; i < count; ++i)
    {
        strings[i] = Managed::NewString(Managed::FormatSingle(values[i], specifier));
    }
    return FormatObjects(text, strings, count);
}

void RaiseIndexError(const char* message)
{
    Managed::Raise(Managed::GetCorlib().indexOutOfRange, message);
}

char* NewNativeUtf8(const Managed::String* string)
{
    if (string == nullptr)
    {
        return nullptr;
    }
    const std::string utf8 = Managed::ToUtf8(string);
    // One byte more than the text for the terminating zero, which the copy below includes: "abc"
    // takes four bytes. The caller owns the block.
    char* text = static_cast<char*>(std::malloc(utf8.size() + 1));
    if (text != nullptr)
    {
        std::memcpy(text, utf8.c_str(), utf8.size() + 1);
    }
    return text;
}
} // namespace VorlaEngine::Detail
