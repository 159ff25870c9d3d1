#pragma once

// How the shader system finds other shaders by name (fallbacks, dependencies, used passes). The
// script mapper installs the real look-up; the default finds nothing.
#include <cstdint>
#include <vector>

namespace Prismark
{
class RuntimeShader;

class ShaderLookup
{
public:
    struct Found
    {
        int32_t instanceID = 0;          // 0: not found
        RuntimeShader* shader = nullptr; // none for a shader that did not parse
    };

    virtual ~ShaderLookup() = default;

    // `dependencies` holds the instance ids of the shaders found so far; `stored` says the
    // dependencies come from stored data and must not be searched for anew.
    virtual Found FindShader(const char* name, std::vector<int32_t>& dependencies, bool stored);
};

// Borrowed; none restores the default.
void SetShaderLookup(ShaderLookup* lookup);
ShaderLookup& GetShaderLookup();

// What the builder asks: the installed look-up with the current shader name kept across it (a
// look-up may parse the shader it finds). A shader whose build is still running is answered
// without its runtime shader, and past 32 nested builds nothing is found, so no cycle recurses
// without end.
ShaderLookup::Found FindShaderForBuild(const char* name, std::vector<int32_t>& dependencies, bool stored);

// What drawing asks of the shader assets, which sit above the shader system; the asset module
// installs it. Without it there is no error shader to fall back to and nothing is queued.
struct ShaderAssetHooks
{
    // The error shader's runtime shader; none while it is not loaded.
    RuntimeShader* (*getErrorShader)() = nullptr;
    // A shader asset, by instance id, whose variants failed on the device: its subshaders are
    // checked again (and pruned) at the next frame.
    void (*queueForPruning)(int32_t instanceID) = nullptr;
    // A shader asset that cannot run here: it is switched to the error shader at the next frame.
    void (*queueForDisable)(int32_t instanceID) = nullptr;
};

void SetShaderAssetHooks(const ShaderAssetHooks& hooks);
const ShaderAssetHooks& GetShaderAssetHooks();

// The runtime shaders being built, innermost last.
void BeginRuntimeShaderBuild(const RuntimeShader* shader);
void EndRuntimeShaderBuild(const RuntimeShader* shader);
bool IsRuntimeShaderBeingBuilt(const RuntimeShader* shader);
} // namespace Prismark
