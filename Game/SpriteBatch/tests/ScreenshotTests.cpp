// The custom-level screenshot: captured from the first drawn frame of a level in test once no cover
// transition runs, scaled to 512 rows and written as a JPEG only back in the editor, replacing the
// old file only once the new one is whole.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "SpriteBatchSceneFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using Game::GameState;
using Game::MKMain;
using Game::XNAGame;
using SpriteBatchTesting::SpriteBatchScene;

// A file that cannot be opened comes back as an empty string, not as an error, so a missing
// screenshot and an empty one look the same to the callers. DecodedSize relies on that to answer
// zero for both. Binary mode keeps the JPEG bytes unchanged.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looks at the object the coroutine handed out at its last step, so it tells something only after
// an EnumeratorMoveNext that returned true.
bool Yielded(Managed::Object* routine, Managed::Class* kind)
{
    return Managed::IsInstanceOf(Managed::EnumeratorCurrent(routine), kind);
}

// Each test gets its own temporary folder as the custom-level path, and drives the coroutine by
// hand: one EnumeratorMoveNext stands for one resume, and the game state is changed between
// resumes. No real time passes, so a wait for seconds is over at the next step.
class CustomLevelScreenshot : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        // mkdtemp writes the generated name over the six X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char folder[] = "/tmp/vorla-screenshot-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        // The closing slash is part of the stored path, because FileOf appends the file name to it
        // directly.
        m_Folder = std::string(folder) + "/";
        m_Main->ApplicationCustomPath = Managed::NewString(m_Folder);
        MKMain::Instance = m_Main;
        Game::Transition::IsTransitioning = false;
    }

    void TearDown() override
    {
        // The flag is static and outlives the fixture; left set, it would hold back the capture of
        // whatever runs next.
        Game::Transition::IsTransitioning = false;
        std::filesystem::remove_all(m_Folder);
        SpriteBatchScene::TearDown();
    }

    std::string FileOf(const char* name) { return m_Folder + XNAGame::kScreenshotSeparator + name + ".jpg"; }

    // Runs the coroutine through a test play that starts at once, and back to the editor; false when
    // it did not end there.
    bool SaveAndTest(const char* name)
    {
        // The state is Preview before the first step, so the coroutine finds the test play already
        // running and no step is spent waiting in the editor.
        MKMain::GameState = GameState::Preview;
        Managed::Object* routine = XNAGame::customLevelScreenshot(Managed::NewString(name)).ToObject();
        // Four steps carry the coroutine past the capture and into its wait for the editor. An
        // earlier end means it gave up, and the helper answers false.
        for (int step = 0; step < 4; ++step)
        {
            if (!Managed::EnumeratorMoveNext(routine))
            {
                return false;
            }
        }
        MKMain::GameState = GameState::LevelEditor;
        // Here the meaning turns round: the step after the return to the editor has to be the last
        // one, so a coroutine that still yields is the failure.
        return !Managed::EnumeratorMoveNext(routine);
    }

    // The width and height of the JPEG file at `path`; zero when it does not decode.
    std::pair<int32_t, int32_t> DecodedSize(const std::string& path)
    {
        const std::string bytes = ReadFile(path);
        auto* data = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(
            Managed::NewArray(Managed::ClassOf<uint8_t>(), int32_t(bytes.size())));
        // The bytes go into a managed array because LoadImage takes one; the array is made with
        // exactly the length of the file.
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(data->Elements()));
        // The 2 x 2 size is only a starting value, as LoadImage resizes the texture to the
        // picture. A failed decode returns before the size is read, so 2 x 2 is not mistaken for a
        // result.
        VorlaEngine::Texture2D* decoded = NewTexture(2, 2, "Decoded");
        if (bytes.empty() || !decoded->LoadImage(data))
        {
            return {0, 0};
        }
        return {decoded->get_width(), decoded->get_height()};
    }

    std::string m_Folder;
};

TEST(ScreenshotWidth, FollowsTheScreensAspectAt512Rows)
{
    struct Case
    {
        int32_t width, height, shot;
    };

    // The width is width * 512 / height with the fraction dropped, not rounded: 1024 * 512 / 768
    // is 682.67 and gives 682, 1136 * 512 / 640 is 908.8 and gives 908. 960 x 640 divides evenly
    // to 768.
    for (const Case& c : {Case{1024, 768, 682}, Case{1920, 1080, 910}, Case{960, 640, 768}, Case{1136, 640, 908}})
    {
        EXPECT_EQ(XNAGame::ScreenshotWidth(c.width, c.height), c.shot) << c.width << " x " << c.height;
    }
}

TEST_F(CustomLevelScreenshot, CapturesInPreviewOnceNoTransitionRunsAndWritesOnlyBackInTheEditor)
{
    Managed::Class* endOfFrame = Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>();
    Managed::Class* seconds = Managed::ClassOf<VorlaEngine::WaitForSeconds>();
    MKMain::GameState = GameState::LevelEditor;
    // Creating the routine runs none of the steps checked below; each of them happens inside a
    // later EnumeratorMoveNext.
    Managed::Object* routine = XNAGame::customLevelScreenshot(Managed::NewString("Swamp Run")).ToObject();

    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    EXPECT_TRUE(Yielded(routine, endOfFrame));
    // The level is in test but the cover still runs, so only one of the two conditions for the
    // capture holds and the routine must keep waiting by frames.
    MKMain::GameState = GameState::Preview;
    Game::Transition::IsTransitioning = true;
    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    EXPECT_TRUE(Yielded(routine, endOfFrame)) << "still waiting while the cover runs";

    Game::Transition::IsTransitioning = false;
    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    EXPECT_TRUE(Yielded(routine, seconds)) << "a quarter second for the level to be drawn";
    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    EXPECT_TRUE(Yielded(routine, endOfFrame));
    // Emptied right before the capturing step, so a readback found afterwards can only come from
    // that step and not from an earlier frame.
    m_Device.ClearCallLog();

    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    EXPECT_TRUE(Yielded(routine, seconds)) << "waits for the editor once a second";
    const std::vector<std::string> calls = m_Device.GetCallLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ReadbackTexture 0 0 1280 720 0 0"), calls.end())
        << "the whole frame was read back";
    // One more resume while still in Preview shows that the wait for the editor repeats instead of
    // writing after a single second.
    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    EXPECT_FALSE(std::filesystem::exists(FileOf("Swamp Run"))) << "nothing is written during the test play";

    MKMain::GameState = GameState::LevelEditor;
    EXPECT_FALSE(Managed::EnumeratorMoveNext(routine)) << "written and done in the same frame";
    // The integer division gives 1280 * 512 / 720 = 910, the same width as for a 1920 x 1080
    // screen of equal aspect.
    EXPECT_EQ(DecodedSize(FileOf("Swamp Run")), std::make_pair(1280 * 512 / 720, 512));
}

TEST_F(CustomLevelScreenshot, TheJpegDecodesAtTheScreenshotSizeOfEachScreen)
{
    struct Case
    {
        int32_t width, height, shot;
    };

    for (const Case& c : {Case{1024, 768, 682}, Case{1920, 1080, 910}, Case{960, 640, 768}, Case{1136, 640, 908}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SpriteBatchTesting::g_ScreenWidth = c.width;
        SpriteBatchTesting::g_ScreenHeight = c.height;
        // Every case writes to the same name. The four widths all differ, so a file left from the
        // case before would fail the size check below.
        ASSERT_TRUE(SaveAndTest("Sizes"));
        EXPECT_EQ(DecodedSize(FileOf("Sizes")), std::make_pair(c.shot, 512));
    }
}

TEST_F(CustomLevelScreenshot, ANewShotReplacesTheOldAndAFailedWriteKeepsIt)
{
    SpriteBatchTesting::g_ScreenWidth = 960;
    SpriteBatchTesting::g_ScreenHeight = 640;
    // The first shot is 768 wide and the second 682, so the decoded width alone tells which of the
    // two is in the file.
    ASSERT_TRUE(SaveAndTest("Mine"));
    SpriteBatchTesting::g_ScreenWidth = 1024;
    SpriteBatchTesting::g_ScreenHeight = 768;
    ASSERT_TRUE(SaveAndTest("Mine"));
    EXPECT_EQ(DecodedSize(FileOf("Mine")), std::make_pair(682, 512)) << "the second save and test replaced it";

    // A folder where the new bytes would be written makes the write fail.
    const std::string old = ReadFile(FileOf("Mine"));
    const std::string writing = FileOf("Mine") + Game::StorageNames::kWritingSuffix;
    // The inner folder matters: a directory that is not empty can neither be opened as a file for
    // writing nor be cleared away by a plain remove.
    std::filesystem::create_directories(writing + "/blocked");
    SpriteBatchTesting::g_ScreenWidth = 1920;
    SpriteBatchTesting::g_ScreenHeight = 1080;
    // SaveAndTest still has to answer true, since a failed write is reported and the coroutine
    // ends normally. The ASSERT inside the lambda leaves only the lambda, so the checks below run
    // in either case.
    const std::string reports = CaptureReports([&] { ASSERT_TRUE(SaveAndTest("Mine")); });
    EXPECT_NE(reports.find("\"Mine\" could not be written"), std::string::npos) << reports;
    // The comparison is byte for byte, which also catches an old file that was cut short or partly
    // overwritten but still decodes.
    EXPECT_EQ(ReadFile(FileOf("Mine")), old) << "the old screenshot is still whole";
}

TEST_F(CustomLevelScreenshot, ANameTheLevelRuleRefusesWritesNothing)
{
    // Covers a climb out of the folder, an empty name, a separator inside the name and the bare
    // parent folder. In each case the coroutine runs to its end and only the report tells of the
    // refusal.
    for (const char* name : {"../x", "", "a/b", ".."})
    {
        SCOPED_TRACE(name);
        const std::string reports = CaptureReports([&] { ASSERT_TRUE(SaveAndTest(name)); });
        EXPECT_NE(reports.find("does not name a screenshot file"), std::string::npos) << reports;
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder));
    // m_Folder ends in a slash, so the first parent_path only drops that slash and the second
    // reaches /tmp. The path looked for is therefore /tmp/_x.jpg, outside the folder checked
    // above.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_Folder).parent_path().parent_path() / "_x.jpg"));
}

TEST_F(CustomLevelScreenshot, StartingWithoutTheGameBehaviourReports)
{
    // Unlike the other tests, which step the coroutine themselves, this one goes through the call
    // that starts it and takes away the instance that call needs.
    XNAGame::Instance = nullptr;
    const std::string reports = CaptureReports([] { XNAGame::CustomLevelScreenshot(Managed::NewString("Mine")); });
    EXPECT_NE(reports.find("XNAGame"), std::string::npos);
}
} // namespace
