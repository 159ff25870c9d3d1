// The progress and options records as the files the storage handler writes: their exact form, a
// round trip through a file, old and partial files, the key bindings by action, and the screen mode
// the player reads from the options file before the game starts.
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Records/ScreenMode.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using Game::PlayerOptionsInfo;
using Game::PlayerStoredInfo;
using Game::ScreenMode;
using VorlaEngine::KeyCode;

// The text between <name> and </name>; empty when absent.
std::string ElementText(const std::string& text, const std::string& name)
{
    // Matches an opening tag without attributes and takes the first one in the text. An element
    // that is present but has no content gives the same empty result as one that is absent.
    const size_t open = text.find("<" + name + ">");
    const size_t close = text.find("</" + name + ">");
    if (open == std::string::npos || close == std::string::npos)
    {
        return {};
    }
    // The 2 stands for the two angle brackets around the name: for a name of one letter the
    // content starts three characters after the tag does.
    const size_t start = open + name.size() + 2;
    return text.substr(start, close - start);
}

// Counts matches that do not overlap, since the search goes on after the end of the last one. The
// text looked for must not be empty, or the position would never move on.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    {
        ++count;
    }
    return count;
}

// Sends the text through a real file, so the round trip covers bytes on disk and not just a string
// in memory.
std::string WriteAndReadFile(const std::string& text)
{
    // A writable array and not a string literal, because mkstemp replaces the six X characters in
    // place with the name it chose.
    char name[] = "/tmp/vorla-progress-XXXXXX";
    const int fd = mkstemp(name);
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns a string.
    EXPECT_GE(fd, 0);
    // mkstemp has created the file and left it open; the streams below open it again by name, so
    // the descriptor is not needed.
    close(fd);
    {
        // The inner block ends the output stream's life, which flushes and closes the file before
        // it is read back.
        std::ofstream out(name, std::ios::binary);
        out << text;
    }
    std::ifstream in(name, std::ios::binary);
    std::ostringstream back;
    back << in.rdbuf();
    std::remove(name);
    return back.str();
}

TEST(PlayerStoredInfoFile, ANewRecordWritesItsArraysAtTheirSizesAndReadsBackEqual)
{
    PlayerStoredInfo* info = PlayerStoredInfo::New();
    const std::string text = Managed::XmlSerialize(Managed::ClassOf<PlayerStoredInfo>(), info);
    EXPECT_NE(text.find("<PlayerStoredInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"),
              std::string::npos)
        << text;
    // The arrays are written in full even when nothing in them was set: 8, 24 and 6 entries of the
    // default value.
    EXPECT_EQ(Occurrences(ElementText(text, "MP_Powerups"), "<int>0</int>"), 8u);
    EXPECT_EQ(Occurrences(ElementText(text, "SpecialUnlocked"), "<boolean>false</boolean>"), 24u);
    EXPECT_EQ(Occurrences(ElementText(text, "Ac_KillTypes"), "<boolean>false</boolean>"), 6u);
    EXPECT_EQ(ElementText(text, "VolumeSoundFX"), "6");
    EXPECT_EQ(ElementText(text, "DeathRumble"), "true");
    EXPECT_NE(text.find("<Notice_AchievemintFirstTime>false</Notice_AchievemintFirstTime>"), std::string::npos);
    // Fields are written in a fixed order, and these two checks hold three points of it. The first
    // name is searched without its closing bracket, so a list written in the short form for an
    // empty element is found as well.
    EXPECT_LT(text.find("<PlayerBestResults"), text.find("<VolumeSoundFX>"));
    EXPECT_LT(text.find("<Ac_TotalKills>"), text.find("<GameVersion>"));

    // The changes cover lists of numbers and of strings, single values, and array entries at both
    // ends: index 23 is the last of the 24 unlock flags and index 0 the first of the kill types.
    info->PlayerBestResults->Add(17);
    info->PlayerBestResults->Add(3);
    info->SpecialScores->Add(Managed::NewString("1:02.5"));
    info->VolumeMusic = 9;
    info->DeathRumble = false;
    info->Special_BossScore = 12345;
    (*info->MP_Powerups)[5] = 2;
    (*info->SpecialUnlocked)[23] = true;
    (*info->Ac_KillTypes)[0] = true;
    info->GameVersion = 12;
    const std::string changed = Managed::XmlSerialize(Managed::ClassOf<PlayerStoredInfo>(), info);
    auto* back = reinterpret_cast<PlayerStoredInfo*>(
        Managed::XmlDeserialize(Managed::ClassOf<PlayerStoredInfo>(), WriteAndReadFile(changed)));
    ASSERT_NE(back, nullptr);
    // Every field: the record read back writes the same document.
    EXPECT_EQ(Managed::XmlSerialize(Managed::ClassOf<PlayerStoredInfo>(), back), changed);
    // Values are also checked one by one, because two equal documents would not show a value that
    // was already lost in the first writing.
    ASSERT_EQ(back->PlayerBestResults->Count(), 2);
    EXPECT_EQ((*back->PlayerBestResults)[0], 17);
    EXPECT_EQ(Managed::ToUtf8((*back->SpecialScores)[0]), "1:02.5");
    EXPECT_FALSE(back->DeathRumble);
    EXPECT_EQ((*back->MP_Powerups)[5], 2);
    EXPECT_TRUE((*back->SpecialUnlocked)[23]);
    EXPECT_EQ(back->GameVersion, 12);
}

// An array takes its length from the file: 20 entries stay 20 and are not filled up to the 24 of a
// new record. Code that reads the flags has to go by the array's own length.
TEST(PlayerStoredInfoFile, AnOldFileWithFewerUnlockEntriesReadsAsItStands)
{
    std::string entries;
    for (int i = 0; i < 20; ++i)
    {
        entries += "<boolean>true</boolean>";
    }
    const std::string text = "<?xml version=\"1.0\"?><PlayerStoredInfo><VolumeVoice>3</VolumeVoice>"
                             "<SpecialUnlocked>" +
                             entries + "</SpecialUnlocked></PlayerStoredInfo>";
    auto* info =
        reinterpret_cast<PlayerStoredInfo*>(Managed::XmlDeserialize(Managed::ClassOf<PlayerStoredInfo>(), text));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->SpecialUnlocked->Length(), 20);
    EXPECT_EQ(info->VolumeVoice, 3);
    // Elements the file does not have keep the values of a new record, both for a single number
    // and for a whole array.
    EXPECT_EQ(info->VolumeSoundFX, 6);
    EXPECT_EQ(info->MP_Powerups->Length(), PlayerStoredInfo::kPowerupCount);
}

TEST(PlayerOptionsInfoFile, DefaultsKeyNamesAndTheBloomFlagUnderBothNames)
{
    PlayerOptionsInfo* options = PlayerOptionsInfo::New();
    std::string text = Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), options);
    // Keys are stored by name and not by number, so these names are part of the file's form and
    // changing one would make stored bindings unreadable.
    EXPECT_EQ(ElementText(text, "KeyPrecision"), "Space");
    EXPECT_EQ(ElementText(text, "KeyLeft"), "A");
    EXPECT_EQ(ElementText(text, "KeyRestartLevel"), "R");
    EXPECT_EQ(ElementText(text, "MouseSensitivity"), "4");
    EXPECT_EQ(ElementText(text, "BloomEnabled"), "false");
    // The default resolution is a pair of list positions, not a size in pixels: x is the aspect
    // ratio and y the choice within it.
    EXPECT_NE(text.find("<x>1</x>"), std::string::npos) << text;
    EXPECT_NE(text.find("<y>3</y>"), std::string::npos);
    // The flag goes into the file under the name BloomEnabled alone; the property CustomCritters
    // is another way to the same value and must not be written a second time.
    EXPECT_EQ(text.find("CustomCritters"), std::string::npos);

    options->set_CustomCritters(true);
    text = Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), options);
    EXPECT_EQ(ElementText(text, "BloomEnabled"), "true");
    auto* back =
        reinterpret_cast<PlayerOptionsInfo*>(Managed::XmlDeserialize(Managed::ClassOf<PlayerOptionsInfo>(), text));
    EXPECT_TRUE(back->get_CustomCritters());

    // A file of another version: no Resolution, an element this one does not know.
    const std::string partial = "<?xml version=\"1.0\"?>\n<PlayerOptionsInfo>\n<FullScreen>true</FullScreen>\n"
                                "<Gamma>1.2</Gamma>\n<KeyHold>Z</KeyHold>\n</PlayerOptionsInfo>\n";
    auto* old =
        reinterpret_cast<PlayerOptionsInfo*>(Managed::XmlDeserialize(Managed::ClassOf<PlayerOptionsInfo>(), partial));
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->FullScreen);
    // With no Resolution in the file the pair stays at 1 and 3, and the unknown Gamma element is
    // passed over without failing the read.
    EXPECT_EQ(old->Resolution.x, 1);
    EXPECT_EQ(old->Resolution.y, 3);
    // The name Z in the file becomes 122, the code of the small letter z.
    EXPECT_EQ(old->KeyHold, KeyCode(122));
    EXPECT_FLOAT_EQ(old->MouseSensitivity, 4.0f);
}

// Gives the eight keys different codes, so a code that comes back tells which field was read.
// Action 3 is the precision key and the preview key comes after it as 4, which is not the order in
// which the fields are set here.
TEST(PlayerOptionsInfoKeys, ActionsFollowTheRemappingOrder)
{
    PlayerOptionsInfo* options = PlayerOptionsInfo::New();
    options->KeyLeft = KeyCode(98);
    options->KeyRight = KeyCode(99);
    options->KeyHold = KeyCode(100);
    options->KeyPreview = KeyCode(101);
    options->KeyGhost = KeyCode(102);
    options->KeyEndLevel = KeyCode(103);
    options->KeyRestartLevel = KeyCode(104);
    options->KeyPrecision = KeyCode(105);

    // Actions 8, -1 and 100 lie outside the range 0 to 7, and reading them falls back to the left
    // key, 98.
    const struct
    {
        int32_t action;
        int32_t code;
    } cases[] = {{0, 98},  {1, 99},  {2, 100}, {3, 105}, {4, 101}, {5, 102},
                 {6, 103}, {7, 104}, {8, 98},  {-1, 98}, {100, 98}};

    for (const auto& c : cases)
    {
        EXPECT_EQ(options->GetKey(c.action), KeyCode(c.code)) << c.action;
    }
    options->SetKey(3, KeyCode(106));
    EXPECT_EQ(options->KeyPrecision, KeyCode(106));
    options->SetKey(0, KeyCode(107));
    EXPECT_EQ(options->KeyLeft, KeyCode(107));
    // Writing does not fall back as reading does: an action outside the range is ignored. The
    // document from before is compared with the one after, so a change to any written field would
    // show, the left key's included.
    const std::string before = Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), options);
    options->SetKey(8, KeyCode(108));
    options->SetKey(-1, KeyCode(108));
    EXPECT_EQ(Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), options), before);
}

// The player reads the screen mode from the file the game's own serializer wrote, so a choice made on
// the options page is the window's size on the next run; the page names each choice by that size.
TEST(StoredScreenMode, TheOptionsFileGivesItsChoiceAndEachCaptionNamesItsSize)
{
    // Reads a text that must be accepted. The width starts at -1, so a 1280 in the result was put
    // there by ReadStored and is not left over from the mode's own default.
    const auto read = [](const std::string& text)
    {
        ScreenMode mode;
        mode.width = -1;
        std::string error;
        EXPECT_TRUE(ScreenMode::ReadStored(text, mode, error)) << error << "\n" << text;
        return mode;
    };
    PlayerOptionsInfo* options = PlayerOptionsInfo::New();
    ScreenMode mode = read(Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), options));
    // The record's default pair, aspect 1 and choice 3, stands for 1280 x 720; the pair 0 and 4
    // set further down stands for 1280 x 960.
    EXPECT_EQ(mode.width, 1280);
    EXPECT_EQ(mode.height, 720);
    EXPECT_FALSE(mode.fullScreen);

    options->Resolution.x = 0;
    options->Resolution.y = 4;
    options->FullScreen = true;
    mode = read(Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), options));
    EXPECT_EQ(mode.width, 1280);
    EXPECT_EQ(mode.height, 960);
    EXPECT_TRUE(mode.fullScreen);

    // An older file without the display fields keeps the record's defaults.
    mode = read("<?xml version=\"1.0\"?>\n<PlayerOptionsInfo><KeyHold>Z</KeyHold></PlayerOptionsInfo>");
    EXPECT_EQ(mode.width, 1280);
    EXPECT_EQ(mode.height, 720);

    // The menu's captions and the size table are separate lists joined by the same two indices.
    // This loop keeps them in step: a size changed in one and not in the other fails here.
    for (int32_t aspect = 0; aspect < ScreenMode::kAspectRatios; ++aspect)
    {
        for (int32_t choice = 0; choice < ScreenMode::kResolutionsPerAspect; ++choice)
        {
            const int32_t* size = ScreenMode::kSizes[aspect][choice];
            EXPECT_EQ(std::string(Game::MenuTexts::kResolutions[aspect][choice]),
                      std::to_string(size[0]) + " x " + std::to_string(size[1]));
        }
    }
}

// A damaged or foreign file, or a choice in no list, is refused with its reason and changes nothing:
// the window keeps the size it would have had.
TEST(StoredScreenMode, ADamagedFileOrAChoiceInNoListIsRefusedAndChangesNothing)
{
    const auto options = [](const std::string& fields)
    {
        return "<?xml version=\"1.0\"?>\n<PlayerOptionsInfo>" + fields + "</PlayerOptionsInfo>";
    };
    // In order: no text, a root left open, another record's root, a word that is no boolean, a
    // fraction, an empty number, then choices outside the lists. The last one, 4294967297, is 2 to
    // the power of 32 plus 1; cut to 32 bits it would become 1 and pass as a valid choice.
    const std::string refused[] = {
        "",
        "<PlayerOptionsInfo><FullScreen>true</FullScreen>",
        "<?xml version=\"1.0\"?>\n<PlayerStoredInfo><FullScreen>true</FullScreen></PlayerStoredInfo>",
        options("<FullScreen>yes</FullScreen>"),
        options("<Resolution><x>1.5</x><y>2</y></Resolution>"),
        options("<Resolution><x>1</x><y></y></Resolution>"),
        options("<Resolution><x>3</x><y>0</y></Resolution>"),
        options("<Resolution><x>0</x><y>-1</y></Resolution>"),
        options("<Resolution><x>0</x><y>6</y></Resolution>"),
        options("<Resolution><x>0</x><y>4294967297</y></Resolution>"),
    };
    for (const std::string& text : refused)
    {
        SCOPED_TRACE(text);
        ScreenMode mode;
        // 321 x 123 marks the mode as untouched. Two of the texts ask for full screen before they
        // are refused, so the check on fullScreen would catch values applied before the whole text
        // was accepted.
        mode.width = 321;
        mode.height = 123;
        std::string error;
        EXPECT_FALSE(ScreenMode::ReadStored(text, mode, error));
        // A refusal has to come with a reason, not just a false result.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(mode.width, 321);
        EXPECT_EQ(mode.height, 123);
        EXPECT_FALSE(mode.fullScreen);
    }
}
} // namespace
