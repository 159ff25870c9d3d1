/*
 * Fills the parse tree from the pieces a shader grammar recognises: property entries, sub-program
 * parameters and keywords, vertex channel bindings and pass states. The property adders differ
 * mainly in how they pack their defaults before calling one shared builder. Parameter adders
 * depend on call order, since a constant buffer has to be added before the vectors and matrices
 * that belong to it. Pass states live on a shared stack that is pushed, changed at the top and
 * popped. The last function tells whether a program's text lacks a given renderer's name.
 */
#include "Runtime/Shaders/ParserBuilders.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <cassert>
#include <cstring>

namespace Prismark
{
namespace
{
struct PropertyFlagName
{
    const char* name;
    const char* alternative;
};

// An entry's position is its flag's bit number, so the order must match ParserPropertyFlags. Gamma
// is entry 5 and gives 1 << 5 = 32, and so does its alternative sRGB.
const PropertyFlagName kPropertyFlagNames[] = {
    {"HideInInspector", nullptr},
    {"PerRendererData", nullptr},
    {"NoScaleOffset", nullptr},
    {"Normal", nullptr},
    {"HDR", nullptr},
    {"Gamma", "sRGB"},
};

void AddProperty(ParserProperties& list, const char* name, const char* description,
                 const ParserAttributeNames& attributes, int32_t kind, const float defaults[4],
                 const ParserTextureDefault* texture)
{
    ParserProperty property;
    property.name = name;
    property.description = description;
    property.kind = kind;
    // A recognised attribute becomes a flag only, and an unknown one is kept by name in its
    // original order. With "hdr" and "Foo", flags gains 16 and attributes receives "Foo".
    for (const EngineString& attribute : attributes)
    {
        bool recognised = false;
        for (size_t bit = 0; bit < std::size(kPropertyFlagNames) && !recognised; ++bit)
        {
            const PropertyFlagName& flag = kPropertyFlagNames[bit];
            if (StrICmp(attribute.c_str(), flag.name) == 0 ||
                (flag.alternative != nullptr && StrICmp(attribute.c_str(), flag.alternative) == 0))
            {
                property.flags |= 1 << bit;
                recognised = true;
            }
        }
        if (!recognised)
        {
            property.attributes.push_back(attribute);
        }
    }
    // Texture properties pass null here and the other kinds pass null for the texture, so the
    // fields that do not apply keep their initial values.
    if (defaults != nullptr)
    {
        // The size comes from the destination because the array parameter is really a pointer,
        // whose sizeof would not cover four floats.
        std::memcpy(property.defaults, defaults, sizeof(property.defaults));
    }
    if (texture != nullptr)
    {
        property.defaultTexture = texture->name;
        property.textureDimension = texture->dimension;
    }
    list.push_back(std::move(property));
}

// The list that vector and matrix parameters go into.
template <typename Param>
std::vector<Param>& ScopeOf(ParserSubProgram& program, std::vector<Param> ParserConstantBuffer::*bufferList,
                            std::vector<Param> ParserSubProgram::*globalList)
{
    // Nothing here leads back to the global lists once a buffer exists, so global vectors and
    // matrices must be added before the first AddConstantBuffer.
    return program.constantBuffers.empty() ? program.*globalList : program.constantBuffers.back().*bufferList;
}
} // namespace

void AddFloatProperty(ParserProperties& list, const char* name, const char* description,
                      const ParserAttributeNames& attributes, float value)
{
    const float defaults[4] = {value, 0, 0, 0};
    AddProperty(list, name, description, attributes, kParserPropertyFloat, defaults, nullptr);
}

void AddVectorProperty(ParserProperties& list, const char* name, const char* description,
                       const ParserAttributeNames& attributes, const float value[4])
{
    AddProperty(list, name, description, attributes, kParserPropertyVector, value, nullptr);
}

void AddColorProperty(ParserProperties& list, const char* name, const char* description,
                      const ParserAttributeNames& attributes, const float value[4])
{
    AddProperty(list, name, description, attributes, kParserPropertyColor, value, nullptr);
}

void AddRangeProperty(ParserProperties& list, const char* name, const char* description,
                      const ParserAttributeNames& attributes, float value, float minimum, float maximum)
{
    // The limits travel in the defaults array: value 0.5 with limits 0 and 1 is stored as {0.5, 0,
    // 1, 0}. The value is not clamped to them.
    const float defaults[4] = {value, minimum, maximum, 0};
    AddProperty(list, name, description, attributes, kParserPropertyRange, defaults, nullptr);
}

void AddTextureProperty(ParserProperties& list, const char* name, const char* description,
                        const ParserAttributeNames& attributes, const ParserTextureDefault& texture)
{
    AddProperty(list, name, description, attributes, kParserPropertyTexture, nullptr, &texture);
}

void InitTextureDefault(ParserTextureDefault& texture)
{
    // Resetting both fields lets one object serve several properties without carrying over the
    // previous name or dimension.
    texture.name.clear();
    texture.dimension = 5;
}

void SetSubProgramKeywords(ParserSubProgram& program, const std::vector<EngineString>& names)
{
    // Starting from a fresh mask makes this a replacement, so an empty list leaves no keywords
    // from an earlier call.
    program.keywords = ShaderKeywordMask();
    for (const EngineString& name : names)
    {
        program.keywords.Enable(ShaderKeyword::Create(name.c_str()));
    }
}

void AddVectorParam(ParserSubProgram& program, int type, int index, int dimension, const char* name)
{
    ScopeOf(program, &ParserConstantBuffer::vectorParams, &ParserSubProgram::vectorParams)
        .push_back(ParserVectorParam{EngineString(name), type, index, dimension});
}

void AddMatrixParam(ParserSubProgram& program, int type, int index, const char* name, int rows)
{
    ScopeOf(program, &ParserConstantBuffer::matrixParams, &ParserSubProgram::matrixParams)
        .push_back(ParserMatrixParam{EngineString(name), type, index, rows});
}

void AddTextureParam(ParserSubProgram& program, int first, const char* name, int second, int third)
{
    // The braces fill the record by position, with third ahead of second. Textures go to the
    // program itself even when a constant buffer has been added.
    program.textureParams.push_back(ParserTextureParam{EngineString(name), first, third, second});
}

void AddConstantBuffer(ParserSubProgram& program, const char* name, int size)
{
    ParserConstantBuffer buffer;
    buffer.name = name;
    buffer.size = size;
    program.constantBuffers.push_back(std::move(buffer));
}

void AddConstantBufferBinding(ParserSubProgram& program, const char* name, int index)
{
    program.constantBufferBindings.push_back(ParserConstantBufferBinding{EngineString(name), index});
}

void AddBufferParam(ParserSubProgram& program, int index, const char* name)
{
    program.bufferParams.push_back(ParserBufferParam{EngineString(name), index});
}

bool ValidateChannelBinding(int source, int target, ParserErrors* errors)
{
    const bool texCoordTarget = target >= 3 && target <= 11;
    // Sources 1 and 2 cross over to targets 2 and 1, while 3 to 7 may feed targets 3 to 11. Target
    // -1 and targets 12 to 27 accept any source. So (1, 2) and (5, 20) pass, but (1, 1) fails.
    const bool valid = target == -1 || (target >= 12 && target <= 27) || (source == 0 && target == 0) ||
                       (source == 1 && target == 2) || (source == 2 && target == 1) ||
                       (source >= 3 && source <= 6 && texCoordTarget) || (source == 7 && texCoordTarget);
    if (!valid && errors != nullptr)
    {
        errors->Add(FormatString("Invalid channel binding (%d to %d)", source, target).c_str(), 0, false, false);
    }
    return valid;
}

bool BindChannel(ParserChannelBindings& bindings, int source, int target, bool validate, ParserErrors* errors)
{
    // A rejected pair returns before any change, leaving the bindings as they were.
    if (validate && !ValidateChannelBinding(source, target, errors))
    {
        return false;
    }
    // The range check guards both the array index and the shift. Binding (3, 4) sets channels[4]
    // to 3, bit 4 of targetMask and bit 3 of sourceMask.
    if (target >= 0 && target < kShaderInputSlotCount)
    {
        bindings.channels[target] = source;
        bindings.targetMask |= 1u << target;
    }
    if (source >= 0 && source < 32)
    {
        bindings.sourceMask |= 1u << source;
    }
    return true;
}

void MergeChannelBindings(ParserChannelBindings& destination, const ParserChannelBindings& source)
{
    for (int slot = 0; slot < kShaderInputSlotCount; ++slot)
    {
        const int channel = source.channels[slot];
        // Unbound slots are skipped so that they do not erase the destination's bindings; where
        // both sides bind a slot, the source's channel wins.
        if (channel == -1)
        {
            continue;
        }
        destination.channels[slot] = channel;
        destination.targetMask |= 1u << slot;
        if (channel >= 0 && channel < 32)
        {
            destination.sourceMask |= 1u << channel;
        }
    }
}

void ResetChannelBindings(ParserChannelBindings& bindings)
{
    bindings.Reset();
}

void DestroyParserProgram(ParserProgram* program)
{
    delete program;
}

void PushPassState()
{
    PassStateStack& stack = GetPassStateStack();
    assert(!stack.empty() && "the parse's default state is at the bottom");
    // The stack owns its states through raw pointers. Changes to the copy leave the state below
    // intact, ready for PopPassState to uncover it.
    stack.push_back(new ParserShaderState(*stack.back()));
}

void PopPassState()
{
    PassStateStack& stack = GetPassStateStack();
    assert(stack.size() > 1 && "the default state stays");
    // References obtained from CurrentPassState for this entry dangle after the delete.
    delete stack.back();
    stack.pop_back();
}

ParserShaderState& CurrentPassState()
{
    return *GetPassStateStack().back();
}
} // namespace Prismark

// Renderer types without a case, and null text, give false. The search is a case-sensitive
// substring match.
bool ProgramTextSkippedForRenderer(int rendererType, const char* text)
{
    const char* name = nullptr;
    switch (rendererType)
    {
        case 0:
            name = "opengl";
            break;
        case 1:
            name = "d3d9";
            break;
        case 2:
            name = "d3d11";
            break;
        case 3:
            name = "ps3";
            break;
        case 6:
            name = "xbox360";
            break;
        case 8:
            // The trailing space keeps "gles3" from matching, so text holding only "gles3 d3d11"
            // is skipped for type 8.
            name = "gles ";
            break;
        case 12:
            name = "psp2";
            break;
        case 13:
            name = "ps4";
            break;
        case 14:
            name = "xboxone";
            break;
        default:
            return false;
    }
    return text != nullptr && std::strstr(text, name) == nullptr;
}
