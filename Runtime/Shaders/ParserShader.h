#pragma once

// The parse tree: plain records that mirror a shader text. Nothing in it is resolved yet: property
// names are interned ids, UsePass references and programs are text.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Prismark
{
// Tag key id to tag value id, both from TagNames.
using ParserTagMap = std::map<int32_t, int32_t>;

// Which source channel (0 to 7, -1 unbound) feeds each of the 28 vertex input slots.
struct ParserChannelBindings
{
    int32_t channels[kShaderInputSlotCount];
    uint32_t targetMask = 0; // bit s: slot s is bound
    uint32_t sourceMask = 0; // bit c: channel c is used

    ParserChannelBindings() { Reset(); }

    void Reset();

    bool operator==(const ParserChannelBindings&) const = default;
};

// One stencil operation block as the text writes it.
struct ParserStencilBlock
{
    ValuePair pass;
    ValuePair fail;
    ValuePair depthFail;
    ValuePair comparison;

    bool operator==(const ParserStencilBlock&) const = default;
};

// The render state in force at a point of the text. A default-made record holds neutral values;
// InitializeDefaultPassState gives the defaults every pass starts from.
struct ParserShaderState
{
    EngineString name; // upper case
    ValuePair depthFunc;
    ValuePair depthWrite;
    ValuePair alphaTestFunc;
    ValuePair alphaTestRef;
    ValuePair shininess;
    ValuePair cull;
    ValuePair offsetFactor;
    ValuePair offsetUnits;
    uint8_t lighting = 0;
    ValuePair alphaToMask;
    ValuePair srcBlend;
    ValuePair destBlend;
    ValuePair srcBlendAlpha;
    ValuePair destBlendAlpha;
    ValuePair blendOp;
    ValuePair blendOpAlpha;
    ValuePair colorMask;
    ColorValue constantColor;
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emission;
    uint8_t separateSpecular = 0;
    ParserStencilBlock stencil;
    ParserStencilBlock stencilFront;
    ParserStencilBlock stencilBack;
    ValuePair stencilReadMask;
    ValuePair stencilWriteMask;
    ValuePair stencilRef;
    ValuePair fogStart;
    ValuePair fogEnd;
    ValuePair fogDensity;
    ColorValue fogColor;
    int32_t fogMode = 0;
    int32_t programNumber = 0;
    int32_t colorMaterialMode = 0;
    ParserChannelBindings channels;
    ParserTagMap tags;
    int32_t lod = 0;

    bool operator==(const ParserShaderState&) const = default;
};

// Sets every field to the defaults of a pass: depth test 4 with writes, back-face culling, blend
// One Zero, colour mask 15, opaque black colours, stencil always-keep with masks 255, fog from the
// built-in fog properties with the global fog mode, no program, no bindings, no tags.
void InitializeDefaultPassState(ParserShaderState& state);

enum ParserPropertyKind : int32_t
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

struct ParserProperty
{
    EngineString name;
    EngineString description;
    std::vector<EngineString> attributes; // the attribute names not recognised as flags
    int32_t kind = kParserPropertyFloat;
    int32_t flags = 0;
    // Float: [0]; Range: default, minimum, maximum; Color and Vector: all four.
    float defaults[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    EngineString defaultTexture;
    int32_t textureDimension = 5;
};

// One SetTexture stage. A combiner word holds, from byte 0: second source, operation, first
// source, scale (1, 2 or 4). Sources: 0 previous, 1 texture, 2 constant, 3 primary, +4 its alpha,
// +8 one minus it. Operations: 0 first source, 1 multiply, 2 add, 4 subtract, 0x80 + source
// interpolate by that source's alpha, 0xA0 + source multiply by it and add the second source.
struct TextureCombinerStage
{
    int32_t textureProperty = -1;
    uint32_t colorCombiner = 0x1010000;
    uint32_t alphaCombiner = 0x1050004;
    ColorValue constantColor;
    uint8_t hasConstantColor = 0;
    uint8_t usesLightmapMatrix = 0;

    bool operator==(const TextureCombinerStage&) const = default;
};

struct ParserVectorParam
{
    EngineString name;
    int32_t type = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
    int32_t index = 0;
    int32_t dimension = 4;
};

struct ParserMatrixParam
{
    EngineString name;
    int32_t type = 0; // 0 float, 3 half
    int32_t index = 0;
    int32_t rows = 4;
};

struct ParserTextureParam
{
    EngineString name;
    int32_t unit = 0;
    int32_t sampler = 0;
    int32_t dimension = 2;
};

struct ParserBufferParam
{
    EngineString name;
    int32_t index = 0;
};

struct ParserConstantBuffer
{
    EngineString name;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserVectorParam> vectorParams;
    int32_t size = 0; // bytes, as written
};

struct ParserConstantBufferBinding
{
    EngineString name;
    int32_t bindIndex = 0;
};

// One GPU program text with what the text declares about it.
struct ParserSubProgram
{
    EngineString text;
    ParserChannelBindings channels;
    ShaderKeywordMask keywords;
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferParam> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBinding> constantBufferBindings;

    ParserSubProgram();
};

// The programs of one type of one pass: the sub programs kept for the running renderer.
struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

enum ParserPassKind : int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

class ParserBasePass
{
public:
    explicit ParserBasePass(int32_t kind)
        : m_Kind(kind)
    {
    }

    virtual ~ParserBasePass();
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;

    int32_t GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

// Program types index the slots: 1 "vp", 2 "fp", 3 "gp", 4 "hp", 5 "dp"; slot 0 stays empty.
constexpr int kParserProgramSlotCount = 6;

class ParserPass : public ParserBasePass
{
public:
    // The state's name, every state field, its tags and LOD; no stages, no programs.
    explicit ParserPass(const ParserShaderState& from);
    ~ParserPass() override;

    ParserShaderState state;
    std::vector<TextureCombinerStage> stages;
    std::unique_ptr<ParserProgram> programs[kParserProgramSlotCount];
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass();
    ~ParserGrabPass() override;

    EngineString name;        // upper case; empty: none
    EngineString textureName; // empty: the default grab texture
    ParserTagMap tags;        // only the grab pass's own Tags
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(const char* passName);
    ~ParserUsePass() override;

    EngineString passName; // "shader name/pass name", as written
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes; // normal, grab and use passes in text order
    ParserTagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    EngineString name;
    EngineString customEditor;
    EngineString fallback;
    std::vector<std::pair<EngineString, EngineString>> dependencies; // (name, shader name)
    uint8_t noFallback = 0;                                          // 1 after Fallback Off
};

// Frees a tree that the parse handed back; null is ignored.
void DestroyParserShader(ParserShader* shader);
} // namespace Prismark
