// Damaged copies of a built data folder, run through the real commands (the headless player and
// the dumper) as a user would: a damaged file is refused with a reason, never hangs or crashes, and
// the folder on disk is left as it was.
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void SetBigEndianWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
    }
}

uint32_t BigEndianWord(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Every file under the folder with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
        {
            files[fs::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path());
        }
    }
    return files;
}

// A fresh player bundle (its data in "Data") per test.
class DamagedDataFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        bundle = fs::temp_directory_path() /
                 (std::string("vorla-damaged-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(bundle);
        ASSERT_TRUE(BuildDataFolder((bundle / "Data").c_str()));
        mainData = bundle / "Data" / kMainDataFileName;
    }

    void TearDown() override { fs::remove_all(bundle); }

    fs::path bundle;
    fs::path mainData;
};

TEST_F(DamagedDataFolder, ExtremeStoredTimeSettingsBootAndRunFiveFrames)
{
    // The time manager's three stored floats, overwritten in place.
    std::vector<uint8_t> bytes = ReadFileBytes(mainData);
    SerializedFilePtr file(new SerializedFile());
    ASSERT_TRUE(file->InitWithReader(std::make_unique<MemoryCacherRead>(bytes, 256, "mainData"), nullptr, 0));
    const SerializedFile::ObjectInfo* info = file->FindObject(MainDataLocalID(TimeManager::kManagerSlot));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->classID, TimeManager::kClassID);
    ASSERT_GE(info->byteSize, 12);
    const float stored[3] = {1e-38f, 6e28f, 1.7e25f};
    std::memcpy(bytes.data() + info->byteStart, stored, sizeof(stored));
    WriteBytes(mainData, bytes);

    const CommandResult run = RunTool("VORLA_PLAYER", "--frames 5 --headless '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("vorla-player: 5 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The stored time settings were out of range and are bounded: time scale 100"),
              std::string::npos)
        << run.output;
}

TEST_F(DamagedDataFolder, DataOffsetInsideTheMetadataIsRefusedAndTheFolderIsKept)
{
    std::vector<uint8_t> bytes = ReadFileBytes(mainData);
    const uint32_t metadataEnd = 20 + BigEndianWord(bytes, 0);
    SetBigEndianWord(bytes, 12, metadataEnd - 64);
    WriteBytes(mainData, bytes);
    const auto before = Snapshot(bundle);

    const CommandResult run = RunTool("VORLA_PLAYER", "--frames 5 --headless '" + bundle.string() + "'");
    // The failed start-up's own status: a sanitizer's report on the way out would change it.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Fatal error while reading file. Header is invalid!"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("inside the header or metadata"), std::string::npos) << run.output;
    EXPECT_TRUE(Snapshot(bundle) == before) << "the player changed the data folder";
}

// The undamaged folder, played headless at 64 x 64 with a capture request: the first presented frame
// is read back from the real device and written as an RGB PNG of that size.
TEST_F(DamagedDataFolder, UndamagedFolderCapturesItsFirstPresentedFrame)
{
    const fs::path shot = bundle / "first-frame.png";
    const CommandResult run = RunTool("VORLA_PLAYER", "--frames 3 --headless --size 64x64 --capture-first-frame '" +
                                                          shot.string() + "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("vorla-player: 3 frames"), std::string::npos) << run.output;
    const std::vector<uint8_t> png = ReadFileBytes(shot);
    ASSERT_GE(png.size(), 26u) << run.output;
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(BigEndianWord(png, 16), 64u);
    EXPECT_EQ(BigEndianWord(png, 20), 64u);
    EXPECT_EQ(png[24], 8); // bits per channel
    EXPECT_EQ(png[25], 2); // colour type RGB

    const CommandResult badSize = RunTool("VORLA_PLAYER", "--size 64by64 '" + bundle.string() + "'");
    EXPECT_EQ(badSize.status, 2) << badSize.output;
}

// A scripted session: its captures and quit run at their frames; a malformed script, and flags the
// folder or the command line cannot honour, are refused before any frame runs.
TEST_F(DamagedDataFolder, InputScriptRunsAtItsFramesAndBadSessionsAreRefusedFirst)
{
    const fs::path script = bundle / "session.txt";
    const fs::path shot = bundle / "frame-two.png";
    std::ofstream(script) << "# two frames, a capture and a quit\n"
                          << "1 down 640 360\n2 capture " << shot.string() << "\n2 up 640 360\n3 quit\n";
    const CommandResult run = RunTool("VORLA_PLAYER", "--headless --size 64x64 --seed 7 --input-script '" +
                                                          script.string() + "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("vorla-player: 3 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("quit by the input script"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("game:"), std::string::npos) << "the sample scene is no game";
    const std::vector<uint8_t> png = ReadFileBytes(shot);
    ASSERT_GE(png.size(), 8u) << run.output;
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

    // Without a frame count, a script that runs past the default 600 frames is played to its end.
    const fs::path longer = bundle / "longer.txt";
    std::ofstream(longer) << "650 key escape\n";
    const CommandResult played = RunTool("VORLA_PLAYER", "--headless --size 64x64 --input-script '" + longer.string() +
                                                             "' '" + bundle.string() + "'");
    EXPECT_NE(played.output.find("vorla-player: 650 frames"), std::string::npos) << played.output;

    const fs::path bad = bundle / "bad.txt";
    std::ofstream(bad) << "1 down 10 10\n# fine\n3 wiggle\n";

    struct Case
    {
        std::string arguments;
        const char* says;
    };

    const Case cases[] = {
        {"--input-script '" + bad.string() + "'", "line 3: \"wiggle\" is not a verb"},
        {"--input-script '" + (bundle / "missing.txt").string() + "'", "cannot be read"},
        {"--start-level 0", "--start-level needs a level number from 1"},
        {"--start-level 2", "needs a game data folder"},
        {"--seed -1", "--seed needs a number"},
        {"--seed 4294967296", "--seed needs a number"},
        {"--quality -1", "--quality needs a quality level from 0"},
        {"--quality good", "--quality needs a quality level from 0"},
        {"--then-level 0 '" + bad.string() + "'", "--then-level needs a level number from 1 and a script"},
        {"--then-level 2 '" + bad.string() + "'", "line 3: \"wiggle\" is not a verb"},
        {"--then-level 2 '" + (bundle / "missing.txt").string() + "'", "cannot be read"},
        {"--until-result --then-level 2 '" + longer.string() + "'",
         "--then-level needs --start-level and --until-result"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CommandResult refused =
            RunTool("VORLA_PLAYER", "--headless --size 64x64 " + c.arguments + " '" + bundle.string() + "'");
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_NE(refused.output.find(c.says), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find(" frames, "), std::string::npos) << "no frame ran";
    }
}

// The player's writable files (preferences, the game's progress, options and custom levels) live in
// the user's data home, never in the data folder it plays: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share.
TEST_F(DamagedDataFolder, WritableFilesGoToTheUsersDataHomeAndTheFolderIsKept)
{
    struct Case
    {
        const char* what;
        std::string dataHome;
        fs::path expected;
    };

    const fs::path home = bundle.string() + "-home";
    const Case cases[] = {
        {"absolute data home", (home / "data").string(), home / "data" / "vorla3d"},
        {"relative data home is ignored", "relative/data", home / ".local" / "share" / "vorla3d"},
    };
    const auto before = Snapshot(bundle);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        const CommandResult run =
            RunTool("VORLA_PLAYER", "--frames 3 --headless --size 64x64 '" + bundle.string() + "'",
                    {{"HOME", home.string()}, {"XDG_DATA_HOME", c.dataHome}});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::is_directory(c.expected)) << run.output;
        EXPECT_TRUE(Snapshot(bundle) == before) << "the player wrote into the folder it plays";
    }
    fs::remove_all(home);
}

TEST_F(DamagedDataFolder, DumperNamesEachClassAndSaysWhyItRefusesAFile)
{
    const CommandResult good = RunTool("VORLA_DUMP", "--no-data '" + mainData.string() + "'");
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("type 5 (TimeManager)"), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("class 5 (TimeManager)"), std::string::npos) << good.output;
    EXPECT_EQ(good.output.find(" ()"), std::string::npos) << good.output;

    std::vector<uint8_t> bytes = ReadFileBytes(mainData);
    SetBigEndianWord(bytes, 8, 16);
    const fs::path newer = bundle / "version16";
    WriteBytes(newer, bytes);
    const CommandResult refused = RunTool("VORLA_DUMP", "'" + newer.string() + "'");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("not a readable serialized file: format version 16 is out of range"),
              std::string::npos)
        << refused.output;
}
} // namespace
