#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A program's command line as one table: each row names a switch, the words of its value, its
// default and a line of help. The parser and the usage text are both made from the rows, so a
// switch is added by adding its row.
struct SwitchSpec
{
    const char* name = nullptr;     // "--frames"
    const char* value = nullptr;    // the value's words as the usage shows them ("N", "N FILE"), nullptr for a flag
    const char* fallback = nullptr; // the default as the usage shows it, nullptr for none
    const char* help = nullptr;     // one line
    const char* group = nullptr;    // a heading the usage prints before this row, nullptr for none
};

struct SwitchProgram
{
    const char* name = nullptr;     // the program's name in messages and the usage line
    const char* operands = nullptr; // the usage line's operands ("BUNDLE", "FILE..."), nullptr for none
    const char* about = nullptr;    // lines printed under the usage line, nullptr for none
    size_t minOperands = 0;
    size_t maxOperands = 0; // kAnyOperands: no upper bound
    // Arguments the program leaves to others (the engine's own one-hyphen switches): passed over, never
    // taken for a switch or an operand. nullptr for none.
    bool (*passOver)(const char* argument) = nullptr;
    const char* notes = nullptr; // lines printed after the switches, nullptr for none
};

inline constexpr size_t kAnyOperands = ~size_t(0);

struct ParsedSwitch
{
    size_t row = 0;                  // index into the table
    std::vector<const char*> values; // as many as the row's value has words
};

struct ParsedCommandLine
{
    std::vector<ParsedSwitch> switches; // in the order given; a repeated switch appears each time
    std::vector<const char*> operands;
};

enum class SwitchParseResult
{
    kRun,   // `parsed` holds the command line
    kHelp,  // --help or -h was given: print the usage and exit 0
    kError, // `error` names the unknown switch, the missing value or the stray operand
};

// Reads argv[1..argc) against the rows. A word that begins with "-" (and is not "-" itself) is a
// switch, unless it follows "--", which ends the switches.
SwitchParseResult ParseSwitches(const SwitchProgram& program, const std::vector<SwitchSpec>& rows, int argc,
                                const char* const* argv, ParsedCommandLine& parsed, std::string& error);

// The usage text: the usage line, `about`, every row (grouped under its headings) with its default,
// the help switch, then `notes`.
std::string SwitchUsage(const SwitchProgram& program, const std::vector<SwitchSpec>& rows);

// Prints "<program>: <what> (see --help)" on standard error and answers the usage-error exit status, 2.
int ReportSwitchError(const SwitchProgram& program, const std::string& what);

// A table whose rows also carry what each switch does to a program's options: `apply` reads the
// row's values (as many as its value has words) and answers false with `error` set when they are bad.
template <class Options>
struct SwitchRow
{
    SwitchSpec spec;
    bool (*apply)(Options& options, const char* const* values, std::string& error) = nullptr;
};

template <class Options>
std::vector<SwitchSpec> SwitchSpecs(const std::vector<SwitchRow<Options>>& rows)
{
    std::vector<SwitchSpec> specs;
    specs.reserve(rows.size());
    for (const SwitchRow<Options>& row : rows)
    {
        specs.push_back(row.spec);
    }
    return specs;
}

// Parses and applies the rows in the order given. On kHelp the usage is printed on standard output; on
// kError one line is printed on standard error. The exit status to leave with is 0 for kHelp and 2 for
// kError.
template <class Options>
SwitchParseResult ApplySwitches(const SwitchProgram& program, const std::vector<SwitchRow<Options>>& rows, int argc,
                                const char* const* argv, Options& options, std::vector<const char*>& operands);

void PrintSwitchUsage(const SwitchProgram& program, const std::vector<SwitchSpec>& rows);

template <class Options>
SwitchParseResult ApplySwitches(const SwitchProgram& program, const std::vector<SwitchRow<Options>>& rows, int argc,
                                const char* const* argv, Options& options, std::vector<const char*>& operands)
{
    const std::vector<SwitchSpec> specs = SwitchSpecs(rows);
    ParsedCommandLine parsed;
    std::string error;
    const SwitchParseResult result = ParseSwitches(program, specs, argc, argv, parsed, error);
    if (result == SwitchParseResult::kHelp)
    {
        PrintSwitchUsage(program, specs);
        return result;
    }
    if (result == SwitchParseResult::kError)
    {
        ReportSwitchError(program, error);
        return result;
    }
    for (const ParsedSwitch& given : parsed.switches)
    {
        const SwitchRow<Options>& row = rows[given.row];
        if (row.apply != nullptr && !row.apply(options, given.values.data(), error))
        {
            ReportSwitchError(program, error);
            return SwitchParseResult::kError;
        }
    }
    operands = std::move(parsed.operands);
    return SwitchParseResult::kRun;
}
