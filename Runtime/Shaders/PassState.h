#pragma once

// What one pass applies: its render state, fixed-function state and the programs of its stages.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstdint>

struct ShaderChannelBindings;

namespace Prismark
{
class Pass;
class Program;
class PropertySheet;
class RuntimeShader;
struct GlobalShaderState;

// The global state's sheet, or none.
const PropertySheet* GlobalSheetOf(const GlobalShaderState* state);

constexpr int32_t kProgramStageCount = 6; // none, vertex, fragment, geometry, hull, domain

// The render-state half is filled by the shader builder; until then the state answers supported,
// makes no state objects and binds nothing. The programs are owned (one reference each).
class PassState
{
public:
    explicit PassState(int32_t passType);
    virtual ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Resolves the render state's property references and adds the names it reads to `names`.
    virtual void PrepareProperties(const PropertySheet* defaults, dynamic_array<FastPropertyName>& names);
    virtual bool IsSupported() const;
    virtual void GetStateObjectsForHash(uint32_t stateHash, const PropertySheet* sheet, const GlobalShaderState* state);
    // The vertex variant's channel bindings, or none.
    virtual const ShaderChannelBindings* Apply(uint32_t stateHash, const PropertySheet* sheet,
                                               const GlobalShaderState* state, const RuntimeShader* shader,
                                               const Pass* pass);

    // Takes over the caller's reference.
    void SetProgram(int32_t stage, Program* program);

    Program* GetProgram(int32_t stage) const { return programs[stage]; }

    int32_t passType = 0;
    bool lighting = false;
    bool separateSpecular = false;
    int32_t colorMaterial = 0;
    Program* programs[kProgramStageCount] = {};
};
} // namespace Prismark
