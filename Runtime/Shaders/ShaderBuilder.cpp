/*
 * Walks a parse tree once and allocates the runtime objects that mirror it. BuildRuntimeShader
 * fills the shader's own fields and default values, then calls BuildSubShader for each parsed
 * subshader, which turns its entries into passes by kind. BuildPass gathers every property id that
 * its state, texture stages and programs refer to into the pass's one ReferencedProperties. The
 * dependency list and `stored` are handed down unchanged to each look-up of another shader. Those
 * look-ups happen while the shader is marked as being built, so a cycle of references ends instead
 * of recursing.
 */
#include "Runtime/Shaders/ShaderBuilder.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/ParserBuilders.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/ProgramBuilder.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TagNames.h"

#include <cstring>
#include <string>

namespace Prismark
{
namespace
{
void BuildDefaultProperties(const ParserShader& tree, PropertySheet& sheet)
{
    // Later declarations are applied over earlier ones, because each goes into the same sheet in
    // tree order.
    for (const ParserProperty& property : tree.properties)
    {
        const FastPropertyName name(property.name.c_str());
        // A colour is marked as gamma whatever its flags say; another kind is marked only when its
        // declaration carries kPropertyGamma.
        if (property.kind == kParserPropertyColor || (property.flags & kPropertyGamma) != 0)
        {
            sheet.AddGammaProperty(name);
        }
        switch (property.kind)
        {
            case kParserPropertyTexture:
            {
                PropertySheet::TextureProperty& texture = sheet.GetOrCreateTexEnv(name);
                TexEnv& slot = texture.texEnv;
                slot.m_DeclaredDimension = property.textureDimension;
                // Without a default texture the slot holds the kNotInitialized id, so no name is
                // looked up or made for an empty text.
                slot.m_DefaultTextureNameID = property.defaultTexture.empty()
                                                  ? FastPropertyName::kNotInitialized
                                                  : FastPropertyName(property.defaultTexture.c_str()).index;
                // The slot starts with a null texture of the declared dimension; the default is
                // known by name id only.
                slot.SetTexture(0, property.textureDimension, nullptr, texture.scaleOffset);
                break;
            }
            // A range is stored as a plain float: only defaults[0] reaches the sheet, and its
            // other numbers are not read here.
            case kParserPropertyFloat:
            case kParserPropertyRange:
                sheet.SetFloat(name, property.defaults[0]);
                break;
            case kParserPropertyColor:
            case kParserPropertyVector:
                sheet.SetVector(name, Vector4f(property.defaults[0], property.defaults[1], property.defaults[2],
                                               property.defaults[3]));
                break;
            // Another kind gets no value, though a gamma mark made above stays.
            default:
                break;
        }
    }
}

// Replaces the target's tags rather than merging, so a tag missing from the parsed map does not
// survive. Keys and values are both integer ids, which is why tags can be compared without text.
void CopyTags(const ParserTagMap& from, ShaderTagMap& to)
{
    to.clear();
    for (const std::pair<const int32_t, int32_t>& tag : from)
    {
        to[tag.first] = tag.second;
    }
}

void CopyChannelBindings(const ParserChannelBindings& from, ShaderChannelBindings& to)
{
    for (int slot = 0; slot < kShaderInputSlotCount; ++slot)
    {
        // The narrowing keeps the low 8 bits, so a parsed value of -1 would be stored as 255.
        to.channels[slot] = uint8_t(from.channels[slot]);
    }
    to.targetMask = from.targetMask;
    to.sourceMask = from.sourceMask;
}

// The stage as the device takes it, its properties registered with the pass.
TextureStageDesc BuildCombinerStage(const TextureCombinerStage& parsed, ReferencedProperties& referenced)
{
    TextureStageDesc stage;
    stage.textureName = parsed.textureProperty;
    stage.colorCombiner = parsed.colorCombiner;
    stage.alphaCombiner = parsed.alphaCombiner;
    stage.usesLightmapMatrix = parsed.usesLightmapMatrix;
    referenced.Add(stage.textureName, 16);
    if (parsed.hasConstantColor != 0)
    {
        stage.hasConstantColor = 1;
        // An id of -1 means that the colour is not one whole property. Then each component carries
        // its own value and property id, and the four are copied separately.
        if (parsed.constantColor.propertyId != -1)
        {
            stage.colorPropertyID = parsed.constantColor.propertyId;
            referenced.Add(stage.colorPropertyID, 16);
        }
        else
        {
            // The order r, g, b, a fixes the index in stage.constantColor: component i of this
            // array lands in entry i.
            const ValuePair* components[4] = {&parsed.constantColor.r, &parsed.constantColor.g, &parsed.constantColor.b,
                                              &parsed.constantColor.a};
            for (int i = 0; i < 4; ++i)
            {
                stage.constantColor[i].value = components[i]->value;
                stage.constantColor[i].propertyID = components[i]->propertyId;
                referenced.Add(components[i]->propertyId, 4);
            }
        }
    }
    return stage;
}

// False when the reference cannot be split or adds no pass.
bool AddUsedPasses(const ParserUsePass& use, SubShader& subShader, std::vector<int32_t>& dependencies, bool stored,
                   ParserErrors& errors)
{
    // The split is at the last slash, since shader names contain slashes themselves. "Legacy
    // Shaders/Diffuse/BASE" gives the shader "Legacy Shaders/Diffuse" and the pass "BASE". A slash
    // at the very start leaves no shader name and is refused like a missing one.
    const char* text = use.passName.c_str();
    const char* slash = std::strrchr(text, '/');
    if (slash == nullptr || slash == text)
    {
        errors.Add((std::string("UsePass: unable to separate shader/passname part in '") + text + "'").c_str(), -1,
                   false, false);
        return false;
    }
    // The shader name is kept whole, however long: a name cut short could find another shader.
    const std::string shaderName(text, size_t(slash - text));
    const ShaderLookup::Found found = FindShaderForBuild(shaderName.c_str(), dependencies, stored);
    // A shader that is still being built also comes back null here, so a UsePass that names its
    // own shader fails. The count is checked because subshader 0 is read next.
    if (found.shader == nullptr || found.shader->GetSubShaderCount() == 0)
    {
        return false;
    }
    // Only the first subshader is searched. Every pass found under the name is added, in the order
    // found, so one UsePass can add several.
    std::vector<Pass*> passes;
    found.shader->GetSubShader(0).FindPassesByName(slash + 1, passes);
    for (Pass* pass : passes)
    {
        subShader.AddPass(pass);
    }
    return !passes.empty();
}
} // namespace

RuntimeShader* BuildRuntimeShader(const ParserShader& tree, std::vector<int32_t>& dependencies, bool stored,
                                  ParserErrors& errors, const ShaderAssetContext* asset)
{
    if (!stored)
    {
        dependencies.clear();
    }
    RuntimeShader* shader = new RuntimeShader();
    // Must come before the first look-up below and be matched by EndRuntimeShaderBuild. Nothing
    // returns in between; an early return added there would leave the shader marked and use up one
    // nesting level.
    BeginRuntimeShaderBuild(shader);
    shader->name = tree.name.c_str();
    shader->assetInstanceID = asset != nullptr ? asset->instanceID : 0;
    // A shader that names itself as fallback is reported and keeps no fallback name, but the build
    // goes on. An empty fallback is no error and takes the other branch.
    if (!tree.fallback.empty() && tree.fallback == tree.name)
    {
        errors.Add(FormatString("can't fallback to the same shader name '%s'", tree.name.c_str()).c_str(), 0, true,
                   false);
    }
    else
    {
        shader->fallbackName = tree.fallback.c_str();
    }
    shader->customEditorName = tree.customEditor.c_str();
    for (const std::pair<EngineString, EngineString>& dependency : tree.dependencies)
    {
        shader->dependencies.emplace_back(dependency.first.c_str(), dependency.second.c_str());
    }

    PropertySheet* defaults = PropertySheet::Create();
    BuildDefaultProperties(tree, *defaults);
    shader->SetDefaultProperties(defaults);

    shader->subShaders.reserve(tree.subShaders.size());
    for (const std::unique_ptr<ParserSubShader>& parsed : tree.subShaders)
    {
        // A subshader that cannot be built is left out and the rest are still tried, so the result
        // may have fewer subshaders than the tree, even none.
        if (std::unique_ptr<SubShader> subShader = BuildSubShader(*parsed, dependencies, stored, errors, asset))
        {
            shader->AddSubShader(std::move(subShader));
        }
    }
    // Both steps may look up other shaders, so they run before the build mark is taken off: a
    // shader that refers back to this one is then not given the half-built object.
    shader->ResolveFallback(dependencies, stored);
    shader->ResolveDependencies(dependencies, stored, &errors);
    EndRuntimeShaderBuild(shader);
    return shader;
}

std::unique_ptr<SubShader> BuildSubShader(const ParserSubShader& parsed, std::vector<int32_t>& dependencies,
                                          bool stored, ParserErrors& errors, const ShaderAssetContext* asset)
{
    std::unique_ptr<SubShader> subShader = std::make_unique<SubShader>();
    subShader->passes.reserve(parsed.passes.size());
    for (const std::unique_ptr<ParserBasePass>& base : parsed.passes)
    {
        switch (base->GetKind())
        {
            case kParserPassNormal:
                // A null pass is simply skipped, and the subshader keeps its other passes.
                if (Pass* pass = BuildPass(static_cast<const ParserPass&>(*base), asset))
                {
                    subShader->AddPass(pass);
                }
                break;
            case kParserPassUse:
                // Unlike a skipped normal pass, a failed UsePass discards the whole subshader,
                // including passes already added.
                if (!AddUsedPasses(static_cast<const ParserUsePass&>(*base), *subShader, dependencies, stored, errors))
                {
                    return nullptr;
                }
                break;
            case kParserPassGrab:
                subShader->AddPass(BuildGrabPass(static_cast<const ParserGrabPass&>(*base)));
                break;
            default:
                break;
        }
    }
    CopyTags(parsed.tags, subShader->tags);
    subShader->lod = parsed.lod;
    return subShader;
}

Pass* BuildPass(const ParserPass& parsed, const ShaderAssetContext* asset)
{
    const CommonShaderTags& ids = GetCommonShaderTags();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const ParserTagMap::const_iterator lightMode = parsed.state.tags.find(ids.lightMode);
    // The tag's value is compared by id. A pass without a LightMode tag is kept on every device.
    if (!caps.hasDeferredShading && lightMode != parsed.state.tags.end() && lightMode->second == ids.deferred)
    {
        return nullptr;
    }
    Pass* pass = new Pass(kPassNormal);
    // The set is reset before the conversion, which is the first to add to it; resetting it later
    // would lose the ids of the render state.
    pass->referencedProperties = ReferencedProperties();
    PassState::ConvertFromParser(*pass->passState, parsed.state, pass->referencedProperties);
    CopyChannelBindings(parsed.state.channels, pass->fixedFunctionBindings);
    CopyTags(parsed.state.tags, pass->tags);
    pass->name = parsed.state.name.c_str();
    pass->textureStages.reserve(parsed.stages.size());
    for (const TextureCombinerStage& stage : parsed.stages)
    {
        pass->textureStages.push_back(BuildCombinerStage(stage, pass->referencedProperties));
    }
    // The slot index is also the program's place in the pass state, so empty slots are skipped
    // without closing the gap.
    for (int32_t slot = 0; slot < kParserProgramSlotCount; ++slot)
    {
        if (parsed.programs[slot] == nullptr)
        {
            continue;
        }
        Program* program =
            BuildProgram(*parsed.programs[slot], slot, parsed.state.programNumber, pass->referencedProperties, asset);
        pass->passState->SetProgram(slot, program);
        // Drops the reference held here once the pass state has the program; the program must not
        // be used through this pointer afterwards.
        Program::Release(program);
    }
    // Runs after the loop so that the programs of all slots are in place when failed variants are
    // dropped.
    pass->passState->DropFailedVariants();
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(kPassGrab);
    pass->name = parsed.name.c_str();
    CopyTags(parsed.tags, pass->tags);
    // With no texture name in the text, grabTextureName stays as the Pass constructor left it.
    if (!parsed.textureName.empty())
    {
        pass->grabTextureName = FastPropertyName(parsed.textureName.c_str());
    }
    return pass;
}
} // namespace Prismark
