// The shell's small services: the tall-screen offset snap, opening web addresses and the rule level
// names pass before they name a file, and the web player's progress string.
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Records/WebProgress.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/PCOperations.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Debug.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using VorlaEngine::Vector2;

// The offset's y goes to the nearest multiple of 16. 120 is 7.5 steps and becomes 8 steps, 128;
// 7.9 is under half a step and becomes 0.
TEST(TallScreenOffset, SnapsYToTheSixteenPixelGridWithHalvesAwayFromZero)
{
    // The cases at 8 and -8 pin the tie rule. Half-to-even rounding would turn 8 into 0, and
    // rounding halves upward would turn -8 into 0, while 24 and 120 come out the same under
    // either.
    struct Case
    {
        float y;
        float snapped;
    };

    for (const Case& c : {Case{120.0f, 128.0f}, Case{24.0f, 32.0f}, Case{8.0f, 16.0f}, Case{7.9f, 0.0f},
                          Case{-8.0f, -16.0f}, Case{0.0f, 0.0f}, Case{-7.9f, 0.0f}})
    {
        SCOPED_TRACE(c.y);
        Vector2 offset(3.5f, c.y);
        Game::MKMain::CorrectScreenOffset(offset);
        EXPECT_FLOAT_EQ(offset.y, c.snapped);
        EXPECT_FLOAT_EQ(offset.x, 3.5f) << "x is never changed";
    }
}

// A member registered twice shows twice to reflection: the name lookup then depends on which record
// it meets first, and the class's field and method lists no longer say what the class has.
TEST(GameClassRecords, EachFieldAndMethodIsRegisteredOnce)
{
    const Managed::Image* image = Managed::FindImage(Game::kGameImage);
    ASSERT_NE(image, nullptr);
    std::vector<std::string> twice;
    for (const Managed::Class* klass : image->classes)
    {
        std::set<std::string> fields;
        for (const Managed::Field* field : klass->fields)
        {
            // insert reports false when the name is already in the set, so the first record passes
            // and each later one is listed.
            if (!fields.insert(field->name).second)
            {
                twice.push_back(klass->name + "." + field->name);
            }
        }
        // Methods are keyed by name and parameter slots together, so overloads with different
        // parameters are not counted as duplicates.
        std::set<std::pair<std::string, std::vector<Managed::Class* const*>>> methods;
        for (const Managed::Method* method : klass->methods)
        {
            if (!methods.insert({method->name, method->paramSlots}).second)
            {
                twice.push_back(klass->name + "::" + method->name);
            }
        }
    }
    // Duplicates are gathered across the whole image before this check, so one failing run names
    // them all.
    EXPECT_TRUE(twice.empty()) << ::testing::PrintToString(twice);
}

TEST(OpenWebpage, LogsTheAddressWithoutQueryOrFragmentAndSaysAnEmptyOneIsNotConfigured)
{
    const std::string opened = CaptureReports(
        [] { Game::PCOperations::OpenWebpage(Managed::NewString("https://example.org/about?token=s3cret#part")); });
    // The newline in the searched text matters: it proves the logged address ends at "about", with
    // no query after it.
    EXPECT_NE(opened.find("PCOperations: opening https://example.org/about\n"), std::string::npos) << opened;
    EXPECT_GE(CountOccurrences(opened, "https://example.org/about"), 2u) << "the engine's opener logged it too";
    // The whole capture is searched, so the query must be missing from every line logged during
    // the call.
    EXPECT_EQ(opened.find("s3cret"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("#part"), std::string::npos) << opened;
    // The cast gives both list entries the same type, which the loop's braced list needs. Null
    // must behave exactly like the empty string.
    for (Managed::String* address : {Managed::NewString(""), static_cast<Managed::String*>(nullptr)})
    {
        // The full output is compared with that of a single Debug::Log call, so any extra line,
        // such as one from an opener, fails the test.
        const std::string empty = CaptureReports([&] { Game::PCOperations::OpenWebpage(address); });
        const std::string logOnly = CaptureReports(
            []
            {
                VorlaEngine::Debug::Log(
                    Managed::NewString("PCOperations: this link has no address configured; nothing is opened"));
            });
        EXPECT_EQ(empty, logOnly) << "an empty address only says so";
    }
}

// The opener is installed as a plain function, which can carry no state of its own, so the
// addresses it receives are kept at namespace scope.
std::vector<std::string> g_Opened;

bool RecordOpened(const char* address)
{
    g_Opened.push_back(address);
    return true;
}

TEST(OpenWebpage, OnlyWebAddressesReachTheOpenerAndTheRestAreReported)
{
    g_Opened.clear();
    // From here until the reset to nullptr, opened addresses go to the recorder. The checks in
    // between are non-fatal, so a failure still reaches the reset.
    SetUrlOpener(&RecordOpened);
    const std::string refused = CaptureReports(
        []
        {
            for (const char* address : {"file:///etc/passwd", "javascript:x", "http:/x", "https://a b", ""})
            {
                Game::PCOperations::OpenWebpage(Managed::NewString(address));
            }
        });
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(g_Opened.empty()) << g_Opened.front();
    // Four of the five addresses earn this message; the empty one has its own "no address
    // configured" message.
    EXPECT_GE(CountOccurrences(refused, "not a web address"), 4u) << refused;
    // The scheme is matched without regard to case, yet the address is passed on with its capitals
    // intact.
    Game::PCOperations::OpenWebpage(Managed::NewString("HTTPS://example.org/news"));
    Game::PCOperations::OpenWebpage(Managed::NewString("http://example.org/a?b=c"));
    SetUrlOpener(nullptr);
    const std::vector<std::string> opened = {"HTTPS://example.org/news", "http://example.org/a?b=c"};
    EXPECT_EQ(g_Opened, opened) << "the whole address, query included, reaches the opener";
}

TEST(LevelNameRule, OnlyAPlainNameBecomesAFileUnderItsFolder)
{
    struct Case
    {
        const char* what;
        std::u16string name;
        bool accepted;
    };

    // The 64 and 65 character names mark the length limit from both sides. The embedded-zero name
    // is given its length explicitly, since otherwise it would end at the zero and become the
    // acceptable "ab".
    const Case cases[] = {
        {"separator", u"a/b", false},
        {"backslash", u"a\\b", false},
        {"parent", u"..", false},
        {"self", u".", false},
        {"embedded zero", std::u16string(u"ab\0cd", 5), false},
        {"absolute", u"/etc/passwd", false},
        {"control", u"tab\there", false},
        {"65 characters", std::u16string(65, u'x'), false},
        {"illegal character", u"bad*name", false},
        {"empty", u"", false},
        {"64 characters", std::u16string(64, u'x'), true},
        {"plain", u"My Level 2", true},
    };
    // Neither slash is listed here, so the separator cases must be refused by the rule itself;
    // only "bad*name" depends on this set.
    const std::u16string illegal = u"*?";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Game::LevelNameRule::Accepts(c.name, illegal), c.accepted);
        // A refused name must leave the output path as it was, which this marker text makes
        // visible.
        std::string path = "untouched";
        EXPECT_EQ(Game::LevelNameRule::LevelFilePath("/custom/SP", c.name, illegal, ".lvl", path), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(path.rfind("/custom/SP/", 0), 0u) << path;
        }
        else
        {
            EXPECT_EQ(path, "untouched");
        }
    }
    std::string path;
    ASSERT_TRUE(Game::LevelNameRule::LevelFilePath("/custom/SP", u"My Level 2", illegal, ".lvl", path));
    EXPECT_EQ(path, "/custom/SP/My Level 2.lvl");
}

TEST(WebProgress, TwoCharacterSlicesReadBackAndABadSliceKeepsTheOnesBefore)
{
    // Each number takes two characters, padded with a zero: 1 becomes "01" and 12 becomes "12".
    EXPECT_EQ(Game::WebProgress::Encode({1, 12}), u"0112");
    EXPECT_EQ(Game::WebProgress::Decode(u"0105"), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(Game::WebProgress::Decode(Game::WebProgress::Encode({0, 9, 10, 99})),
              (std::vector<int32_t>{0, 9, 10, 99}));

    struct Case
    {
        const char16_t* stored;
        std::vector<int32_t> kept;
    };

    // Decoding stops at the first bad slice. "07x1" gives 7 and stops at "x1"; "070" drops the
    // lone last character; "ab07" gives nothing, as the good slice comes too late. A leading space
    // or minus sign is accepted, so " 3-2" reads as 3 and -2.
    for (const Case& c :
         {Case{u"", {}}, Case{u"07x1", {7}}, Case{u"070", {7}}, Case{u"ab07", {}}, Case{u" 3-2", {3, -2}}})
    {
        EXPECT_EQ(Game::WebProgress::Decode(c.stored), c.kept);
    }
}
} // namespace
