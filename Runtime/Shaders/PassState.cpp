#include "Runtime/Shaders/PassState.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TagNames.h"

#include <algorithm>
#include <climits>

namespace Prismark
{
namespace
{
bool g_PassStencilStateEnabled = true;

constexpr int32_t kMaxBlendFactor = 10;
constexpr int32_t kMaxBlendOp = 20;
constexpr int32_t kMaxColorMask = 15;
constexpr int32_t kMaxCompare = 8;
constexpr int32_t kMaxCull = 2;
constexpr int32_t kMaxStencilOp = 7;

bool IsBuiltinOrNone(int32_t propertyId)
{
    return propertyId == -1 || (uint32_t(propertyId) & FastPropertyName::kTagMask) != 0;
}

float ReadValue(const ValuePair& pair, const PropertySheet* sheet, const PropertySheet* globalSheet)
{
    if (pair.propertyId == -1)
    {
        return pair.value;
    }
    int32_t source = 0;
    return *PropertySheet::LookupFloat(sheet, globalSheet, pair.propertyId, &source);
}

// Towards zero, saturating at the int range (NaN reads as 0).
int32_t ToInt(float value)
{
    if (!(value == value))
    {
        return 0;
    }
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
    if (StencilOpsAreDefault(block))
    {
        return;
    }
    comparison = ClampValue(ReadValue(block.comparison, sheet, globalSheet), kMaxCompare);
    pass = ClampValue(ReadValue(block.pass, sheet, globalSheet), kMaxStencilOp);
    fail = ClampValue(ReadValue(block.fail, sheet, globalSheet), kMaxStencilOp);
    depthFail = ClampValue(ReadValue(block.depthFail, sheet, globalSheet), kMaxStencilOp);
    enabled = 1;
}
} // namespace

const PropertySheet* GlobalSheetOf(const GlobalShaderState* state)
{
    return state != nullptr ? state->sheet : nullptr;
}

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
    for (Program*& program : programs)
    {
        Program::Release(program);
        program = nullptr;
    }
}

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
        const ValuePair one{1.0f, -1};
        if (lightMode != parsed.tags.end() && lightMode->second == ids.shadowCaster && state.offsetFactor == one &&
            state.offsetUnits == one)
        {
            state.offsetFactor = ValuePair{0.0f, -1};
            state.offsetUnits = ValuePair{0.0f, -1};
        }
    }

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

    state.GetOrCreateStateObjects(0, nullptr, GetGlobalPropertySheet());
}

void PassState::MakeBlendDesc(BlendStateDesc& desc, const PropertySheet* sheet, const PropertySheet* globalSheet) const
{
    desc.srcBlend = ClampValue(ReadValue(srcBlend, sheet, globalSheet), kMaxBlendFactor);
    desc.dstBlend = ClampValue(ReadValue(destBlend, sheet, globalSheet), kMaxBlendFactor);
    desc.srcBlendAlpha = ClampValue(ReadValue(srcBlendAlpha, sheet, globalSheet), kMaxBlendFactor);
    desc.dstBlendAlpha = ClampValue(ReadValue(destBlendAlpha, sheet, globalSheet), kMaxBlendFactor);
    desc.blendOp = ClampValue(ReadValue(blendOp, sheet, globalSheet), kMaxBlendOp);
    desc.blendOpAlpha = ClampValue(ReadValue(blendOpAlpha, sheet, globalSheet), kMaxBlendOp);
    desc.renderTargetWriteMask = ClampValue(ReadValue(colorMask, sheet, globalSheet), kMaxColorMask);
    desc.alphaTest = int8_t(ClampValue(ReadValue(alphaTestFunc, sheet, globalSheet), kMaxCompare));
    desc.alphaToMask = ReadValue(alphaToMask, sheet, globalSheet) != 0.0f ? 1 : 0;
}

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
    depth.depthWrite = ReadValue(depthWrite, sheet, globalSheet) != 0.0f ? 1 : 0;
    depth.depthFunc = ClampValue(ReadValue(depthFunc, sheet, globalSheet), kMaxCompare);

    RasterStateDesc raster;
    raster.cullMode = ClampValue(ReadValue(cull, sheet, globalSheet), kMaxCull);
    raster.depthBias = ToInt(ReadValue(offsetUnits, sheet, globalSheet));
    raster.slopeScaledDepthBias = ReadValue(offsetFactor, sheet, globalSheet);

    StencilStateDesc stencilDesc;
    stencilDesc.readMask = uint8_t(ToInt(ReadValue(stencilReadMask, sheet, globalSheet)));
    stencilDesc.writeMask = uint8_t(ToInt(ReadValue(stencilWriteMask, sheet, globalSheet)));
    const StencilOperations* front = &stencilFront;
    const StencilOperations* back = &stencilBack;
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

bool PassState::BlendSupported() const
{
    if (broken)
    {
        return false;
    }
    BlendStateDesc desc;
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

const ShaderChannelBindings* PassState::Apply(uint32_t stateHash, const PropertySheet* sheet,
                                              const GlobalShaderState* state, const RuntimeShader*, const Pass*)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return nullptr;
    }
    const PropertySheet* globalSheet = GlobalSheetOf(state);
    int32_t key = int32_t(stateHash);
    if (dependsOnProperties)
    {
        key = int32_t(ComputeStatePropertyHash(statePropertyIds, sheet, state));
        GetOrCreateStateObjects(key, sheet, globalSheet);
    }
    const PassStateObjects* entry = FindStateObjects(key);
    if (entry == nullptr)
    {
        return nullptr;
    }
    if (entry->blend == nullptr)
    {
        return nullptr; // made while no device existed
    }
    device->SetBlendState(entry->blend, ReadValue(alphaTestRef, sheet, globalSheet));
    device->SetDepthState(entry->depth);
    device->SetRasterState(entry->raster);
    if (g_PassStencilStateEnabled)
    {
        device->SetStencilState(entry->stencil, ToInt(ReadValue(stencilRef, sheet, globalSheet)));
    }
    return nullptr;
}

void PassState::SetProgram(int32_t stage, Program* program)
{
    if (stage < 0 || stage >= kProgramStageCount)
    {
        Program::Release(program);
        return;
    }
    Program::Release(programs[stage]);
    programs[stage] = program;
}
} // namespace Prismark
