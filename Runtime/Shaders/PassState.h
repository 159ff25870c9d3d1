#pragma once

// What one pass applies: its render state (each value a literal or a shader property), its
// fixed-function state and the programs of its stages, with one set of device state objects per
// distinct combination of the property values it reads.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderValues.h"

#include <cstdint>
#include <vector>

struct InternedBlendState;
struct InternedDepthState;
struct InternedRasterState;
struct InternedStencilState;
struct BlendStateDesc;
struct ShaderChannelBindings;

namespace Prismark
{
class Pass;
class Program;
class PropertySheet;
class SubProgram;
class RuntimeShader;
struct GlobalShaderState;
struct ParserShaderState;
struct ParserStencilBlock;

// The global state's sheet, or none.
const PropertySheet* GlobalSheetOf(const GlobalShaderState* state);

constexpr int32_t kProgramStageCount = 6; // none, vertex, fragment, geometry, hull, domain

// One stencil operation block in the order the device takes it.
struct StencilOperations
{
    ValuePair comparison;
    ValuePair pass;
    ValuePair fail;
    ValuePair depthFail;
};

// A literal comparison 8 (always) with keep, keep, keep: the block is as if not written.
bool StencilOpsAreDefault(const StencilOperations& block);

// The device objects for one key (a hash of the property values the state reads; 0 is the set
// made at build time from the global values).
struct PassStateObjects
{
    int32_t key = 0;
    const InternedBlendState* blend = nullptr;
    const InternedDepthState* depth = nullptr;
    const InternedRasterState* raster = nullptr;
    const InternedStencilState* stencil = nullptr;
};

// Main thread; the programs are owned (one reference each).
class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Copies the parsed state, registers the fixed-function and reference values' properties in
    // `referenced` and makes the key-0 objects from the global values. A "SHADOWCASTER" pass
    // whose offset is the literal 1, 1 gets offset 0, 0.
    static void ConvertFromParser(PassState& state, const ParserShaderState& parsed, ReferencedProperties& referenced);
    // Nothing when the key has its objects; otherwise every value is read (clamped into its
    // range) and the four objects are made for the key.
    void GetOrCreateStateObjects(int32_t key, const PropertySheet* sheet, const PropertySheet* globalSheet);
    // Which properties the blend, depth, raster and stencil values read, added to the pass's
    // list and to the shader's; a property the default sheet has no float of makes the state
    // depend on properties at draw time.
    void CollectStatePropertyIds(const PropertySheet* defaultSheet, dynamic_array<FastPropertyName>& shaderIds);
    // Whether the device can blend as the key-0 description says.
    bool BlendSupported() const;
    // The entry of the key, else the first; none before any was made.
    const PassStateObjects* FindStateObjects(int32_t key) const;

    // Chooses the variants for the enabled keywords and sets them with their values, the
    // fixed-function state when there is no vertex variant, and the state objects of the key (the
    // key recomputed from the state's own properties when it depends on them). Answers the vertex
    // variant's channel bindings, or none without a vertex variant.
    const ShaderChannelBindings* Apply(uint32_t stateHash, const PropertySheet* sheet, const GlobalShaderState* state,
                                       const RuntimeShader* shader, const Pass* pass);
    // One variant per stage slot (none for an empty slot). A variant whose GPU program fails is
    // never asked for again: its keyword sets are dropped from every program of the pass and the
    // selection starts over. After ten failures, or when a program is left without variants, the
    // first variants of the error shader's first pass are used (none when it is not loaded) and
    // the shader is queued for the unsupported-shader check.
    void SelectVariants(const RuntimeShader* shader, const Pass* pass, SubProgram* variants[kProgramStageCount],
                        const GlobalShaderState* state);

    // Keeps a reference of its own to a program with variants; a program without any is not kept
    // and marks the state broken. The program's failed keyword sets join the state's.
    void SetProgram(int32_t stage, Program* program);
    // Removes the variants of every failed keyword set from every program; a program left
    // without variants marks the state broken.
    void DropFailedVariants();
    // A program has a variant for "SHADOWS_DEPTH", "SHADOWS_SCREEN" or "SHADOWS_CUBE".
    bool HasShadowVariants() const;

    Program* GetProgram(int32_t stage) const { return programs[stage]; }

    std::vector<PassStateObjects> stateObjects;
    ValuePair alphaTestRef;
    ValuePair shininess;
    ColorValue constantColor;
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emission;
    ValuePair stencilRef;
    bool lighting = false;
    bool separateSpecular = false;
    ValuePair fogStart;
    ValuePair fogEnd;
    ValuePair fogDensity;
    ColorValue fogColor;
    int32_t fogMode = -1; // -1: the global fog mode
    int32_t colorMaterial = 0;
    Program* programs[kProgramStageCount] = {};
    std::vector<ShaderKeywordMask> failedKeywordSets;
    bool broken = false; // a program of the pass has no usable variant
    bool hasShadowVariants = false;
    dynamic_array<FastPropertyName> statePropertyIds;
    bool dependsOnProperties = false;
    // Blend values.
    ValuePair srcBlend;
    ValuePair destBlend;
    ValuePair srcBlendAlpha;
    ValuePair destBlendAlpha;
    ValuePair blendOp;
    ValuePair blendOpAlpha;
    ValuePair colorMask;
    ValuePair alphaTestFunc;
    ValuePair alphaToMask;
    // Depth values.
    ValuePair depthWrite;
    ValuePair depthFunc;
    // Raster values.
    ValuePair cull;
    ValuePair offsetUnits;
    ValuePair offsetFactor;
    // Stencil values.
    ValuePair stencilReadMask;
    ValuePair stencilWriteMask;
    StencilOperations stencil;
    StencilOperations stencilFront;
    StencilOperations stencilBack;
    int32_t programNumber = -1;

private:
    void AddFailedKeywordSets(const Program& program);
    void SelectFallbackVariants(const RuntimeShader* shader, bool failed, SubProgram* variants[kProgramStageCount]);
    void MakeBlendDesc(BlendStateDesc& desc, const PropertySheet* sheet, const PropertySheet* globalSheet) const;
};

// Render loops switch the stencil state off and back on; on at start. While off, applying a pass
// leaves the device's stencil state alone.
void SetPassStencilStateEnabled(bool enabled);
bool IsPassStencilStateEnabled();
} // namespace Prismark
