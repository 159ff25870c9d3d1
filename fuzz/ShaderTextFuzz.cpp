// The shader text scanner and the whole parse (scanner and grammar) over arbitrary bytes: NUL
// bytes, unterminated strings, brackets, directives and comments, lone CRs and long #line digit
// runs. The text sits in an exact-size copy so a read past it is caught; every token text must be
// given back. Every text is then parsed and built into a runtime shader on the recording device (pruned, bound, state
// objects made, passes applied) twice, the second build finding the first for its fallback, UsePass and dependencies,
// and the first is released before the second is used: no read of a released pass. Each parse reports at most one
// syntax error and leaves no pass state behind. Seeds: fuzz/seeds/ShaderText.
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
bool QuietShaderFuzzConsole(int, const char*, va_list)
{
    return false;
}

void ScanAllTokens(const char* text, size_t size)
{
    Prismark::ParserErrors errors;
    StackAllocator strings(256, "ShaderTextFuzzStrings");
    SetShaderTokenAllocator(&strings);
    Prismark::GetParseGlobals().errors = &errors;
    if (ScannerBeginText(text, size))
    {
        // A NUL byte is the token 0, which ends the text for the grammar; the scan goes on past it
        // and stops at two zeros in a row.
        int zeros = 0;
        while (zeros < 2)
        {
            const int code = ScanShaderToken();
            zeros = code == 0 ? zeros + 1 : 0;
            if (code == TOK_ID || code == TOK_STRING || code == TOK_BRACKETED)
            {
                char* token = GetShaderTokenValue().text;
                if (std::strlen(token) > size)
                {
                    __builtin_trap();
                }
                FreeShaderTokenText(token);
            }
            if (code < 0 || code > TOK_STENCIL_OP || GetShaderScannerLine() < 0)
            {
                __builtin_trap();
            }
        }
    }
    ScannerEndText();
    Prismark::GetParseGlobals().errors = nullptr;
    SetShaderTokenAllocator(nullptr);
    if (strings.GetNumberOfAllocations() != 0)
    {
        __builtin_trap();
    }
}

// Every name finds the shader built first (none during the first build).
class FuzzShaderLookup : public Prismark::ShaderLookup
{
public:
    Found FindShader(const char*, std::vector<int32_t>& dependencies, bool) override
    {
        Found found;
        if (first != nullptr)
        {
            found.instanceID = 1;
            found.shader = first;
            dependencies.push_back(1);
        }
        return found;
    }

    Prismark::RuntimeShader* first = nullptr;
};

Prismark::RuntimeShader* BuildFuzzShader(const char* text, size_t size, int rendererType)
{
    std::vector<int32_t> dependencies;
    Prismark::ParserErrors errors;
    Prismark::ParserShader* tree = nullptr;
    Prismark::ShaderAssetContext asset;
    Prismark::RuntimeShader* shader =
        Prismark::ParseShader(text, size, dependencies, false, tree, errors, rendererType, &asset);
    Prismark::DestroyParserShader(tree);
    if (!Prismark::GetPassStateStack().empty())
    {
        __builtin_trap();
    }
    // Counted by kind: a user's "#error" line may carry the very text of a stop message.
    if (errors.CountStops() > 1)
    {
        __builtin_trap();
    }
    if (shader != nullptr)
    {
        shader->PostLoad();
        if (shader->GetSubShaderCount() == 0 || shader->usedSubShader < 0 ||
            shader->usedSubShader >= shader->GetSubShaderCount())
        {
            __builtin_trap();
        }
    }
    return shader;
}

void DrawFuzzShader(Prismark::RuntimeShader& shader)
{
    const Prismark::GlobalShaderState* globals = Prismark::GetGlobalShaderState();
    Prismark::PropertySheet* sheet = shader.CreateDefaultPropertySheet();
    const uint32_t key = Prismark::ComputeStatePropertyHash(shader.stateProperties, sheet, globals);
    shader.CreateStateObjectsForHash(key, sheet, globals);
    for (const std::unique_ptr<Prismark::SubShader>& subShader : shader.subShaders)
    {
        if (subShader->validPassCount < 0 || subShader->validPassCount > subShader->GetPassCount())
        {
            __builtin_trap();
        }
        for (Prismark::Pass* pass : subShader->passes)
        {
            if (pass->refCount < 1 || (pass->passState != nullptr && pass->passState->stateObjects.empty()))
            {
                __builtin_trap();
            }
            pass->ApplyPass(key, sheet, globals, &shader);
        }
    }
    Prismark::PropertySheet::Release(sheet);
}

void BuildAndReleaseTwice(const char* text, size_t size, int rendererType)
{
    static TestGfxDevice* device = []
    {
        GetGraphicsCaps() = MakeTestGfxDeviceCaps();
        // Without recording: the call log would grow over the whole run.
        TestGfxDevice* made = new TestGfxDevice();
        made->SetCallLogging(false);
        SetGfxDevice(made);
        return made;
    }();
    (void)device;
    FuzzShaderLookup lookup;
    Prismark::SetShaderLookup(&lookup);
    lookup.first = BuildFuzzShader(text, size, rendererType);
    Prismark::RuntimeShader* second = BuildFuzzShader(text, size, rendererType);
    delete lookup.first;
    lookup.first = nullptr;
    if (second != nullptr)
    {
        DrawFuzzShader(*second);
        delete second;
    }
    Prismark::SetShaderLookup(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        SetConsoleHook(&QuietShaderFuzzConsole);
        return true;
    }();
    (void)started;
    std::unique_ptr<char[]> text(new char[size]);
    if (size > 0)
    {
        std::memcpy(text.get(), data, size);
    }
    ScanAllTokens(text.get(), size);
    // Each build parses the whole text and checks the parse's errors and pass state.
    BuildAndReleaseTwice(text.get(), size, size % 2 == 0 ? 8 : 11);
    // The names a text interned go with the globals, so every run gives back what it took (and the
    // leak check only runs when something was really kept).
    Prismark::CleanupGlobals();
    return 0;
}
