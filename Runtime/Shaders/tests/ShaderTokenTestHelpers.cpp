/*
 * Scans test texts and turns tokens and messages into short comparable strings. A ScannerRun
 * points the scanner's global allocator and error list at its own members for as long as it lives,
 * so only one may be alive at a time.
 */
#include "Runtime/Shaders/tests/ShaderTokenTestHelpers.h"

#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderScanner.h"

#include <gtest/gtest.h>

#include <cstdio>

// Call once for each token, before the next scan: it reads the scanner's current value and gives a
// text back, so a second call would read released text.
std::string DescribeCurrentToken(int code)
{
    const ShaderTokenValue& value = GetShaderTokenValue();
    char buffer[64];
    if (code < 256)
    {
        if (code >= 32 && code < 127)
        {
            std::snprintf(buffer, sizeof(buffer), "'%c'", code);
        }
        else
        {
            std::snprintf(buffer, sizeof(buffer), "'\\x%02x'", code);
        }
        return buffer;
    }
    if (code == TOK_ID || code == TOK_STRING || code == TOK_BRACKETED)
    {
        std::string result = std::to_string(code) + "'" + value.text + "'";
        FreeShaderTokenText(value.text);
        return result;
    }
    if (code == TOK_NUMBER)
    {
        std::snprintf(buffer, sizeof(buffer), "%d(%g)", code, double(value.number));
        return buffer;
    }
    // TOK_COLORMASK is the one keyword shown with its value; all other codes from TOK_CULL_MODE
    // upwards are treated as valued.
    if (code == TOK_COLORMASK || code >= TOK_CULL_MODE)
    {
        std::snprintf(buffer, sizeof(buffer), "%d=%d", code, int(value.integer));
        return buffer;
    }
    return std::to_string(code);
}

ScannerRun::ScannerRun()
    : m_Strings(4096, "ScannerTestStrings")
{
    SetShaderTokenAllocator(&m_Strings);
    Prismark::GetParseGlobals().errors = &errors;
}

// Ends the text while allocator and list are still installed, then unhooks both before the members
// die.
ScannerRun::~ScannerRun()
{
    ScannerEndText();
    Prismark::GetParseGlobals().errors = nullptr;
    SetShaderTokenAllocator(nullptr);
    EXPECT_EQ(m_Strings.GetNumberOfAllocations(), 0) << "a token text was not given back";
}

const std::vector<ScannedToken>& ScannerRun::Scan(const std::string& text)
{
    tokens.clear();
    EXPECT_TRUE(ScannerBeginText(text.data(), text.size()));
    // A failed scan also returns 0, so the list may be shorter than the text.
    for (int code = ScanShaderToken(); code != 0; code = ScanShaderToken())
    {
        const int line = GetShaderScannerLine();
        tokens.push_back({code, line, DescribeCurrentToken(code)});
    }
    return tokens;
}

std::string ScannerRun::Describe(const std::string& text)
{
    std::string result;
    for (const ScannedToken& token : Scan(text))
    {
        result += (result.empty() ? "" : " ") + token.description;
    }
    return result;
}

std::vector<std::string> DescribeMessages(const Prismark::ParserErrors& errors)
{
    std::vector<std::string> result;
    for (const Prismark::ParserError& error : errors)
    {
        result.push_back((error.warning ? "w" : "e") + std::to_string(error.line) + ":" + error.message.c_str());
    }
    return result;
}
