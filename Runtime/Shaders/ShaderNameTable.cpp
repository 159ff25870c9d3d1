/*
 * Finds shader instance ids by name through two maps and a fixed table of renames. The id-to-name
 * map is the source, and the name-to-id map is an index rebuilt from it after each change, so the
 * two must never be edited apart. A query walks the ids that share a name and asks the caller's
 * resolver about each, which keeps this code free of any knowledge of how shaders are loaded.
 * FindByName tries the name as given before it turns to the renames.
 */
#include "Runtime/Shaders/ShaderNameTable.h"

#include <cstring>
#include <iterator>

namespace
{
// One row of the rename table. Several old names may lead to one current name: both "Specular" and
// " Glossy" become "Legacy Shaders/Specular".
struct BuiltinShaderRename
{
    const char* oldName;
    const char* currentName;
};

// Some old names begin with a space, which is part of the name.
const BuiltinShaderRename kBuiltinShaderRenames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};

// Adding or removing a row stops the build until this count is changed too, so a row cannot be
// lost unnoticed.
static_assert(std::size(kBuiltinShaderRenames) == 78, "the table of old built-in shader names has 78 rows");
} // namespace

// Makes a single step through the table. That is enough, because no current name in it is also an
// old name. The answer points at a string literal, so it stays valid and must not be freed.
const char* GetCurrentBuiltinShaderName(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const BuiltinShaderRename& row : kBuiltinShaderRenames)
    {
        // Case and leading spaces count: "VertexLit" and " VertexLit" are separate rows, and "
        // vertexlit" matches neither.
        if (std::strcmp(row.oldName, name) == 0)
        {
            return row.currentName;
        }
    }
    // A name that is already current ends here as well, so null means that there is no rename, not
    // that the shader is unknown.
    return nullptr;
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

bool NameToObjectMap::Add(int32_t instanceID, const EngineString& name)
{
    // emplace does not overwrite, so renaming an id through Add is refused and the old name stays.
    if (!m_ObjectToName.emplace(instanceID, name).second)
    {
        return false;
    }
    // The whole index is rebuilt because a multimap puts a new equal key after the existing ones.
    // Adding id 9 and then id 5 under one name would give 9, 5, while the rebuild gives 5, 9, the
    // order Find relies on. The cost grows with the table at each Add, so Assign suits bulk
    // loading better.
    RebuildNames();
    return true;
}

void NameToObjectMap::Assign(const std::vector<std::pair<int32_t, EngineString>>& pairs)
{
    m_ObjectToName.clear();
    for (const std::pair<int32_t, EngineString>& pair : pairs)
    {
        // The first pair for an id wins: (7, "A") followed by (7, "B") leaves 7 named "A".
        m_ObjectToName.emplace(pair.first, pair.second);
    }
    RebuildNames();
}

void NameToObjectMap::RebuildNames()
{
    // Inserted in ascending id order, so equal names keep that order.
    m_NameToObject.clear();
    for (const std::pair<const int32_t, EngineString>& entry : m_ObjectToName)
    {
        // Key and value change places here: ids are unique but names are not, hence a multimap.
        m_NameToObject.emplace(entry.second, entry.first);
    }
}

// Goes through all ids of the name in ascending order without stopping at the first hit, since a
// later one may be preferred. The resolver is called without a check, so it must not be null when
// the name has entries; `context` is passed to it untouched.
int32_t NameToObjectMap::Find(const char* name, Resolver resolve, void* context) const
{
    // Zero means that nothing has resolved so far, so 0 cannot serve as a real shader's id.
    int32_t answer = 0;
    // A null name is searched as an empty one.
    const auto range = m_NameToObject.equal_range(EngineString(name != nullptr ? name : ""));
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        const Resolved resolved = resolve(entry->second, context);
        // An id that does not resolve is passed over, so a stale entry cannot hide a usable shader
        // of the same name.
        if (!resolved.found)
        {
            continue;
        }
        // The first resolved id is taken whatever its flags; a later one replaces it only if at
        // least one bit of 61 is missing from its flags. With ids 3, 8 and 12 and flags 0, 61 and
        // 0, the answer goes 3, stays 3, then becomes 12. Flags of 63 still contain all the bits
        // of 61 and lose, while flags of 1 do not and count as visible.
        if (answer == 0 || (resolved.hideFlags & kRuntimeOnlyHideFlags) != kRuntimeOnlyHideFlags)
        {
            answer = entry->second;
        }
    }
    return answer;
}

int32_t NameToObjectMap::FindByName(const char* name, Resolver resolve, void* context) const
{
    const int32_t found = Find(name, resolve, context);
    // A shader that really bears the old name wins, so a project's own "Diffuse" is not redirected
    // to the built-in one.
    if (found != 0)
    {
        return found;
    }
    // For example, "Alpha/Glossy" is searched again as "Legacy Shaders/Transparent/Specular",
    // under the same preference rules. A null name has no rename and ends with 0.
    const char* current = GetCurrentBuiltinShaderName(name);
    return current != nullptr ? Find(current, resolve, context) : 0;
}
