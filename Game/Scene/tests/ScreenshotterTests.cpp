// The screenshot component on the recording device: the picture's size from the camera's aspect,
// the file written inside the persistent-data folder through a temporary file and renamed into
// place, refused paths, failed writes that keep the previous picture, and the previous picture's
// texture destroyed at the next capture.
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/ScreenshotFiles.h"
#include "Game/Scene/Camera/Screenshotter.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using Game::Scene::Screenshotter;
namespace fs = std::filesystem;

// Drives the screenshot component by hand in the image-effects scene and judges it by its log text
// and by what lies on disk afterwards. SetUp fixes the screen at 1136 x 640 and adds the component
// switched off; Capture then arms it with TakeScreenshot, calls its render hook and returns the
// log. The helpers read the result back as raw bytes, as a decoded size or as a folder listing.
// The window rectangle and screen size are shared with the rest of the program, so they are saved
// before the change and put back in TearDown.
class SceneScreenshots : public SceneImageEffects
{
protected:
    void SetUp() override
    {
        SceneImageEffects::SetUp();
        m_WindowRect = GetRenderManager().GetWindowRect();
        m_ScreenWidth = g_ScreenWidth;
        m_ScreenHeight = g_ScreenHeight;
        // Aspect 1.775.
        g_ScreenWidth = 1136;
        g_ScreenHeight = 640;
        // The render manager keeps its own rectangle beside the screen globals, so both get the
        // same size.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1136.0f, 640.0f));
        m_Root = Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath());
        // The tests also write here directly, and a file stream does not create folders. An
        // existing folder is no error.
        fs::create_directories(m_Root);
        Vorla::GameObject& object = CreateGameObjectWithComponents("Shots", "Transform", "Camera", nullptr);
        m_Shots = AddScript<Screenshotter>(object);
        // Starting switched off lets Capture see that TakeScreenshot is what switches the
        // component on.
        m_Shots->set_enabled(false);
    }

    void TearDown() override
    {
        GetRenderManager().SetWindowRect(m_WindowRect);
        g_ScreenWidth = m_ScreenWidth;
        g_ScreenHeight = m_ScreenHeight;
        SceneImageEffects::TearDown();
    }

    // Arms and runs one capture; the log it printed.
    std::string Capture(const std::string& path, int32_t width)
    {
        m_Shots->TakeScreenshot(Managed::NewString(path), width);
        EXPECT_TRUE(m_Shots->get_enabled()) << "armed";
        // The hook is called directly instead of through a rendered frame, so the capture has run
        // by the time the log is returned.
        const std::string log = CaptureReports([&] { m_Shots->OnRenderImage(Target(1136, 640), nullptr); });
        EXPECT_FALSE(m_Shots->get_enabled()) << "one shot";
        return log;
    }

    // A missing file gives an empty vector, because the iterator of a failed stream equals the end
    // iterator at once. Binary mode keeps line-end translation from changing the picture's bytes.
    static std::vector<char> Bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Width and height of a PNG file as our reader decodes it, or 0 x 0.
    static std::pair<int32_t, int32_t> Decoded(const fs::path& file)
    {
        const std::vector<char> bytes = Bytes(file);
        auto* data = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(
            Managed::NewArray(Managed::ClassOf<uint8_t>(), int32_t(bytes.size())));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(data->Elements()));
        VorlaEngine::Texture2D* texture = NewScript<VorlaEngine::Texture2D>();
        // The 2 x 2 size is only a start: a successful LoadImage gives the texture the picture's
        // size, which is read below.
        VorlaEngine::Texture2D::Construct(texture, 2, 2);
        if (!texture->LoadImage(data))
        {
            return {0, 0};
        }
        return {texture->get_width(), texture->get_height()};
    }

    // Every file under `folder`, recursively.
    static std::vector<std::string> FilesUnder(const fs::path& folder)
    {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            files.push_back(entry.path().string());
        }
        // Directory iteration has no fixed order, so two listings can only be compared once
        // sorted. The iterator yields folders too, so a stray folder would also show up as a
        // difference.
        std::sort(files.begin(), files.end());
        return files;
    }

    Screenshotter* m_Shots = nullptr;
    std::string m_Root;
    Rectf m_WindowRect;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
};

TEST_F(SceneScreenshots, APictureAtTheRequestedWidthReplacesTheFileAndItsTexture)
{
    const fs::path file = fs::path(m_Root) / "shot.png";
    // The old content is made far larger than the picture should be, so the size check below can
    // tell replacing from appending. The unnamed stream closes at the end of the statement, before
    // the capture touches the file.
    std::ofstream(file) << std::string(100000, 'x');
    const std::string log = Capture(file.string(), 256);
    EXPECT_NE(log.find(Game::Scene::CameraNames::kScreenshotWrittenLog), std::string::npos) << log;
    EXPECT_EQ(m_Shots->PixelsHigh, 144) << "256 / 1.775, truncated";
    EXPECT_EQ(Decoded(file), (std::pair<int32_t, int32_t>{256, 144}));
    EXPECT_LT(fs::file_size(file), 100000u) << "replaced, not appended to";
    EXPECT_FALSE(fs::exists(Game::Scene::ScreenshotTemporaryPath(file.string())));
    // Kept so that the second capture can be checked for destroying it. The pointer stays non-null
    // after that; op_Implicit tells whether the engine object still exists.
    VorlaEngine::Texture2D* first = m_Shots->ScreenshotTex;
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(first));

    // Two requests before the next render: one picture, for the second path and width.
    m_Shots->TakeScreenshot(Managed::NewString((fs::path(m_Root) / "never.png").string().c_str()), 64);
    // The height follows from the same aspect: 128 / 1.775 is 72.1, truncated to 72.
    Capture("second.png", 128);
    EXPECT_FALSE(fs::exists(fs::path(m_Root) / "never.png"));
    EXPECT_EQ(Decoded(fs::path(m_Root) / "second.png"), (std::pair<int32_t, int32_t>{128, 72}))
        << "a relative name lies in the persistent-data folder";
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(first)) << "the previous picture's texture is destroyed";
}

TEST_F(SceneScreenshots, PathsOutsideThePersistentDataFolderAreRefusedAndNothingIsWritten)
{
    // The listing starts one level above the data folder, so a file written beside that folder
    // would show.
    const fs::path outside = fs::path(m_Root).parent_path();
    const std::vector<std::string> before = FilesUnder(outside);
    // The fourth path has no separator, so it names a neighbour whose path merely begins with the
    // folder's text; a plain prefix comparison would let it in. The fifth is the folder itself.
    // The last holds a zero character, and its length of 17 is given because the string would
    // otherwise end at "a.png".
    const std::string cases[] = {"../x.png",
                                 (fs::path(m_Root) / ".." / "x.png").string(),
                                 (fs::temp_directory_path() / "x.png").string(),
                                 m_Root + "x.png",
                                 m_Root,
                                 "",
                                 std::string("a.png\0../../x.png", 17)};
    for (const std::string& path : cases)
    {
        SCOPED_TRACE(path);
        const std::string log = Capture(path, 64);
        EXPECT_NE(log.find(Game::Scene::CameraNames::kScreenshotFailedLog), std::string::npos) << log;
        EXPECT_EQ(FilesUnder(outside), before);
    }
    // The name is acceptable here, so the width, one above the limit, is the only ground for
    // refusal.
    EXPECT_NE(
        Capture("wide.png", Screenshotter::kMaxPixelsWide + 1).find(Game::Scene::CameraNames::kScreenshotFailedLog),
        std::string::npos)
        << "too wide to make";
    EXPECT_NE(Capture("none.png", 0).find(Game::Scene::CameraNames::kScreenshotFailedLog), std::string::npos);
}

TEST_F(SceneScreenshots, AFailedWriteKeepsThePreviousPictureAndLeavesNoTemporaryFile)
{
    const fs::path file = fs::path(m_Root) / "kept.png";
    Capture(file.string(), 64);
    const std::vector<char> previous = Bytes(file);
    // Bytes returns nothing for a missing file, so without this check two missing files would pass
    // as an unchanged picture.
    ASSERT_FALSE(previous.empty());
    // A folder where the temporary file would go makes the write fail.
    fs::create_directories(Game::Scene::ScreenshotTemporaryPath(file.string()));
    // The width differs from the first capture's 64, so a write that did go through would change
    // the bytes.
    const std::string log = Capture(file.string(), 128);
    EXPECT_NE(log.find(Game::Scene::CameraNames::kScreenshotFailedLog), std::string::npos) << log;
    EXPECT_EQ(Bytes(file), previous);
    fs::remove(Game::Scene::ScreenshotTemporaryPath(file.string()));

    const fs::path missingFolder = fs::path(m_Root) / "missing" / "shot.png";
    EXPECT_NE(Capture(missingFolder.string(), 64).find(Game::Scene::CameraNames::kScreenshotFailedLog),
              std::string::npos);
    // The missing folder must not be created on the way to the failure.
    EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
}
} // namespace
