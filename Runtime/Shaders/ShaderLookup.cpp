/*
 * Holds the installed look-up, the asset hooks and the list of shaders under construction.
 * FindShaderForBuild wraps the installed look-up with the depth and cycle checks, which work only
 * if each build is bracketed by the Begin and End calls.
 */
#include "Runtime/Shaders/ShaderLookup.h"

#include "Runtime/Shaders/ShaderGlobals.h"

#include <algorithm>
#include <string>

namespace Prismark
{
namespace
{
ShaderLookup g_NoShaderLookup;
// Never null: the do-nothing look-up stands in, so callers need no check.
ShaderLookup* g_ShaderLookup = &g_NoShaderLookup;
std::vector<const RuntimeShader*> g_ShadersBeingBuilt;

constexpr size_t kMaxNestedShaderBuilds = 32;
ShaderAssetHooks g_ShaderAssetHooks;
} // namespace

void SetShaderAssetHooks(const ShaderAssetHooks& hooks)
{
    g_ShaderAssetHooks = hooks;
}

const ShaderAssetHooks& GetShaderAssetHooks()
{
    return g_ShaderAssetHooks;
}

ShaderLookup::Found ShaderLookup::FindShader(const char*, std::vector<int32_t>&, bool)
{
    return Found();
}

void SetShaderLookup(ShaderLookup* lookup)
{
    g_ShaderLookup = lookup != nullptr ? lookup : &g_NoShaderLookup;
}

ShaderLookup& GetShaderLookup()
{
    return *g_ShaderLookup;
}

ShaderLookup::Found FindShaderForBuild(const char* name, std::vector<int32_t>& dependencies, bool stored)
{
    if (g_ShadersBeingBuilt.size() >= kMaxNestedShaderBuilds)
    {
        return ShaderLookup::Found();
    }
    // A copy, not a reference: a nested parse may overwrite the very string that is restored
    // below.
    const std::string savedName = GetCurrentShaderName();
    ShaderLookup::Found found = GetShaderLookup().FindShader(name, dependencies, stored);
    GetCurrentShaderName() = savedName;
    if (found.shader != nullptr && IsRuntimeShaderBeingBuilt(found.shader))
    {
        // Only the pointer is withheld. The instance id stays, so the caller can still tell this
        // from a shader that was not found.
        found.shader = nullptr;
    }
    return found;
}

void BeginRuntimeShaderBuild(const RuntimeShader* shader)
{
    g_ShadersBeingBuilt.push_back(shader);
}

void EndRuntimeShaderBuild(const RuntimeShader* shader)
{
    // Searched by pointer, so ending a shader that is not listed does nothing.
    const auto found = std::find(g_ShadersBeingBuilt.begin(), g_ShadersBeingBuilt.end(), shader);
    if (found != g_ShadersBeingBuilt.end())
    {
        g_ShadersBeingBuilt.erase(found);
    }
}

bool IsRuntimeShaderBeingBuilt(const RuntimeShader* shader)
{
    return std::find(g_ShadersBeingBuilt.begin(), g_ShadersBeingBuilt.end(), shader) != g_ShadersBeingBuilt.end();
}
} // namespace Prismark
