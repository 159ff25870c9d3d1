/*
 * Gives keyword names small indexes and turns lists of names into bit masks and back. The registry
 * is built on first use with the built-in keywords, so they take indexes 0 to 27 before other
 * names get in; parsing and Create both go through CreateIn, which adds unknown names while there
 * is room. Registering also raises the word count in the global keyword state, which GetNames
 * reads.
 */
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace
{
// The order must match BuiltinShaderKeyword, because an index is just the position of
// registration: "POINT" is fourth here and gets 3, the value of kKeywordPoint.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "VORLA_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
};

struct KeywordRegistry
{
    // The transparent comparison lets a string_view be looked up without building a string first.
    std::map<std::string, int, std::less<>> indexes;
    // Each entry points into a key of the map; map nodes do not move, so the pointers hold until
    // the registry is dropped.
    const char* names[kMaxShaderKeywords] = {};
};

std::unique_ptr<KeywordRegistry> g_Registry;

KeywordRegistry& Registry()
{
    if (g_Registry == nullptr)
    {
        ShaderKeyword::RegisterBuiltins();
    }
    return *g_Registry;
}

int CreateIn(KeywordRegistry& registry, std::string_view name)
{
    const auto found = registry.indexes.find(name);
    if (found != registry.indexes.end())
    {
        return found->second;
    }
    // Names are not removed one by one, so the size is also the next free index.
    const int count = int(registry.indexes.size());
    if (count < kMaxShaderKeywords)
    {
        const auto inserted = registry.indexes.emplace(std::string(name), count).first;
        registry.names[count] = inserted->first.c_str();
        ShaderKeywordState& state = GetGlobalKeywordState();
        // Keyword 63 still fits one word (63 / 64 + 1 = 1); keyword 64 raises the count to 2.
        state.wordCount = std::max(state.wordCount, count / 64 + 1);
        return count;
    }
    const std::string keyword(name);
    EngineString text =
        FormatString("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou "
                     "will have to delete some shaders or make them use less keywords.\nKeywords used "
                     "in project now:",
                     kMaxShaderKeywords, keyword.c_str());
    for (const auto& entry : registry.indexes)
    {
        text += " ";
        text += entry.first.c_str();
    }
    ReportMessageOnce(text.c_str(), kReportError, 0);
    // The last index keeps the answer inside the mask's 128 bits.
    return kMaxShaderKeywords - 1;
}
} // namespace

namespace ShaderKeyword
{
// Calling this again drops the names registered so far, and with them the pointers GetName gave
// out.
void RegisterBuiltins()
{
    g_Registry = std::make_unique<KeywordRegistry>();
    for (const char* name : kBuiltinKeywords)
    {
        CreateIn(*g_Registry, name);
    }
}

int Create(const char* name)
{
    // A null name is treated as the empty name.
    return CreateIn(Registry(), name != nullptr ? std::string_view(name) : std::string_view());
}

const char* GetName(int index)
{
    const KeywordRegistry& registry = Registry();
    if (index < 0 || index >= kMaxShaderKeywords || registry.names[index] == nullptr)
    {
        return "";
    }
    return registry.names[index];
}

int GetKeywordCount()
{
    return int(Registry().indexes.size());
}

// The next use builds a new registry with the built-in keywords first, so the indexes of other
// names may then differ.
void Cleanup()
{
    g_Registry.reset();
}
} // namespace ShaderKeyword

ShaderKeywordState& GetGlobalKeywordState()
{
    static ShaderKeywordState state;
    return state;
}

ShaderKeywordMask ParseShaderKeywordSet(const char* text)
{
    ShaderKeywordMask mask;
    if (text == nullptr)
    {
        return mask;
    }
    const size_t length = std::strlen(text);
    // One scratch piece for the whole text, so no allocation happens for known names.
    TempArrayHolder scratch(length + 16);
    char* piece = static_cast<char*>(scratch.Get());
    KeywordRegistry& registry = Registry();
    size_t start = 0;
    while (start < length)
    {
        while (start < length && text[start] == ' ')
        {
            ++start;
        }
        size_t end = start;
        while (end < length && text[end] != ' ')
        {
            ++end;
        }
        if (end > start)
        {
            std::memcpy(piece, text + start, end - start);
            piece[end - start] = '\0';
            // "SPOT POINT" enables bits 0 and 3, so words[0] becomes 9; a repeated name sets the
            // same bit again.
            mask.Enable(CreateIn(registry, std::string_view(piece, end - start)));
        }
        start = end;
    }
    return mask;
}

std::vector<std::string> ShaderKeywordMask::GetNames(const ShaderKeywordMask& mask)
{
    std::vector<std::string> names;
    const int words = std::clamp(GetGlobalKeywordState().wordCount, 1, 2);
    size_t bits = 0;
    for (int w = 0; w < words; ++w)
    {
        bits += size_t(__builtin_popcountll(mask.words[w]));
    }
    // The bit count is only a size hint; the loop below still tests all 128 keywords.
    names.reserve(bits);
    for (int keyword = 0; keyword < kMaxShaderKeywords; ++keyword)
    {
        if (mask.IsEnabled(keyword))
        {
            names.emplace_back(ShaderKeyword::GetName(keyword));
        }
    }
    // Sorting makes the result independent of registration order, so ToString gives equal text for
    // equal sets of names.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ShaderKeywordMask::ToString(const ShaderKeywordMask& mask)
{
    const std::vector<std::string> names = GetNames(mask);
    size_t capacity = 0;
    for (const std::string& name : names)
    {
        capacity += name.size() + 1;
    }
    std::string text;
    text.reserve(capacity);
    for (const std::string& name : names)
    {
        if (!text.empty())
        {
            text += ' ';
        }
        text += name;
    }
    return text;
}
