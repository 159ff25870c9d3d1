/*
 * Builds the final list of subshaders of a shader and chooses which of them to draw with.
 * ResolveFallback appends copies of another shader's subshaders, ResolveDependencies then prunes
 * the list and gathers the state properties of its passes, and PostLoad picks subshaders by LOD
 * and render path. The picks are stored as indexes into the list, so they hold only while the list
 * stays unchanged. The free functions parse queue texts and hash the property values that pass
 * state depends on.
 */
#include "Runtime/Shaders/RuntimeShader.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/TagNames.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

namespace Prismark
{
namespace
{
struct RenderQueueName
{
    const char* name;
    int32_t value;
};

// Kept in upper case because ParseRenderQueue raises its input before comparing. No name is the
// start of another, so at most one entry can match.
const RenderQueueName kRenderQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

// Reads a number as strtol would (leading white space, an optional sign, base-10 digits, the
// rest ignored), but saturating far past the 32-bit range instead of overflowing. False when no
// digit follows.
bool ReadQueueOffset(const char* text, int64_t& number)
{
    const char* p = text;
    // The cast matters: the character functions of the C library are undefined for negative
    // values, which a plain char can hold.
    while (std::isspace(static_cast<unsigned char>(*p)))
    {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
    {
        return false;
    }
    constexpr int64_t kCap = int64_t(1) << 40; // beyond any queue, so the sum still saturates
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    {
        // Once the cap is reached, further digits are read but not added. The value stays below
        // ten times the cap plus ten, about 1.1e13, well inside 64 bits.
        if (value < kCap)
        {
            value = value * 10 + (*p - '0');
        }
    }
    number = negative ? -value : value;
    return true;
}

// A missing tag counts as not having the value.
bool TagHasValue(const ShaderTagMap& tags, int32_t tag, int32_t value)
{
    ShaderTagMap::const_iterator found = tags.find(tag);
    return found != tags.end() && found->second == value;
}
} // namespace

// Null is read as an empty text and fails. "Transparent+1" becomes "TRANSPARENT+1", matches the 11
// letters of its name, and gives 3000 + 1 = 3001. "Geometry 5" gives 2005, but "GeometryX" fails
// because no number follows the name.
bool ParseRenderQueue(const char* text, int32_t& queue)
{
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
    {
        // Only ASCII letters are raised, so the result does not depend on the locale.
        if (c >= 'a' && c <= 'z')
        {
            c = char(c - 'a' + 'A');
        }
    }
    for (const RenderQueueName& entry : kRenderQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0 || upper.size() < length)
        {
            continue;
        }
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        int64_t number = 0;
        if (ReadQueueOffset(upper.c_str() + length, number))
        {
            // Added in 64 bits and then clamped, so a huge offset ends at the 32-bit limit instead
            // of wrapping round.
            int64_t sum = int64_t(entry.value) + number;
            sum = sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum);
            queue = int32_t(sum);
            return true;
        }
    }
    return false;
}

uint32_t ComputeStatePropertyHash(const dynamic_array<FastPropertyName>& names, const PropertySheet* sheet,
                                  const GlobalShaderState* state)
{
    if (names.empty())
    {
        return 0;
    }
    const size_t bytes = names.size() * sizeof(float);
    TempArrayHolder scratch(bytes);
    float* values = static_cast<float*>(scratch.Get());
    for (size_t i = 0; i < names.size(); ++i)
    {
        int32_t source = 0;
        values[i] = *PropertySheet::LookupFloat(sheet, GlobalSheetOf(state), names[i].index, &source);
    }
    // The hash covers the raw bytes in list order. Reordering the names changes its input, and so
    // does 0.0 in place of -0.0.
    return MurmurHash2A(values, bytes, kMurmurHash2ASeed);
}

RuntimeShader::RuntimeShader() = default;

RuntimeShader::~RuntimeShader()
{
    PropertySheet::Release(defaultProperties);
    defaultProperties = nullptr;
    subShaders.clear();
}

void RuntimeShader::AddSubShader(std::unique_ptr<SubShader> subShader)
{
    subShaders.push_back(std::move(subShader));
}

void RuntimeShader::SetDefaultProperties(PropertySheet* sheet)
{
    PropertySheet::Release(defaultProperties);
    defaultProperties = sheet;
}

void RuntimeShader::PostLoad()
{
    const CommonShaderTags& ids = GetCommonShaderTags();
    // Reset first, so that a repeated call does not keep an old true.
    lit = false;
    for (const std::unique_ptr<SubShader>& subShader : subShaders)
    {
        subShader->ResolveTags();
        lit = lit || subShader->lit;
    }

    // The shader's own limit wins over the global one. The global value is read here, so a later
    // change to it does not alter these picks until PostLoad runs again.
    const int32_t limit = maximumLOD != -1 ? maximumLOD : GetGlobalMaximumShaderLOD();
    auto eligible = [&](const SubShader& subShader)
    {
        return subShader.GetPassCount() >= 1 && subShader.lod <= limit;
    };

    usedSubShader = -1;
    // The first eligible subshader in list order wins, not the one with the highest LOD. With
    // limit 300 and LODs 600, 200, 250 the pick is index 1.
    for (int32_t i = 0; i < GetSubShaderCount(); ++i)
    {
        if (eligible(*subShaders[size_t(i)]))
        {
            usedSubShader = i;
            break;
        }
    }
    for (int32_t path = 0; path < kRenderPathCount; ++path)
    {
        renderPathSubShaders[path] = -1;
        for (int32_t i = 0; i < GetSubShaderCount(); ++i)
        {
            const SubShader& subShader = *subShaders[size_t(i)];
            if (eligible(subShader) && (subShader.renderPathMask & (1 << path)) != 0)
            {
                renderPathSubShaders[path] = i;
                break;
            }
        }
    }
    // A later path never picks a subshader after one an earlier path already uses; the
    // lightmapped vertex-lit path is exempt.
    for (int32_t path = 2; path < kRenderPathCount; ++path)
    {
        const int32_t index = renderPathSubShaders[path];
        if (index == -1)
        {
            continue;
        }
        for (int32_t earlier = 0; earlier < path; ++earlier)
        {
            if (renderPathSubShaders[earlier] != -1 && renderPathSubShaders[earlier] < index)
            {
                renderPathSubShaders[path] = -1;
                break;
            }
        }
    }
    // Done after the path picks, which keep their -1: only the general choice falls back to the
    // first subshader.
    if (usedSubShader < 0)
    {
        usedSubShader = 0; // every subshader ineligible: draw with the first
    }

    // Defaults are set before the early return, so a shader without subshaders has valid settings
    // too. That return is needed because the used index is 0 even for an empty list.
    renderQueue = kDefaultRenderQueue;
    ignoreProjector = false;
    disableBatching = kDisableBatchingNever;
    if (subShaders.empty())
    {
        return;
    }
    const SubShader& used = *subShaders[size_t(usedSubShader)];
    // The subshader read its own queue tag (and reported a bad one).
    if (used.renderQueue != -1)
    {
        renderQueue = used.renderQueue;
    }
    ignoreProjector = TagHasValue(used.tags, ids.ignoreProjector, ids.trueValue);
    // Any other value of the tag, or none, leaves batching enabled.
    if (TagHasValue(used.tags, ids.disableBatching, ids.trueValue))
    {
        disableBatching = kDisableBatchingAlways;
    }
    else if (TagHasValue(used.tags, ids.disableBatching, ids.lodFading))
    {
        disableBatching = kDisableBatchingWhenLODFading;
    }
}

int32_t RuntimeShader::GetTag(int32_t tagName, bool usedOnly) const
{
    if (usedOnly)
    {
        // The used index can be 0 with no subshaders, so the range check also covers the empty
        // list.
        if (usedSubShader < 0 || usedSubShader >= GetSubShaderCount())
        {
            return -1;
        }
        const ShaderTagMap& tags = subShaders[size_t(usedSubShader)]->tags;
        ShaderTagMap::const_iterator found = tags.find(tagName);
        return found != tags.end() ? found->second : -1;
    }
    // Asks in list order and includes subshaders that PostLoad found ineligible.
    for (const std::unique_ptr<SubShader>& subShader : subShaders)
    {
        ShaderTagMap::const_iterator found = subShader->tags.find(tagName);
        if (found != subShader->tags.end())
        {
            return found->second;
        }
    }
    return -1;
}

// An index out of range, or a subshader without a queue of its own (-1), gets the queue PostLoad
// took from the used subshader.
int32_t RuntimeShader::GetSubShaderRenderQueue(int32_t index) const
{
    if (index < 0 || index >= GetSubShaderCount())
    {
        return renderQueue;
    }
    const int32_t own = subShaders[size_t(index)]->renderQueue;
    return own != -1 ? own : renderQueue;
}

PropertySheet* RuntimeShader::CreateDefaultPropertySheet() const
{
    return defaultProperties != nullptr ? PropertySheet::Create(*defaultProperties) : PropertySheet::Create();
}

// The first declared match wins if a name occurs twice. The pointer leads into the dependency
// list, so it is valid only until that list changes. The name must not be null, as it is compared
// with a std::string.
const std::string* RuntimeShader::FindDependency(const char* dependencyName) const
{
    for (const std::pair<std::string, std::string>& dependency : dependencies)
    {
        if (dependency.first == dependencyName)
        {
            return &dependency.second;
        }
    }
    return nullptr;
}

// A missing or unusable fallback is logged and leaves the list as it was.
void RuntimeShader::ResolveFallback(std::vector<int32_t>& shaderDependencies, bool stored)
{
    if (fallbackName.empty())
    {
        return;
    }
    const ShaderLookup::Found found = FindShaderForBuild(fallbackName.c_str(), shaderDependencies, stored);
    if (found.instanceID == 0)
    {
        LogToConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                     fallbackName.c_str());
        return;
    }
    if (found.shader == nullptr)
    {
        LogToConsole("Shader '%s': failed to set fallback shader '%s'\n", GetCurrentShaderName().c_str(),
                     fallbackName.c_str());
        return;
    }
    // Copy first: a shader that falls back to itself must not see its own growing list.
    const std::vector<std::unique_ptr<SubShader>>& theirs = found.shader->subShaders;
    // The count is fixed before anything is appended. When the shader is its own fallback, both
    // names mean the same vector: two subshaders become four, whereas testing the live size would
    // never end.
    const size_t count = theirs.size();
    subShaders.reserve(subShaders.size() + count);
    for (size_t i = 0; i < count; ++i)
    {
        subShaders.push_back(theirs[i]->Copy());
    }
}

// A missing dependency is only logged, and the work goes on. The fallback's subshaders have to be
// in the list by now: those added later would miss the pruning, the channel bindings and the
// gathering of state properties done here.
void RuntimeShader::ResolveDependencies(std::vector<int32_t>& shaderDependencies, bool stored, ParserErrors*)
{
    for (const std::pair<std::string, std::string>& dependency : dependencies)
    {
        const ShaderLookup::Found found = FindShaderForBuild(dependency.second.c_str(), shaderDependencies, stored);
        if (found.instanceID == 0)
        {
            LogToConsole("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName().c_str(),
                         dependency.first.c_str(), dependency.second.c_str());
        }
    }
    // Pruned before the loop, so that dropped subshaders add nothing to the state properties.
    PruneUnsupportedSubShaders();
    for (const std::unique_ptr<SubShader>& subShader : subShaders)
    {
        subShader->UpdateChannelBindings(defaultProperties);
        for (Pass* pass : subShader->passes)
        {
            if (pass->passState != nullptr)
            {
                pass->passState->CollectStatePropertyIds(defaultProperties, stateProperties);
            }
        }
    }
}

// Erasing shifts the indexes behind it, and the picks of PostLoad are not adjusted here, so
// PostLoad has to run afterwards.
void RuntimeShader::PruneUnsupportedSubShaders()
{
    // One flag serves the whole walk instead of starting afresh for each subshader.
    bool shadowPassSeen = false;
    // Tests before it decrements, so an empty list ends at once and the unsigned index never wraps
    // inside the body. Going backwards, an erase moves only entries already visited.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (!subShaders[i]->PruneUnsupportedPasses(defaultProperties, shadowPassSeen))
        {
            subShaders.erase(subShaders.begin() + std::ptrdiff_t(i));
        }
    }
}

// Covers the passes of every subshader, not just the used one. The hash becomes a signed key, so
// values from 0x80000000 up turn negative; code that looks up the same key has to convert it
// alike.
void RuntimeShader::CreateStateObjectsForHash(uint32_t stateHash, const PropertySheet* sheet,
                                              const GlobalShaderState* state)
{
    for (const std::unique_ptr<SubShader>& subShader : subShaders)
    {
        for (Pass* pass : subShader->passes)
        {
            if (pass->passState != nullptr)
            {
                pass->passState->GetOrCreateStateObjects(int32_t(stateHash), sheet, GlobalSheetOf(state));
            }
        }
    }
}
} // namespace Prismark
