/*
 * Checks the command-line switches and the small text helpers by feeding literal inputs and
 * comparing results. The command line is process-wide state: each SetCommandLine call replaces the
 * previous one, and the query functions read whatever was set last, so both command-line tests
 * finish by setting an empty one. The larger checks walk a table of cases, with SCOPED_TRACE
 * naming the input of a failing row.
 */
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Copies by data and size rather than up to a terminator, so a whole result vector can be compared
// with == against plain std::string values.
std::vector<std::string> Strings(const std::vector<EngineString>& values)
{
    std::vector<std::string> out;
    for (const EngineString& v : values)
    {
        out.emplace_back(v.data(), v.size());
    }
    return out;
}
} // namespace

TEST(CommandLine, SwitchesIgnoreCaseAndNeedTheHyphen)
{
    const char* batch[] = {"app", "-BatchMode"};
    SetCommandLine(2, batch);
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_TRUE(IsBatchMode());

    const char* plain[] = {"app", "batchmode"};
    SetCommandLine(2, plain);
    EXPECT_TRUE(IsInteractiveSession());

    const char* automated[] = {"app", "-AUTOMATED"};
    SetCommandLine(2, automated);
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_TRUE(IsAutomatedRun());

    // A switch owns the arguments that follow it up to the next one with a hyphen: -logFile gets
    // "a" and "b", -x gets "c", and -last gets none.
    const char* withValues[] = {"-app", "-logFile", "a", "b", "-x", "c", "-last"};
    SetCommandLine(7, withValues);
    EXPECT_TRUE(HasCommandLineSwitch("APP")); // the program name counts too
    EXPECT_EQ(Strings(GetCommandLineSwitchValues("logfile")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Strings(GetCommandLineSwitchValues("x")), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(GetCommandLineSwitchValues("last").empty());
    EXPECT_EQ(GetFirstCommandLineSwitchValue("logFile"), "a");
    EXPECT_EQ(GetFirstCommandLineSwitchValue("missing"), "");

    // A count of zero with a null array is accepted, and it drops every switch set above.
    SetCommandLine(0, nullptr);
    EXPECT_TRUE(IsInteractiveSession());
}

// Each switch is a whole argument of one hyphen and its name; the entry point's parser passes over
// exactly the arguments that set one.
TEST(CommandLine, EachSwitchIsAWholeArgumentInAnyCase)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool batch;
        bool automated;
        bool unitTests;
    };

    // The near misses show that nothing is matched by prefix or split at "=": "-batch",
    // "-batchmode1" and "-batchmode=1" all leave the flags false.
    const Case cases[] = {
        {{"app", "-batchmode"}, true, false, false},
        {{"app", "-BatchMode"}, true, false, false},
        {{"app", "-BATCHMODE"}, true, false, false},
        {{"app", "batchmode"}, false, false, false},
        {{"app", "--batchmode"}, false, false, false},
        {{"app", "-batchmode1"}, false, false, false},
        {{"app", "-batchmode=1"}, false, false, false},
        {{"app", "-batch"}, false, false, false},
        {{"app", "-"}, false, false, false},
        {{"app"}, false, false, false},
        {{"app", "-runUnitTests"}, false, false, true},
        {{"app", "-RUNUNITTESTS", "-automated"}, false, true, true},
        {{"-batchmode"}, true, false, false}, // the program's path is an argument too
        {{"app", "bundle", "-Automated", "-batchMODE"}, true, true, false},
    };
    for (const Case& c : cases)
    {
        std::string trace;
        for (const char* argument : c.arguments)
        {
            trace += std::string(argument) + " ";
        }
        SCOPED_TRACE(trace);
        SetCommandLine(int(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(IsBatchMode(), c.batch);
        EXPECT_EQ(IsAutomatedRun(), c.automated);
        EXPECT_EQ(IsRunUnitTests(), c.unitTests);
        // Either flag alone ends interactivity, while -runUnitTests by itself does not.
        EXPECT_EQ(IsInteractiveSession(), !c.batch && !c.automated);
        int engineSwitches = 0;
        for (const char* argument : c.arguments)
        {
            engineSwitches += IsEngineCommandLineSwitch(argument) ? 1 : 0;
        }
        // Ties the per-argument predicate to the three flags: "-Automated" and "-batchMODE" give 2
        // on both sides. This holds because no row repeats a switch; a repeat would count twice
        // but set its flag once.
        EXPECT_EQ(engineSwitches, int(c.batch) + int(c.automated) + int(c.unitTests));
    }
    SetCommandLine(0, nullptr);
    EXPECT_FALSE(IsRunUnitTests());
}

TEST(StringUtilities, NumbersFromAndToText)
{
    EXPECT_EQ(IntToString(-42), "-42");
    // Leading blanks are skipped and parsing ends at the first character that is not a digit. Text
    // without a leading number gives 0, and a value too large for an int is held at the maximum.
    EXPECT_EQ(StringToInt("  -17abc"), -17);
    EXPECT_EQ(StringToInt("+5"), 5);
    EXPECT_EQ(StringToInt("x1"), 0);
    EXPECT_EQ(StringToInt("99999999999999"), 2147483647);

    struct Case
    {
        const char* text;
        float value;
        int count;
    };

    // The count is how many characters were consumed, not how many digits: "-12.5x" gives 5
    // because the x is left, and a lone "-" gives 1. Exponents are not read, so "1e5" stops after
    // the "1".
    const Case cases[] = {
        {"-12.5x", -12.5f, 5}, {".5", 0.5f, 2}, {"-", 0.0f, 1},   {"+.", 0.0f, 2},
        {"", 0.0f, 0},         {"3", 3.0f, 1},  {"1e5", 1.0f, 1}, {"0.25", 0.25f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting at -1 makes a count that was never written fail even for the empty text, whose
        // expected count is 0.
        int count = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &count), c.value);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_FLOAT_EQ(SimpleStringToFloat("7.5"), 7.5f);
}

TEST(StringUtilities, ComparisonsAndJoins)
{
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_TRUE(BeginsWith("abc", "ab"));
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_GT(StrCmp("ab\xff", "ab\x01"), 0); // bytes compare as unsigned
    EXPECT_LT(StrCmp("ab", "abc"), 0);
    EXPECT_EQ(StrICmp("HeLLo", "hello"), 0);
    // Folding decides the sign here: as raw bytes 'a' (97) would sort after 'B' (66).
    EXPECT_LT(StrICmp("apple", "BANANA"), 0);
    EXPECT_NE(StrICmp("\xC4", "\xE4"), 0); // only ASCII letters are folded

    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    EXPECT_EQ(JoinWithSeparator("a", ", ", "b"), "a, b");
    // The separator appears only between two non-empty sides.
    EXPECT_EQ(JoinWithSeparator("", ", ", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", ", ", ""), "a");
}

TEST(StringUtilities, SplitStringSkipsEmptyStretchesAndHonoursTheMaximum)
{
    struct Case
    {
        const char* text;
        int maximum;
        std::vector<std::string> pieces;
    };

    // The maximum limits the number of pieces, and the last one keeps the rest unsplit: with 2,
    // "a,,b,c" yields "a", skips the empty stretch, then yields "b,c". Zero and negative values
    // mean no limit.
    const Case cases[] = {
        {"a,,b,c", 2, {"a", "b,c"}},
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", 1, {"a,,b,c"}},
        {",a,", -1, {"a"}},
        {"", 0, {}},
        {",,,", 0, {}},
        {"a,b,c,d", 3, {"a", "b", "c,d"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " max " << c.maximum);
        std::vector<EngineString> pieces;
        SplitString(c.text, ',', pieces, c.maximum);
        EXPECT_EQ(Strings(pieces), c.pieces);
    }
}

TEST(StringUtilities, CopyBuffer)
{
    // Expects an untouched buffer, so a test that sets it earlier in the same process must also
    // clear it, as the null below does.
    EXPECT_EQ(GetCopyBuffer(), "");
    SetCopyBuffer("copied");
    EXPECT_EQ(GetCopyBuffer(), "copied");
    SetCopyBuffer(nullptr);
    EXPECT_EQ(GetCopyBuffer(), "");
}
