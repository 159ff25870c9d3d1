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
} // namespace Prismark
