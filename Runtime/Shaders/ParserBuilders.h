#pragma once

// What the grammar's actions call to fill the parse tree: property builders, program parameters,
// constant buffers and keyword sets, channel bindings, and the pass-state stack.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Shaders/ParserShader.h"

#include <cstdint>
#include <vector>

namespace Prismark
{
class ParserErrors;

// A Texture property's default while it is parsed.
struct ParserTextureDefault
{
    EngineString name;
    int32_t dimension = 5;
};

// A colour value while the grammar builds it: the pairs and id, and the property's name.
struct ParserColorValue
{
    ColorValue value;
    EngineString propertyName;
};

// A Color or Vector property's default.
struct ParserVectorDefault
{
    float values[4] = {0, 0, 0, 0};
};

// The attribute flag bits; "sRGB" is also accepted for Gamma.
enum ParserPropertyFlags : int32_t
{
    kPropertyHideInInspector = 1 << 0,
    kPropertyPerRendererData = 1 << 1,
    kPropertyNoScaleOffset = 1 << 2,
    kPropertyNormal = 1 << 3,
    kPropertyHDR = 1 << 4,
    kPropertyGamma = 1 << 5,
};

using ParserProperties = std::vector<ParserProperty>;
using ParserAttributeNames = std::vector<EngineString>;

// Each appends a property with the recognised attributes as flags (letter case ignored) and the
// others as names.
void AddFloatProperty(ParserProperties& list, const char* name, const char* description,
                      const ParserAttributeNames& attributes, float value);
void AddVectorProperty(ParserProperties& list, const char* name, const char* description,
                       const ParserAttributeNames& attributes, const float value[4]);
void AddColorProperty(ParserProperties& list, const char* name, const char* description,
                      const ParserAttributeNames& attributes, const float value[4]);
void AddRangeProperty(ParserProperties& list, const char* name, const char* description,
                      const ParserAttributeNames& attributes, float value, float minimum, float maximum);
void AddTextureProperty(ParserProperties& list, const char* name, const char* description,
                        const ParserAttributeNames& attributes, const ParserTextureDefault& texture);
void InitTextureDefault(ParserTextureDefault& texture);

void SetSubProgramKeywords(ParserSubProgram& program, const std::vector<EngineString>& names);
// Vector and matrix parameters go into the last constant buffer added, or the global scope.
void AddVectorParam(ParserSubProgram& program, int type, int index, int dimension, const char* name);
void AddMatrixParam(ParserSubProgram& program, int type, int index, const char* name, int rows);
// Stored as {name, first, third, second}: unit, sampler, dimension.
void AddTextureParam(ParserSubProgram& program, int first, const char* name, int second, int third);
void AddConstantBuffer(ParserSubProgram& program, const char* name, int size);
void AddConstantBufferBinding(ParserSubProgram& program, const char* name, int index);
void AddBufferParam(ParserSubProgram& program, int index, const char* name);

// Adds "Invalid channel binding (%d to %d)" for a pair that no vertex input can take.
bool ValidateChannelBinding(int source, int target, ParserErrors* errors);
// Target -1 only marks the source used.
bool BindChannel(ParserChannelBindings& bindings, int source, int target, bool validate, ParserErrors* errors);
void MergeChannelBindings(ParserChannelBindings& destination, const ParserChannelBindings& source);
void ResetChannelBindings(ParserChannelBindings& bindings);

void DestroyParserProgram(ParserProgram* program);

// A copy of the current state on top of the pass-state stack, and its removal.
void PushPassState();
void PopPassState();
ParserShaderState& CurrentPassState();
} // namespace Prismark

// True when the renderer type has a program-text name (0 "opengl", 1 "d3d9", 2 "d3d11", 3 "ps3",
// 6 "xbox360", 8 "gles ", 12 "psp2", 13 "ps4", 14 "xboxone") that the text does not contain.
bool ProgramTextSkippedForRenderer(int rendererType, const char* text);
