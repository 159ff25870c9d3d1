#include "Runtime/Shaders/ShaderLookup.h"

namespace Prismark
{
namespace
{
ShaderLookup g_NoShaderLookup;
ShaderLookup* g_ShaderLookup = &g_NoShaderLookup;
} // namespace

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
} // namespace Prismark
