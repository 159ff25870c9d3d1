/*
 * One table of rows drives both the reading of a command line and the help text, so the two agree
 * on names and values. ParseSwitches walks the arguments once, sorting them into operands and
 * switches with their value words, and answers run, help or error. SwitchUsage lays the same rows
 * out as text for PrintSwitchUsage, which writes to stdout, while ReportSwitchError writes to
 * stderr.
 */
#include "Runtime/Core/Utilities/SwitchTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The words of a row's value: "N FILE" takes two.
size_t ValueWordCount(const SwitchSpec& spec)
{
    if (spec.value == nullptr || *spec.value == '\0')
    {
        return 0;
    }
    // One more than the number of spaces, so the words must be parted by single spaces; a double
    // space would demand an extra argument.
    size_t count = 1;
    for (const char* c = spec.value; *c != '\0'; ++c)
    {
        count += *c == ' ' ? 1 : 0;
    }
    return count;
}

bool IsHelpSwitch(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

std::string RowLabel(const SwitchSpec& spec)
{
    std::string label = spec.name;
    if (spec.value != nullptr && *spec.value != '\0')
    {
        label += ' ';
        label += spec.value;
    }
    return label;
}
} // namespace

SwitchParseResult ParseSwitches(const SwitchProgram& program, const std::vector<SwitchSpec>& rows, int argc,
                                const char* const* argv, ParsedCommandLine& parsed, std::string& error)
{
    // Results gather here and move to parsed only on success, so help or an error leaves the
    // caller's object untouched.
    ParsedCommandLine result;
    bool switchesEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        // Asked before any other test, even after "--", but not for words taken as a switch's
        // value.
        if (program.passOver != nullptr && program.passOver(argument))
        {
            continue;
        }
        // A lone "-" counts as an operand. A negative number such as "-5" is looked up as a switch
        // unless it follows "--" or is taken as a value.
        const bool isSwitch = !switchesEnded && argument[0] == '-' && argument[1] != '\0';
        if (!isSwitch)
        {
            if (result.operands.size() == program.maxOperands)
            {
                error = std::string("stray argument \"") + argument + "\"";
                return SwitchParseResult::kError;
            }
            result.operands.push_back(argument);
            continue;
        }
        if (std::strcmp(argument, "--") == 0)
        {
            switchesEnded = true;
            continue;
        }
        // Help ends the parse at once, so later mistakes and missing operands go unreported, but
        // an error earlier on the line wins.
        if (IsHelpSwitch(argument))
        {
            return SwitchParseResult::kHelp;
        }
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const SwitchSpec& spec) { return std::strcmp(spec.name, argument) == 0; });
        if (row == rows.end())
        {
            error = std::string("unknown switch ") + argument;
            return SwitchParseResult::kError;
        }
        ParsedSwitch given;
        given.row = size_t(row - rows.begin());
        const size_t words = ValueWordCount(*row);
        // With argc 5 and the switch at index 3, one argument is left, so a row with "N FILE"
        // fails. The message can use row->value because a row without one needs no words and
        // cannot get here.
        if (size_t(argc - i - 1) < words)
        {
            error = std::string(argument) + " needs " + row->value;
            return SwitchParseResult::kError;
        }
        for (size_t w = 0; w < words; ++w)
        {
            // Advancing i here keeps the outer loop from reading the value again. The word is
            // taken as it stands, even if it starts with "-".
            given.values.push_back(argv[++i]);
        }
        // A repeated switch adds another entry, in command-line order.
        result.switches.push_back(std::move(given));
    }
    if (result.operands.size() < program.minOperands)
    {
        error = std::string("missing ") + (program.operands != nullptr ? program.operands : "operand");
        return SwitchParseResult::kError;
    }
    parsed = std::move(result);
    return SwitchParseResult::kRun;
}

std::string SwitchUsage(const SwitchProgram& program, const std::vector<SwitchSpec>& rows)
{
    std::string text = std::string("usage: ") + program.name + " [SWITCH...]";
    if (program.operands != nullptr)
    {
        text += ' ';
        text += program.operands;
    }
    text += '\n';
    if (program.about != nullptr)
    {
        text += program.about;
        text += '\n';
    }
    size_t width = std::strlen("-h, --help");
    for (const SwitchSpec& spec : rows)
    {
        width = std::max(width, RowLabel(spec).size());
    }
    // Very long labels do not widen the column for all rows; past 34 characters a label just
    // pushes its own help text to the right.
    width = std::min<size_t>(width, 34);
    const auto addRow = [&](const std::string& label, const char* help, const char* fallback)
    {
        text += "  ";
        text += label;
        // The comparison guards an unsigned subtraction: a 40-character label in a 34-wide column
        // would otherwise wrap to a huge padding.
        text.append(label.size() < width ? width - label.size() : 0, ' ');
        text += "  ";
        text += help;
        if (fallback != nullptr)
        {
            text += " (default: ";
            text += fallback;
            text += ')';
        }
        text += '\n';
    };
    for (const SwitchSpec& spec : rows)
    {
        // A first row with a group gets its blank line from the heading below; without one, this
        // separates the rows from the usage lines. Comparing addresses works because spec refers
        // to the element itself.
        if (&spec == &rows.front() && spec.group == nullptr)
        {
            text += '\n';
        }
        if (spec.group != nullptr)
        {
            text += '\n';
            text += spec.group;
            text += ":\n";
        }
        addRow(RowLabel(spec), spec.help, spec.fallback);
    }
    text += '\n';
    addRow("-h, --help", "print this text and exit", nullptr);
    if (program.notes != nullptr)
    {
        text += '\n';
        text += program.notes;
        text += '\n';
    }
    return text;
}

void PrintSwitchUsage(const SwitchProgram& program, const std::vector<SwitchSpec>& rows)
{
    const std::string text = SwitchUsage(program, rows);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int ReportSwitchError(const SwitchProgram& program, const std::string& what)
{
    std::fprintf(stderr, "%s: %s (see --help)\n", program.name, what.c_str());
    return 2;
}
