// The game played through the real player on the data builder's game folder, as a person plays it:
// the pointer clicks the menus where they are drawn, keys skip the logos, and the user's writable
// data (progress, options, custom levels) lives in a data home of the test's own.
//
// Frames: the player runs on the stepped clock and each frame first waits for the loading work queued
// before it, so a session reaches each state in the same frame on a loaded machine as on a quiet one
// (the main menu in frame 188). The scripts still act well after each state is reached and check it
// through the player's log and its closing game line; only a level's solution needs the exact frame
// its level comes into play.
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Testing/SharedGameFolder.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureImageDecoding.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct ScreenPoint
{
    int x;
    int y;
};

// Places on the 1280 x 720 design screen, read off the player's own captures at 1280 x 720: each lies
// inside the hit rectangle of its row, which starts 3 pixels right of the caption's left edge and
// spans the caption's text height less 6 pixels.
// The main list's first row, "Singleplayer", centred below the title.
constexpr ScreenPoint kSingleplayerRow{600, 392};
// The campaign list's first row (stage 1, level 1), from the list's layout: it is fitted between 128
// pixels below the title-safe area's top and 96 above its bottom, 48 pixels a row, captions from
// x 160; the rows' result counters in a capture sit at these heights.
constexpr ScreenPoint kFirstCampaignRow{200, 202};

// Frames the scripts wait for, well after each state is reached (see the file's first comment).
constexpr int kMainMenuFrame = 300;
constexpr int kLevelInPlayAfterClick = 200;

// A session's lines in the input-script format, kept in frame order as they are added.
class SessionScript
{
public:
    SessionScript& Key(int frame, const char* name)
    {
        m_Text << frame << " key " << name << "\n" << frame + 1 << " keyup " << name << "\n";
        return *this;
    }

    SessionScript& Move(int frame, ScreenPoint to)
    {
        m_Text << frame << " move " << to.x << " " << to.y << "\n";
        return *this;
    }

    // Hovering selects a row and the press on the selected row chooses it, so the pointer moves
    // there two frames before it goes down.
    SessionScript& Click(int frame, ScreenPoint at)
    {
        m_Text << frame << " move " << at.x << " " << at.y << "\n"
               << frame + 2 << " down " << at.x << " " << at.y << "\n"
               << frame + 4 << " up " << at.x << " " << at.y << "\n";
        return *this;
    }

    SessionScript& Up(int frame, ScreenPoint at)
    {
        m_Text << frame << " up " << at.x << " " << at.y << "\n";
        return *this;
    }

    // Moves there and goes down two frames later, without letting go.
    SessionScript& Hold(int frame, ScreenPoint at)
    {
        m_Text << frame << " move " << at.x << " " << at.y << "\n"
               << frame + 2 << " down " << at.x << " " << at.y << "\n";
        return *this;
    }

    SessionScript& Release(int frame, ScreenPoint at)
    {
        m_Text << frame << " up " << at.x << " " << at.y << "\n";
        return *this;
    }

    // Typed into the text input that has the keyboard, as the on-screen keyboard types it.
    SessionScript& Type(int frame, const char* text)
    {
        m_Text << frame << " text \"" << text << "\"\n";
        return *this;
    }

    // A level's solution file, every line `shift` frames later, without its quit.
    SessionScript& Solution(const fs::path& file, int shift)
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream words(line);
            int frame = 0;
            std::string verb;
            if (line.empty() || line[0] == '#' || !(words >> frame >> verb) || verb == "quit")
            {
                continue;
            }
            std::string rest;
            std::getline(words, rest);
            m_Text << frame + shift << " " << verb << rest << "\n";
        }
        return *this;
    }

    SessionScript& Capture(int frame, const fs::path& png)
    {
        m_Text << frame << " capture " << png.string() << "\n";
        return *this;
    }

    // The player prints the summary line of the frames run so far.
    SessionScript& Summary(int frame)
    {
        m_Text << frame << " summary\n";
        return *this;
    }

    SessionScript& Quit(int frame)
    {
        m_Text << frame << " quit\n";
        return *this;
    }

    std::string Text() const { return m_Text.str(); }

private:
    std::ostringstream m_Text;
};

// The game folder is built once for the process; every test has its own data home.
class GameSession : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Bundle = fs::temp_directory_path() / ("vorla-game-session-" + std::to_string(::getpid()));
        fs::remove_all(s_Bundle);
        if (TestGameFolder::LinkSharedData(s_Bundle / "Data"))
        {
            s_Built = true;
            return;
        }
        const CommandResult built =
            RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (s_Bundle / "Data").string() + "'");
        s_Built = built.status == 0;
        s_BuildOutput = built.output;
    }

    static void TearDownTestSuite() { fs::remove_all(s_Bundle); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Built) << s_BuildOutput;
        m_Home = s_Bundle.string() + "-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_Home);
        fs::create_directories(UserFolder() / "SPLevels");
    }

    void TearDown() override { fs::remove_all(m_Home); }

    // Where the game keeps the user's files: the data home's folder of the engine.
    fs::path UserFolder() const { return m_Home / "vorla3d"; }

    // One player run of the script, at 1280 x 720 where its captures are read, else at a quarter of
    // that: the script's pointer lines are design pixels of 1280 x 720, which the player scales to the
    // window and the game's pointer turns back into design pixels, so a session plays alike at both
    // sizes and the small one draws a sixteenth of the pixels. A slow asan player under load needs far
    // longer than the usual five minutes for a long session.
    CommandResult Play(const SessionScript& script, const std::string& name, const std::string& flags = "",
                       const char* size = kCaptureSize)
    {
        const fs::path file = m_Home / (name + ".txt");
        std::ofstream(file) << script.Text();
        std::string arguments = "--headless --size ";
        arguments += size;
        arguments += " --seed 1 " + flags + " --input-script '" + file.string() + "' '" + s_Bundle.string() + "'";
        return RunGamePlayer(arguments, m_Home, 1500);
    }

    static constexpr const char* kCaptureSize = "1280x720";
    static constexpr const char* kSmallSize = "320x180";

    static std::string GameLine(const CommandResult& run)
    {
        const size_t at = run.output.find("\ngame: ");
        return at == std::string::npos ? std::string()
                                       : run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
    }

    // The output's lines that start with one of the prefixes, for a failure's message.
    static std::string Lines(const CommandResult& run, std::initializer_list<const char*> prefixes)
    {
        std::istringstream in(run.output);
        std::string kept;
        for (std::string line; std::getline(in, line);)
        {
            for (const char* prefix : prefixes)
            {
                if (line.rfind(prefix, 0) == 0)
                {
                    kept += line + "\n";
                    break;
                }
            }
        }
        return kept;
    }

    static std::string Tail(const CommandResult& run)
    {
        return run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    }

    static fs::path s_Bundle;
    static bool s_Built;
    static std::string s_BuildOutput;
    fs::path m_Home;
};

fs::path GameSession::s_Bundle;
bool GameSession::s_Built = false;
std::string GameSession::s_BuildOutput;

size_t DistinctColours(const std::vector<uint32_t>& pixels)
{
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

// The share of pixels two captures of one size disagree on.
double DifferingShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        differing += a[i] != b[i] ? 1 : 0;
    }
    return a.empty() ? 0.0 : double(differing) / double(a.size());
}

// A band of a 1280 x 720 capture that holds text, and the text's ink: dark (black or maroon) with a
// light outline, or light (white or grey) with a dark one.
struct TextBand
{
    int x;
    int y;
    int width;
    int height;
    bool lightInk;
};

bool HaveTesseract()
{
    return std::system("command -v tesseract >/dev/null 2>&1") == 0;
}

// What tesseract reads in the band, lower case with every run of white space one space. The band is
// cut out, scaled 2x and turned grey, then split into ink and paper at a fixed grey level: left grey,
// the outline's halo around each glyph reads as strokes of its own. One text block (`--psm 6`).
std::string ReadBand(const std::vector<uint32_t>& pixels, int width, const TextBand& band, const fs::path& scratch)
{
    // Dark ink lies below the first level, light ink above the second; the backgrounds behind the
    // game's texts lie between them.
    constexpr int kDarkInkBelow = 64;
    constexpr int kLightInkAbove = 170;
    const int height = width > 0 ? int(pixels.size()) / width : 0;
    if (band.x < 0 || band.y < 0 || band.x + band.width > width || band.y + band.height > height)
    {
        ADD_FAILURE() << "the band lies outside the capture";
        return std::string();
    }
    const fs::path image = scratch / "band.pgm";
    {
        std::ofstream out(image, std::ios::binary);
        out << "P5\n" << band.width * 2 << " " << band.height * 2 << "\n255\n";
        std::string row(size_t(band.width) * 2, '\0');
        for (int y = 0; y < band.height; ++y)
        {
            for (int x = 0; x < band.width; ++x)
            {
                const uint32_t c = pixels[size_t(band.y + y) * size_t(width) + size_t(band.x + x)];
                const int grey = (299 * int(c >> 16 & 0xFF) + 587 * int(c >> 8 & 0xFF) + 114 * int(c & 0xFF)) / 1000;
                const bool ink = band.lightInk ? grey > kLightInkAbove : grey < kDarkInkBelow;
                row[size_t(x) * 2] = row[size_t(x) * 2 + 1] = ink ? '\0' : '\xFF';
            }
            out << row << row;
        }
    }
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + image.string() + "' stdout --psm 6 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return std::string();
    }
    std::string read;
    char buffer[1024];
    for (size_t n = 0; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    {
        read.append(buffer, n);
    }
    ::pclose(pipe);
    std::string text;
    for (const char c : read)
    {
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            if (!text.empty() && text.back() != ' ')
            {
                text += ' ';
            }
            continue;
        }
        text += char(std::tolower(static_cast<unsigned char>(c)));
    }
    while (!text.empty() && text.back() == ' ')
    {
        text.pop_back();
    }
    return text;
}

// Each text read in the band, compared in lower case.
void ExpectReads(const std::vector<uint32_t>& pixels, const TextBand& band, std::initializer_list<std::string> texts,
                 const fs::path& scratch)
{
    const std::string read = ReadBand(pixels, 1280, band, scratch);
    for (std::string text : texts)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_NE(read.find(text), std::string::npos) << "\"" << text << "\" not read; read: \"" << read << "\"";
    }
}
} // namespace

namespace
{
// A level document of the editor's form holding `objects` inside its object list.
std::string LevelText(const std::string& name, const std::string& objects)
{
    return "<?xml version=\"1.0\"?>\n<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n<Name>" + name +
           "</Name>\n<ListAllObjects>\n" + objects + "</ListAllObjects>\n</Level>\n";
}

std::string ManyObjects(int count)
{
    std::string objects;
    for (int i = 0; i < count; ++i)
    {
        objects += "<LevelObject xsi:type=\"Glass\" />\n";
    }
    return objects;
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The first half of a progress file as the game writes it: cut off inside its best results.
std::string TruncatedProgress()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PlayerStoredInfo "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n  <PlayerBestResults>\n";
    for (int i = 0; i < 12; ++i)
    {
        text += "    <int>" + std::to_string(i < 3 ? 3 : 0) + "</int>\n";
    }
    return text + "    <in";
}
} // namespace

namespace
{
// The campaign list's second row (level 2), one row below the first.
constexpr ScreenPoint kSecondCampaignRow{kFirstCampaignRow.x, kFirstCampaignRow.y + 48};
constexpr int kCampaignListFrame = kMainMenuFrame + 80;

// On a first start level 2's row is locked and refuses the click; the first row, clicked after it,
// has level 1 in play 64 frames later.
constexpr int kFirstRowFrame = kCampaignListFrame + 40;
// The campaign's solutions are timed for `--start-level`, which has the level in play at the end of
// frame 189.
const fs::path kSolutions = fs::path(VORLA_LEVEL_SOURCES_DIR) / "Campaign" / "solutions";
constexpr int kSolutionShift = kFirstRowFrame + 64 - 189;
// Level 1 in play after its first flick; its solution has the elevator leave in frame 626 of a
// `--start-level` run, and the level-end message with its row of buttons stands from then until a
// button of the row is clicked.
constexpr int kLevelOneInPlayFrame = kSolutionShift + 230;
constexpr int kLevelEndFrame = 626 + kSolutionShift + 40;
// Between level 1's second save (frame 322 of a `--start-level` run) and its third (frame 346): the
// HUD's count reads 2.
constexpr int kSecondSaveFrame = 334 + kSolutionShift;
// The row below the message "All Critters Saved!", centred on the title-safe area: the 192 x 64
// "Next Level" button, 16 pixels, then its caption, 278 pixels wide in the 24-pixel font, so the
// button's left edge is at 640 - (192 + 16 + 278) / 2 = 397; its middle is level with the caption's,
// whose top is 16 pixels below the message.
constexpr ScreenPoint kNextLevelButton{397 + 96, 426};
// Level 2 in play after the circle has closed on level 1 and the next level's cover has opened.
constexpr int kLevelTwoInPlayFrame = kLevelEndFrame + 250;

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    {
        ++count;
    }
    return count;
}

// The stored best results, level by level, of a progress file.
std::vector<int> BestResults(const std::string& progress)
{
    std::vector<int> best;
    const size_t from = progress.find("<PlayerBestResults>");
    const size_t to = progress.find("</PlayerBestResults>");
    if (from == std::string::npos || to == std::string::npos)
    {
        return best;
    }
    std::istringstream in(progress.substr(from, to - from));
    std::string word;
    while (std::getline(in, word, '>'))
    {
        if (word.size() >= 4 && word.compare(word.size() - 4, 4, "<int") == 0)
        {
            int value = -1;
            in >> value;
            best.push_back(value);
        }
    }
    return best;
}

// Where the captures' texts lie, read off the player's captures at 1280 x 720: the main menu's list,
// the campaign list's rows of the first stage, the HUD's saved count right of its critter icon and
// the caption of the level-end row's "Next Level" button.
constexpr TextBand kMainMenuBand{470, 370, 280, 230, false};
// The start-up's loading caption at the bottom left, over the menus' backdrop.
constexpr TextBand kLoadingCaptionBand{50, 630, 220, 50, false};
// A frame of the loading screen, between the logo and the main menu.
constexpr int kLoadingFrame = 100;
constexpr TextBand kCampaignRowsBand{150, 180, 340, 380, false};
constexpr TextBand kSavedCountBand{160, 66, 160, 60, true};
constexpr TextBand kNextLevelCaptionBand{425, 406, 140, 36, true};

// A person's road through the campaign: the logos skipped by a key, "Singleplayer" clicked in the
// main menu, the first level's row clicked in the campaign list, the level won by its own solution,
// the level-end row's "Next Level" clicked and level 2 in play; level 2's row, clicked first, is locked
// and starts nothing. Captures of the main menu, the
// campaign list, level 1 in play and the level-end message each show a picture, no two alike, and
// their texts read as letters: the menu's items, the stage's level names, the HUD's saved count and
// the button's caption. The win is kept in the progress file, and a second start on the same data
// home reads it back: level 2's row now starts the level.
TEST_F(GameSession, ThroughTheMenusTheFirstLevelIsWonTheNextIsPlayedAndASecondStartKeepsItOpen)
{
    const fs::path shots[] = {m_Home / "main-menu.png", m_Home / "campaign-list.png", m_Home / "level-1.png",
                              m_Home / "level-end.png"};
    const fs::path savesShot = m_Home / "level-1-saves.png";
    const fs::path loadingShot = m_Home / "loading.png";
    SessionScript first;
    first.Key(3, "space")
        .Capture(kLoadingFrame, loadingShot)
        .Capture(kMainMenuFrame - 10, shots[0])
        .Click(kMainMenuFrame, kSingleplayerRow)
        .Capture(kCampaignListFrame - 10, shots[1])
        .Click(kCampaignListFrame, kSecondCampaignRow)
        .Click(kFirstRowFrame, kFirstCampaignRow)
        .Solution(kSolutions / "01.txt", kSolutionShift)
        .Capture(kLevelOneInPlayFrame, shots[2])
        .Capture(kSecondSaveFrame, savesShot)
        .Capture(kLevelEndFrame, shots[3])
        .Click(kLevelEndFrame + 10, kNextLevelButton)
        .Quit(kLevelTwoInPlayFrame);
    const CommandResult run = Play(first, "first");
    EXPECT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    // Start-up, the menus and two levels of the shipped content, and the build of its folder, say
    // nothing a player should not see.
    EXPECT_EQ(NoisyLines(run.output), "");
    EXPECT_EQ(NoisyLines(s_BuildOutput), "");
    const size_t menu = run.output.find("MKMain: game state MainMenu");
    const size_t level = run.output.find("Transition: loading the level levels/campaign/pc/first flicks");
    ASSERT_NE(menu, std::string::npos) << Tail(run);
    ASSERT_NE(level, std::string::npos) << "the first row's click started no level\n" << Tail(run);
    EXPECT_LT(menu, level);
    EXPECT_GT(run.output.find("levels/campaign/pc/mind the spikes"), level) << "the locked row started its level";
    EXPECT_EQ(
        GameLine(run).rfind("game: state Ingame, level 2 \"Mind the Spikes\", saved 0, lost 0, result playing", 0), 0u)
        << GameLine(run);
    const fs::path progress = UserFolder() / "PlayerProgress.xml";
    const std::vector<int> best = BestResults(ReadText(progress));
    ASSERT_GE(best.size(), 2u) << ReadText(progress);
    EXPECT_EQ(best[0], 3) << "all three critters of level 1 saved";
    EXPECT_EQ(best[1], 0);

    std::vector<uint32_t> pictures[std::size(shots)];
    for (size_t i = 0; i < std::size(shots); ++i)
    {
        SCOPED_TRACE(shots[i].filename().string());
        pictures[i] = ReadCapture(shots[i]);
        ASSERT_EQ(pictures[i].size(), size_t(1280 * 720));
        EXPECT_GE(DistinctColours(pictures[i]), 8u) << "one flat colour";
        for (size_t j = 0; j < i; ++j)
        {
            EXPECT_GT(DifferingShare(pictures[i], pictures[j]), 0.05) << "alike " << shots[j].filename();
        }
    }

    SessionScript second;
    second.Key(3, "space")
        .Click(kMainMenuFrame, kSingleplayerRow)
        .Click(kCampaignListFrame, kSecondCampaignRow)
        .Quit(kCampaignListFrame + kLevelInPlayAfterClick);
    const CommandResult again = Play(second, "second", "", kSmallSize);
    EXPECT_EQ(again.status, 0) << Tail(again);
    EXPECT_EQ(again.output.find("could not be read"), std::string::npos) << "the saved progress reads back";
    EXPECT_FALSE(fs::exists(progress.string() + ".corrupt"));
    EXPECT_EQ(Count(again.output, "Transition: level asset found"), 1u) << Tail(again);
    EXPECT_EQ(GameLine(again).rfind("game: state Ingame, level 2 \"Mind the Spikes\", saved 0, lost 0", 0), 0u)
        << GameLine(again);

    if (!HaveTesseract())
    {
        GTEST_SKIP() << "tesseract is not installed: the captures' texts are not read";
    }
    using Game::MKMainMenu;
    ExpectReads(pictures[0], kMainMenuBand,
                {MKMainMenu::strSingleplayer, MKMainMenu::strAchievements, MKMainMenu::strLevelEditor,
                 MKMainMenu::strOptions, MKMainMenu::strExit},
                m_Home);
    ExpectReads(pictures[1], kCampaignRowsBand,
                {"1-1 First Flicks", "1-2 Mind the Spikes", "1-3 Spring Step", "1-4 Colour Code", "1-5 Behind Glass",
                 "1-6 Hot Feet", "1-7 Short Fuse", "1-8 Bubble Lift"},
                m_Home);
    const std::vector<uint32_t> saves = ReadCapture(savesShot);
    ASSERT_EQ(saves.size(), size_t(1280 * 720));
    EXPECT_EQ(ReadBand(saves, 1280, kSavedCountBand, m_Home), "2");
    const std::vector<uint32_t> loading = ReadCapture(loadingShot);
    ASSERT_EQ(loading.size(), size_t(1280 * 720));
    EXPECT_EQ(ReadBand(loading, 1280, kLoadingCaptionBand, m_Home), "loading...");
    ExpectReads(pictures[3], kNextLevelCaptionBand, {Game::SessionTexts::kButtonNext}, m_Home);
}

// A PNG's width and height from its header; zero when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& png)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(png);
    const auto word = [&](size_t at)
    {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               uint32_t(bytes[at + 3]);
    };
    if (bytes.size() < 24 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G')
    {
        return {0, 0};
    }
    return {word(16), word(20)};
}

// The screen mode chosen on the options page and stored sizes the next run, which has no --size; a
// run given --size keeps that size whatever is stored, as every scripted session relies on.
TEST_F(GameSession, TheStoredScreenModeSizesARunWithoutSizeAndSizeWinsOverIt)
{
    std::ofstream(UserFolder() / "PlayerOptions.xml")
        << "<?xml version=\"1.0\"?>\n<PlayerOptionsInfo>\n  <FullScreen>false</FullScreen>\n"
           "  <Resolution>\n    <x>2</x>\n    <y>0</y>\n  </Resolution>\n</PlayerOptionsInfo>\n";
    const fs::path stored = m_Home / "stored.png";
    const fs::path given = m_Home / "given.png";
    const fs::path script = m_Home / "capture.txt";
    std::ofstream(script) << SessionScript().Capture(2, stored).Quit(3).Text();
    const std::string bundle = " '" + s_Bundle.string() + "'";
    const CommandResult run =
        RunGamePlayer("--headless --input-script '" + script.string() + "'" + bundle, m_Home, 300);
    EXPECT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(PngSize(stored), std::make_pair(768u, 480u)) << Tail(run);

    std::ofstream(script) << SessionScript().Capture(2, given).Quit(3).Text();
    const CommandResult sized =
        RunGamePlayer("--headless --size 320x180 --input-script '" + script.string() + "'" + bundle, m_Home, 300);
    EXPECT_EQ(sized.status, 0) << Tail(sized);
    EXPECT_EQ(PngSize(given), std::make_pair(320u, 180u)) << Tail(sized);
}
} // namespace

namespace
{
// The campaign list's hint at the bottom left that turns the list ring to the custom levels.
constexpr ScreenPoint kCustomLevelsHint{160, 665};
// The custom-level list's rows, in name order, 42 pixels apart; captions from x 128.
constexpr ScreenPoint kFirstCustomRow{200, 183};
constexpr int kCustomRowStep = 42;
// The Okay button of the storage handler's message box, centred below its text.
constexpr ScreenPoint kBoxOkay{640, 535};
// One damaged level's turn: "Singleplayer", the custom list, the level's row, then the box's Okay
// once the refused load has put the main menu and the box back (about 70 frames after the row on a
// quiet machine). Okay is clicked twice: a click with no box up falls between the main menu's rows.
constexpr int kCustomListAfter = 50;
constexpr int kRowAfter = 100;
constexpr int kOkayAfter[] = {200, 240};
constexpr int kCaseFrames = 260;

// Damaged content in the user's data folder: a truncated progress file and four custom levels the
// level reader refuses. Start-up keeps the progress file aside under its backup name and goes on with
// the defaults; each level, chosen in the custom-level list, is refused with the reader's reason in
// the log and the game returns to the main menu, where the next one is chosen. No file of the user's
// is changed or lost, and nothing crashes under the sanitizers.
TEST_F(GameSession, DamagedProgressAndCustomLevelsAreReportedAndTheGameGoesOn)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* reason;
    };

    const Case cases[] = {
        {"Broken Text", "this is no level, only text\n", "There is an error in XML document"},
        {"Crowded", LevelText("Crowded", ManyObjects(100000)), "the level holds more than 8095 objects"},
        {"Not A Number",
         LevelText("Not A Number",
                   "<LevelObject xsi:type=\"Glass\">\n<Position><x>NaN</x><y>NaN</y></Position>\n</LevelObject>\n"),
         "element x: the number is not finite"},
        {"Stranger", LevelText("Stranger", "<LevelObject xsi:type=\"Teleporter\">\n</LevelObject>\n"), "Teleporter"},
    };
    const fs::path progress = UserFolder() / "PlayerProgress.xml";
    WriteText(progress, TruncatedProgress());
    // The box that reports the progress file stands over the main menu until its Okay is clicked.
    SessionScript script;
    script.Key(3, "space").Click(kMainMenuFrame - 70, kBoxOkay).Click(kMainMenuFrame - 30, kBoxOkay);
    int frame = kMainMenuFrame;
    for (size_t i = 0; i < std::size(cases); ++i, frame += kCaseFrames)
    {
        WriteText(UserFolder() / "SPLevels" / (std::string(cases[i].name) + ".lvl"), cases[i].text);
        script.Click(frame, kSingleplayerRow)
            .Click(frame + kCustomListAfter, kCustomLevelsHint)
            .Click(frame + kRowAfter, {kFirstCustomRow.x, kFirstCustomRow.y + int(i) * kCustomRowStep})
            .Click(frame + kOkayAfter[0], kBoxOkay)
            .Click(frame + kOkayAfter[1], kBoxOkay);
    }
    script.Quit(frame);
    const CommandResult run = Play(script, "damaged", "", kSmallSize);
    EXPECT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << Tail(run);

    EXPECT_NE(run.output.find("StorageHandler: " + progress.string() + " could not be read; kept as " +
                              progress.string() + ".corrupt and the defaults load"),
              std::string::npos)
        << run.output.substr(0, 4000);
    EXPECT_EQ(ReadText(progress.string() + ".corrupt"), TruncatedProgress()) << "the damaged file is kept whole";
    size_t after = run.output.find("MKMain: game state MainMenu");
    ASSERT_NE(after, std::string::npos) << Tail(run);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = UserFolder() / "SPLevels" / (std::string(c.name) + ".lvl");
        const std::string report = "Transition: " + file.string() + " is not a level document: ";
        const size_t at = run.output.find(report, after);
        ASSERT_NE(at, std::string::npos) << "not chosen in turn\n"
                                         << Lines(run, {"Transition: ", "MKMain: game state"});
        const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(ReadText(file), c.text) << "the level file is left as it was";
        after = at;
    }
    EXPECT_EQ(run.output.find("Transition: level asset found"), std::string::npos);
    EXPECT_EQ(GameLine(run).rfind("game: state MainMenu, level 0", 0), 0u) << GameLine(run);
}
} // namespace

namespace
{
// The main menu's "Level Editor" row, the third: two rows of 46 pixels below "Singleplayer".
constexpr ScreenPoint kLevelEditorRow{586, 484};
// The editor's level list starts with the row that makes a new level, where the custom list's first
// row is.
constexpr ScreenPoint kNewLevelRow = kFirstCustomRow;
// The new level's name box: its text field takes the keyboard when pressed, return hands the name
// over.
constexpr ScreenPoint kNameField{640, 360};
// The Okay of the notice the first visit to the editing view shows.
constexpr ScreenPoint kFirstVisitOkay{640, 596};
// The palette's cells are 128 pixels a side, seven a row from (192, 104): the critter's is the
// sixth of the first row, the elevator's the sixth of the third.
constexpr ScreenPoint kCritterCell{896, 168};
constexpr ScreenPoint kElevatorCell{896, 424};
// Where both go: on the 16-pixel grid, the critter inside the elevator's cage.
constexpr ScreenPoint kElevatorSpot{640, 400};
// The editing view's help box, which escape opens: its "Save and quit" button, the third of its row.
constexpr ScreenPoint kHelpBoxSaveAndQuit{872, 631};

// The right button opens the palette, a cell takes its template, a press places a copy where the
// pointer is and the right button puts the template down again.
void Place(SessionScript& script, int frame, ScreenPoint cell, ScreenPoint spot)
{
    script.Key(frame, "mouse 1").Click(frame + 10, cell).Click(frame + 20, spot).Key(frame + 30, "mouse 1");
}

// What a level file keeps of the level, without the time it was written.
std::string WithoutDate(std::string text)
{
    const size_t from = text.find("<DateModified>");
    const size_t to = text.find("</DateModified>");
    if (from != std::string::npos && to != std::string::npos && from < to)
    {
        text.erase(from, to - from);
    }
    return text;
}
} // namespace

namespace
{
// Each object of a level file as "KIND at X,Y on|off", in the file's order.
std::vector<std::string> PlacedObjects(const std::string& text)
{
    std::vector<std::string> placed;
    const std::string open = "<LevelObject xsi:type=\"";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    {
        const size_t end = text.find("</LevelObject>", at);
        const std::string object = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const auto field = [&](const std::string& name, size_t from)
        {
            const size_t start = object.find("<" + name + ">", from);
            if (start == std::string::npos)
            {
                return std::string("?");
            }
            const size_t value = start + name.size() + 2;
            return object.substr(value, object.find('<', value) - value);
        };
        const size_t position = object.find("<Position>");
        placed.push_back(object.substr(open.size(), object.find('"', open.size()) - open.size()) + " at " +
                         field("x", position) + "," + field("y", position) +
                         (field("Enabled", 0) == "true" ? " on" : " off"));
    }
    return placed;
}

// A level made in the editor as a person makes one: "Level Editor" in the main menu, the new-level
// row, a name typed into the box, an elevator placed and switched on, a critter placed inside its
// cage, and test play (F5), which saves the level and plays a copy of it: the critter is caught and
// the elevator leaves, so the test play is won. A second start finds the level among the custom
// levels of the campaign list; the editor reads the file back and saves it unchanged, and played
// from the list it is won again.
TEST_F(GameSession, ALevelMadeInTheEditorIsWonInTestPlayAndAgainFromTheCustomLevels)
{
    SessionScript edit;
    edit.Key(3, "space")
        .Click(kMainMenuFrame, kLevelEditorRow)
        .Click(kMainMenuFrame + 50, kNewLevelRow)
        .Click(kMainMenuFrame + 80, kNameField)
        .Type(kMainMenuFrame + 90, "Workshop")
        .Key(kMainMenuFrame + 100, "return")
        .Click(kMainMenuFrame + 130, kFirstVisitOkay);
    Place(edit, kMainMenuFrame + 160, kElevatorCell, kElevatorSpot);
    // Z over the elevator switches it on: one placed from the palette starts switched off.
    edit.Move(kMainMenuFrame + 200, kElevatorSpot).Key(kMainMenuFrame + 205, "z");
    Place(edit, kMainMenuFrame + 210, kCritterCell, kElevatorSpot);
    edit.Key(kMainMenuFrame + 260, "f5").Quit(kMainMenuFrame + 900);
    const CommandResult made = Play(edit, "edit", "--until-result", kSmallSize);
    EXPECT_EQ(made.status, 0) << Tail(made);
    EXPECT_EQ(made.output.find("AddressSanitizer"), std::string::npos) << Tail(made);
    EXPECT_NE(made.output.find("Transition: copied the level Workshop"), std::string::npos) << Tail(made);
    EXPECT_EQ(GameLine(made).rfind("game: state Preview, level 0 \"Workshop\", saved 1, lost 0, result won", 0), 0u)
        << GameLine(made);
    const fs::path file = UserFolder() / "SPLevels" / "Workshop.lvl";
    const std::string saved = ReadText(file);
    const std::vector<std::string> expected = {"Elevator at 640,400 on", "Critter at 640,400 off"};
    ASSERT_EQ(PlacedObjects(saved), expected) << saved.substr(0, 2000);

    SessionScript again;
    again.Key(3, "space")
        .Click(kMainMenuFrame, kLevelEditorRow)
        .Click(kMainMenuFrame + 50, {kNewLevelRow.x, kNewLevelRow.y + kCustomRowStep})
        .Key(kMainMenuFrame + 90, "escape")
        .Click(kMainMenuFrame + 110, kHelpBoxSaveAndQuit)
        .Key(kMainMenuFrame + 150, "escape")
        .Click(kMainMenuFrame + 210, kSingleplayerRow)
        .Click(kMainMenuFrame + 260, kCustomLevelsHint)
        .Click(kMainMenuFrame + 310, kFirstCustomRow)
        .Quit(kMainMenuFrame + 900);
    const CommandResult played = Play(again, "again", "--until-result", kSmallSize);
    EXPECT_EQ(played.status, 0) << Tail(played);
    EXPECT_EQ(played.output.find("AddressSanitizer"), std::string::npos) << Tail(played);
    EXPECT_NE(played.output.find("Transition: loading the level file " + file.string()), std::string::npos)
        << Lines(played, {"Transition: ", "MKMain: game state"});
    EXPECT_EQ(GameLine(played).rfind("game: state Ingame, level 0 \"Workshop\", saved 1, lost 0, result won", 0), 0u)
        << GameLine(played);
    const std::string resaved = ReadText(file);
    EXPECT_NE(resaved, saved) << "saved again by the editor";
    EXPECT_EQ(WithoutDate(resaved), WithoutDate(saved)) << "the editor read the file back as it was saved";
}

} // namespace

namespace
{
// The main list's "Achievements" row, one row of 46 pixels below "Singleplayer".
constexpr ScreenPoint kAchievementsRow{600, 438};
// The name box's Okay, left of its Cancel below the field.
constexpr ScreenPoint kNameBoxOkay{510, 422};

// The achievements' padlocks are gold.
bool IsPadlockGold(uint32_t c)
{
    const auto near = [](int value, int wanted)
    {
        return value > wanted - 16 && value < wanted + 16;
    };
    return near(int(c >> 16 & 0xFF), 224) && near(int(c >> 8 & 0xFF), 176) && near(int(c & 0xFF), 48);
}

size_t GoldPixels(const std::vector<uint32_t>& pixels)
{
    return size_t(std::count_if(pixels.begin(), pixels.end(), IsPadlockGold));
}
} // namespace

namespace
{
// The menus with the keyboard and the pointer as a desktop player has them: Return picks
// "Singleplayer" and Escape comes back; "Achievements" shows its grid of locked icons and Escape
// leaves it for the main menu again; "Level Editor" and its new-level row open the name box, whose
// Okay on a blank name is refused in the box, and a name typed without a click on the field names
// the level, which Return confirms and the editor's help box saves under that name.
TEST_F(GameSession, ThroughTheMenusReturnPicksAchievementsShowAndALevelIsNamedByTyping)
{
    const fs::path main = m_Home / "main.png";
    const fs::path list = m_Home / "after-return.png";
    const fs::path grid = m_Home / "achievements.png";
    const fs::path back = m_Home / "back.png";
    const fs::path refused = m_Home / "refused.png";
    const fs::path typed = m_Home / "typed.png";
    constexpr int kEditorFrame = kMainMenuFrame + 300;
    SessionScript script;
    script.Key(3, "space")
        .Capture(kMainMenuFrame - 10, main)
        .Key(kMainMenuFrame, "return")
        .Capture(kMainMenuFrame + 50, list)
        .Key(kMainMenuFrame + 60, "escape")
        .Click(kMainMenuFrame + 120, kAchievementsRow)
        .Capture(kMainMenuFrame + 200, grid)
        .Key(kMainMenuFrame + 210, "escape")
        .Capture(kMainMenuFrame + 280, back)
        .Click(kEditorFrame, kLevelEditorRow)
        .Click(kEditorFrame + 50, kNewLevelRow)
        .Click(kEditorFrame + 80, kNameBoxOkay)
        .Capture(kEditorFrame + 95, refused)
        .Type(kEditorFrame + 100, "Workshop")
        .Capture(kEditorFrame + 110, typed)
        .Key(kEditorFrame + 120, "return")
        .Click(kEditorFrame + 150, kFirstVisitOkay)
        .Key(kEditorFrame + 180, "escape")
        .Click(kEditorFrame + 200, kHelpBoxSaveAndQuit)
        .Quit(kEditorFrame + 260);
    const CommandResult run = Play(script, "menus");
    EXPECT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    EXPECT_NE(run.output.find("MKHUD: a new level needs a name"), std::string::npos) << "Okay on a blank name";
    const fs::path file = UserFolder() / "SPLevels" / "Workshop.lvl";
    ASSERT_TRUE(fs::exists(file)) << "the typed name named no level\n" << Tail(run);
    EXPECT_NE(ReadText(file).find("<Name>Workshop</Name>"), std::string::npos);

    const std::vector<uint32_t> menu = ReadCapture(main);
    const std::vector<uint32_t> campaign = ReadCapture(list);
    const std::vector<uint32_t> achievements = ReadCapture(grid);
    const std::vector<uint32_t> again = ReadCapture(back);
    ASSERT_EQ(menu.size(), size_t(1280 * 720));
    ASSERT_EQ(campaign.size(), menu.size());
    ASSERT_EQ(achievements.size(), menu.size());
    ASSERT_EQ(again.size(), menu.size());
    EXPECT_GT(DifferingShare(campaign, menu), 0.05) << "Return left the main menu as it was";
    // 24 padlocks over grey icons, where the main menu has none of their gold.
    EXPECT_GT(GoldPixels(achievements), GoldPixels(menu) + 2000) << "no grid of locked achievements";
    EXPECT_LT(DifferingShare(again, menu), DifferingShare(achievements, menu)) << "Escape stayed on the grid";
    EXPECT_LT(GoldPixels(again), GoldPixels(achievements) / 4) << "Escape stayed on the grid";
    EXPECT_GT(DifferingShare(ReadCapture(typed), ReadCapture(refused)), 0.0) << "the typed name is not shown";
}
} // namespace

namespace
{
// A level in play as a desktop player meets it, each run from `--start-level`, whose level is in play
// from frame 190: a click on level 1's sign opens it; the pause box's Controls page lists the keys
// and buttons of play; the last level won by its solution shows the game's end, Escape over it opens
// no pause box, the credits follow, and the win is stored though the panel is never left.
TEST_F(GameSession, TheLastLevelEndsTheGameASignOpensByAClickAndTheControlsAreListed)
{
    // Level 1's sign bobs about (640, 300); its picture is 128 pixels a side.
    constexpr ScreenPoint kSign{640, 300};
    SessionScript sign;
    sign.Click(200, kSign).Quit(215);
    const CommandResult opened = Play(sign, "sign", "--start-level 1", kSmallSize);
    EXPECT_EQ(opened.status, 0) << Tail(opened);
    EXPECT_NE(opened.output.find("MKIngame: an info sign opened by a click on it"), std::string::npos) << Tail(opened);

    // The pause box's Controls button, the middle one of its row.
    constexpr ScreenPoint kControlsButton{642, 534};
    const fs::path page = m_Home / "controls.png";
    SessionScript controls;
    controls.Key(200, "escape").Click(220, kControlsButton).Capture(240, page).Quit(241);
    const CommandResult listed = Play(controls, "controls", "--start-level 1");
    EXPECT_EQ(listed.status, 0) << Tail(listed);
    const std::vector<uint32_t> shown = ReadCapture(page);
    ASSERT_EQ(shown.size(), size_t(1280 * 720));

    // Robot Rumble's solution wins it in frame 615.
    const fs::path end = m_Home / "end.png";
    const fs::path credits = m_Home / "credits.png";
    SessionScript last;
    last.Solution(kSolutions / "12.txt", 0).Key(640, "escape").Capture(660, end).Capture(1000, credits).Quit(1010);
    const CommandResult ended = Play(last, "last", "--start-level 12", kSmallSize);
    EXPECT_EQ(ended.status, 0) << Tail(ended);
    EXPECT_EQ(ended.output.find("AddressSanitizer"), std::string::npos) << Tail(ended);
    EXPECT_EQ(GameLine(ended).rfind("game: state Credits", 0), 0u) << GameLine(ended);
    const std::vector<int> best = BestResults(ReadText(UserFolder() / "PlayerProgress.xml"));
    ASSERT_GE(best.size(), 12u);
    EXPECT_EQ(best[11], 3) << "the last level's win with its three critters";
    EXPECT_GT(DifferingShare(ReadCapture(end), ReadCapture(credits)), 0.3) << "the credits did not follow";

    if (!HaveTesseract())
    {
        GTEST_SKIP() << "tesseract is not installed: the Controls page is not read";
    }
    ExpectReads(shown, {300, 80, 680, 560, true}, {"Controls", "left button", "escape"}, m_Home);
}

// The scene generation's game scene over the same folder: campaign level 1 started as its chooser
// starts it, drawn with its placeholder objects through the play-time camera chain (the game camera
// into the capture texture, the finishing camera copying it to the screen), and two runs alike. A
// third run at the data's own quality level ("Fantastic", two samples a pixel) draws the same
// pictures but for the edges of the lesson's pointer, which is moving between whole pixels.
TEST_F(GameSession, TheSceneGenerationDrawsCampaignLevelOneAndTwoRunsAgree)
{
    std::vector<std::vector<uint32_t>> captures;
    std::vector<std::string> lines;
    for (const char* name : {"scene-1", "scene-2", "scene-fantastic"})
    {
        const fs::path shot = m_Home / (std::string(name) + ".png");
        SessionScript script;
        script.Capture(342, shot).Quit(343);
        const bool fantastic = std::string(name) == "scene-fantastic";
        const CommandResult run =
            Play(script, name, fantastic ? "--quality 5 --scene --start-level 1" : "--scene --start-level 1");
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        EXPECT_EQ(NoisyLines(run.output), "");
        const size_t at = run.output.find("\nscene: ");
        ASSERT_NE(at, std::string::npos) << Tail(run);
        const std::string line = run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
        EXPECT_EQ(line, "scene: canvas UI_Ingame, level 1 \"First Flicks\", result playing, frames 343");
        EXPECT_EQ(GameLine(run), "") << "the scene line takes the game line's place";
        EXPECT_NE(run.output.find(Game::Scene::CameraNames::kChainOnLog), std::string::npos) << Tail(run);
        lines.push_back(line);
        captures.push_back(ReadCapture(shot));
        ASSERT_EQ(captures.back().size(), 1280u * 720u) << shot;
    }
    const std::vector<uint32_t>& pixels = captures[0];
    // The sky, its gradient and the pictures of the level's objects.
    EXPECT_GT(DistinctColours(pixels), 20u);
    // First Flicks has a floor of ten 128-wide blocks along its whole bottom: the same point of the
    // first, the sixth and the last block shows the same picture, unlike the sky above it.
    const uint32_t floor = pixels[size_t(700) * 1280 + 640 + 40];
    const uint32_t sky = pixels[size_t(200) * 1280 + 100];
    EXPECT_NE(floor, sky);
    EXPECT_EQ(pixels[size_t(700) * 1280 + 40], floor);
    EXPECT_EQ(pixels[size_t(700) * 1280 + 1152 + 40], floor);
    EXPECT_EQ(DifferingShare(captures[0], captures[1]), 0.0) << "two runs draw alike";
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[2], lines[0]);
    const double smoothed = DifferingShare(captures[0], captures[2]);
    EXPECT_GT(smoothed, 0.0) << "multisampling smooths the pointer's edges";
    EXPECT_LT(smoothed, 0.001) << "and changes nothing else";

    // The scene generation needs a game folder, as the level start does.
    const CommandResult refused = RunGamePlayer("--headless --frames 1 --scene '" + m_Home.string() + "'", m_Home, 60);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("--scene needs a game data folder"), std::string::npos) << refused.output;
}

// The scene generation's menus through the player: Play, the first stage and its first level button
// start the campaign's first level; the stage carousel follows a swipe both ways, alike in two runs;
// Escape on the level screen goes back to the world map; Achievements and Credits open their screens.
TEST_F(GameSession, TheSceneGenerationsMenusLeadIntoALevelAndBack)
{
    constexpr ScreenPoint kPlay{640, 300};
    constexpr ScreenPoint kAchievements{640, 400};
    constexpr ScreenPoint kCredits{640, 500};
    constexpr ScreenPoint kFirstStage{340, 400};
    constexpr ScreenPoint kFirstLevel{370, 310};
    // The level screen's strip, under its level buttons.
    const auto swipe = [](SessionScript& script, int frame, int fromX, int toX) -> SessionScript&
    {
        script.Hold(frame, {fromX, 560});
        for (int step = 1; step <= 4; ++step)
        {
            script.Move(frame + 2 + 2 * step, {fromX + (toX - fromX) * step / 4, 560});
        }
        return script.Up(frame + 12, {toX, 560});
    };
    const auto sceneLine = [](const CommandResult& run)
    {
        const size_t at = run.output.find("\nscene: ");
        return at == std::string::npos ? std::string()
                                       : run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
    };

    std::vector<std::vector<uint32_t>> shots;
    std::vector<std::string> lines;
    for (const char* name : {"menus-1", "menus-2"})
    {
        SessionScript script;
        // A key first puts the start-up logo away, which holds the menu's touches while it shows.
        script.Key(5, "space")
            .Click(40, kPlay)
            .Click(200, kFirstStage)
            .Capture(360, m_Home / (std::string(name) + "-a.png"));
        swipe(script, 370, 900, 400).Capture(420, m_Home / (std::string(name) + "-b.png"));
        swipe(script, 430, 400, 900).Click(480, kFirstLevel).Quit(760);
        const CommandResult run = Play(script, name, "--scene");
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        EXPECT_EQ(NoisyLines(run.output), "");
        lines.push_back(sceneLine(run));
        EXPECT_EQ(lines.back(), "scene: canvas UI_Ingame, level 1 \"First Flicks\", result playing, frames 760");
        // The menus are drawn by the game camera straight to the screen, the level through the chain.
        const size_t bypassed = run.output.find(Game::Scene::CameraNames::kChainBypassedLog);
        EXPECT_NE(bypassed, std::string::npos) << Tail(run);
        EXPECT_NE(run.output.find(Game::Scene::CameraNames::kChainOnLog, bypassed), std::string::npos) << Tail(run);
        for (const char* part : {"-a.png", "-b.png"})
        {
            shots.push_back(ReadCapture(m_Home / (std::string(name) + part)));
            ASSERT_EQ(shots.back().size(), 1280u * 720u) << part;
        }
    }
    EXPECT_GT(DifferingShare(shots[0], shots[1]), 0.01) << "the swipe shows the second stage";
    EXPECT_EQ(DifferingShare(shots[0], shots[2]), 0.0) << "two runs draw alike";
    EXPECT_EQ(DifferingShare(shots[1], shots[3]), 0.0) << "two runs draw alike";
    EXPECT_EQ(lines[0], lines[1]);

    struct Case
    {
        const char* name;
        std::function<void(SessionScript&)> steps;
        int quit;
        const char* canvas;
    };

    const Case cases[] = {
        {"menus-back", [&](SessionScript& s) { s.Click(40, kPlay).Click(200, kFirstStage).Key(370, "escape"); }, 560,
         "WorldMapCanvas"},
        {"menus-achievements", [&](SessionScript& s) { s.Click(40, kAchievements); }, 200, "AchievementsCanvas"},
        {"menus-credits", [&](SessionScript& s) { s.Click(40, kCredits); }, 200, "CreditsCanvas"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SessionScript script;
        script.Key(5, "space");
        c.steps(script);
        script.Quit(c.quit);
        const CommandResult run = Play(script, c.name, "--scene", kSmallSize);
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(NoisyLines(run.output), "");
        EXPECT_EQ(sceneLine(run), std::string("scene: canvas ") + c.canvas + ", level 0 \"\", result playing, frames " +
                                      std::to_string(c.quit));
    }
}

// The scene generation played by touch alone, through the player: every screen the main menu opens
// goes back by its Back or by Escape and the menu's Quit ends the player with the options stored; a
// level is paused and left through its pause icon and menu; Mind the Spikes' sign box closes on a tap
// and its critters come out.
TEST_F(GameSession, TheSceneGenerationCanBeLeftAndReadByTouchAlone)
{
    const auto sceneLines = [](const CommandResult& run)
    {
        std::vector<std::string> lines;
        std::istringstream in(run.output);
        for (std::string line; std::getline(in, line);)
        {
            if (line.rfind("scene: canvas ", 0) == 0)
            {
                lines.push_back(line.substr(14, line.find(',') - 14));
            }
        }
        return lines;
    };

    SessionScript menus;
    menus.Key(5, "space")
        .Click(40, {180, 380})
        .Summary(100)
        .Click(110, {1150, 120})
        .Summary(170)
        .Click(180, {180, 480})
        .Summary(240)
        .Key(250, "escape")
        .Summary(310)
        .Click(320, {1140, 60})
        .Summary(390)
        .Key(400, "escape")
        .Summary(460)
        .Click(470, {640, 500})
        .Summary(550)
        .Click(560, {100, 60})
        .Summary(630)
        .Click(640, {640, 400})
        .Summary(700)
        .Click(710, {100, 60})
        .Summary(780)
        .Click(790, {640, 600})
        .Quit(1000);
    const CommandResult left = Play(menus, "screens", "--scene", kSmallSize);
    ASSERT_EQ(left.status, 0) << Tail(left);
    EXPECT_EQ(NoisyLines(left.output), "");
    EXPECT_EQ(sceneLines(left),
              (std::vector<std::string>{"CreateLevelsCanvas", "MainMenuCanvas", "CustomLevelsCanvas", "MainMenuCanvas",
                                        "OptionsCanvas", "MainMenuCanvas", "CreditsCanvas", "MainMenuCanvas",
                                        "AchievementsCanvas", "MainMenuCanvas", "none"}));
    EXPECT_NE(left.output.find("vorla-player: 795 frames"), std::string::npos) << "Quit ends the run" << Tail(left);
    EXPECT_TRUE(fs::exists(UserFolder() / "PlayerPrefs.settings")) << "the options are stored on the way out";

    // The pause icon, top right, and the pause menu's quit, below its resume and restart.
    const fs::path running = m_Home / "pause-running.png";
    const fs::path paused = m_Home / "pause-paused.png";
    SessionScript pause;
    pause.Capture(240, running)
        .Click(248, {1232, 48})
        .Capture(270, paused)
        .Summary(275)
        .Click(288, {640, 420})
        .Summary(330)
        .Quit(331);
    const CommandResult quit = Play(pause, "pause", "--scene --start-level 1");
    ASSERT_EQ(quit.status, 0) << Tail(quit);
    EXPECT_EQ(sceneLines(quit), (std::vector<std::string>{"UI_Ingame", "CampaignCanvas", "CampaignCanvas"}));
    const std::vector<uint32_t> before = ReadCapture(running);
    const std::vector<uint32_t> after = ReadCapture(paused);
    ASSERT_EQ(before.size(), 1280u * 720u);
    ASSERT_EQ(after.size(), 1280u * 720u);
    // The middle of the Resume button, over the sky before the pause.
    EXPECT_NE(before[size_t(240) * 1280 + 640], after[size_t(240) * 1280 + 640]);
    // Beside the menu the room only darkens: the tap on the icon slid no aim bars in at the edges.
    const uint32_t edge = after[size_t(360) * 1280 + 4];
    EXPECT_LT((edge >> 16) & 0xFF, 0x50u) << std::hex << edge;

    // Mind the Spikes: its critters wait for the sign to be read; a tap anywhere closes its box.
    const auto orange = [](const std::vector<uint32_t>& pixels)
    {
        size_t count = 0;
        for (size_t y = 150; y < 165; ++y)
        {
            for (size_t x = 0; x < 320; ++x)
            {
                const uint32_t p = pixels[y * 320 + x];
                const uint32_t r = (p >> 16) & 0xFF;
                const uint32_t g = (p >> 8) & 0xFF;
                const uint32_t b = p & 0xFF;
                count += r > 200 && g > 90 && g < 190 && b < 100 ? 1 : 0;
            }
        }
        return count;
    };
    const fs::path hidden = m_Home / "sign-hidden.png";
    const fs::path shown = m_Home / "sign-shown.png";
    SessionScript sign;
    sign.Capture(280, hidden)
        .Click(288, {320, 290})
        .Summary(330)
        .Click(340, {100, 650})
        .Summary(390)
        .Capture(392, shown)
        .Quit(393);
    const CommandResult read = Play(sign, "sign", "--scene --start-level 2", kSmallSize);
    ASSERT_EQ(read.status, 0) << Tail(read);
    // Ended in the level: no complaint about the play camera's capture texture at the shutdown.
    EXPECT_EQ(read.output.find("Attempting to release RenderTexture"), std::string::npos) << Tail(read);
    EXPECT_EQ(sceneLines(read), (std::vector<std::string>{"Dialog Box", "UI_Ingame", "UI_Ingame"}));
    EXPECT_EQ(orange(ReadCapture(hidden)), 0u) << "hidden until the sign is read";
    EXPECT_GT(orange(ReadCapture(shown)), 20u) << "the two critters";
}

// On the scene generation's main menu a circle drawn with one finger opens the log console, whose
// open switch the preferences hold after the quit; without a news address nothing is requested.
TEST_F(GameSession, TheSceneGenerationDrawsTheConsoleOnACircleAndStoresItsSwitch)
{
    SessionScript script;
    std::ostringstream circle;
    constexpr int kStart = 160;
    circle << kStart << " down 840 360\n";
    for (int i = 1; i <= 16; ++i)
    {
        const double a = 2.0 * 3.14159265358979 * i / 16.0;
        circle << kStart + i << " move " << int(640 + 200 * std::cos(a)) << " " << int(360 + 200 * std::sin(a)) << "\n";
    }
    circle << kStart + 17 << " up 840 360\n";
    const fs::path file = m_Home / "scene-console.txt";
    std::ofstream(file) << circle.str() << "200 quit\n";
    const CommandResult run = RunGamePlayer("--headless --size 1280x720 --seed 1 --scene --input-script '" +
                                                file.string() + "' '" + s_Bundle.string() + "'",
                                            m_Home, 600);
    ASSERT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    EXPECT_EQ(run.output.find("LatestNews:"), std::string::npos) << "no address, no request";
    std::string store;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Home))
    {
        if (entry.path().filename() == "PlayerPrefs.settings")
        {
            store = ReadText(entry.path());
        }
    }
    // Each entry is a line of the key's and the value's lengths, then the key and the value (its
    // kind mark first, the number last).
    const std::string key = "InGameLog.show";
    std::string value;
    std::istringstream lines(store);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(key, 0) == 0 && line.size() == key.size() + 3)
        {
            value = line.substr(key.size());
        }
    }
    ASSERT_EQ(value.size(), 3u) << store;
    EXPECT_EQ(value.back(), '1') << store;
}

// Hot Feet's fire starter switches the heat pass on, and its heat, drawn into the heat mask over the
// flames, ripples the image there alone: the two rows of sky just above the floor take in the
// floor's grey under the flames and stay sky beside them.
TEST_F(GameSession, TheSceneGenerationRipplesTheImageOverAFireAlone)
{
    const fs::path shot = m_Home / "heat.png";
    SessionScript script;
    script.Capture(230, shot).Quit(231);
    const CommandResult run = Play(script, "heat", "--scene --start-level 6", "640x360");
    ASSERT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    const std::vector<uint32_t> pixels = ReadCapture(shot);
    ASSERT_EQ(pixels.size(), 640u * 360u) << shot;
    const auto at = [&](int x, int y)
    {
        return pixels[size_t(y) * 640 + size_t(x)];
    };
    const auto near = [](uint32_t a, uint32_t b, uint32_t within)
    {
        for (int shift : {0, 8, 16})
        {
            const int difference = int(a >> shift & 0xFFu) - int(b >> shift & 0xFFu);
            if (uint32_t(difference < 0 ? -difference : difference) > within)
            {
                return false;
            }
        }
        return true;
    };
    // The floor's top edge is row 328; the fire starter's flames stand on it between x 287 and 352,
    // the critters left of them and the oil drum right of them.
    size_t rippled = 0;
    for (int y : {326, 327})
    {
        const uint32_t sky = at(10, y);
        for (int x = 180; x < 415; ++x)
        {
            const bool underTheFlames = x >= 280 && x < 360;
            if (!underTheFlames)
            {
                EXPECT_TRUE(near(at(x, y), sky, 2)) << x << "," << y << " " << std::hex << at(x, y);
            }
            else if (!near(at(x, y), sky, 8))
            {
                ++rippled;
            }
        }
    }
    EXPECT_GT(rippled, 5u) << "the heat pulls the floor's grey into the sky above it";
}

// Behind Glass is dark: the fog pass darkens the level wherever the light mask is black, and the lamp's
// light, drawn into that mask alone, clears it in the column below the lamp, x 128 to 512 of 640,
// where touches reach.
TEST_F(GameSession, TheSceneGenerationClearsTheFogInTheLampsColumnAlone)
{
    const fs::path shot = m_Home / "lamp.png";
    SessionScript script;
    script.Capture(230, shot).Quit(231);
    const CommandResult run = Play(script, "lamp", "--scene --start-level 5", "640x360");
    ASSERT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    const std::vector<uint32_t> pixels = ReadCapture(shot);
    ASSERT_EQ(pixels.size(), 640u * 360u) << shot;
    const auto blue = [&](int x, int y)
    {
        return int(pixels[size_t(y) * 640 + size_t(x)] & 0xFFu);
    };
    // Rows of sky high and low in the level, sampled in the column and on either side of it.
    for (int y : {100, 300})
    {
        SCOPED_TRACE(y);
        int litLeast = 255;
        for (int x : {132, 200, 440, 505})
        {
            litLeast = std::min(litLeast, blue(x, y));
        }
        int fogged = 0;
        for (int x : {60, 100, 515, 600})
        {
            fogged = std::max(fogged, blue(x, y));
        }
        EXPECT_GT(litLeast, 3 * fogged) << "the lit column against the fog beside it";
    }
}

// The rooms named for what they hold show it: Live Wires its wire on the floor before the low wall,
// Pipe Dreams its pipe under the top edge, Target Practice its red bullseye. Each box is the record's
// rectangle at 640 x 360 (the wire's grown by its swing), and counts the pixels of the object's own
// colours there, which the sky, the floor and the walls do not have.
TEST_F(GameSession, TheSceneGenerationDrawsTheWireThePipeAndTheBullseye)
{
    struct Case
    {
        const char* what;
        int level;
        int x0, y0, x1, y1;
        bool (*own)(int r, int g, int b);
        int least;
    };

    const Case cases[] = {
        {"the live wire", 9, 296, 262, 344, 328, [](int r, int g, int b) { return r > 150 && b < 90 && r > g; }, 20},
        {"the pipe", 10, 368, 32, 400, 64,
         [](int r, int g, int b) { return std::abs(r - g) < 24 && std::abs(g - b) < 20 && r > 90; }, 60},
        {"the bullseye", 11, 304, 64, 336, 96, [](int r, int g, int b) { return r > 170 && g < 90 && b < 90; }, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path shot = m_Home / ("content" + std::to_string(c.level) + ".png");
        SessionScript script;
        script.Capture(190, shot).Quit(191);
        const CommandResult run = Play(script, "content" + std::to_string(c.level),
                                       "--scene --start-level " + std::to_string(c.level), "640x360");
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        EXPECT_EQ(run.output.find(Game::Scene::SceneNames::kNoPrefabLog), std::string::npos) << Tail(run);
        const std::vector<uint32_t> pixels = ReadCapture(shot);
        ASSERT_EQ(pixels.size(), 640u * 360u) << shot;
        int owned = 0;
        for (int y = c.y0; y < c.y1; ++y)
        {
            for (int x = c.x0; x < c.x1; ++x)
            {
                const uint32_t p = pixels[size_t(y) * 640 + size_t(x)];
                owned += c.own(int(p >> 16 & 0xFFu), int(p >> 8 & 0xFFu), int(p & 0xFFu)) ? 1 : 0;
            }
        }
        EXPECT_GE(owned, c.least);
    }
}

// At 640 x 480 the view shows more than the 1280 x 720 room above and below it, and the skies reach
// there too: the level's sky runs on, darkening smoothly, down to the floor behind the critters, and
// the world map's sky fills the rows above its header.
TEST_F(GameSession, TheSceneGenerationDrawsItsSkiesOverATallerWindow)
{
    const auto pixel = [](const std::vector<uint32_t>& pixels, int x, int y)
    {
        const uint32_t p = pixels[size_t(y) * 640 + size_t(x)];
        return std::array<int, 3>{int(p >> 16 & 0xFFu), int(p >> 8 & 0xFFu), int(p & 0xFFu)};
    };
    const fs::path level = m_Home / "tall-level.png";
    SessionScript inLevel;
    inLevel.Capture(180, level).Quit(181);
    const CommandResult played = Play(inLevel, "tall-level", "--scene --start-level 1", "640x480");
    ASSERT_EQ(played.status, 0) << Tail(played);
    const std::vector<uint32_t> room = ReadCapture(level);
    ASSERT_EQ(room.size(), 640u * 480u) << level;
    // Between the critters and the elevator, low in the sky and just above the floor.
    const std::array<int, 3> high = pixel(room, 400, 350);
    const std::array<int, 3> low = pixel(room, 400, 378);
    EXPECT_GE(low[2], 90) << "sky, not the view's clear colour";
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_LE(std::abs(high[k] - low[k]), 12) << k;
    }

    const fs::path map = m_Home / "tall-map.png";
    SessionScript toMap;
    toMap.Click(150, {640, 300}).Capture(290, map).Quit(291);
    const CommandResult shown = Play(toMap, "tall-map", "--scene", "640x480");
    ASSERT_EQ(shown.status, 0) << Tail(shown);
    const std::vector<uint32_t> sky = ReadCapture(map);
    ASSERT_EQ(sky.size(), 640u * 480u) << map;
    for (int x : {20, 320, 620})
    {
        EXPECT_GE(pixel(sky, x, 20)[2], 200) << x;
    }
}

// `--scene-effects` puts the named image effects on the scene's play camera: the blur softens the
// level's edges and leaves its flat areas as they were, the sepia tone turns the blue sky brown, and
// neither switches itself off. An unknown name, or the flag without `--scene`, is refused.
TEST_F(GameSession, TheSceneGenerationRunsTheNamedImageEffectsOnItsPlayCamera)
{
    std::vector<std::vector<uint32_t>> captures;
    for (const char* effects : {"", "Blur", "SepiaToneEffect"})
    {
        SCOPED_TRACE(effects);
        const std::string name = std::string("effects-") + (*effects != '\0' ? effects : "none");
        const fs::path shot = m_Home / (name + ".png");
        SessionScript script;
        script.Capture(300, shot).Quit(301);
        const std::string flags = *effects != '\0' ? std::string(" --scene-effects ") + effects : std::string();
        const CommandResult run = Play(script, name, "--scene --start-level 1" + flags);
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        EXPECT_EQ(NoisyLines(run.output), "") << "no effect is switched off, no render texture fails";
        captures.push_back(ReadCapture(shot));
        ASSERT_EQ(captures.back().size(), 1280u * 720u) << shot;
    }
    const auto at = [](const std::vector<uint32_t>& pixels, size_t x, size_t y)
    {
        return pixels[y * 1280 + x];
    };
    const auto channel = [](uint32_t p, int shift)
    {
        return int(p >> shift & 0xFFu);
    };
    const std::vector<uint32_t>& plain = captures[0];
    const std::vector<uint32_t>& blurred = captures[1];
    const std::vector<uint32_t>& sepia = captures[2];

    EXPECT_GT(DifferingShare(plain, blurred), 0.01);
    // The floor's top edge between rows 655 and 656, in a column where each row from 650 to 661 is one
    // colour across seven pixels: sharp without the blur (the sky right above the floor's outline), a
    // mix of sky and floor with it.
    size_t column = 0;
    for (size_t x = 520; x < 760 && column == 0; ++x)
    {
        bool clean = at(plain, x, 655) != at(plain, x, 656);
        for (size_t y = 650; y < 662 && clean; ++y)
        {
            for (size_t u = x - 3; u <= x + 3 && clean; ++u)
            {
                clean = at(plain, u, y) == at(plain, x, y);
            }
        }
        column = clean ? x : 0;
    }
    ASSERT_NE(column, 0u) << "a clean column of the floor's top edge";
    // The sky's gradient changes by at most one step over many rows: a blur leaves it as it is.
    const size_t patchX = 300;
    const size_t patchY = 150;
    const uint32_t sky = at(plain, column, 655);
    const uint32_t edge = at(blurred, column, 655);
    int moved = 0;
    for (const int shift : {16, 8, 0})
    {
        SCOPED_TRACE(shift);
        EXPECT_NEAR(channel(at(blurred, patchX, patchY), shift), channel(at(plain, patchX, patchY), shift), 2)
            << "smooth areas stay";
        moved = std::max(moved, std::abs(channel(edge, shift) - channel(sky, shift)));
    }
    EXPECT_GT(moved, 8) << "the sky right above the floor takes some of the floor: " << std::hex << sky << " -> "
                        << edge;

    const uint32_t blueSky = at(plain, 100, 200);
    const uint32_t toned = at(sepia, 100, 200);
    EXPECT_LT(channel(blueSky, 16), channel(blueSky, 0)) << "the sky is blue";
    EXPECT_GT(channel(toned, 16), channel(toned, 8)) << std::hex << toned;
    EXPECT_GT(channel(toned, 8), channel(toned, 0)) << std::hex << toned;
    EXPECT_GT(DistinctColours(sepia), 20u) << "the level still shows";

    const std::string bundle = " '" + m_Home.string() + "'";
    const CommandResult unknown =
        RunGamePlayer("--headless --frames 1 --scene --scene-effects Blur,Nope" + bundle, m_Home, 60);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("no effect is named \"Nope\""), std::string::npos) << unknown.output;
    const CommandResult alone = RunGamePlayer("--headless --frames 1 --scene-effects Blur" + bundle, m_Home, 60);
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.output.find("--scene-effects needs --scene"), std::string::npos) << alone.output;
}

// The bloom, the vignetting and the film grain together on the scene's play camera: the frame differs
// from the plain run's, is darker in its corners than in its middle, and no effect switches itself off.
TEST_F(GameSession, TheSceneGenerationRunsTheBloomVignettingAndGrainTogether)
{
    std::vector<std::vector<uint32_t>> captures;
    for (const char* effects : {"", "Bloom,Vignetting,NoiseAndGrain"})
    {
        SCOPED_TRACE(effects);
        const std::string name = *effects != '\0' ? "graded" : "ungraded";
        const fs::path shot = m_Home / (name + ".png");
        SessionScript script;
        script.Capture(300, shot).Quit(301);
        const std::string flags = *effects != '\0' ? std::string(" --scene-effects ") + effects : std::string();
        const CommandResult run = Play(script, name, "--scene --start-level 1" + flags);
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        EXPECT_EQ(run.output.find("switched off"), std::string::npos) << Tail(run);
        EXPECT_EQ(NoisyLines(run.output), "");
        captures.push_back(ReadCapture(shot));
        ASSERT_EQ(captures.back().size(), 1280u * 720u) << shot;
    }
    EXPECT_GT(DifferingShare(captures[0], captures[1]), 0.25) << "the grain and the vignette cover the frame";
    const auto brightness = [](const std::vector<uint32_t>& pixels, size_t x, size_t y)
    {
        const uint32_t p = pixels[y * 1280 + x];
        return int(p >> 16 & 0xFFu) + int(p >> 8 & 0xFFu) + int(p & 0xFFu);
    };
    // The sky near a top corner against the sky above the middle, both runs.
    const int plainShare = brightness(captures[0], 20, 20) - brightness(captures[0], 640, 20);
    const int gradedShare = brightness(captures[1], 20, 20) - brightness(captures[1], 640, 20);
    EXPECT_LT(gradedShare, plainShare - 20) << "the corner darkens";
}

// The touch controller's aim bars through the player: a finger held on empty sky after the load
// slides the four red bars in along the view's edges; without the press none shows.
TEST_F(GameSession, TheSceneGenerationSlidesTheFourRedAimBarsInUnderAFingerHeldOnEmptySpace)
{
    const auto red = [](uint32_t p)
    {
        return (p >> 16 & 0xFFu) > 200u && (p >> 8 & 0xFFu) < 80u && (p & 0xFFu) < 80u;
    };
    for (const bool press : {true, false})
    {
        SCOPED_TRACE(press ? "held" : "no press");
        const std::string name = press ? "bars-held" : "bars-none";
        const fs::path shot = m_Home / (name + ".png");
        SessionScript script;
        if (press)
        {
            script.Hold(300, {300, 200});
        }
        script.Capture(342, shot).Quit(343);
        const CommandResult run = Play(script, name, "--scene --start-level 1");
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        const std::vector<uint32_t> pixels = ReadCapture(shot);
        ASSERT_EQ(pixels.size(), 1280u * 720u) << shot;
        const auto at = [&](size_t x, size_t y)
        {
            return pixels[y * 1280 + x];
        };
        // Left, right, top and bottom bar, each 16 pixels deep when fully in.
        for (const auto& [x, y] : {std::pair<size_t, size_t>{8, 360}, {1271, 360}, {640, 8}, {640, 711}})
        {
            EXPECT_EQ(red(at(x, y)), press) << x << "," << y << " " << std::hex << at(x, y);
        }
        EXPECT_FALSE(red(at(640, 40))) << "inside the bars the level shows";
    }
}

// The aim through the player: the leading critter of level 1 tapped, touched again and pulled back
// shows the target's arrow beside it and the prediction's dots and closing arrow over the level to
// its right; touched again without a pull it shows neither. The pull runs 120 pixels left and 40
// down, near full power: the arrow grows with the pull and a short one shows none.
TEST_F(GameSession, TheSceneGenerationSlidesTheDottedAimPathOutOfACritterPulledBack)
{
    const auto white = [](uint32_t p)
    {
        return (p >> 16 & 0xFFu) >= 235u && (p >> 8 & 0xFFu) >= 235u && (p & 0xFFu) >= 235u;
    };
    size_t path[2] = {};
    size_t arrow[2] = {};
    for (const bool pulled : {true, false})
    {
        SCOPED_TRACE(pulled ? "pulled" : "held still");
        const std::string name = pulled ? "aim-pulled" : "aim-still";
        const fs::path shot = m_Home / (name + ".png");
        SessionScript script;
        script.Hold(298, {463, 632}).Up(302, {463, 632}).Hold(304, {463, 632});
        if (pulled)
        {
            script.Move(310, {403, 652}).Move(316, {343, 672});
        }
        script.Capture(318, shot).Quit(319);
        const CommandResult run = Play(script, name, "--scene --start-level 1");
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        const std::vector<uint32_t> pixels = ReadCapture(shot);
        ASSERT_EQ(pixels.size(), 1280u * 720u) << shot;
        // The path's region right of the middle and above the floor, and the target arrow's beside
        // the critter; the elevator's white inside lies in the first and shows in both runs.
        for (size_t y = 380; y < 650; ++y)
        {
            for (size_t x = 700; x < 1280; ++x)
            {
                path[pulled ? 0 : 1] += white(pixels[y * 1280 + x]) ? 1 : 0;
            }
        }
        for (size_t y = 570; y < 620; ++y)
        {
            for (size_t x = 485; x < 545; ++x)
            {
                arrow[pulled ? 0 : 1] += white(pixels[y * 1280 + x]) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(path[0], path[1] + 300) << "the dots and the path's arrow: " << path[0] << " against " << path[1];
    EXPECT_GT(arrow[0], 100u) << "the target's arrow";
    EXPECT_EQ(arrow[1], 0u) << "no arrow without a pull";
}

// The scene generation's level editor through its main menu: a new level named on the keyboard, a
// critter pulled out of the toolbar and an info sign out of the palette onto the level, the sign's
// text typed through its edit panel, saved with the toolbar's button, and the editor quit back to
// the list, which shows the new level; then the level played from the custom levels.
TEST_F(GameSession, TheSceneGenerationsEditorSavesALevelMadeThroughTheMenus)
{
    SessionScript script;
    // A key first puts the start-up logo away; the editor's entry stands left of the menu's column.
    script.Key(5, "space")
        .Click(40, {180, 380})
        .Click(90, {150, 120})
        .Type(120, "Workshop")
        .Key(122, "return")
        .Hold(168, {96, 64})
        .Move(174, {300, 300})
        .Move(176, {400, 400})
        .Move(180, {410, 410})
        .Release(184, {410, 410})
        // The info sign from the palette's last row, dropped right of the critter, then its text
        // through the edit panel's text button and the on-screen keyboard.
        .Click(200, {232, 64})
        .Click(220, {192, 556})
        .Hold(240, {96, 64})
        .Move(246, {500, 350})
        .Move(248, {690, 400})
        .Move(250, {700, 400})
        .Release(254, {700, 400})
        .Click(270, {752, 464})
        .Click(290, {860, 360})
        .Type(310, "Hi")
        .Key(312, "return")
        .Click(330, {556, 64})
        .Click(350, {796, 64})
        .Quit(390);
    const CommandResult run = Play(script, "scene-editor", "--scene");
    ASSERT_EQ(run.status, 0) << Tail(run);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
    const fs::path file = UserFolder() / "SPLevels" / "Workshop.lvl";
    EXPECT_NE(run.output.find("LevelEditor2.Save: saved " + file.string()), std::string::npos) << Tail(run);
    const std::string saved = ReadText(file);
    size_t critters = 0;
    for (size_t at = saved.find("xsi:type=\"Critter\""); at != std::string::npos;
         at = saved.find("xsi:type=\"Critter\"", at + 1))
    {
        ++critters;
    }
    EXPECT_EQ(critters, 1u) << saved.substr(0, 2000);
    const auto recordOf = [&](const char* kind)
    {
        const size_t at = saved.find(std::string("xsi:type=\"") + kind + "\"");
        return at == std::string::npos ? std::string() : saved.substr(at, saved.find("</LevelObject>", at) - at);
    };
    // Both at their drop points on the grid.
    const std::string critterRecord = recordOf("Critter");
    EXPECT_NE(critterRecord.find("<x>400</x>"), std::string::npos) << critterRecord;
    EXPECT_NE(critterRecord.find("<y>304</y>"), std::string::npos) << critterRecord;
    const size_t sign = saved.find("xsi:type=\"InfoPoint\"");
    ASSERT_NE(sign, std::string::npos) << saved.substr(0, 2000);
    const std::string signRecord = recordOf("InfoPoint");
    EXPECT_NE(signRecord.find("<Message>Hi</Message>"), std::string::npos) << signRecord;
    EXPECT_NE(signRecord.find("<x>688</x>"), std::string::npos) << signRecord;
    EXPECT_NE(signRecord.find("<y>320</y>"), std::string::npos) << signRecord;
    EXPECT_NE(saved.find("<LevelStyle>Tropics</LevelStyle>"), std::string::npos) << saved.substr(0, 2000);
    EXPECT_NE(run.output.find("scene: canvas CreateLevelsCanvas,"), std::string::npos) << Tail(run);

    // The browser of the main menu's "Custom levels" lists the saved level, and its entry plays it; the
    // run quits soon after the level is in play. The canvases scale to the screen, so the small size
    // takes the same design pixels.
    SessionScript play;
    play.Key(5, "space").Click(40, {180, 480}).Click(90, {400, 156}).Quit(290);
    const CommandResult played = Play(play, "scene-editor-play", "--scene", kSmallSize);
    ASSERT_EQ(played.status, 0) << Tail(played);
    EXPECT_EQ(played.output.find("AddressSanitizer"), std::string::npos) << Tail(played);
    EXPECT_NE(played.output.find("CustomLevels: loaded " + file.string()), std::string::npos) << Tail(played);
    EXPECT_NE(played.output.find("scene: canvas UI_Ingame, level 0 \"Workshop\", result playing, frames 290"),
              std::string::npos)
        << Tail(played);
}

// The depth-driven effects through the player: the tilt shift and the sun shafts on the scene's play
// camera change the picture and neither switches itself off.
TEST_F(GameSession, TheSceneGenerationRunsTheTiltShiftAndTheSunShafts)
{
    std::vector<std::vector<uint32_t>> captures;
    for (const char* effects : {"", "TiltShiftHdr,SunShafts"})
    {
        SCOPED_TRACE(effects);
        const std::string name = *effects != '\0' ? "depth-effects" : "depth-effects-none";
        const fs::path shot = m_Home / (name + ".png");
        SessionScript script;
        script.Capture(300, shot).Quit(301);
        const std::string flags = *effects != '\0' ? std::string(" --scene-effects ") + effects : std::string();
        const CommandResult run = Play(script, name, "--scene --start-level 1" + flags);
        ASSERT_EQ(run.status, 0) << Tail(run);
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run);
        EXPECT_EQ(NoisyLines(run.output), "") << "no effect is switched off";
        EXPECT_EQ(run.output.find("is switched off"), std::string::npos) << Tail(run);
        captures.push_back(ReadCapture(shot));
        ASSERT_EQ(captures.back().size(), 1280u * 720u) << shot;
    }
    EXPECT_GT(DifferingShare(captures[0], captures[1]), 0.01);
    EXPECT_GT(DistinctColours(captures[1]), 20u) << "the level still shows";
}

} // namespace

// The options screen through the player: the kept session opens it from the main menu, drags the
// music slider from full to the middle and goes back, which saves; the preferences in the data home
// hold the music volume 0.5, and a second start on the same home shows the slider at 5.
TEST_F(GameSession, TheSceneGenerationsOptionsKeepTheMusicVolume)
{
    const fs::path session = fs::path(VORLA_SOURCE_DIR) / "Data" / "Scene" / "Sessions" / "OptionsMusicVolume.txt";
    const CommandResult first =
        RunGamePlayer(std::string("--headless --size ") + kSmallSize + " --seed 1 --scene --input-script '" +
                          session.string() + "' '" + s_Bundle.string() + "'",
                      m_Home, 1500);
    ASSERT_EQ(first.status, 0) << Tail(first);
    EXPECT_EQ(first.output.find("AddressSanitizer"), std::string::npos) << Tail(first);
    EXPECT_NE(first.output.find("\nscene: canvas MainMenuCanvas,"), std::string::npos) << Tail(first);
    const std::string prefs = ReadText(m_Home / "vorla3d" / "PlayerPrefs.settings");
    EXPECT_NE(prefs.find("OptionsMusicVolume\x1f"
                         "f0.5"),
              std::string::npos)
        << prefs;

    const fs::path shot = m_Home / "options-again.png";
    SessionScript script;
    // The picture is taken once the menu's postcard has been flung off the options screen.
    script.Key(5, "space").Click(48, {1140, 60}).Capture(120, shot).Quit(121);
    const CommandResult second = Play(script, "options-again", "--scene");
    ASSERT_EQ(second.status, 0) << Tail(second);
    EXPECT_NE(second.output.find("\nscene: canvas OptionsCanvas,"), std::string::npos) << Tail(second);
    const std::vector<uint32_t> pixels = ReadCapture(shot);
    ASSERT_EQ(pixels.size(), 1280u * 720u) << shot;
    // The music row's knob stands at the middle of its track, the track's right end is bare.
    const uint32_t knob = pixels[size_t(220) * 1280 + 883];
    const uint32_t end = pixels[size_t(220) * 1280 + 1110];
    EXPECT_NE(knob, end);
    EXPECT_EQ(knob, pixels[size_t(148) * 1280 + 1126]) << "the effects knob, still at full";
}
