#pragma once

// Runs the scanner over texts for the tests and describes tokens compactly.
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ParserErrors.h"

#include <string>
#include <vector>

struct ScannedToken
{
    int code = 0;
    int line = 0;
    std::string description; // see DescribeCurrentToken
};

// "259" for a plain token, "353=15" for a valued one, "344'name'" for a text token, "347(1.5)" for
// a number and "'{'" for a character token. Gives a text token's text back.
std::string DescribeCurrentToken(int code);

// Installs a token allocator and a message list, as a parse does, for scanning texts directly.
class ScannerRun
{
public:
    ScannerRun();
    ~ScannerRun();
    ScannerRun(const ScannerRun&) = delete;
    ScannerRun& operator=(const ScannerRun&) = delete;

    // Scans the whole text (up to the first 0), leaving the scanner on it until the next call.
    const std::vector<ScannedToken>& Scan(const std::string& text);
    // The descriptions joined by single spaces.
    std::string Describe(const std::string& text);

    Prismark::ParserErrors errors;
    std::vector<ScannedToken> tokens;

private:
    StackAllocator m_Strings;
};

// Every message as "w3:text" (warning at line 3) or "e1:text", in list order.
std::vector<std::string> DescribeMessages(const Prismark::ParserErrors& errors);
