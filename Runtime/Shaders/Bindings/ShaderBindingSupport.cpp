#include "Runtime/Shaders/Bindings/ShaderBindingSupport.h"

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstring>

namespace
{
// Scripts pass the same few names frame after frame, mostly as the same string objects. Each thread
// keeps the names it interned last, by the string's address; a kept entry counts only while the
// string still holds the same characters (a collected string's address may return with other text)
// and the name table has not been cleaned up since.
constexpr uint32_t kCachedNameBits = 5;
constexpr int32_t kLongestCachedName = 32;

struct CachedName
{
    ScriptingStringPtr string = nullptr;
    uint32_t generation = 0;
    int32_t length = -1;
    int32_t id = FastPropertyName::kNotInitialized;
    char16_t chars[kLongestCachedName] = {};
};

constinit thread_local CachedName t_CachedNames[1u << kCachedNameBits] = {};

CachedName& CachedNameSlot(ScriptingStringPtr string)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(string) >> 4;
    return t_CachedNames[(address * 0x9E3779B97F4A7C15ull) >> (64 - kCachedNameBits)];
}
} // namespace

int32_t ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    const ScriptingStringArg argument(name);
    if (argument.IsNull())
    {
        return FastPropertyName::kNotInitialized;
    }
    const char* base = reinterpret_cast<const char*>(name);
    int32_t length = 0;
    std::memcpy(&length, base + kScriptingStringLengthOffset, sizeof(length));
    const char* chars = base + kScriptingStringCharsOffset;
    const uint32_t generation = FastPropertyName::TableGeneration();
    CachedName& slot = CachedNameSlot(name);
    if (slot.string == name && slot.generation == generation && slot.length == length &&
        std::memcmp(slot.chars, chars, size_t(length) * sizeof(char16_t)) == 0)
    {
        return slot.id;
    }
    FastPropertyName property;
    const int32_t id = property.Init(argument.ToEngineString().c_str());
    if (length >= 0 && length <= kLongestCachedName)
    {
        slot.string = name;
        slot.generation = generation;
        slot.length = length;
        slot.id = id;
        std::memcpy(slot.chars, chars, size_t(length) * sizeof(char16_t));
    }
    return id;
}
