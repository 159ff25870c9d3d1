/*
 * Turns one parsed program into a Program with a variant for each sub program that the current
 * renderer can use. BuildProgram filters the sub programs by shadow keyword and by the kind of
 * their text, then hands each accepted one to BuildProgramVariant. That call copies the keywords
 * and vertex channels and fills the variant's parameter layout. Along the way the properties the
 * variant reads are added to the caller's ReferencedProperties, so one list gathers them across
 * variants. Without a device the variants are still built, but no constant buffer is registered.
 */
#include "Runtime/Shaders/ProgramBuilder.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderValues.h"

#include <cstring>
#include <vector>

namespace Prismark
{
namespace
{
// Scope of parameters that sit outside any constant buffer; those inside one use the scope that
// AddConstantBuffer returned.
constexpr int32_t kGlobalScope = -1;

// Serves both the loose parameters and those of each constant buffer; only the scope differs. Each
// value goes into the layout, which places it, and into the referenced list with its byte size.
void AddValueParams(ProgramParamLayout& layout, const std::vector<ParserVectorParam>& vectors,
                    const std::vector<ParserMatrixParam>& matrices, int32_t scope, ReferencedProperties& referenced)
{
    for (const ParserVectorParam& vector : vectors)
    {
        layout.AddVectorParam(vector.name.c_str(), vector.index, vector.dimension, uint8_t(vector.type), scope,
                              nullptr);
        referenced.Add(FastPropertyName(vector.name.c_str()).index, ProgramParamLayout::kVectorBytes);
    }
    for (const ParserMatrixParam& matrix : matrices)
    {
        layout.AddMatrixParam(matrix.index, matrix.rows, matrix.name.c_str(), 4, uint8_t(matrix.type), scope, nullptr);
        int stateMatrix = 0;
        // State matrices stay in the layout but out of the referenced list. Vectors get no such
        // test, so built-in vectors are referenced like any other.
        if (!GetBuiltinStateMatrixIndex(matrix.name.c_str(), &stateMatrix)) // the device's own matrices
        {
            referenced.Add(FastPropertyName(matrix.name.c_str()).index, ProgramParamLayout::kMatrixBytes);
        }
    }
}

// The bind index of the last binding with the buffer's name, or -1.
int32_t FindConstantBufferBinding(const ParserSubProgram& parsed, const EngineString& name)
{
    // The loop does not stop at a match, so with duplicate names the later binding wins. Sizes are
    // compared first, which keeps memcmp within both strings.
    int32_t bindIndex = -1;
    for (const ParserConstantBufferBinding& binding : parsed.constantBufferBindings)
    {
        if (binding.name.size() == name.size() && std::memcmp(binding.name.data(), name.data(), name.size()) == 0)
        {
            bindIndex = binding.bindIndex;
        }
    }
    return bindIndex;
}

void ReportUnknownProgramText(const ShaderAssetContext* asset)
{
    // A missing asset and an asset without a name both fall back to the placeholder; only a
    // missing asset reports instance ID 0.
    const char* name = asset != nullptr && asset->name != nullptr ? asset->name : "<unknown shader>";
    const auto message = FormatString("Failed to create a shader variant in '%s'. You probably have "
                                      "precompiled shader asset from an old Vorla version.",
                                      name);
    ReportMessage(message.c_str(), 0, "", __LINE__, kReportWarning, asset != nullptr ? asset->instanceID : 0);
}
} // namespace

int32_t GetProgramRendererType()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetRenderer() : int32_t(kGfxRendererNone);
}

SubProgram* BuildProgramVariant(const ParserSubProgram& parsed, ReferencedProperties& referenced)
{
    SubProgram* variant = new SubProgram(parsed.text.c_str(), &referenced);
    variant->SetKeywordSet(parsed.keywords);
    // Text-only variants leave here with text and keywords set, so no channels or parameters are
    // filled in and nothing is registered from this function.
    if (GetProgramRendererType() == kRendererTextOnly)
    {
        return variant;
    }

    ShaderChannelBindings& channels = variant->GetChannelBindingsForBuild();
    for (int slot = 0; slot < kShaderInputSlotCount; ++slot)
    {
        channels.channels[slot] = uint8_t(parsed.channels.channels[slot]);
    }
    channels.targetMask = parsed.channels.targetMask;
    channels.sourceMask = parsed.channels.sourceMask;
    // Tested after the parsed masks are copied, so a sub program that lists no channels still gets
    // its position input.
    if (channels.targetMask == 0)
    {
        channels.Bind(kShaderChannelVertex, 0); // positions always come from slot 0
    }

    ProgramParamLayout& layout = variant->GetParameters();
    AddValueParams(layout, parsed.vectorParams, parsed.matrixParams, kGlobalScope, referenced);
    GfxDevice* device = GetUncheckedGfxDevice();
    for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
    {
        const int32_t nameID = FastPropertyName(buffer.name.c_str()).index;
        // Rounds up to a multiple of 16 bytes: 20 becomes 35 & ~15 = 32, while 16 stays 16. Zero
        // or negative sizes become 0. The layout and the device must be given the same rounded
        // size.
        const int32_t size = buffer.size > 0 ? (buffer.size + 15) & ~15 : 0;
        const int32_t scope =
            layout.AddConstantBuffer(buffer.name.c_str(), size, FindConstantBufferBinding(parsed, buffer.name));
        if (device != nullptr)
        {
            device->RegisterConstantBuffer(nameID, size);
        }
        // The scope ties these values to the buffer just added, so the buffer has to be added
        // first.
        AddValueParams(layout, buffer.vectorParams, buffer.matrixParams, scope, referenced);
    }
    // Comes after the last vector, matrix and constant buffer; textures and buffers are added
    // afterwards.
    layout.MakeReady();
    for (const ParserTextureParam& texture : parsed.textureParams)
    {
        layout.AddTextureParam(texture.name.c_str(), texture.unit, texture.sampler, texture.dimension, nullptr);
        referenced.Add(FastPropertyName(texture.name.c_str()).index, ProgramParamLayout::kTextureBytes);
    }
    for (const ParserBufferParam& buffer : parsed.bufferParams)
    {
        layout.AddBufferParam(buffer.index, buffer.name.c_str(), nullptr);
        referenced.Add(FastPropertyName(buffer.name.c_str()).index, ProgramParamLayout::kBufferBytes);
    }
    return variant;
}

Program* BuildProgram(const ParserProgram& parsed, int32_t programType, int32_t programNumber,
                      ReferencedProperties& referenced, const ShaderAssetContext* asset)
{
    // The count passed is that of all parsed sub programs; skipped ones are not added, so the
    // program can end with fewer variants or none. PassState::SetProgram does not keep a program
    // without variants.
    Program* program = Program::Create(int32_t(parsed.subPrograms.size()), programType);
    program->sourceID = programNumber;
    const int32_t renderer = GetProgramRendererType();
    // Without a device the capabilities are not consulted and the native shadow variants stay.
    const bool keepNativeShadows = renderer == kGfxRendererNone || GetGraphicsCaps().hasNativeShadowMaps != 0;
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const ParserSubProgram& sub = *parsed.subPrograms[i];
        if (!keepNativeShadows && sub.keywords.IsEnabled(kKeywordShadowsNative))
        {
            continue;
        }
        switch (DetectGpuProgramType(sub.text.c_str(), renderer))
        {
            case kGpuProgramUsable:
            {
                SubProgram* variant = BuildProgramVariant(sub, referenced);
                // The index is that of the parsed list, not of the accepted variants. When sub
                // program 0 is skipped, nothing is compiled in this loop.
                if (i == 0 && renderer != kRendererTextOnly)
                {
                    variant->CompileIfNeeded();
                }
                program->AddSubProgram(variant);
                break;
            }
            case kGpuProgramUnknown:
                ReportUnknownProgramText(asset);
                break;
            default:
                break; // another interface's text
        }
    }
    // Runs after the loop, when the program holds its full set of variants.
    program->UpdateShadowKeywordUse();
    return program;
}
} // namespace Prismark
