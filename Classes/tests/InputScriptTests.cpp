// The scripted session's line format: what each verb reads, and the refusals that name the line.
#include "Classes/Vorla/InputScript.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Verb = InputScriptCommand::Verb;

// A small key table for the parser. The zero for an unknown name is what makes the parser refuse
// the line, and "left shift" shows that a key name may contain a space.
int32_t Keys(std::string_view name)
{
    if (name == "escape")
    {
        return 27;
    }
    if (name == "left shift")
    {
        return 304;
    }
    return 0;
}

TEST(InputScript, ReadsEveryVerbInFrameOrder)
{
    const std::string text = "# a flick, then the menu\n"
                             "\n"
                             "120 down 200.5 626\n"
                             "122 move 180 640   # pulled back\n"
                             "124 up 0 720\n"
                             "10 key escape\n"
                             "10 keyup left shift\n"
                             "  30 text \"say \\\"hi\\\" # not a comment\"\n"
                             "0 capture out/first.png\n"
                             "124 summary\n"
                             "124 quit\r\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, &Keys, script, error)) << error;
    // Eleven lines give nine commands, sorted to frames 0, 10, 10, 30, 120, 122, 124, 124, 124.
    // The ties at 10 and 124 need a sort that is stable.
    ASSERT_EQ(script.commands.size(), 9u);
    const auto& c = script.commands;
    EXPECT_EQ(c[0].verb, Verb::Capture);
    EXPECT_EQ(c[0].text, "out/first.png");
    EXPECT_EQ(c[1].verb, Verb::Key);
    EXPECT_EQ(c[1].keyCode, 27);
    EXPECT_EQ(c[1].line, 6);
    EXPECT_EQ(c[2].verb, Verb::KeyUp);
    EXPECT_EQ(c[2].keyCode, 304);
    EXPECT_EQ(c[3].verb, Verb::Text);
    // Inside the quotes a # is plain text and an escaped quote loses its backslash.
    EXPECT_EQ(c[3].text, "say \"hi\" # not a comment");
    EXPECT_EQ(c[4].verb, Verb::Down);
    EXPECT_EQ(c[4].frame, 120);
    EXPECT_FLOAT_EQ(c[4].x, 200.5f);
    EXPECT_FLOAT_EQ(c[4].y, 626.0f);
    EXPECT_EQ(c[5].verb, Verb::Move);
    // Commands of one frame keep their order in the file.
    EXPECT_EQ(c[6].verb, Verb::Up);
    EXPECT_EQ(c[7].verb, Verb::Summary);
    // The last line ends in a carriage return and a newline; a carriage return left in place would
    // count as something after quit.
    EXPECT_EQ(c[8].verb, Verb::Quit);
    EXPECT_EQ(c[8].frame, 124);
}

TEST(InputScript, RefusesAMalformedLineByItsNumberAndKeepsTheScript)
{
    struct Case
    {
        const char* line;
        const char* reason;
    };

    // The number too large for a frame must be refused and not wrapped, and "nan" needs its own
    // care because it compares false against both ends of a range.
    const Case cases[] = {
        {"down 10 10", "is not a frame number"},
        {"-1 quit", "is not a frame number"},
        {"12x quit", "is not a frame number"},
        {"999999999999 quit", "is not a frame number"},
        {"5", "a verb must follow"},
        {"5 jump", "\"jump\" is not a verb"},
        {"5 down 10", "needs X Y"},
        {"5 down 10 20 30", "needs X Y"},
        {"5 move 1281 10", "needs X Y"},
        {"5 up 10 -1", "needs X Y"},
        {"5 down nan 10", "needs X Y"},
        {"5 down 1,5 10", "needs X Y"},
        {"5 key", "no key is named"},
        {"5 key hyperspace", "no key is named \"hyperspace\""},
        {"5 text hello", "one double-quoted text"},
        {"5 text \"open", "one double-quoted text"},
        {"5 text \"a\" b", "one double-quoted text"},
        {"5 capture shot.jpg", "ending in .png"},
        {"5 capture", "ending in .png"},
        {"5 quit now", "nothing after it"},
        {"5 summary please", "summary takes nothing after it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        InputScript script;
        // One command is put in first, so an untouched script can be told from one that was
        // cleared or partly filled.
        script.commands.push_back({});
        std::string error;
        const std::string text = "1 quit\n# fine so far\n" + std::string(c.line) + "\n7 quit\n";
        EXPECT_FALSE(InputScript::Parse(text, &Keys, script, error));
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(script.commands.size(), 1u) << "a refused script leaves the caller's as it was";
    }
    InputScript script;
    std::string error;
    // The length is passed because the text holds a zero byte; without it the string would end at
    // "2 te" and the parser would never meet that byte.
    EXPECT_FALSE(InputScript::Parse(std::string("1 quit\n2 te\0xt \"a\"\n", 20), &Keys, script, error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
}

TEST(InputScript, AnEmptyOrCommentOnlyFileIsAnEmptyScript)
{
    // The last text ends without a newline, inside an indented comment.
    for (const char* text : {"", "\n\n", "# nothing\n   # at all"})
    {
        InputScript script;
        std::string error;
        EXPECT_TRUE(InputScript::Parse(text, &Keys, script, error)) << error;
        EXPECT_TRUE(script.commands.empty());
    }
}
} // namespace
