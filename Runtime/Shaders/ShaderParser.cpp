/*
 * Turns shader text into a parse tree and then into a runtime shader. ParseShaderText publishes
 * the error list, the new tree, a default pass state and a token allocator through globals, runs
 * the installed grammar function over the scanner, and withdraws them before it returns.
 * ParseShader wraps it and builds a runtime shader only from a tree whose parse left no errors.
 * Because this state is global, one text must be finished before the next one begins.
 */
#include "Runtime/Shaders/ShaderParser.h"

#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderGrammar.h"
#include "Runtime/Shaders/ShaderScanner.h"

#include <cassert>
#include <cstring>
#include <memory>

namespace Prismark
{
namespace
{
constexpr size_t kTokenStringBytes = 32768;
constexpr size_t kReservedShaderName = 99;

bool StartsWithByteOrderMark(const char* text, size_t length)
{
    // Texts of three bytes or fewer keep their bytes.
    return length > 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
}

// Whatever a run leaves above the default state is the grammar's, destroyed here.
void ReleasePassStates(const ParserShaderState* bottom)
{
    PassStateStack& stack = GetPassStateStack();
    for (ParserShaderState* state : stack)
    {
        // The bottom state is a local variable of ParseShaderText, so it must not be deleted.
        if (state != bottom)
        {
            delete state;
        }
    }
    stack.clear();
}
} // namespace
} // namespace Prismark

namespace
{
ShaderGrammarFunction g_ShaderGrammar = &ParseShaderGrammar;
} // namespace

ShaderGrammarFunction SetShaderGrammarFunction(ShaderGrammarFunction grammar)
{
    const ShaderGrammarFunction previous = g_ShaderGrammar;
    // Null selects the built-in grammar, so the pointer is never null and callers can invoke it
    // unchecked.
    g_ShaderGrammar = grammar != nullptr ? grammar : &ParseShaderGrammar;
    return previous;
}

ShaderGrammarFunction GetShaderGrammarFunction()
{
    return g_ShaderGrammar;
}

namespace Prismark
{
ParserShader* ParseShaderText(const char* text, size_t length, int rendererType, ParserErrors& errors)
{
    if (StartsWithByteOrderMark(text, length))
    {
        text += 3;
        length -= 3;
    }
    ParseGlobals& globals = GetParseGlobals();
    globals.rendererType = rendererType;

    ParserShaderState defaultState;
    InitializeDefaultPassState(defaultState);
    PassStateStack& stack = GetPassStateStack();
    assert(stack.empty() && "one shader text is parsed at a time");
    stack.push_back(&defaultState);

    std::string& shaderName = GetCurrentShaderName();
    // Filling and then clearing leaves an empty name with room for 99 characters, so shorter names
    // need no reallocation while parsing.
    shaderName.assign(kReservedShaderName, ' ');
    shaderName.clear();
    globals.errors = &errors;

    ParserShader* shader = new ParserShader();
    globals.shader = shader;

    // Starts as failure, so a text that the scanner refuses yields no tree.
    int result = 1;
    {
        StackAllocator tokenStrings(kTokenStringBytes, "ALLOC_TEMP_STRINGS");
        SetShaderTokenAllocator(&tokenStrings);
        if (ScannerBeginText(text, length))
        {
            result = GetShaderGrammarFunction()();
        }
        ScannerEndText();
        // A scanner failure reaches the grammar as plain end of input, which it may accept with 0;
        // the flag turns that into a failure.
        if (ShaderScannerFailed())
        {
            result = 1;
        }
        // A failed allocation (result 2) abandons what the parser's stacks held; otherwise every
        // token text has been given back.
        assert((result == 2 || tokenStrings.GetNumberOfAllocations() == 0) && "a token text was not given back");
        // Detached before the allocator goes out of scope, so the scanner holds no dangling
        // pointer.
        SetShaderTokenAllocator(nullptr);
    }

    shaderName.shrink_to_fit();
    globals.shader = nullptr;
    globals.errors = nullptr;
    ReleasePassStates(&defaultState);

    if (result != 0)
    {
        DestroyParserShader(shader);
        return nullptr;
    }
    return shader;
}

RuntimeShader* ParseShader(const char* text, size_t length, std::vector<int32_t>& dependencies, bool dependenciesStored,
                           ParserShader*& tree, ParserErrors& errors, int rendererType, const ShaderAssetContext* asset)
{
    errors.ClearTransient();
    tree = ParseShaderText(text, length, rendererType, errors);
    // A tree can exist although errors were listed; it then stays in `tree` for the caller.
    if (tree == nullptr || errors.HasErrors())
    {
        return nullptr;
    }
    // Held by a unique_ptr so that a shader without subshaders is destroyed on the way out.
    std::unique_ptr<RuntimeShader> shader(BuildRuntimeShader(*tree, dependencies, dependenciesStored, errors, asset));
    if (shader == nullptr)
    {
        return nullptr;
    }
    if (shader->GetSubShaderCount() > 0)
    {
        return shader.release();
    }
    if (tree->noFallback == 0)
    {
        errors.Add("No subshaders can run on this graphics card", -1, true, false);
    }
    return nullptr;
}
} // namespace Prismark
