/*
 * Keeps the shader system's shared state in one function-local static that the accessors return
 * references into. InitializeGlobals and CleanupGlobals form a pair around its use, and the
 * `initialized` flag lets the pair run again after a shutdown.
 */
#include "Runtime/Shaders/ShaderGlobals.h"

#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/TagNames.h"

#include <climits>

namespace Prismark
{
namespace
{
struct ShaderSystemGlobals
{
    ParseGlobals parse;
    PassStateStack passStates;
    std::string currentShaderName;
    int32_t maximumLOD = INT_MAX;
    bool initialized = false;
};

ShaderSystemGlobals& Globals()
{
    // Built on the first call, so it does not depend on the order in which other files' statics
    // are constructed.
    static ShaderSystemGlobals globals;
    return globals;
}
} // namespace

ParseGlobals& GetParseGlobals()
{
    return Globals().parse;
}

PassStateStack& GetPassStateStack()
{
    return Globals().passStates;
}

std::string& GetCurrentShaderName()
{
    return Globals().currentShaderName;
}

int32_t GetGlobalMaximumShaderLOD()
{
    return Globals().maximumLOD;
}

void SetGlobalMaximumShaderLOD(int32_t lod)
{
    Globals().maximumLOD = lod;
}

void InitializeGlobals()
{
    ShaderSystemGlobals& globals = Globals();
    if (globals.initialized)
    {
        return;
    }
    globals.initialized = true;
    // CleanupGlobals leaves the limit alone, so one set in an earlier run is dropped here.
    globals.maximumLOD = INT_MAX;
    CreateDefaultTextureSlots();
}

void CleanupGlobals()
{
    ShaderSystemGlobals& globals = Globals();
    // The global values are kept by the names' ids, which the names interned next take again: left,
    // they would read back under other names.
    if (PropertySheet* sheet = GetGlobalPropertySheet())
    {
        sheet->Clear();
    }
    DestroyDefaultTextureSlots();
    FastPropertyName::Cleanup();
    TagNames::Clear();
    ShaderKeyword::Cleanup();
    globals.currentShaderName.clear();
    globals.currentShaderName.shrink_to_fit();
    // Swapping with an empty temporary frees the deque's storage, which clear() may keep. The
    // states pointed to are not deleted.
    PassStateStack().swap(globals.passStates);
    globals.initialized = false;
}
} // namespace Prismark
