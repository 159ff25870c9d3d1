#pragma once

// The name side of the project's shader table: names to shader instance ids, with the preference
// among shaders of one name, and the current names of the old built-in shaders.
#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The current name of an old built-in shader name (exact comparison, first match of the fixed
// table), or none.
const char* GetCurrentBuiltinShaderName(const char* name);

// Shader instance ids with their names, one entry per id, and the names in byte order with equal
// names in ascending id order.
class NameToObjectMap
{
public:
    // What a look-up learns of an id: whether it names a shader (loading it when needed) and its
    // hide flags.
    struct Resolved
    {
        bool found = false;
        uint32_t hideFlags = 0;
    };

    using Resolver = Resolved (*)(int32_t instanceID, void* context);

    // A shader hidden, not editable and never saved (all of these bits) loses to a visible one.
    static constexpr uint32_t kRuntimeOnlyHideFlags = 61;

    void Clear();
    // False, and nothing changed, for an id already present.
    bool Add(int32_t instanceID, const EngineString& name);
    // Replaces the table: a later pair with an id already taken is dropped; the names are rebuilt once.
    void Assign(const std::vector<std::pair<int32_t, EngineString>>& pairs);
    // The later of the resolved visible shaders of the name, else the first resolved; 0 for none.
    int32_t Find(const char* name, Resolver resolve, void* context) const;
    // Find, then the current name when the name is an old built-in shader name.
    int32_t FindByName(const char* name, Resolver resolve, void* context) const;

    const std::map<int32_t, EngineString>& GetObjectToName() const { return m_ObjectToName; }

private:
    void RebuildNames();

    std::map<int32_t, EngineString> m_ObjectToName;
    std::multimap<EngineString, int32_t> m_NameToObject;
};
