#include "Runtime/Shaders/PassState.h"

#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Prismark
{
const PropertySheet* GlobalSheetOf(const GlobalShaderState* state)
{
    return state != nullptr ? state->sheet : nullptr;
}

PassState::PassState(int32_t inPassType)
    : passType(inPassType)
{
}

PassState::~PassState()
{
    for (Program*& program : programs)
    {
        Program::Release(program);
        program = nullptr;
    }
}

void PassState::PrepareProperties(const PropertySheet*, dynamic_array<FastPropertyName>&) {}

bool PassState::IsSupported() const
{
    return true;
}

void PassState::GetStateObjectsForHash(uint32_t, const PropertySheet*, const GlobalShaderState*) {}

const ShaderChannelBindings* PassState::Apply(uint32_t, const PropertySheet*, const GlobalShaderState*,
                                              const RuntimeShader*, const Pass*)
{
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
