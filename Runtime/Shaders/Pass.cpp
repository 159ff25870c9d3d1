/*
 * Decides whether a pass can run on the current device, works out which vertex channels feed its
 * fixed-function inputs, and applies it for drawing. Render state and programs live in the
 * PassState it owns; this code adds the tags, the SetTexture stages and the device's texture
 * combiners. IsSupported creates those combiners, ApplyPass hands them to the device when no
 * fragment program is active, and the destructor gives them back. Tags, stages, programs and
 * channel bindings therefore have to be filled in before the methods that read them run. A
 * process-wide query at the end answers whether soft vegetation is allowed.
 */
#include "Runtime/Shaders/Pass.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderWarnings.h"
#include "Runtime/Shaders/TagNames.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Prismark
{
namespace
{
// The position is the PassLightMode value, so the order must follow that enum. An entry added to
// the enum but not here would leave a null pointer that ParseLightModeTags passes to StrICmp.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",    "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META",
};

} // namespace

// Out-of-range values such as -1 or 12 give an empty string, never null, so the result can be
// printed directly.
const char* GetLightModeName(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeNames[lightMode] : "";
}

bool TextureDimensionUsable(int32_t dimension)
{
    return dimension != 3 || GetGraphicsCaps().has3DTextures != 0;
}

Pass::Pass(int32_t inType)
    : passState(std::make_unique<PassState>())
    , type(inType)
{
}

Pass::~Pass()
{
    if (textureCombiners != nullptr)
    {
        // The device can be gone before the last pass is; the combiners are then left alone, as
        // there is nothing to return them to. The pass state and its programs go afterwards, with
        // the members.
        GfxDevice* device = GetUncheckedGfxDevice();
        if (device != nullptr)
        {
            device->DeleteTextureCombiners(textureCombiners);
        }
    }
}

// The count is a plain integer, so Retain and Release on one pass must not run on two threads at
// once. After the last Release the pointer is dead, and the caller may not read even the count.
void Pass::Release()
{
    if (--refCount == 0)
    {
        delete this;
    }
}

bool Pass::HasProgram(int32_t stage) const
{
    return passState != nullptr && passState->GetProgram(stage) != nullptr;
}

// Turns the interned tags into the fields that are read later. Without a light-mode tag, a pass
// with fixed-function lighting counts as VERTEX and another as ALWAYS, so the pass state's
// lighting flag must be set first.
void Pass::ParseLightModeTags()
{
    const CommonShaderTags& ids = GetCommonShaderTags();
    ShaderTagMap::const_iterator found = tags.find(ids.lightMode);
    if (found != tags.end())
    {
        const char* text = GetShaderTagName(found->second);
        // Set before the search so that an unknown name reports an error and still leaves a valid
        // mode.
        lightMode = kLightModeAlways;
        bool known = false;
        for (int32_t i = 0; i < kLightModeCount; ++i)
        {
            if (StrICmp(text, kLightModeNames[i]) == 0)
            {
                lightMode = i;
                known = true;
                break;
            }
        }
        if (!known)
        {
            ErrorString((std::string("Invalid lightMode: ") + text).c_str());
        }
    }
    else
    {
        lightMode = passState != nullptr && passState->lighting ? kLightModeVertex : kLightModeAlways;
    }

    requiresSoftVegetation = false;
    found = tags.find(ids.requireOptions);
    if (found != tags.end())
    {
        std::string options = GetShaderTagName(found->second);
        for (char& c : options)
        {
            // The cast matters: toupper is undefined for negative values, which a plain char can
            // hold for non-ASCII text.
            c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        // A substring match, so the option is also found in a longer list of options.
        requiresSoftVegetation = options.find("SOFTVEGETATION") != std::string::npos;
    }
}

// Runs the cheap tests first and creates the texture combiners last, so a refused pass allocates
// nothing. A blend failure returns without a warning from here.
bool Pass::IsSupported(const PropertySheet* sheet)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (type == kPassUsePlaceholder)
    {
        return false;
    }
    if (type == kPassGrab)
    {
        return caps.npotRenderTextureLevel >= 1 && caps.hasGrabPass != 0;
    }
    const char* shaderName = GetCurrentShaderName().c_str();
    if (!caps.hasFixedFunction && (!HasProgram(kShaderVertex) || !HasProgram(kShaderFragment)))
    {
        WarnUnsupportedShader("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                              shaderName, name.c_str());
        return false;
    }
    if (passState != nullptr && !passState->BlendSupported())
    {
        return false;
    }
    if (textureStages.size() > size_t(kMaxTextureStages))
    {
        WarnUnsupportedShader("Unsupported: '%s' - Too many SetTexture combiners used (maximum is %d)\n", shaderName,
                              kMaxTextureStages);
        return false;
    }
    // Combiners from an earlier call are kept, which makes repeated calls cheap and avoids leaking
    // the first set. Stages or bindings changed after that no longer influence them.
    if (textureCombiners != nullptr)
    {
        return true;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    const bool lighting = passState != nullptr && passState->lighting;
    // Bit 1 of the target mask is input slot 1, the one BuildFixedFunctionBindings gives to vertex
    // colour.
    const bool vertexColor = lighting || HasProgram(kShaderVertex) || (fixedFunctionBindings.targetMask & 2u) != 0 ||
                             (passState != nullptr && passState->colorMaterial != 0);
    const bool separateSpecular = passState != nullptr && passState->separateSpecular;
    if (device != nullptr)
    {
        textureCombiners = device->CreateTextureCombiners(int32_t(textureStages.size()), textureStages.data(), sheet,
                                                          vertexColor, separateSpecular);
    }
    if (textureCombiners == nullptr)
    {
        WarnUnsupportedShader("Unsupported: '%s' - Invalid texture combiner\n", shaderName);
        return false;
    }
    return true;
}

// Derives the inputs from the state alone: position in slot 0, colour in 1, normal in 2, and stage
// i in slot 4 + i. With two stages, slots 4 and 5 both read the first texture-coordinate channel.
void Pass::BuildFixedFunctionBindings(const PropertySheet* sheet)
{
    fixedFunctionBindings.Bind(kShaderChannelVertex, 0);
    if (passState != nullptr && passState->lighting)
    {
        fixedFunctionBindings.Bind(kShaderChannelNormal, 2);
    }
    if (passState != nullptr && passState->colorMaterial != 0)
    {
        fixedFunctionBindings.Bind(kShaderChannelColor, 1);
    }
    for (size_t i = 0; i < textureStages.size(); ++i)
    {
        // The stage samples its texture's default slot when the sheet has none, so it always reads
        // texture coordinates.
        LookupTexEnvAnyDimension(FastPropertyName::FromIndex(textureStages[i].textureName), sheet, nullptr);
        fixedFunctionBindings.Bind(kShaderChannelTexCoord0, int(4 + i));
    }
}

// Settles the bindings in one of three ways: none declared builds them from the state, a vertex
// program only drops slot 3, and otherwise slot 3 is expanded. It needs the programs and stages to
// be in place already.
void Pass::UpdateChannelBindings(const PropertySheet* sheet)
{
    if (fixedFunctionBindings.targetMask == 0)
    {
        BuildFixedFunctionBindings(sheet);
        return;
    }
    if (HasProgram(kShaderVertex))
    {
        fixedFunctionBindings.Unbind(3);
        return;
    }
    // Slot 3 stands for every texture-coordinate input: expand it to one slot per used stage.
    if ((fixedFunctionBindings.targetMask & (1u << 3)) != 0)
    {
        // If slot 3 reads channel c and the sheet holds textures for stages 0 and 2 only, slots 4
        // and 6 get channel c. A null sheet adds no stage slots.
        const int channel = fixedFunctionBindings.channels[3];
        for (size_t i = 0; i < textureStages.size(); ++i)
        {
            const FastPropertyName textureName = FastPropertyName::FromIndex(textureStages[i].textureName);
            if (sheet != nullptr && sheet->GetTextures().count(textureName) != 0)
            {
                fixedFunctionBindings.Bind(channel, int(4 + i));
            }
        }
    }
    fixedFunctionBindings.Unbind(3);
    fixedFunctionBindings.Bind(kShaderChannelVertex, 0);
}

const ShaderChannelBindings* Pass::ApplyPass(uint32_t stateHash, const PropertySheet* sheet,
                                             const GlobalShaderState* state, const RuntimeShader* shader)
{
    if (type == kPassGrab)
    {
        ApplyGrabPass(grabTextureName);
        return nullptr;
    }
    if (type != kPassNormal)
    {
        return nullptr;
    }
    const ShaderChannelBindings* bindings =
        passState != nullptr ? passState->Apply(stateHash, sheet, state, shader, this) : nullptr;
    GfxDevice* device = GetUncheckedGfxDevice();
    // Asked only after PassState::Apply, because that call sets the programs and so decides
    // whether a fragment program is active.
    if (device != nullptr && !device->IsShaderActive(kShaderFragment))
    {
        device->SetTextureCombiners(textureCombiners, sheet);
    }
    return bindings != nullptr ? bindings : &fixedFunctionBindings;
}

// Works in two rounds over the same chosen variants: the first adds up the sizes, the second
// writes the values in stage order. The header takes 24 bytes, 8 for the address and 16 for the
// keywords, so variants with 64 and 16 value bytes give 104.
uint32_t Pass::ComputeShadowCasterHash(const ShaderKeywordMask& keywords, const PropertySheet* sheet,
                                       const GlobalShaderState* state, const RuntimeShader* shader) const
{
    SubProgram* variants[kProgramStageCount] = {};
    size_t size = 24;
    for (int32_t stage = 0; stage < kProgramStageCount; ++stage)
    {
        Program* program = passState != nullptr ? passState->GetProgram(stage) : nullptr;
        if (program == nullptr)
        {
            continue;
        }
        ShaderKeywordMask matched;
        int32_t status = 0;
        variants[stage] = program->GetMatchingSubProgram(shader, this, keywords, matched, status);
        if (variants[stage] != nullptr)
        {
            size += size_t(variants[stage]->GetParameters().GetValueByteCount());
        }
    }

    TempArrayHolder scratch(size);
    uint8_t* buffer = static_cast<uint8_t*>(scratch.Get());
    // Bytes that nothing writes must still be equal from call to call, or equal inputs would hash
    // differently. This includes the upper half of the address field where pointers have 4 bytes.
    std::memset(buffer, 0, size);
    const Pass* self = this;
    std::memcpy(buffer, &self, sizeof(self));
    std::memcpy(buffer + 8, &keywords.words[0], 8);
    std::memcpy(buffer + 16, &keywords.words[1], 8);
    uint8_t* position = buffer + 24;
    for (SubProgram* variant : variants)
    {
        if (variant != nullptr)
        {
            position = variant->GetParameters().PrepareValues(sheet, GlobalSheetOf(state), position, nullptr, nullptr,
                                                              nullptr);
        }
    }
    return MurmurHash2A(buffer, size, kMurmurHash2ASeed);
}

namespace
{
SoftVegetationQuery g_SoftVegetationQuery = nullptr;
} // namespace

void SetSoftVegetationQuery(SoftVegetationQuery query)
{
    g_SoftVegetationQuery = query;
}

bool IsSoftVegetationAllowed()
{
    return g_SoftVegetationQuery == nullptr || g_SoftVegetationQuery();
}
} // namespace Prismark
