// The shader text scanner and the whole parse (scanner and grammar) over arbitrary bytes: NUL
// bytes, unterminated strings, brackets, directives and comments, lone CRs and long #line digit
// runs. The text sits in an exact-size copy so a read past it is caught; every token text must be
// given back, a parse reports at most one syntax error and leaves no pass state behind. Seeds:
// fuzz/seeds/ShaderText.
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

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

    Prismark::ParserErrors errors;
    Prismark::ParserShader* tree = Prismark::ParseShaderText(text.get(), size, size % 2 == 0 ? 8 : 11, errors);
    Prismark::DestroyParserShader(tree);
    if (!Prismark::GetPassStateStack().empty())
    {
        __builtin_trap();
    }
    int stops = 0;
    for (const Prismark::ParserError& error : errors)
    {
        stops += error.message.Equals(std::string_view("Parse error: syntax error")) ||
                 error.message.Equals(std::string_view("Parse error: memory exhausted"));
    }
    if (stops > 1)
    {
        __builtin_trap();
    }
    // The names a text interned go with the globals, so every run gives back what it took (and the
    // leak check only runs when something was really kept).
    Prismark::CleanupGlobals();
    return 0;
}
