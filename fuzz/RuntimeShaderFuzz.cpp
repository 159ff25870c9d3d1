// The runtime shader's outside inputs: a "Queue" tag text and a "LightMode" tag text taken from the
// input go through PostLoad and the light-mode parse (the queue must match the names' values plus a
// saturated offset, or stay 2000), then the rest drives a program's variants through adds,
// requests, unsupported marks and removals, checking that no unsupported set is ever chosen and
// that every answer is a stored variant.
#include "FuzzInput.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TagNames.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool QuietRuntimeShaderFuzzConsole(int, const char*, va_list)
{
    return false;
}

std::string ReadFuzzText(FuzzInput& input)
{
    const uint32_t length = input.Read(1) % 48;
    std::string text;
    for (uint32_t i = 0; i < length; ++i)
    {
        const char c = char(input.Read(1));
        text.push_back(c == '\0' ? ' ' : c);
    }
    return text;
}

ShaderKeywordMask ReadFuzzKeywordSet(FuzzInput& input)
{
    ShaderKeywordMask set;
    const uint32_t bits = input.Read(2);
    for (int bit = 0; bit < 16; ++bit)
    {
        if ((bits >> bit) & 1)
        {
            set.Enable(bit < 12 ? bit : 60 + bit); // a few keywords in the second word too
        }
    }
    return set;
}

void CheckQueue(const std::string& text)
{
    Prismark::Pass* pass = new Prismark::Pass(Prismark::kPassNormal);
    std::unique_ptr<Prismark::SubShader> subShader = std::make_unique<Prismark::SubShader>();
    subShader->AddPass(pass);
    subShader->tags[Prismark::GetShaderTagID("Queue")] = Prismark::GetShaderTagID(text.c_str());
    pass->tags[Prismark::GetShaderTagID("LightMode")] = Prismark::GetShaderTagID(text.c_str());
    Prismark::RuntimeShader shader;
    shader.AddSubShader(std::move(subShader));
    shader.PostLoad();
    int32_t queue = -1;
    const bool parsed = Prismark::ParseRenderQueue(text.c_str(), queue);
    if (shader.renderQueue != (parsed ? queue : 2000))
    {
        __builtin_trap();
    }
    pass->ParseLightModeTags();
    if (pass->lightMode < 0 || pass->lightMode >= Prismark::kLightModeCount)
    {
        __builtin_trap();
    }
}

bool IsStored(const Prismark::Program& program, const Prismark::SubProgram* variant)
{
    for (size_t i = 0; i < program.GetSubProgramCount(); ++i)
    {
        if (program.GetSubProgram(i) == variant)
        {
            return true;
        }
    }
    return false;
}

void DriveVariants(FuzzInput& input)
{
    Prismark::Program* program = Prismark::Program::Create(4, 1);
    program->sourceID = int32_t(input.Read(1) & 1) - 1;
    for (int step = 0; step < 64; ++step)
    {
        size_t left = 0;
        input.Rest(left);
        if (left == 0)
        {
            break;
        }
        const ShaderKeywordMask set = ReadFuzzKeywordSet(input);
        switch (input.Read(1) % 4)
        {
            case 0:
            {
                Prismark::SubProgram* variant = new Prismark::SubProgram("variant", nullptr);
                variant->SetKeywordSet(set);
                program->AddSubProgram(variant);
                break;
            }
            case 1:
            {
                ShaderKeywordMask matched;
                int32_t status = -1;
                Prismark::SubProgram* found = program->GetMatchingSubProgram(nullptr, nullptr, set, matched, status);
                if (found != nullptr && !IsStored(*program, found))
                {
                    __builtin_trap();
                }
                if (status != Prismark::kProgramMatchUsable)
                {
                    __builtin_trap(); // no device: the null renderer takes every variant
                }
                break;
            }
            case 2:
                program->MarkKeywordSetUnsupported(set);
                break;
            default:
            {
                const ShaderKeywordMask sets[] = {set};
                program->RemoveVariants(sets);
                break;
            }
        }
        const Prismark::SubProgram* best = program->FindBestSubProgram(set);
        if (best != nullptr && program->IsKeywordSetUnsupported(best->GetKeywordSet()))
        {
            __builtin_trap();
        }
    }
    Prismark::Program::Release(program);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        SetConsoleHook(&QuietRuntimeShaderFuzzConsole);
        return true;
    }();
    (void)started;
    FuzzInput input(data, size);
    CheckQueue(ReadFuzzText(input));
    DriveVariants(input);
    // Tag texts accumulate; start over now and then.
    if (TagNames::Count() > 4096)
    {
        TagNames::Clear();
    }
    return 0;
}
