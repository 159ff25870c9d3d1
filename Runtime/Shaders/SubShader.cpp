/*
 * Decides which passes of a subshader the device can run and derives render paths, lighting,
 * shadows and queue from the rest. PruneUnsupportedPasses edits the pass array and its count;
 * ResolveTags reads both, so it has to run again after passes are added, removed or copied. Pass
 * pointers are reference-counted: sharing a pass retains it, and removal or destruction releases
 * it. Tags are compared as interned ids from GetCommonShaderTags.
 */
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderWarnings.h"
#include "Runtime/Shaders/TagNames.h"

#include <string>

namespace Prismark
{
namespace
{
// By light mode: always, vertex, vertex lightmapped (two), forward base and add, prepass base and
// final, shadow caster and collector, deferred, meta.
const LightModeGroup kLightModeGroups[kLightModeCount] = {
    kLightModeGroupOther,   kLightModeGroupVertex,  kLightModeGroupVertexLightmapped, kLightModeGroupVertexLightmapped,
    kLightModeGroupForward, kLightModeGroupForward, kLightModeGroupPrepass,           kLightModeGroupPrepass,
    kLightModeGroupOther,   kLightModeGroupOther,   kLightModeGroupDeferred,          kLightModeGroupOther,
};

// Vertex, vertex-lightmapped (both), forward base and add, prepass base and final, deferred.
constexpr uint32_t kLightingLightModes = 0x4FE;
// Groups 0, 2 and 3.
constexpr int32_t kLightingGroups = 0xD;

// The range test comes first because shifting by a negative or too large count is undefined. Mode
// 10 gives 0x4FE >> 10 = 1, a lighting mode; mode 8 gives 4, whose low bit is clear, so it is not.
bool IsLightingLightMode(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount && ((kLightingLightModes >> lightMode) & 1u) != 0;
}

// The pass's value id of a tag, or -1.
int32_t PassTagValue(const Pass& pass, int32_t tag)
{
    const ShaderTagMap::const_iterator found = pass.tags.find(tag);
    return found != pass.tags.end() ? found->second : -1;
}

bool IsShadowPass(const Pass& pass, const CommonShaderTags& ids)
{
    const int32_t lightMode = PassTagValue(pass, ids.lightMode);
    return lightMode != -1 && (lightMode == ids.shadowCaster || lightMode == ids.shadowCollector);
}
} // namespace

LightModeGroup GetLightModeGroup(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeGroups[lightMode] : kLightModeGroupOther;
}

SubShader::~SubShader()
{
    for (Pass* pass : passes)
    {
        pass->Release();
    }
}

void SubShader::CopyFrom(const SubShader& other)
{
    for (Pass* pass : passes)
    {
        pass->Release();
    }
    passes = other.passes;
    for (Pass* pass : passes)
    {
        pass->Retain();
    }
    validPassCount = other.validPassCount;
    tags = other.tags;
    lod = other.lod;
    castsShadows = other.castsShadows;
    shadowCasterPass = other.shadowCasterPass;
    // These values are not taken from the source, so a copy needs ResolveTags before its mask,
    // lighting flag or queue can be used.
    renderPathMask = 0;
    hasForwardAddPass = false;
    forwardAddShadows = false;
    needsDefaultPass = false;
    lit = false;
    renderQueue = -1;
}

std::unique_ptr<SubShader> SubShader::Copy() const
{
    std::unique_ptr<SubShader> copy = std::make_unique<SubShader>();
    copy->CopyFrom(*this);
    return copy;
}

void SubShader::FindPassesByName(const char* name, std::vector<Pass*>& found) const
{
    for (Pass* pass : passes)
    {
        if (pass->name == name)
        {
            pass->Retain();
            found.push_back(pass);
        }
    }
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    passes.insert(passes.begin(), pass);
    ++validPassCount;
}

void SubShader::AddPass(Pass* pass)
{
    passes.push_back(pass);
    ++validPassCount;
}

// Later passes slide down into the freed index, which is why loops calling this do not advance
// after a removal.
void SubShader::RemovePassAt(size_t index)
{
    passes[index]->Release();
    passes.erase(passes.begin() + std::ptrdiff_t(index));
    --validPassCount;
}

// Works in two sweeps. The first judges passes one by one and notes the light-mode groups that
// lost a pass; the second removes what remains of those groups, so that no render path keeps only
// part of its passes. A false result can come after some passes are already gone.
bool SubShader::PruneUnsupportedPasses(const PropertySheet* defaults, bool& shadowPassSeen)
{
    const char* shaderName = GetCurrentShaderName().c_str();
    if (passes.empty())
    {
        WarnUnsupportedShader("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    const CommonShaderTags& ids = GetCommonShaderTags();
    const bool fixedFunction = GetGraphicsCaps().hasFixedFunction != 0;
    int32_t removedGroups = 0;
    bool warnedRemoval = false;
    for (size_t i = 0; i < passes.size();)
    {
        Pass& pass = *passes[i];
        pass.ParseLightModeTags();
        const bool shadowPass = IsShadowPass(pass, ids);
        if (pass.IsSupported(defaults))
        {
            shadowPassSeen = shadowPassSeen || shadowPass;
            ++i;
            continue;
        }
        if (shadowPass)
        {
            // A supported shadow pass, or an unsupported one that was kept, has already been seen
            // in this shader, so this subshader is rejected outright.
            if (shadowPassSeen)
            {
                return false;
            }
            // Kept in the array but not counted: the shader-wide shadow caster serves instead.
            --validPassCount;
            shadowPassSeen = true;
            ++i;
            continue;
        }
        const int32_t lightMode = PassTagValue(pass, ids.lightMode);
        // Dropped without a console line and without marking its group, so a VertexLM pass of the
        // same group can stay.
        if (lightMode != -1 && lightMode == ids.vertexLMRGBM)
        {
            RemovePassAt(i);
            continue;
        }
        if (lightMode == -1 || lightMode == ids.vertex || lightMode == ids.vertexLM)
        {
            // With fixed-function support the whole subshader fails here; without it only this
            // pass goes, and warnedRemoval sends the survivors through the final check.
            if (fixedFunction)
            {
                return false;
            }
            WarnUnsupportedShader("Unsupported: '%s' - Pass '%s' removed.\n", shaderName, pass.name.c_str());
            RemovePassAt(i);
            warnedRemoval = true;
            continue;
        }
        // An unsupported forward base pass (mode 4, group 2) sets 1 << 2 = 4, so a supported
        // forward add pass (mode 5) goes in the second sweep as well.
        removedGroups |= 1 << GetLightModeGroup(pass.lightMode);
        RemovePassAt(i);
    }
    if (removedGroups != 0)
    {
        for (size_t i = 0; i < passes.size();)
        {
            if ((removedGroups & (1 << GetLightModeGroup(passes[i]->lightMode))) != 0)
            {
                RemovePassAt(i);
            }
            else
            {
                ++i;
            }
        }
    }
    if (passes.empty())
    {
        WarnUnsupportedShader("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    if (!warnedRemoval)
    {
        return true;
    }
    // After a warned removal, one surviving pass that is no shadow pass makes the subshader
    // unusable; when only shadow passes are left, it stays usable and asks for a default pass.
    for (const Pass* pass : passes)
    {
        if (!IsShadowPass(*pass, ids))
        {
            WarnUnsupportedShader("Unsupported: '%s' - Has unsupported passes\n", shaderName);
            return false;
        }
    }
    needsDefaultPass = true;
    return true;
}

void SubShader::ResolveTags()
{
    const CommonShaderTags& ids = GetCommonShaderTags();
    renderPathMask = 0;
    lit = false;
    forwardAddShadows = false;
    bool alwaysPass = false;
    for (const Pass* pass : passes)
    {
        if (IsLightingLightMode(pass->lightMode))
        {
            renderPathMask |= 1 << GetLightModeGroup(pass->lightMode);
            // The constant 0xD leaves out bits 1 and 4: a forward pass gives 4 & 13 = 4, lit;
            // lightmapped vertex passes alone give 2 & 13 = 0, not lit.
            lit = lit || (renderPathMask & kLightingGroups) != 0;
        }
        if (pass->lightMode == kLightModeAlways)
        {
            alwaysPass = true;
        }
        if (pass->lightMode == kLightModeForwardAdd)
        {
            hasForwardAddPass = true;
            const bool shadowPrograms = pass->passState != nullptr && pass->passState->HasShadowVariants();
            forwardAddShadows = forwardAddShadows || shadowPrograms || pass->tags.count(ids.shadowSupport) != 0;
        }
    }
    // Without lighting passes, an always pass serves the vertex-lit and forward paths: 5 is bit 0
    // plus bit 2. The lit flag stays false.
    if (renderPathMask == 0 && alwaysPass)
    {
        renderPathMask = 5;
    }

    shadowCasterPass = -1;
    // Of three passes whose last is a kept, uncounted shadow caster, two are searched, so
    // shadowCasterPass stays -1 unless one of those two matches.
    const int32_t counted = validPassCount < GetPassCount() ? validPassCount : GetPassCount();
    for (int32_t i = 0; i < counted; ++i)
    {
        const ShaderTagMap::const_iterator found = passes[size_t(i)]->tags.find(ids.lightMode);
        if (found != passes[size_t(i)]->tags.end() && StrICmp(GetShaderTagName(found->second), "SHADOWCASTER") == 0)
        {
            shadowCasterPass = i;
            break;
        }
    }

    // This step can only switch casting off; without the tag the current value stays. Tag values
    // ignore letter case, so "True" matches as well.
    const ShaderTagMap::const_iterator noShadows = tags.find(ids.forceNoShadowCasting);
    if (noShadows != tags.end() && noShadows->second == ids.trueValue)
    {
        castsShadows = false;
    }

    renderQueue = -1;
    const ShaderTagMap::const_iterator queue = tags.find(ids.queue);
    if (queue != tags.end())
    {
        const char* text = GetShaderTagName(queue->second);
        int32_t value = -1;
        if (ParseRenderQueue(text, value))
        {
            renderQueue = value;
        }
        else
        {
            ErrorString((std::string("Undefined Queue: '") + text + "'").c_str());
        }
    }
}

void SubShader::UpdateChannelBindings(const PropertySheet* sheet)
{
    for (Pass* pass : passes)
    {
        pass->UpdateChannelBindings(sheet);
    }
}
} // namespace Prismark
