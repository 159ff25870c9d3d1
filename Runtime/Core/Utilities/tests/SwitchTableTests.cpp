/*
 * Drives the table-based switch parser with a small three-row table that fills an Options record.
 * Apply puts the program name in front of the words and calls ApplySwitches, which hands the words
 * after a known switch to that row's function and collects the remaining ones as operands. The
 * tests then check the filled options, the exact error or help output, and the usage text built
 * from the same rows.
 */
#include "Runtime/Core/Utilities/SwitchTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Options
{
    // Stays -1 until --frames is accepted; since that row refuses negative counts, -1 reliably
    // means the switch was not given.
    long frames = -1;
    bool headless = false;
    std::vector<std::string> chained;
};

// Words this accepts are passed over by the parser: the "-batchmode" in the first test is neither
// an unknown switch nor an operand.
bool IsEngineWord(const char* argument)
{
    return std::strcmp(argument, "-batchmode") == 0;
}

const SwitchProgram kProgram{"tool", "FOLDER", "Plays a folder.", 1, 1, &IsEngineWord, "A closing note."};

const std::vector<SwitchRow<Options>>& Rows()
{
    // Static, because callers get a reference to it. The value names in a row also set how many
    // words its function may read: "N FILE" gives v[0] and v[1], and a command line that ends too
    // soon is refused.
    static const std::vector<SwitchRow<Options>> rows = {
        {{"--frames", "N", "600", "frames to run", "Running"},
         [](Options& o, const char* const* v, std::string& error)
         {
             o.frames = std::strtol(v[0], nullptr, 10);
             // Written before the range check, so it is filled on success too; only a false return
             // turns it into an error.
             error = "--frames needs a count of 0 or more";
             return o.frames >= 0;
         }},
        {{"--headless", nullptr, nullptr, "draw offscreen"},
         [](Options& o, const char* const*, std::string&)
         {
             o.headless = true;
             return true;
         }},
        {{"--then", "N FILE", nullptr, "chain a level", "Chains"},
         [](Options& o, const char* const* v, std::string&)
         {
             // Runs once per occurrence, so a repeated switch adds up in command-line order, as in
             // "2:a.txt" followed by "3:b.txt".
             o.chained.push_back(std::string(v[0]) + ":" + v[1]);
             return true;
         }},
    };
    return rows;
}

// Takes the words by value so that the name can be inserted at index 0, where a real argument
// array has it. The words are string literals, so operands stay readable after this copy is gone.
SwitchParseResult Apply(std::vector<const char*> words, Options& options, std::vector<const char*>& operands)
{
    words.insert(words.begin(), "tool");
    return ApplySwitches(kProgram, Rows(), int(words.size()), words.data(), options, operands);
}
} // namespace

TEST(SwitchTable, AppliesRowsInOrderAndKeepsOperands)
{
    Options options;
    std::vector<const char*> operands;
    ASSERT_EQ(Apply({"--then", "2", "a.txt", "-batchmode", "DIR", "--frames", "5", "--then", "3", "b.txt"}, options,
                    operands),
              SwitchParseResult::kRun);
    EXPECT_EQ(options.frames, 5);
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.chained, (std::vector<std::string>{"2:a.txt", "3:b.txt"}));
    ASSERT_EQ(operands.size(), 1u);
    EXPECT_STREQ(operands[0], "DIR");

    // After "--" a word that looks like a switch is an operand.
    Options after;
    // The operand vector still holds "DIR" from the first parse; finding "--frames" at index 0
    // shows that each parse starts it afresh.
    ASSERT_EQ(Apply({"--headless", "--", "--frames"}, after, operands), SwitchParseResult::kRun);
    EXPECT_TRUE(after.headless);
    EXPECT_EQ(after.frames, -1);
    EXPECT_STREQ(operands.at(0), "--frames");
}

TEST(SwitchTable, RefusesBadCommandLinesNamingTheWord)
{
    struct Case
    {
        std::vector<const char*> words;
        SwitchParseResult result;
        const char* error; // nullptr: no error expected
    };

    // Words are handled left to right and the first decisive one ends the parse. An unknown switch
    // before --help is therefore an error, while --help first wins and also skips the check for a
    // missing FOLDER.
    const Case cases[] = {
        {{"--no-such-switch", "DIR"}, SwitchParseResult::kError, "unknown switch --no-such-switch"},
        {{"-x", "DIR"}, SwitchParseResult::kError, "unknown switch -x"},
        {{"DIR", "--frames"}, SwitchParseResult::kError, "--frames needs N"},
        {{"DIR", "--then", "2"}, SwitchParseResult::kError, "--then needs N FILE"},
        {{"DIR", "OTHER"}, SwitchParseResult::kError, "stray argument \"OTHER\""},
        {{"--headless"}, SwitchParseResult::kError, "missing FOLDER"},
        {{"--frames", "-3", "DIR"}, SwitchParseResult::kError, "--frames needs a count of 0 or more"},
        {{"--no-such-switch", "--help"}, SwitchParseResult::kError, "unknown switch --no-such-switch"},
        {{"--help", "--no-such-switch"}, SwitchParseResult::kHelp, nullptr},
        {{"-h"}, SwitchParseResult::kHelp, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words.front());
        Options options;
        std::vector<const char*> operands;
        // Both streams are captured so that each outcome can be held to one of them: errors go
        // only to stderr, help only to stdout.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Apply(c.words, options, operands), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.error != nullptr)
        {
            EXPECT_EQ(err, std::string("tool: ") + c.error + " (see --help)\n");
            EXPECT_EQ(out, "");
        }
        else
        {
            EXPECT_EQ(err, "");
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(out.rfind("usage: tool [SWITCH...] FOLDER\n", 0), 0u) << out;
        }
    }
}

TEST(SwitchTable, UsageListsEveryRowUnderItsHeading)
{
    // A row without a heading stays in the group above it, so --headless is listed under
    // "Running". The default is shown only where a row has one, and the descriptions line up after
    // the longest entry, "--then N FILE".
    const std::string usage = SwitchUsage(kProgram, SwitchSpecs(Rows()));
    EXPECT_EQ(usage, "usage: tool [SWITCH...] FOLDER\n"
                     "Plays a folder.\n"
                     "\n"
                     "Running:\n"
                     "  --frames N     frames to run (default: 600)\n"
                     "  --headless     draw offscreen\n"
                     "\n"
                     "Chains:\n"
                     "  --then N FILE  chain a level\n"
                     "\n"
                     "  -h, --help     print this text and exit\n"
                     "\n"
                     "A closing note.\n");
}
