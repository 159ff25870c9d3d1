// The first scene the data builder writes: read back through the persistent manager, and played by
// the real player on Mesa, whose first presented frame is captured as a PNG.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/SharedGameFolder.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureImageDecoding.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/FirstSceneBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
struct FirstSceneTexel
{
    int x;
    int y; // counted from the top
    int r;
    int g;
    int b;
};

// The screen points the first frame is checked at, in the image's top-down rows: the background at
// the four corners, and the sprite's quadrants (it covers the middle 32 x 32 pixels of 64 x 64).
constexpr FirstSceneTexel kFirstFrameTexels[] = {
    {2, 2, 51, 102, 153}, {61, 2, 51, 102, 153}, {2, 61, 51, 102, 153}, {61, 61, 51, 102, 153},
    {24, 24, 255, 0, 0},  {40, 24, 0, 255, 0},   {24, 40, 0, 0, 255},   {40, 40, 255, 255, 255},
};

int FirstSceneByte(float channel)
{
    return int(std::lround(channel * 255.0f));
}
} // namespace

TEST(FirstScene, LoadsWithTheMainCameraAndTheQuadrantSprite)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-first-scene";
    std::filesystem::remove_all(folder);
    {
        FirstSceneContent content;
        ASSERT_TRUE(MakeFirstSceneContent(content));
        ASSERT_TRUE(BuildDataFolder(folder.c_str(), nullptr, &content.scene));
    }

    LoadBuiltFirstScene(folder);

    std::vector<Object*> cameras;
    FindObjectsOfClass(Camera::kClassID, &cameras, false);
    ASSERT_EQ(cameras.size(), 1u);
    auto& camera = static_cast<Camera&>(*cameras[0]);
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetOrthographicSize(), 2.0f);
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    const ColorRGBAf background = camera.GetBackgroundColor();
    EXPECT_EQ(FirstSceneByte(background.r), 51);
    EXPECT_EQ(FirstSceneByte(background.g), 102);
    EXPECT_EQ(FirstSceneByte(background.b), 153);
    EXPECT_EQ(background.a, 1.0f);
    Vorla::GameObject* cameraObject = camera.GetGameObjectPtr();
    ASSERT_NE(cameraObject, nullptr);
    EXPECT_EQ(cameraObject->GetTag(), TagManager::kMainCameraTag);
    const Vector3f position = static_cast<Transform*>(cameraObject->GetTransform())->GetPosition();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, -10.0f);

    std::vector<Object*> renderers;
    FindObjectsOfClass(SpriteRenderer::kClassID, &renderers, false);
    ASSERT_EQ(renderers.size(), 1u);
    auto& renderer = static_cast<SpriteRenderer&>(*renderers[0]);
    // The default material, named in the default resources by its fixed local id.
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterialReference(0).GetInstanceID(),
              GetPersistentManager().GetInstanceIDForPathAndLocalID(kDefaultResourcesPath, 10754));
    Sprite* sprite = renderer.GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetPixelsToUnits(), 32.0f);
    const AABB bounds = sprite->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 1.0f);
    Texture2D* texture = sprite->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 64);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    // Texture rows count from the bottom: the top-left quadrant is red.
    for (const FirstSceneTexel& texel :
         {FirstSceneTexel{8, 8, 0, 0, 255}, {56, 8, 255, 255, 255}, {8, 56, 255, 0, 0}, {56, 56, 0, 255, 0}})
    {
        SCOPED_TRACE(testing::Message() << texel.x << ", " << texel.y);
        const ColorRGBAf color = texture->GetPixel(0, texel.x, texel.y);
        EXPECT_EQ(FirstSceneByte(color.r), texel.r);
        EXPECT_EQ(FirstSceneByte(color.g), texel.g);
        EXPECT_EQ(FirstSceneByte(color.b), texel.b);
        EXPECT_EQ(FirstSceneByte(color.a), 255);
    }

    for (Object* object : {static_cast<Object*>(cameraObject), static_cast<Object*>(renderer.GetGameObjectPtr())})
    {
        DestroyObjectChecked(object, false);
    }
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
    RemovePersistentLoadingBackend();
    DeleteAllManagers();
    // The default sprite material and its shader came with the scene.
    DeleteObjectsLoadedFrom({kMainDataFileName, kFirstSharedAssetsFileName, kDefaultResourcesPath});
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

// The data builder's folder played headless at 64 x 64 through OpenGL ES 3 on Mesa: the first
// presented frame shows the background and the sprite's four quadrants, exact within 1 per channel.
TEST(FirstScene, PlayedHeadlessItsFirstFrameShowsTheSpriteOverTheBackground)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-first-frame-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--quiet '" + (bundle / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;

    const std::filesystem::path shot = bundle / "first-frame.png";
    const CommandResult run = RunTool("VORLA_PLAYER", "--frames 3 --headless --size 64x64 --capture-first-frame '" +
                                                          shot.string() + "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("vorla-player: 3 frames"), std::string::npos) << run.output;
    const std::vector<uint8_t> png = ReadFileBytes(shot);
    ASSERT_GE(png.size(), 26u) << run.output;
    EXPECT_EQ(png[25], 2) << "an RGB image";

    auto* image = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_NE(image, nullptr);
    uint8_t* unused = nullptr;
    ASSERT_TRUE(DecodePNG(*image, png.data(), png.size(), false, unused));
    ASSERT_EQ(image->GetDataWidth(), 64);
    ASSERT_EQ(image->GetDataHeight(), 64);
    for (const FirstSceneTexel& texel : kFirstFrameTexels)
    {
        SCOPED_TRACE(testing::Message() << "(" << texel.x << ", " << texel.y << ")");
        // The decoder puts the file's top row last.
        const ColorRGBAf color = image->GetPixel(0, texel.x, 63 - texel.y);
        EXPECT_NEAR(FirstSceneByte(color.r), texel.r, 1);
        EXPECT_NEAR(FirstSceneByte(color.g), texel.g, 1);
        EXPECT_NEAR(FirstSceneByte(color.b), texel.b, 1);
    }
    DeleteObjectNow(image);
    std::filesystem::remove_all(bundle);
}

// The engine's own switches are read by the engine, never taken for the bundle: with a bundle the
// run plays its frames, without one the player refuses, naming the missing bundle.
TEST(FirstScene, ThePlayerPassesOverTheEnginesSwitches)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-engine-switches-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--quiet '" + (bundle / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;

    struct Case
    {
        std::string arguments;
        int status;
        const char* printed;
    };

    const std::string quoted = "'" + bundle.string() + "'";
    const Case cases[] = {
        {"--frames 2 --headless --size 64x64 -batchmode " + quoted, 0, "vorla-player: 2 frames"},
        {"-AUTOMATED --frames 2 -runUnitTests --headless --size 64x64 " + quoted, 0, "vorla-player: 2 frames"},
        {"--headless -BATCHMODE", 2, "vorla-player: missing BUNDLE (see --help)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = RunTool("VORLA_PLAYER", c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(bundle);
}

namespace
{
// The game's folder played headless: the bootstrap scene starts the game, whose start-up runs its
// load states to Ready and switches to the main menu within 600 frames of 1/60 s, and the first
// frame is written.
TEST(GameFolder, PlayedHeadlessItsStartUpReachesTheMainMenu)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-game-folder-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    if (!TestGameFolder::LinkSharedData(bundle / "Data"))
    {
        const CommandResult built = RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (bundle / "Data").string() + "'");
        ASSERT_EQ(built.status, 0) << built.output;
    }

    const std::filesystem::path shot = bundle / "first-frame.png";
    const CommandResult run = RunGamePlayer("--frames 600 --headless --size 128x72 --capture-first-frame '" +
                                            shot.string() + "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_EQ(run.output.find("names no game font"), std::string::npos) << "the stored scene names the font";
    // The campaign's names and its level list come from the folder's script resources.
    for (const char* line : {"MKMain: load state BriefPause", "MKMain: load state Ready", "MKMain: game state MainMenu",
                             "vorla-player: 600 frames", "Campaign: 12 levels", "MKMain: bulk load campaign list done"})
    {
        EXPECT_NE(run.output.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(run.output.find("MKMain: no campaign list"), std::string::npos);
    // The game's first frames are black while its first logo fades in; the capture is the first
    // frame that shows something.
    const std::vector<uint32_t> first = ReadCapture(shot);
    ASSERT_EQ(first.size(), size_t(128 * 72));
    const auto brightest = std::max_element(first.begin(), first.end(),
                                            [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) < (b & 0xFFFFFF); });
    EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 8u) << "about one flat colour";
    EXPECT_GT(*brightest >> 16 & 0xFF, 96u) << "all but black";
    // The game's line follows the frame summary.
    const size_t summary = run.output.find("vorla-player: 600 frames");
    EXPECT_NE(
        run.output.find("\ngame: state MainMenu, level 0 \"\", saved 0, lost 0, result playing, frames 600", summary),
        std::string::npos)
        << run.output.substr(summary == std::string::npos ? 0 : summary);

    // A scripted session is deterministic: the same script and seed give the same line and the same
    // captured pixels, run after run, also when the loading and unpacking threads are slowed down by
    // 20 ms a piece of work (the second run): frame 130 shows the main menu that start-up's loads
    // lead to. Each run starts from no saved data, in a data home of its own.
    const std::filesystem::path script = bundle / "session.txt";
    std::ofstream(script) << "3 key escape\n4 keyup escape\n20 down 640 360\n22 move 600 380\n24 up 600 380\n"
                          << "40 capture " << (bundle / "frame-40.png").string() << "\n130 capture "
                          << (bundle / "frame-130.png").string() << "\n131 quit\n";
    std::string lines[2];
    std::vector<uint8_t> pictures[2][2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "normal run" : "slowed run");
        std::vector<std::pair<std::string, std::string>> environment;
        if (i == 1)
        {
            environment.emplace_back("VORLA_SLOW_BACKGROUND_WORK_MS", "20");
        }
        const CommandResult session = RunGamePlayer("--headless --size 128x72 --seed 9 --input-script '" +
                                                        script.string() + "' '" + bundle.string() + "'",
                                                    bundle / ("home-" + std::to_string(i)), 300, environment);
        EXPECT_EQ(session.status, 0) << session.output.substr(0, 4000);
        const size_t at = session.output.find("\ngame: ");
        ASSERT_NE(at, std::string::npos) << session.output.substr(0, 4000);
        lines[i] = session.output.substr(at + 1, session.output.find('\n', at + 1) - at - 1);
        for (int k = 0; k < 2; ++k)
        {
            const std::filesystem::path picture = bundle / (k == 0 ? "frame-40.png" : "frame-130.png");
            pictures[i][k] = ReadFileBytes(picture);
            std::filesystem::remove(picture);
        }
    }
    EXPECT_EQ(lines[0], "game: state MainMenu, level 0 \"\", saved 0, lost 0, result playing, frames 131");
    EXPECT_EQ(lines[0], lines[1]);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k == 0 ? "frame 40" : "frame 130");
        EXPECT_GE(pictures[0][k].size(), 26u);
        EXPECT_TRUE(pictures[0][k] == pictures[1][k]) << "the same session drew different pixels";
    }
    EXPECT_FALSE(pictures[0][0] == pictures[0][1]) << "the main menu looks like the logos";
    std::filesystem::remove_all(bundle);
}

// The game's folder carries the campaign: --start-level puts the numbered level into play through the
// shell's level switch, and a number past the campaign's end is refused with status 2 after the frame,
// the shell taken down in order.
TEST(GameFolder, StartLevelPutsTheCampaignLevelIntoPlay)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-game-start-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    if (!TestGameFolder::LinkSharedData(bundle / "Data"))
    {
        const CommandResult built = RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (bundle / "Data").string() + "'");
        ASSERT_EQ(built.status, 0) << built.output;
    }

    // Entering a level saves the progress: it goes to the test's own data homes.
    int runs = 0;
    const auto play = [&](const std::string& arguments, const char* slowMilliseconds = nullptr)
    {
        // Each run starts from no saved progress.
        std::vector<std::pair<std::string, std::string>> environment;
        if (slowMilliseconds != nullptr)
        {
            environment.emplace_back("VORLA_SLOW_BACKGROUND_WORK_MS", slowMilliseconds);
        }
        return RunGamePlayer(arguments + " '" + bundle.string() + "'", bundle / ("home-" + std::to_string(++runs)), 300,
                             environment);
    };
    const auto gameLine = [](const CommandResult& run)
    {
        const size_t at = run.output.find("\ngame: ");
        return at == std::string::npos ? run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0)
                                       : run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
    };

    // Loading takes no stepped time, so the level is in play at the end of the same frame however
    // busy the machine is and however slowly the loading and unpacking threads run.
    struct Case
    {
        const char* frames;
        const char* slowMilliseconds;
        const char* line;
    };

    const Case cases[] = {
        {"188", nullptr, "game: state MainMenu, level 0 \"\", saved 0, lost 0, result playing, frames 188"},
        {"189", nullptr, "game: state Ingame, level 1 \"First Flicks\", saved 0, lost 0, result playing, frames 189"},
        {"189", "20", "game: state Ingame, level 1 \"First Flicks\", saved 0, lost 0, result playing, frames 189"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, slowed by "
                                        << (c.slowMilliseconds ? c.slowMilliseconds : "0"));
        const CommandResult run =
            play(std::string("--frames ") + c.frames + " --headless --size 128x72 --start-level 1", c.slowMilliseconds);
        EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
        EXPECT_EQ(gameLine(run), c.line);
        EXPECT_EQ(run.output.find("Content: no asset named"), std::string::npos) << "start-up finds its art and song";
    }

    // The first frames drawn in play cut the critter gibs out of the critter sheets, the loading
    // critter's among them: all at their full size since start-up.
    const CommandResult drawn = play("--frames 200 --headless --size 128x72 --start-level 1");
    EXPECT_EQ(drawn.status, 0) << drawn.output.substr(0, 4000);
    EXPECT_NE(drawn.output.find("MKMain: cutting from \"loadingcritter\""), std::string::npos);
    EXPECT_EQ(drawn.output.find("does not lie inside"), std::string::npos);

    const CommandResult refused = play("--frames 400 --headless --size 128x72 --start-level 13");
    EXPECT_EQ(refused.status, 2) << refused.output.substr(0, 4000);
    EXPECT_NE(refused.output.find("--start-level 13: the campaign has 12 levels"), std::string::npos);
    EXPECT_EQ(refused.output.find("AddressSanitizer"), std::string::npos);
    std::filesystem::remove_all(bundle);
}
} // namespace
