/*
 * Holds the render state and programs of one pass and sends them to the device. ConvertFromParser
 * copies the parsed values, records the properties read while drawing and creates the first set of
 * device state objects under key 0. SetProgram then fills the stage slots, and
 * CollectStatePropertyIds lists the properties that the state objects depend on. Apply picks the
 * variants for the current keywords, binds them with their values, sets fixed-function state where
 * no vertex variant exists, and finally sets the cached state objects. Keyword sets that fail are
 * remembered for the whole pass and removed from its programs together.
 */
#include "Runtime/Shaders/PassState.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/FixedFunctionApply.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TagNames.h"

#include <algorithm>
#include <climits>
#include <span>

namespace Prismark
{
namespace
{
// Shared by all passes. While it is false, Apply sends only the stencil reference and leaves the
// rest of the device's stencil state as it was.
bool g_PassStencilStateEnabled = true;

// Upper limits for ClampValue. They have to fit in a uint8_t, and kMaxCompare also in an int8_t,
// because the alpha test function is stored as one.
constexpr int32_t kMaxBlendFactor = 10;
constexpr int32_t kMaxBlendOp = 20;
constexpr int32_t kMaxColorMask = 15;
constexpr int32_t kMaxCompare = 8;
constexpr int32_t kMaxCull = 2;
constexpr int32_t kMaxStencilOp = 7;

// Ids with a tag bit set are treated like no property at all: they are neither counted as
// referenced nor listed as state properties.
bool IsBuiltinOrNone(int32_t propertyId)
{
    return propertyId == -1 || (uint32_t(propertyId) & FastPropertyName::kTagMask) != 0;
}

// Towards zero, saturating at the int range (NaN reads as 0).
int32_t ToInt(float value)
{
    // NaN is the one value that differs from itself. It has to be caught first, since it would
    // fail both range tests and reach the cast, which is undefined for it.
    if (!(value == value))
    {
        return 0;
    }
    // The float constant rounds up to 2147483648, so the test catches each value too large for the
    // cast and lets through the largest float below it.
    if (value >= 2147483647.0f)
    {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f)
    {
        return INT32_MIN;
    }
    return int32_t(value);
}

// Below 0 gives 0, above the maximum the maximum.
uint8_t ClampValue(float value, int32_t maximum)
{
    // Properties can hold any number, so the value is cut to the enum's range: with a maximum of
    // 10, 12.7 gives 10, 3.9 gives 3 and -2 gives 0.
    const int32_t number = ToInt(value);
    return uint8_t(number < 0 ? 0 : (number > maximum ? maximum : number));
}

StencilOperations FromParser(const ParserStencilBlock& block)
{
    StencilOperations operations;
    operations.comparison = block.comparison;
    operations.pass = block.pass;
    operations.fail = block.fail;
    operations.depthFail = block.depthFail;
    return operations;
}

void RegisterFloat(ReferencedProperties& referenced, const ValuePair& pair)
{
    referenced.Add(pair.propertyId, 4);
}

// A colour bound as a whole counts as one property of 16 bytes. Otherwise its components are
// registered one by one, so a colour with properties only in r and a adds 8 bytes.
void RegisterColor(ReferencedProperties& referenced, const ColorValue& color)
{
    if (color.propertyId != -1)
    {
        referenced.Add(color.propertyId, 16);
        return;
    }
    RegisterFloat(referenced, color.r);
    RegisterFloat(referenced, color.g);
    RegisterFloat(referenced, color.b);
    RegisterFloat(referenced, color.a);
}

// Writes one half of the stencil description when its block is not default.
void WriteStencilHalf(const StencilOperations& block, const PropertySheet* sheet, const PropertySheet* globalSheet,
                      uint8_t& comparison, uint8_t& pass, uint8_t& fail, uint8_t& depthFail, uint8_t& enabled)
{
    // A default block leaves its half of the description untouched and does not clear the enable
    // flag. Both halves share that flag, so a default back half must not switch off what the front
    // half turned on.
    if (StencilOpsAreDefault(block))
    {
        return;
    }
    comparison = ClampValue(ResolveFloatValue(block.comparison, sheet, globalSheet), kMaxCompare);
    pass = ClampValue(ResolveFloatValue(block.pass, sheet, globalSheet), kMaxStencilOp);
    fail = ClampValue(ResolveFloatValue(block.fail, sheet, globalSheet), kMaxStencilOp);
    depthFail = ClampValue(ResolveFloatValue(block.depthFail, sheet, globalSheet), kMaxStencilOp);
    enabled = 1;
}
} // namespace

const PropertySheet* GlobalSheetOf(const GlobalShaderState* state)
{
    return state != nullptr ? state->sheet : nullptr;
}

// Keeps ids sorted and free of duplicates, which the binary searches here and in Contains rely on.
// A repeated id adds no bytes and keeps the size it was first added with.
void ReferencedProperties::Add(int32_t propertyId, int32_t bytes)
{
    if (IsBuiltinOrNone(propertyId))
    {
        return;
    }
    const std::vector<int32_t>::iterator found = std::lower_bound(ids.begin(), ids.end(), propertyId);
    if (found != ids.end() && *found == propertyId)
    {
        return;
    }
    ids.insert(found, propertyId);
    byteCount += bytes;
}

bool ReferencedProperties::Contains(int32_t propertyId) const
{
    return std::binary_search(ids.begin(), ids.end(), propertyId);
}

// Only literals count as default. A block whose comparison comes from a property is not default
// even when that property currently holds 8, because its value may change.
bool StencilOpsAreDefault(const StencilOperations& block)
{
    auto literal = [](const ValuePair& pair, float value)
    {
        return pair.propertyId == -1 && pair.value == value;
    };
    return literal(block.comparison, 8.0f) && literal(block.pass, 0.0f) && literal(block.fail, 0.0f) &&
           literal(block.depthFail, 0.0f);
}

void SetPassStencilStateEnabled(bool enabled)
{
    g_PassStencilStateEnabled = enabled;
}

bool IsPassStencilStateEnabled()
{
    return g_PassStencilStateEnabled;
}

PassState::PassState() = default;

PassState::~PassState()
{
    // Gives back the references that SetProgram took; a program shared with another holder lives
    // on.
    for (Program*& program : programs)
    {
        Program::Release(program);
        program = nullptr;
    }
}

// Expects a fresh state: if an entry with key 0 already exists, the call at the end keeps it and
// the newly copied values do not reach the device objects.
void PassState::ConvertFromParser(PassState& state, const ParserShaderState& parsed, ReferencedProperties& referenced)
{
    state.alphaTestRef = parsed.alphaTestRef;
    state.shininess = parsed.shininess;
    state.constantColor = parsed.constantColor;
    state.diffuse = parsed.diffuse;
    state.ambient = parsed.ambient;
    state.specular = parsed.specular;
    state.emission = parsed.emission;
    state.stencilRef = parsed.stencilRef;
    state.lighting = parsed.lighting != 0;
    state.separateSpecular = parsed.separateSpecular != 0;
    state.fogStart = parsed.fogStart;
    state.fogEnd = parsed.fogEnd;
    state.fogDensity = parsed.fogDensity;
    state.fogColor = parsed.fogColor;
    state.fogMode = parsed.fogMode;
    state.colorMaterial = parsed.colorMaterialMode;
    state.srcBlend = parsed.srcBlend;
    state.destBlend = parsed.destBlend;
    state.srcBlendAlpha = parsed.srcBlendAlpha;
    state.destBlendAlpha = parsed.destBlendAlpha;
    state.blendOp = parsed.blendOp;
    state.blendOpAlpha = parsed.blendOpAlpha;
    state.colorMask = parsed.colorMask;
    state.alphaTestFunc = parsed.alphaTestFunc;
    state.alphaToMask = parsed.alphaToMask;
    state.depthWrite = parsed.depthWrite;
    state.depthFunc = parsed.depthFunc;
    state.cull = parsed.cull;
    state.offsetUnits = parsed.offsetUnits;
    state.offsetFactor = parsed.offsetFactor;
    state.stencilReadMask = parsed.stencilReadMask;
    state.stencilWriteMask = parsed.stencilWriteMask;
    // The parse tree keeps pass, fail, depth-fail, comparison; the device takes the comparison first.
    state.stencil = FromParser(parsed.stencil);
    state.stencilFront = FromParser(parsed.stencilFront);
    state.stencilBack = FromParser(parsed.stencilBack);
    state.programNumber = parsed.programNumber;

    // Shadow casters bias their depth themselves: a literal Offset 1, 1 there is dropped.
    if (!parsed.tags.empty())
    {
        const CommonShaderTags& ids = GetCommonShaderTags();
        const ParserTagMap::const_iterator lightMode = parsed.tags.find(ids.lightMode);
        // The comparison covers the property id as well as the number. Offset 1, 1 written as
        // literals becomes 0, 0, while Offset 1, 2 or an offset read from a property is kept.
        const ValuePair one{1.0f, -1};
        if (lightMode != parsed.tags.end() && lightMode->second == ids.shadowCaster && state.offsetFactor == one &&
            state.offsetUnits == one)
        {
            state.offsetFactor = ValuePair{0.0f, -1};
            state.offsetUnits = ValuePair{0.0f, -1};
        }
    }

    // Registers the values that are resolved anew on drawing. Blend, depth, raster and stencil
    // settings are absent because they are baked into state objects and tracked by
    // CollectStatePropertyIds.
    RegisterFloat(referenced, state.alphaTestRef);
    RegisterFloat(referenced, state.shininess);
    RegisterColor(referenced, state.constantColor);
    RegisterColor(referenced, state.diffuse);
    RegisterColor(referenced, state.ambient);
    RegisterColor(referenced, state.specular);
    RegisterColor(referenced, state.emission);
    RegisterFloat(referenced, state.stencilRef);
    RegisterFloat(referenced, state.fogStart);
    RegisterFloat(referenced, state.fogEnd);
    RegisterFloat(referenced, state.fogDensity);
    RegisterColor(referenced, state.fogColor);

    // Done after the offsets are adjusted, so that the objects contain the final values. This
    // entry comes first in the list, and FindStateObjects falls back to it; with no material sheet
    // yet, it is resolved from the global one.
    state.GetOrCreateStateObjects(0, nullptr, GetGlobalPropertySheet());
}

// Resolves the pairs against the given sheets and clamps them, so a property with an odd value
// cannot put a number outside the enum's range into the description.
void PassState::MakeBlendDesc(BlendStateDesc& desc, const PropertySheet* sheet, const PropertySheet* globalSheet) const
{
    desc.srcBlend = ClampValue(ResolveFloatValue(srcBlend, sheet, globalSheet), kMaxBlendFactor);
    desc.dstBlend = ClampValue(ResolveFloatValue(destBlend, sheet, globalSheet), kMaxBlendFactor);
    desc.srcBlendAlpha = ClampValue(ResolveFloatValue(srcBlendAlpha, sheet, globalSheet), kMaxBlendFactor);
    desc.dstBlendAlpha = ClampValue(ResolveFloatValue(destBlendAlpha, sheet, globalSheet), kMaxBlendFactor);
    desc.blendOp = ClampValue(ResolveFloatValue(blendOp, sheet, globalSheet), kMaxBlendOp);
    desc.blendOpAlpha = ClampValue(ResolveFloatValue(blendOpAlpha, sheet, globalSheet), kMaxBlendOp);
    desc.renderTargetWriteMask = ClampValue(ResolveFloatValue(colorMask, sheet, globalSheet), kMaxColorMask);
    desc.alphaTest = int8_t(ClampValue(ResolveFloatValue(alphaTestFunc, sheet, globalSheet), kMaxCompare));
    desc.alphaToMask = ResolveFloatValue(alphaToMask, sheet, globalSheet) != 0.0f ? 1 : 0;
}

// Adds one set of device objects per key. The key stands for the resolved values: a second call
// with the same key returns at once and ignores its sheets. Adding may move the list, so pointers
// from FindStateObjects do not survive this call.
void PassState::GetOrCreateStateObjects(int32_t key, const PropertySheet* sheet, const PropertySheet* globalSheet)
{
    for (const PassStateObjects& entry : stateObjects)
    {
        if (entry.key == key)
        {
            return;
        }
    }

    BlendStateDesc blend;
    MakeBlendDesc(blend, sheet, globalSheet);

    DepthStateDesc depth;
    depth.depthWrite = ResolveFloatValue(depthWrite, sheet, globalSheet) != 0.0f ? 1 : 0;
    depth.depthFunc = ClampValue(ResolveFloatValue(depthFunc, sheet, globalSheet), kMaxCompare);

    RasterStateDesc raster;
    raster.cullMode = ClampValue(ResolveFloatValue(cull, sheet, globalSheet), kMaxCull);
    // The constant bias is an integer and drops its fraction, -1.5 becoming -1, whereas the slope
    // factor stays a float.
    raster.depthBias = ToInt(ResolveFloatValue(offsetUnits, sheet, globalSheet));
    raster.slopeScaledDepthBias = ResolveFloatValue(offsetFactor, sheet, globalSheet);

    StencilStateDesc stencilDesc;
    // Masks are not clamped but keep their low eight bits, so 255 stays 255 and -1 also gives 255.
    stencilDesc.readMask = uint8_t(ToInt(ResolveFloatValue(stencilReadMask, sheet, globalSheet)));
    stencilDesc.writeMask = uint8_t(ToInt(ResolveFloatValue(stencilWriteMask, sheet, globalSheet)));
    const StencilOperations* front = &stencilFront;
    const StencilOperations* back = &stencilBack;
    // With a default general block, the two face blocks are used as they are. With Cull 2 and a
    // general block, the front half comes from the general block and the back half still from
    // stencilBack.
    if (!StencilOpsAreDefault(stencil))
    {
        // The general block serves the faces that are drawn; a face block serves the other side.
        switch (raster.cullMode)
        {
            case 0:
                front = &stencil;
                back = &stencil;
                break;
            case 1:
                back = &stencil;
                break;
            default:
                front = &stencil;
                break;
        }
    }
    WriteStencilHalf(*front, sheet, globalSheet, stencilDesc.stencilFuncFront, stencilDesc.stencilPassOpFront,
                     stencilDesc.stencilFailOpFront, stencilDesc.stencilZFailOpFront, stencilDesc.stencilEnable);
    WriteStencilHalf(*back, sheet, globalSheet, stencilDesc.stencilFuncBack, stencilDesc.stencilPassOpBack,
                     stencilDesc.stencilFailOpBack, stencilDesc.stencilZFailOpBack, stencilDesc.stencilEnable);

    PassStateObjects entry;
    entry.key = key;
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        entry.blend = device->CreateBlendState(blend);
        entry.depth = device->CreateDepthState(depth);
        entry.raster = device->CreateRasterState(raster);
        entry.stencil = device->CreateStencilState(stencilDesc);
    }
    stateObjects.push_back(entry);
}

// Rebuilds the pass's own list from scratch and merges it into the shader-wide one, without
// duplicates in either. The visits run in a fixed order, so equal states yield their ids in the
// same order. A state field that is baked into the device objects but not visited here would be
// left out of the key that Apply computes from this list.
void PassState::CollectStatePropertyIds(const PropertySheet* defaultSheet, dynamic_array<FastPropertyName>& shaderIds)
{
    statePropertyIds.clear();
    dependsOnProperties = false;
    auto visit = [&](const ValuePair& pair)
    {
        if (IsBuiltinOrNone(pair.propertyId))
        {
            return;
        }
        const FastPropertyName name = FastPropertyName::FromIndex(pair.propertyId);
        if (std::find(statePropertyIds.begin(), statePropertyIds.end(), name) == statePropertyIds.end())
        {
            statePropertyIds.push_back(name);
        }
        if (defaultSheet == nullptr || defaultSheet->GetFloats().count(name) == 0)
        {
            dependsOnProperties = true;
        }
    };
    auto visitStencil = [&](const StencilOperations& block)
    {
        visit(block.comparison);
        visit(block.pass);
        visit(block.fail);
        visit(block.depthFail);
    };
    visit(alphaTestFunc);
    visit(srcBlend);
    visit(destBlend);
    visit(srcBlendAlpha);
    visit(destBlendAlpha);
    visit(colorMask);
    visit(alphaToMask);
    visit(blendOp);
    visit(blendOpAlpha);
    visit(depthWrite);
    visit(depthFunc);
    visit(cull);
    visit(offsetUnits);
    visit(offsetFactor);
    visit(stencilReadMask);
    visit(stencilWriteMask);
    visitStencil(stencil);
    visitStencil(stencilFront);
    visitStencil(stencilBack);
    for (const FastPropertyName& name : statePropertyIds)
    {
        if (std::find(shaderIds.begin(), shaderIds.end(), name) == shaderIds.end())
        {
            shaderIds.push_back(name);
        }
    }
}

// Pass::IsSupported relies on this for more than blending: a broken pass is refused here too,
// before any capability is looked at.
bool PassState::BlendSupported() const
{
    if (broken)
    {
        return false;
    }
    BlendStateDesc desc;
    // Prefers the description stored with the existing blend object and rebuilds it only when
    // there is none, as when the objects were made without a device.
    const PassStateObjects* first = FindStateObjects(0);
    if (first != nullptr && first->blend != nullptr)
    {
        desc = first->blend->sourceState;
    }
    else
    {
        MakeBlendDesc(desc, nullptr, GetGlobalPropertySheet());
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if ((desc.srcBlend == kBlendSrcColor || desc.srcBlend == kBlendOneMinusSrcColor) && !caps.hasBlendSrcColorFactors)
    {
        return false;
    }
    if ((desc.dstBlend == kBlendDstColor || desc.dstBlend == kBlendOneMinusDstColor) && !caps.hasBlendDstColorFactors)
    {
        return false;
    }
    // Without separate alpha blending, the alpha factors and operation have to equal the colour
    // ones. Factors 5 and 10 for both are accepted, but 5 and 10 with alpha 1 and 10 are refused.
    if (!caps.hasSeparateAlphaBlend && (desc.srcBlendAlpha != desc.srcBlend || desc.dstBlendAlpha != desc.dstBlend ||
                                        desc.blendOpAlpha != desc.blendOp))
    {
        return false;
    }
    auto isSubtract = [](uint8_t op)
    {
        return op == kBlendOpSub || op == kBlendOpRevSub;
    };
    auto isMinMax = [](uint8_t op)
    {
        return op == kBlendOpMin || op == kBlendOpMax;
    };
    if ((isSubtract(desc.blendOp) || isSubtract(desc.blendOpAlpha)) && !caps.hasBlendSubtract)
    {
        return false;
    }
    if ((isMinMax(desc.blendOp) || isMinMax(desc.blendOpAlpha)) && !caps.hasBlendMinMax)
    {
        return false;
    }
    if (desc.blendOp >= kBlendOpLogicalFirst && desc.blendOp <= kBlendOpLogicalLast && !caps.hasBlendLogicOps)
    {
        return false;
    }
    return true;
}

// An unknown key yields the first entry instead of null; null means that no entry exists at all.
// The pointer is good only until the list grows.
const PassStateObjects* PassState::FindStateObjects(int32_t key) const
{
    for (const PassStateObjects& entry : stateObjects)
    {
        if (entry.key == key)
        {
            return &entry;
        }
    }
    return stateObjects.empty() ? nullptr : &stateObjects.front();
}

namespace
{
// Bounds the retries in SelectVariants, so that a pass with many unusable variants cannot hold up
// a draw without end.
constexpr int kMaxVariantFailures = 10;
// The kind of the GLSL programs, whose fragment half lives in the vertex program's text: such a
// fragment variant cannot draw without a vertex variant.
constexpr int32_t kFragmentOnlyProgramKind = 6;

// A state that carries its own keywords overrides the global set. The result is a reference into
// one of the two, not a copy.
const ShaderKeywordMask& RequestedKeywords(const GlobalShaderState* state)
{
    if (state != nullptr && state->keywords != nullptr)
    {
        return state->keywords->mask;
    }
    return GetGlobalKeywordState().mask;
}

// The variants go to the device with their values, one 16-aligned block per variant that has any.
void ApplyPrograms(GfxDevice& device, SubProgram* const variants[kProgramStageCount], const PropertySheet* sheet,
                   const PropertySheet* globalSheet)
{
    // The size is summed with the same rounding that advances the write position below: 20 bytes
    // take 32, and 32 take 32. If the two differed, the last variant would write past the block.
    size_t total = 0;
    for (int32_t stage = 0; stage < kProgramStageCount; ++stage)
    {
        if (variants[stage] != nullptr)
        {
            total += (size_t(variants[stage]->GetParameters().GetValueByteCount()) + 15) & ~size_t(15);
        }
    }
    TempArrayHolder values(total);
    uint8_t* next = static_cast<uint8_t*>(values.Get());
    ShaderStageBinding stages[kShaderTypeCount];
    for (int32_t stage = 0; stage < kProgramStageCount; ++stage)
    {
        SubProgram* variant = variants[stage];
        if (variant == nullptr)
        {
            continue;
        }
        ProgramParamLayout& parameters = variant->GetParameters();
        stages[stage].program = variant->GetGpuProgram();
        stages[stage].parameters = &parameters;
        const int32_t byteCount = parameters.GetValueByteCount();
        if (byteCount > 0)
        {
            // The layout has to be ready before its values are written. Variants without value
            // bytes skip this and keep the binding's initial values pointer.
            if (parameters.GetState() != ProgramParamLayout::kReady)
            {
                parameters.MakeReady();
            }
            parameters.PrepareValues(sheet, globalSheet, next, nullptr, nullptr, nullptr);
            stages[stage].values = next;
            next += (size_t(byteCount) + 15) & ~size_t(15);
        }
    }
    // Recording comes first, so a device that is both recording and threadable gets the recorded
    // call. That call takes the sheets as well as the bindings.
    if (device.IsRecording())
    {
        device.RecordSetShaders(stages, sheet, globalSheet);
    }
    else if (device.IsThreadable())
    {
        // Only a GfxThreadableDevice sets the flag.
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(stages);
    }
    else
    {
        device.SetShadersMainThread(stages);
    }
}
} // namespace

// Merges a program's unsupported sets into the list of the pass. Each set is stored once, however
// many stages report it.
void PassState::AddFailedKeywordSets(const Program& program)
{
    for (const ShaderKeywordMask& set : program.GetUnsupportedKeywordSets())
    {
        if (std::find(failedKeywordSets.begin(), failedKeywordSets.end(), set) == failedKeywordSets.end())
        {
            failedKeywordSets.push_back(set);
        }
    }
}

// A null program or a bad stage is ignored. A program without sub programs or without its check
// flag marks the pass broken, and the slot keeps what it had.
void PassState::SetProgram(int32_t stage, Program* program)
{
    if (stage < 0 || stage >= kProgramStageCount || program == nullptr)
    {
        return;
    }
    if (program->GetSubProgramCount() == 0 || !program->GetCheckFlag())
    {
        broken = true;
        return;
    }
    // The new reference is taken before the old one is dropped, so setting the program that is
    // already in the slot cannot destroy it in between.
    program->AddRef();
    Program::Release(programs[stage]);
    programs[stage] = program;
    AddFailedKeywordSets(*program);
    program->UpdateShadowKeywordUse();
    // Computed again over all slots, because the replaced program may have been the only one with
    // shadow keywords.
    hasShadowVariants = false;
    for (const Program* stored : programs)
    {
        hasShadowVariants = hasShadowVariants || (stored != nullptr && stored->UsesShadowKeywords());
    }
}

// Removes the failed sets from each stage, not only from the one that reported them, so that the
// stages keep offering matching variants. A program left empty breaks the pass.
void PassState::DropFailedVariants()
{
    if (failedKeywordSets.empty())
    {
        return;
    }
    for (Program* program : programs)
    {
        if (program == nullptr)
        {
            continue;
        }
        program->RemoveVariants(std::span<const ShaderKeywordMask>(failedKeywordSets.data(), failedKeywordSets.size()));
        if (program->GetSubProgramCount() == 0)
        {
            broken = true;
        }
    }
}

bool PassState::HasShadowVariants() const
{
    return hasShadowVariants;
}

// Replaces the whole selection with the first sub programs of the error shader's first pass, taken
// from the subshader it uses. The variants still belong to that shader. The failed flag picks the
// hook that is told: pruning after variant failures, disabling otherwise.
void PassState::SelectFallbackVariants(const RuntimeShader* shader, bool failed,
                                       SubProgram* variants[kProgramStageCount])
{
    for (int32_t stage = 0; stage < kProgramStageCount; ++stage)
    {
        // Cleared first so that no variant of the failing pass is mixed with those of the error
        // shader.
        variants[stage] = nullptr;
    }
    const ShaderAssetHooks& hooks = GetShaderAssetHooks();
    const RuntimeShader* errorShader = hooks.getErrorShader != nullptr ? hooks.getErrorShader() : nullptr;
    const int32_t used = errorShader != nullptr ? errorShader->usedSubShader : 0;
    const Pass* errorPass = nullptr;
    if (errorShader != nullptr && used >= 0 && used < errorShader->GetSubShaderCount() &&
        errorShader->GetSubShader(used).GetPassCount() > 0)
    {
        errorPass = errorShader->GetSubShader(used).passes[0];
    }
    // Without the error shader (or a program in one of its slots) the slot stays empty, so no
    // program is bound for it.
    const PassState* errorState = errorPass != nullptr ? errorPass->passState.get() : nullptr;
    for (int32_t stage = 0; errorState != nullptr && stage < kProgramStageCount; ++stage)
    {
        const Program* program = errorState->programs[stage];
        if (program != nullptr && program->GetSubProgramCount() > 0)
        {
            // This path does not go through GetMatchingSubProgram, so compiling is requested here.
            variants[stage] = program->GetSubProgram(0);
            variants[stage]->CompileIfNeeded();
        }
    }
    const int32_t instanceID = shader != nullptr ? shader->assetInstanceID : 0;
    if (failed)
    {
        if (hooks.queueForPruning != nullptr)
        {
            hooks.queueForPruning(instanceID);
        }
    }
    else if (hooks.queueForDisable != nullptr)
    {
        hooks.queueForDisable(instanceID);
    }
}

// Picks one variant per stage and starts over from the first stage when one turns out to be
// unsupported. If vertex matches and fragment does not, both the requested and the matched set are
// marked in each program and dropped, and vertex is then chosen again from what is left. It gives
// up after ten failures or once the pass is broken, and takes the error shader.
void PassState::SelectVariants(const RuntimeShader* shader, const Pass* pass, SubProgram* variants[kProgramStageCount],
                               const GlobalShaderState* state)
{
    const ShaderKeywordMask& requested = RequestedKeywords(state);
    int failures = 0;
    for (int32_t stage = 0; stage < kProgramStageCount; ++stage)
    {
        variants[stage] = nullptr;
    }
    for (int32_t stage = 0; stage < kProgramStageCount;)
    {
        Program* program = programs[stage];
        if (program == nullptr)
        {
            ++stage;
            continue;
        }
        ShaderKeywordMask matched;
        int32_t status = kProgramMatchUsable;
        SubProgram* variant = program->GetMatchingSubProgram(shader, pass, requested, matched, status);
        // A null variant with another status is accepted; that stage then runs without a program.
        if (status != kProgramMatchUnsupported)
        {
            variants[stage] = variant;
            ++stage;
            continue;
        }
        ++failures;
        for (Program* other : programs)
        {
            if (other != nullptr)
            {
                other->MarkKeywordSetUnsupported(requested);
                other->MarkKeywordSetUnsupported(matched);
                AddFailedKeywordSets(*other);
            }
        }
        // The failed sets leave every program now, so no chosen variant can point at a removed one.
        for (int32_t i = 0; i < kProgramStageCount; ++i)
        {
            variants[i] = nullptr;
        }
        DropFailedVariants();
        if (failures >= kMaxVariantFailures || broken)
        {
            break;
        }
        // Earlier stages must be matched again, as the removal may have taken away the variants
        // they had chosen.
        stage = 0;
    }

    // Having failed a few times is no reason for the fallback if a later round found a full set.
    bool useFallback = failures > 0 && (broken || failures >= kMaxVariantFailures);
    if (!useFallback && variants[kShaderVertex] == nullptr && variants[kShaderFragment] != nullptr)
    {
        const GpuProgram* fragment = variants[kShaderFragment]->GetGpuProgram();
        useFallback = fragment != nullptr && fragment->GetImplType() == kFragmentOnlyProgramKind;
    }
    if (useFallback)
    {
        SelectFallbackVariants(shader, failures > 0, variants);
    }
}

// Programs come before the fixed-function part, since the chosen vertex variant decides whether
// that part is needed. Without a device nothing is set and null is returned, and Pass::ApplyPass
// then answers with its fixed-function bindings.
const ShaderChannelBindings* PassState::Apply(uint32_t stateHash, const PropertySheet* sheet,
                                              const GlobalShaderState* state, const RuntimeShader* shader,
                                              const Pass* pass)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return nullptr;
    }
    const PropertySheet* globalSheet = GlobalSheetOf(state);

    SubProgram* variants[kProgramStageCount] = {};
    SelectVariants(shader, pass, variants, state);
    ApplyPrograms(*device, variants, sheet, globalSheet);

    if (variants[kShaderVertex] == nullptr)
    {
        // A fog mode of -1 follows the global setting; another value belongs to the pass and wins
        // over it.
        const int32_t mode = fogMode == -1 ? GetGlobalFogMode() : fogMode;
        ApplyFixedFunctionFog(mode, fogStart, fogEnd, fogDensity, fogColor, sheet, globalSheet);
        device->SetFFLighting(lighting, separateSpecular, colorMaterial);
        if (lighting)
        {
            ApplyFixedFunctionMaterial(ambient, diffuse, specular, emission, shininess, sheet, globalSheet);
        }
        ApplyFixedFunctionColor(constantColor, sheet, globalSheet);
    }

    int32_t key = int32_t(stateHash);
    // When the state reads properties, the key comes from their current values instead of the
    // caller's hash, so each new combination gets its own objects and a repeated one reuses them.
    // The lookup has to follow the creation, which may move the list.
    if (dependsOnProperties)
    {
        key = int32_t(ComputeStatePropertyHash(statePropertyIds, sheet, state));
        GetOrCreateStateObjects(key, sheet, globalSheet);
    }
    const PassStateObjects* entry = FindStateObjects(key);
    if (entry != nullptr && entry->blend != nullptr) // none: made while no device existed
    {
        ApplyBlendState(entry->blend, alphaTestRef, sheet, globalSheet);
        device->SetDepthState(entry->depth);
        device->SetRasterState(entry->raster);
        // The reference is not part of the cached stencil object, so it is resolved on each call
        // and can change per material without a new object. The alpha test reference is passed in
        // the same way.
        const int32_t reference = ToInt(ResolveFloatValue(stencilRef, sheet, globalSheet));
        if (g_PassStencilStateEnabled)
        {
            device->SetStencilState(entry->stencil, reference);
        }
        else
        {
            device->SetStencilRefBits(reference);
        }
    }
    // The pointer goes into the chosen variant, which is one of the error shader's after a
    // fallback, and must not be used once that variant is removed.
    return variants[kShaderVertex] != nullptr ? &variants[kShaderVertex]->GetChannelBindings() : nullptr;
}
} // namespace Prismark
