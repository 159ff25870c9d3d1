// Every authored campaign level played by the real player on the game's data folder, driven by its
// own solution script from the source tree, and won. Three levels share a run: the first started
// with --start-level, each next one with --then-level once the one before is won, its script moved
// to the frame its start was taken, so start-up is paid once per three levels; each level's `game:`
// line must read "result won". Each group is a CTest entry of its own (DataBuilderTests.campaignNN-MM)
// on one folder that a fixture entry builds; run alone, the test builds a folder for the process.
// Beside them, the game folder's mouse axes, which the game's pointer adds up in play.
#include "Game/Scene/Services/ServiceNames.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/SharedGameFolder.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GameDataFolder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
const std::filesystem::path kSolutionFolder = std::filesystem::path(VORLA_LEVEL_SOURCES_DIR) / "Campaign/solutions";
// The window size the runs draw at, small to keep them cheap: the scripts' pointer lines are in
// design pixels of 1280 x 720, which the player scales to the window, and the game's pointer turns
// back into design pixels, so a solution plays alike at every size and a small one costs least.
constexpr const char* kSize = "320x180";
// One run of the player is stopped after this long.
constexpr int kRunTimeoutSeconds = 1500;
// The levels one run plays.
constexpr int kLevelsPerRun = 3;

std::filesystem::path SolutionOf(int level)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%02d.txt", level);
    return kSolutionFolder / name;
}

// The folder the fixture entry built, else one built for this process.
const std::filesystem::path& GameFolder()
{
    static const std::filesystem::path folder = []
    {
        const std::filesystem::path shared = TestGameFolder::SharedBundle();
        if (!shared.empty())
        {
            return shared;
        }
        const std::filesystem::path own =
            std::filesystem::temp_directory_path() / ("vorla-campaign-game-" + std::to_string(::getpid()));
        std::filesystem::remove_all(own);
        const CommandResult made = RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (own / "Data").string() + "'");
        EXPECT_EQ(made.status, 0) << made.output;
        return own;
    }();
    return folder;
}

struct PlayerRun
{
    int status = -1;
    // One line for each level decided, in order.
    std::vector<std::string> gameLines;
    bool sanitizerReport = false;
    std::string tail;
    double seconds = 0.0;
    // The progress file the run left, read before its data home goes.
    std::string progress;
};

// The stored best results of a progress file, level by level.
std::vector<int> StoredBestResults(const std::string& progress)
{
    std::vector<int> best;
    const size_t from = progress.find("<PlayerBestResults>");
    const size_t to = progress.find("</PlayerBestResults>");
    for (size_t at = progress.find("<int>", from); from != std::string::npos && at < to;
         at = progress.find("<int>", at + 1))
    {
        best.push_back(std::atoi(progress.c_str() + at + 5));
    }
    return best;
}

// One headless session of the player that plays the levels from `first` on by their solutions, each
// after the one before is won, and ends once the last one's result is decided (or at its frame
// count), from no saved progress.
PlayerRun PlayLevels(int first, int count, const std::filesystem::path& home)
{
    std::filesystem::remove_all(home);
    const auto start = std::chrono::steady_clock::now();
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on a chain of + from a literal.
    std::string arguments = "--headless --size ";
    arguments += kSize;
    arguments += " --start-level " + std::to_string(first);
    arguments += " --until-result --input-script '" + SolutionOf(first).string() + "'";
    for (int level = first + 1; level < first + count; ++level)
    {
        arguments += " --then-level " + std::to_string(level) + " '" + SolutionOf(level).string() + "'";
    }
    arguments += " '" + GameFolder().string() + "'";
    const CommandResult result = RunGamePlayer(arguments, home, kRunTimeoutSeconds);
    PlayerRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = result.status;
    for (size_t at = result.output.find("\ngame: "); at != std::string::npos;
         at = result.output.find("\ngame: ", at + 1))
    {
        run.gameLines.push_back(result.output.substr(at + 1, result.output.find('\n', at + 1) - at - 1));
    }
    run.sanitizerReport = result.output.find("AddressSanitizer") != std::string::npos ||
                          result.output.find("runtime error:") != std::string::npos;
    run.tail = result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
    const std::vector<uint8_t> progress = ReadFileBytes(home / "vorla3d" / "PlayerProgress.xml");
    run.progress.assign(progress.begin(), progress.end());
    std::filesystem::remove_all(home);
    return run;
}

class CampaignPlayer : public testing::TestWithParam<int>
{
};

// That a level is not won without input is checked in the game's own tests (CampaignIdle), which
// play the same frames in-process at a fraction of a player run's cost.
TEST_P(CampaignPlayer, TheSolutionsWinTheirLevelsOneAfterAnother)
{
    const int first = GetParam();
    for (int level = first; level < first + kLevelsPerRun; ++level)
    {
        ASSERT_TRUE(std::filesystem::is_regular_file(SolutionOf(level))) << SolutionOf(level);
    }
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        ("vorla-campaign-" + std::to_string(first) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);

    const PlayerRun won = PlayLevels(first, kLevelsPerRun, scratch / "home");
    EXPECT_EQ(won.status, 0) << won.tail;
    EXPECT_FALSE(won.sanitizerReport) << won.tail;
    ASSERT_EQ(won.gameLines.size(), size_t(kLevelsPerRun)) << won.tail;
    for (int i = 0; i < kLevelsPerRun; ++i)
    {
        const std::string& line = won.gameLines[size_t(i)];
        SCOPED_TRACE(line);
        EXPECT_NE(line.find(" level " + std::to_string(first + i) + " \""), std::string::npos);
        EXPECT_NE(line.find(", result won,"), std::string::npos) << won.tail;
        std::printf("solution: %s\n", line.c_str());
    }
    // Each win is stored as it happens: the run ends in the frame the last level is won, and the
    // chained levels start without their won panel being left.
    const std::vector<int> best = StoredBestResults(won.progress);
    ASSERT_GE(best.size(), size_t(first + kLevelsPerRun - 1)) << won.progress.substr(0, 2000);
    for (int level = first; level < first + kLevelsPerRun; ++level)
    {
        EXPECT_GT(best[size_t(level - 1)], 0) << "no best result stored for level " << level;
    }
    // What the run cost, for the suite's time budget.
    std::printf("run of %d levels: %.0f s\n", kLevelsPerRun, won.seconds);
    std::filesystem::remove_all(scratch);
}

struct DeleteRead
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

// The game's pointer adds up the mouse axes while the cursor is locked in play: its data folder's
// axes count one unit per device pixel, where a new project's count a tenth; the others stay a new
// project's.
TEST(GameProjectSettings, TheMouseAxesCountDevicePixelsAndTheOtherAxesStayAsTheyWere)
{
    const auto storedAxes = [](const ProjectSettings& settings)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(BuildMainData(bytes, nullptr, nullptr, nullptr, settings));
        SerializedFilePtr file = OpenBytes(bytes);
        std::vector<std::pair<std::string, float>> axes;
        if (file == nullptr)
        {
            ADD_FAILURE() << "mainData does not open";
            return axes;
        }
        const int64_t id = MainDataLocalID(kInputManagerSlot);
        std::vector<uint8_t> stored;
        EXPECT_TRUE(file->ReadObjectBytes(id, stored));
        std::unique_ptr<Object, DeleteRead> input(CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject));
        ReadStored(*input, stored, file->GetTypeTreeOfObject(id), ReadKind::kTypeTreeChecked);
        for (const InputAxis& axis : static_cast<InputManager&>(*input).GetAxes())
        {
            axes.emplace_back(std::string(axis.m_Name.c_str()) + "/" + std::to_string(axis.type), axis.sensitivity);
        }
        return axes;
    };
    const auto newProject = storedAxes({});
    const auto game = storedAxes(&ApplyGameProjectSettings);
    ASSERT_EQ(game.size(), newProject.size());
    int mouseAxes = 0;
    for (size_t i = 0; i < game.size(); ++i)
    {
        SCOPED_TRACE(game[i].first);
        EXPECT_EQ(game[i].first, newProject[i].first);
        if (game[i].first == "Mouse X/1" || game[i].first == "Mouse Y/1")
        {
            ++mouseAxes;
            EXPECT_EQ(newProject[i].second, 0.1f);
            EXPECT_EQ(game[i].second, 1.0f);
        }
        else
        {
            EXPECT_EQ(game[i].second, newProject[i].second);
        }
    }
    EXPECT_EQ(mouseAxes, 2);
}

std::string LevelsName(const testing::TestParamInfo<int>& info)
{
    return "Levels" + std::to_string(info.param) + "To" + std::to_string(info.param + kLevelsPerRun - 1);
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignPlayer, testing::Range(1, 13, kLevelsPerRun), LevelsName);

// The scene generation's touch solutions, beside the desktop ones.
const std::filesystem::path kSceneSolutionFolder = kSolutionFolder.parent_path() / "Mobile/solutions";
// The window the scene generation's runs that compare no pictures draw at: its touches are design
// pixels too, kept as fractions through the scaling, so a solution wins at the same frame at every
// size, and llvmpipe's share of a run's cost falls with the pixels (about half of it at 320 x 180).
constexpr const char* kSceneSize = "64x36";

// The `scene:` line of a run, empty when it printed none.
std::string SceneLine(const std::string& output)
{
    const size_t at = output.find("\nscene: ");
    return at == std::string::npos ? std::string() : output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

std::string Tail(const std::string& output)
{
    return output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
}

// The lines of a run in which the animator refused a state, a layer or a parameter (a state a script
// plays that its controller lacks shows here), empty when there are none.
std::string AnimatorErrors(const std::string& output)
{
    std::string found;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end;
        const std::string line = output.substr(start, end - start);
        for (const char* text : {"Animator.GotoState", "Invalid Layer Index", "Parameter '"})
        {
            if (line.find(text) != std::string::npos)
            {
                found += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return found;
}

// A run of a scene generation's level that its touch solution won: its first `scene:` line says the level
// is won, nothing was reported by the sanitizers, every effect the level asked for, the win's among
// them, is among the game folder's clips, and every source that played had its clip (the springs',
// the buttons', the boss's and the achievement pop-up's among them).
void ExpectWon(const CommandResult& won, int number, const std::string& name)
{
    EXPECT_EQ(won.status, 0) << Tail(won.output);
    EXPECT_EQ(won.output.find("AddressSanitizer"), std::string::npos) << Tail(won.output);
    EXPECT_EQ(won.output.find(Game::Scene::ServiceNames::kSoundNotFoundLog), std::string::npos) << Tail(won.output);
    EXPECT_EQ(won.output.find("Only custom filters can be played"), std::string::npos) << Tail(won.output);
    EXPECT_EQ(SceneLine(won.output).rfind("scene: canvas ", 0), 0u) << Tail(won.output);
    EXPECT_NE(
        SceneLine(won.output).find(", level " + std::to_string(number) + " \"" + name + "\", result won, frames "),
        std::string::npos)
        << Tail(won.output);
}

// A campaign level of the scene generation played by touch through the player: its touch solution
// throws the critters into the elevator, the rules call the level won and the run ends there.
void ExpectTouchSolutionWins(int number, const std::string& name)
{
    char file[16];
    std::snprintf(file, sizeof(file), "%02d.txt", number);
    const std::filesystem::path solution = kSceneSolutionFolder / file;
    ASSERT_TRUE(std::filesystem::is_regular_file(solution)) << solution;
    const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                       ("vorla-scene" + std::to_string(number) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::string arguments = "--headless --size ";
    arguments += kSceneSize;
    arguments += " --scene --start-level " + std::to_string(number);
    arguments += " --until-result --input-script '" + solution.string() + "' '" + GameFolder().string() + "'";
    ExpectWon(RunGamePlayer(arguments, home, kRunTimeoutSeconds), number, name);
    std::filesystem::remove_all(home);
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The music manager's kinds in the order a run's log names them, one a change.
std::string MusicKinds(const std::string& output)
{
    std::string kinds;
    const std::string line = Game::Scene::ServiceNames::kMusicKindLog;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
    {
        kinds += output.substr(at + line.size(), output.find('\n', at) - at - line.size()) + " ";
    }
    return kinds;
}

// First Flicks played twice by its touch solution (the three critters over the wall), with a picture
// taken after the last throw and the line printed once the level is won, then the level-end panel's
// Quit (150 design pixels left of and 160 below the centre): each run wins the level, both end on the
// level screen with the same `scene:` lines and take the same picture, and the music goes from the
// menu's to the level playlist and on to the playlist damped under the level screen. A script that
// touches nothing is not won in 3,600 frames of play (the level is in play from frame 175).
TEST(ScenePlayer, TheTouchSolutionWinsFirstFlicksAlikeTwiceAndAnUntouchedLevelIsNotWon)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vorla-scene01-twice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // The solution without its last line, which quits: the picture's line goes before that.
    std::string solution;
    {
        std::ifstream in(kSceneSolutionFolder / "01.txt");
        for (std::string line; std::getline(in, line);)
        {
            if (line.find(" quit") == std::string::npos)
            {
                solution += line + "\n";
            }
        }
    }
    ASSERT_FALSE(solution.empty());
    std::string lines[2];
    std::string ends[2];
    std::string pictures[2];
    for (int run = 0; run < 2; ++run)
    {
        const std::filesystem::path picture = home / ("frame600-" + std::to_string(run) + ".png");
        const std::filesystem::path script = home / ("twice-" + std::to_string(run) + ".txt");
        std::ofstream(script) << solution << "600 capture " << picture.string()
                              << "\n880 summary\n900 down 490 520\n902 up 490 520\n1150 quit\n";
        const CommandResult result =
            RunGamePlayer(std::string("--headless --size ") + kSize + " --scene --start-level 1 --input-script '" +
                              script.string() + "' '" + GameFolder().string() + "'",
                          home / "home", kRunTimeoutSeconds);
        SCOPED_TRACE(testing::Message() << "run " << run);
        ExpectWon(result, 1, "First Flicks");
        EXPECT_EQ(MusicKinds(result.output), "0 1 2 ") << Tail(result.output);
        // The critters walk, fall and are held through their controller's states.
        EXPECT_EQ(AnimatorErrors(result.output), "");
        const size_t end = result.output.rfind("\nscene: ");
        ASSERT_NE(end, std::string::npos) << Tail(result.output);
        ends[run] = result.output.substr(end + 1, result.output.find('\n', end + 1) - end - 1);
        lines[run] = SceneLine(result.output);
        pictures[run] = ReadWhole(picture);
        EXPECT_FALSE(pictures[run].empty()) << "run " << run << "\n" << Tail(result.output);
    }
    // Only the won level's end panel has the Quit that leads to the level screen.
    EXPECT_EQ(ends[0], "scene: canvas CampaignCanvas, level 0 \"\", result playing, frames 1150");
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the two runs took different pictures at frame 600";

    const std::filesystem::path idle = home / "idle.txt";
    std::ofstream(idle) << "3775 quit\n";
    const CommandResult untouched = RunGamePlayer(std::string("--headless --size ") + kSceneSize +
                                                      " --scene --start-level 1 --until-result --input-script '" +
                                                      idle.string() + "' '" + GameFolder().string() + "'",
                                                  home / "home", kRunTimeoutSeconds);
    EXPECT_EQ(untouched.status, 0) << Tail(untouched.output);
    EXPECT_EQ(SceneLine(untouched.output).rfind("scene: canvas ", 0), 0u) << Tail(untouched.output);
    EXPECT_EQ(SceneLine(untouched.output).find("result won"), std::string::npos) << SceneLine(untouched.output);
    std::filesystem::remove_all(home);
}

// Mind the Spikes from its phone file: the two critters thrown over the spiked pit and under the saw.
// Left alone they walk into the pit and the spikes kill them, as the sign warns, so the level fails.
TEST(SceneLevelTwo, TheTouchSolutionWinsMindTheSpikesAndWalkersDieInItsPit)
{
    ExpectTouchSolutionWins(2, "Mind the Spikes");

    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vorla-scene2-idle-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::filesystem::path script = home / "idle.txt";
    std::ofstream(script) << "2000 quit\n";
    const CommandResult idle =
        RunGamePlayer(std::string("--headless --size ") + kSceneSize + " --scene --start-level 2 --until-result " +
                          "--input-script '" + script.string() + "' '" + GameFolder().string() + "'",
                      home / "home", kRunTimeoutSeconds);
    EXPECT_EQ(idle.status, 0) << Tail(idle.output);
    EXPECT_NE(SceneLine(idle.output).find(", level 2 \"Mind the Spikes\", result failed, frames "), std::string::npos)
        << Tail(idle.output);
    std::filesystem::remove_all(home);
}

// Pipe Dreams from its desktop file: both critters high over the fire and the wall.
TEST(SceneLevelTen, TheTouchSolutionWinsPipeDreams)
{
    ExpectTouchSolutionWins(10, "Pipe Dreams");
}

// Target Practice from its desktop file: the three critters one after the other.
TEST(SceneLevelEleven, TheTouchSolutionWinsTargetPractice)
{
    ExpectTouchSolutionWins(11, "Target Practice");
}

// Robot Rumble from its phone file, the campaign's last level: the robot beaten with three of its own
// bombs and the penned critter thrown out into the elevator. The same run goes on past the win: the
// level-end panel then shows the finished-game text alone and the end-game button, without Next or
// Quit, and the end-game button, pressed in the panel's middle where it stands alone (160 design pixels
// below the screen's centre), rolls the credits.
TEST(SceneLevelTwelve, TheTouchSolutionWinsRobotRumbleAndItsPanelEndsTheGame)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vorla-scene12-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::string script;
    {
        std::ifstream solution(kSceneSolutionFolder / "12.txt");
        for (std::string line; std::getline(solution, line);)
        {
            if (line.find(" quit") == std::string::npos)
            {
                script += line + "\n";
            }
        }
    }
    ASSERT_FALSE(script.empty());
    // The end-game button stands alone on the panel, in its middle.
    script += "3100 summary\n3110 down 640 520\n3112 up 640 520\n3200 quit\n";
    const std::filesystem::path file = home / "end.txt";
    std::ofstream(file) << script;
    const CommandResult run =
        RunGamePlayer(std::string("--headless --size ") + kSize + " --scene --start-level 12 --input-script '" +
                          file.string() + "' '" + GameFolder().string() + "'",
                      home / "home", kRunTimeoutSeconds);
    EXPECT_EQ(run.status, 0) << Tail(run.output);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run.output);
    EXPECT_EQ(run.output.find(Game::Scene::ServiceNames::kSoundNotFoundLog), std::string::npos) << Tail(run.output);
    const std::string panel = SceneLine(run.output);
    EXPECT_EQ(panel.rfind("scene: canvas LevelEndCanvas [TextFinishedGame ButtonEndGame], level 12 \"Robot Rumble\", "
                          "result won, frames ",
                          0),
              0u)
        << Tail(run.output);
    const size_t last = run.output.rfind("\nscene: ");
    ASSERT_NE(last, std::string::npos) << Tail(run.output);
    EXPECT_EQ(run.output.compare(last + 1, 29, "scene: canvas CreditsCanvas, "), 0) << Tail(run.output);
    std::filesystem::remove_all(home);
}

// The first level's lesson played by one and two scripted fingers, at the other runs' small size (its
// lines are design pixels too): each routine of its chain starts in order, from the sideways drag to
// the open exit, and the three critters thrown after it win the level (each throw after the
// two-finger flick once flew straight up: the aim finger's lift stayed on its record and fired the
// next double tap at its second touch).
TEST(ScenePlayer, TheFirstLevelsLessonRunsItsChainByTouch)
{
    const std::filesystem::path session =
        std::filesystem::path(VORLA_SOURCE_DIR) / "Data/Scene/Sessions/Tutorial01.txt";
    ASSERT_TRUE(std::filesystem::is_regular_file(session)) << session;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vorla-scene01-lesson-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    const CommandResult run = RunGamePlayer(std::string("--headless --size ") + kSceneSize +
                                                " --scene --start-level 1 --until-result --input-script '" +
                                                session.string() + "' '" + GameFolder().string() + "'",
                                            home, kRunTimeoutSeconds);
    EXPECT_EQ(run.status, 0) << Tail(run.output);
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << Tail(run.output);
    // The lessons' success, failure and exit sounds are among the game folder's clips.
    EXPECT_EQ(run.output.find(Game::Scene::ServiceNames::kSoundNotFoundLog), std::string::npos) << Tail(run.output);
    EXPECT_EQ(AnimatorErrors(run.output), "");
    size_t at = 0;
    for (const char* routine :
         {"spartan1_0", "spartan1_1", "spartan1_2", "spartanIntermezzo", "spartan1_3", "spartan1_4"})
    {
        const size_t found = run.output.find(std::string("TutorialMobile: routine ") + routine + "\n", at);
        ASSERT_NE(found, std::string::npos) << routine << "\n" << Tail(run.output);
        at = found + 1;
    }
    EXPECT_NE(SceneLine(run.output).find(", level 1 \"First Flicks\", result won, frames "), std::string::npos)
        << Tail(run.output);
    std::filesystem::remove_all(home);
}

// Spring Step from its desktop file: both critters pushed off the shelf onto the spring, which throws
// them up beside the elevator.
// Spring Step; a script's summary at the frame of the win tells the win, as the run's last line does.
TEST(SceneLevelThree, TheTouchSolutionWinsSpringStepAndASummaryAtTheWinsFrameSaysWon)
{
    ExpectTouchSolutionWins(3, "Spring Step");

    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vorla-scene03-summary-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const auto run = [&](const std::string& extra)
    {
        const std::filesystem::path file = home / "summary.txt";
        std::ofstream out(file);
        std::ifstream in(kSceneSolutionFolder / "03.txt");
        for (std::string line; std::getline(in, line);)
        {
            if (line.find(" quit") == std::string::npos)
            {
                out << line << "\n";
            }
        }
        out << extra << "2000 quit\n";
        out.close();
        return RunGamePlayer(std::string("--headless --size ") + kSceneSize +
                                 " --scene --start-level 3 --until-result --input-script '" + file.string() + "' '" +
                                 GameFolder().string() + "'",
                             home / "home", kRunTimeoutSeconds);
    };
    const CommandResult won = run("");
    const std::string line = SceneLine(won.output);
    const size_t frames = line.rfind(", frames ");
    ASSERT_NE(frames, std::string::npos) << Tail(won.output);
    const std::string frame = line.substr(frames + 9);
    const CommandResult again = run(frame + " summary\n");
    const size_t first = again.output.find("\nscene: ");
    const size_t last = again.output.rfind("\nscene: ");
    ASSERT_NE(first, last) << "the summary and the last line" << Tail(again.output);
    EXPECT_EQ(SceneLine(again.output), line);
    EXPECT_EQ(again.output.substr(last + 1, again.output.find('\n', last + 1) - last - 1), line);
    std::filesystem::remove_all(home);
}

// Colour Code from its desktop file: the last critter, held back, opens the coloured wall for the
// other two and is thrown over it.
TEST(SceneLevelFour, TheTouchSolutionWinsColourCode)
{
    ExpectTouchSolutionWins(4, "Colour Code");
}

// Behind Glass from its desktop file: a critter thrown onto the button, whose bomb shatters the pane.
TEST(SceneLevelFive, TheTouchSolutionWinsBehindGlass)
{
    ExpectTouchSolutionWins(5, "Behind Glass");
}

// Bubble Lift from its phone file: each critter thrown from the far wall into a rising bubble, which
// carries it over the high ledge to the elevator.
TEST(SceneLevelEight, TheTouchSolutionWinsBubbleLift)
{
    ExpectTouchSolutionWins(8, "Bubble Lift");
}

// Live Wires from its desktop file: the three critters thrown from beyond the zapper's beam.
TEST(SceneLevelNine, TheTouchSolutionWinsLiveWires)
{
    ExpectTouchSolutionWins(9, "Live Wires");
}

// Hot Feet from its desktop file: the three critters lobbed over the fire, the drum and the wall.
TEST(SceneLevelSix, TheTouchSolutionWinsHotFeet)
{
    ExpectTouchSolutionWins(6, "Hot Feet");
}

// Short Fuse from its desktop file: the button on the ledge sets off the bomb that opens the wall.
TEST(SceneLevelSeven, TheTouchSolutionWinsShortFuse)
{
    ExpectTouchSolutionWins(7, "Short Fuse");
}

// After the win the level-end panel's Next button starts campaign level 2. The front end's canvases
// are scaled to the screen from their 1280 x 720 layout, so the button's centre lies 150 design pixels
// right of and 160 below the screen's centre at every size: (790, 520) in the script's design pixels,
// also on the small screen of this run.
TEST(ScenePlayer, NextOnTheLevelEndPanelStartsLevelTwo)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vorla-scene01-next-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::string script;
    {
        std::ifstream solution(kSceneSolutionFolder / "01.txt");
        for (std::string line; std::getline(solution, line);)
        {
            if (line.find(" quit") == std::string::npos)
            {
                script += line + "\n";
            }
        }
    }
    ASSERT_FALSE(script.empty());
    script += "900 down 790 520\n902 up 790 520\n1150 quit\n";
    const std::filesystem::path file = home / "next.txt";
    std::ofstream(file) << script;
    const CommandResult next =
        RunGamePlayer(std::string("--headless --size ") + kSceneSize + " --scene --start-level 1 --input-script '" +
                          file.string() + "' '" + GameFolder().string() + "'",
                      home / "home", kRunTimeoutSeconds);
    EXPECT_EQ(next.status, 0) << Tail(next.output);
    EXPECT_EQ(next.output.find("AddressSanitizer"), std::string::npos) << Tail(next.output);
    EXPECT_EQ(SceneLine(next.output).rfind("scene: canvas UI_Ingame, level 2 \"", 0), 0u) << Tail(next.output);
    EXPECT_NE(SceneLine(next.output).find("result playing"), std::string::npos) << Tail(next.output);
    std::filesystem::remove_all(home);
}
} // namespace
