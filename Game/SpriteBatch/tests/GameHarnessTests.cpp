// The game's harness itself: the booted data folder, the draw log of the shared batch, scripted
// input reaching the engine's input, frame digests that repeat when a scripted session runs again,
// and what one test leaves the next: the engine's event lists as they were and the folder's assets
// loadable under their ids.
#include "Game/SpriteBatch/Drawing/DrawLog.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/ThreadPool.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/Font.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Game::DrawRecord;
using Game::MKMain;

class HarnessTest : public GameTesting::GameHarness
{
protected:
    std::vector<uint64_t> RunSession(int32_t frames)
    {
        m_Input = GameTesting::ScriptedInput();
        m_Input.PointerTo(5, 640.0f, 360.0f).Wheel(6, 1.0f).Press(30, int32_t('x'), u'x');
        m_Input.Press(200, kMouseButton0).PointerTo(210, 100.0f, 50.0f).Press(400, 27);
        std::vector<uint64_t> digests;
        for (int32_t i = 0; i < frames; ++i)
        {
            RunFrames(1);
            digests.push_back(FrameDigest());
        }
        return digests;
    }
};

TEST_F(HarnessTest, EveryTestStartsOnTheBootedFolderWithTheGameFontAsStored)
{
    const std::filesystem::path data = GameTesting::BootedGame::BundleFolder() / "Data";
    ASSERT_TRUE(std::filesystem::is_regular_file(data / "mainData")) << data;
    EXPECT_TRUE(std::filesystem::is_regular_file(data / Game::kBootstrapSceneMarkerFile));
    Game::BootstrapSceneSettings stored;
    ASSERT_TRUE(Game::FindStoredGameFont(stored));
    auto* font = dynamic_cast<TextRenderingPrivate::Font*>(
        ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(stored.defaultFont)));
    ASSERT_NE(font, nullptr);
    const size_t glyphsAtStart = font->GetSortedTable().size();
    // The loading screen's captions are drawn by then.
    RunFrames(120);
    ASSERT_NE(Game::DynamicTexter::Instance, nullptr);
    EXPECT_EQ(Game::DynamicTexter::Instance->DefaultFont, stored.defaultFont);
    EXPECT_GT(font->GetSortedTable().size(), glyphsAtStart) << "the captions cached their glyphs";
    TearDown();
    SetUp();
    EXPECT_EQ(font->GetSortedTable().size(), glyphsAtStart) << "the next test starts with no glyph of this one";
}

TEST_F(HarnessTest, AnAssetATestLoadedIsReadAgainUnderItsIdInTheNextTest)
{
    // The copy shader of plain blits, which the shader table booted before every test names by id.
    const Shader* copy = GetScriptMapper()->FindShaderByName("Hidden/BlitCopy");
    ASSERT_NE(copy, nullptr);
    const InstanceID id = copy->GetInstanceID();
    // Unloaded, so that the next test is the one that loads it.
    DeleteObjectsByID(&id, 1);
    TearDown();
    SetUp();
    ASSERT_EQ(FindLoadedObject(id), nullptr);
    ASSERT_NE(ImageFilters::GetBlitCopyMaterial(), nullptr);
    ASSERT_NE(FindLoadedObject(id), nullptr);
    TearDown();
    SetUp();
    EXPECT_EQ(FindLoadedObject(id), nullptr) << "what the test loaded is unloaded";
    const std::string reports = CaptureReports([] { EXPECT_NE(ImageFilters::GetBlitCopyMaterial(), nullptr); });
    EXPECT_EQ(reports.find("Unable to use Blit"), std::string::npos) << reports;
    EXPECT_EQ(GetScriptMapper()->FindShaderByName("Hidden/BlitCopy"), DereferenceInstanceID(id));
}

TEST_F(HarnessTest, TheDrawLogKeepsTheCurrentAndTheLastFrame)
{
    RunFrames(2);
    ASSERT_NE(MKMain::SpriteBatch, nullptr);
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, 4, 4);
    texture->set_name(Managed::NewString("Probe"));
    Game::SpriteBatch::RegisterTexture(texture, Managed::NewString("Probe"));
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    batch->Begin(Game::SpriteSortMode::BackToFront);
    batch->Draw(texture, VorlaEngine::Vector2(10, 20), VorlaEngine::Rect(0, 0, 2, 2), VorlaEngine::Color(1, 0, 0, 1),
                0.5f, VorlaEngine::Vector2(1, 1), 2.0f, Game::SpriteEffects::FlipHorizontally, 0.25f);
    batch->End();
    const std::vector<DrawRecord>& current = m_DrawLog.Current();
    ASSERT_GE(current.size(), 3u);
    const DrawRecord& begin = current[current.size() - 3];
    const DrawRecord& draw = current[current.size() - 2];
    EXPECT_EQ(begin.kind, DrawRecord::Kind::Begin);
    EXPECT_EQ(begin.sortMode, int32_t(Game::SpriteSortMode::BackToFront));
    EXPECT_EQ(draw.kind, DrawRecord::Kind::Sprite);
    EXPECT_EQ(draw.texture, "Probe");
    EXPECT_FLOAT_EQ(draw.position[0], 10.0f);
    EXPECT_FLOAT_EQ(draw.position[1], 20.0f);
    EXPECT_FLOAT_EQ(draw.frame[2], 2.0f);
    EXPECT_FLOAT_EQ(draw.color[0], 1.0f);
    EXPECT_FLOAT_EQ(draw.rotation, 0.5f);
    EXPECT_FLOAT_EQ(draw.scale[0], 2.0f);
    EXPECT_EQ(draw.effects, int32_t(Game::SpriteEffects::FlipHorizontally));
    EXPECT_FLOAT_EQ(draw.layer, 0.25f);
    EXPECT_EQ(current.back().kind, DrawRecord::Kind::End);
    const uint64_t withDraw = Game::DrawLog::Hash(current);
    RunFrames(1);
    EXPECT_EQ(Game::DrawLog::Hash(m_DrawLog.Last()), withDraw) << "the frame turned over into the last one";
}

TEST_F(HarnessTest, ScriptedKeysButtonsAndPointerReachTheEngineInput)
{
    GameTesting::HarnessScreen::width = 2560;
    GameTesting::HarnessScreen::height = 1440;
    m_Input.KeyDown(3, int32_t('a'), u'a').KeyDown(3, kMouseButton0 + 1).PointerTo(3, 500.0f, 520.0f);
    m_Input.KeyUp(4, int32_t('a'), u'a');
    RunFrames(4);
    // Held after the frame they went down in; the downs themselves end with the frame.
    EXPECT_TRUE(VorlaEngine::Input::GetKey(VorlaEngine::KeyCode(int32_t('a'))));
    EXPECT_TRUE(VorlaEngine::Input::GetMouseButton(1));
    const VorlaEngine::Vector3 pointer = VorlaEngine::Input::get_mousePosition();
    EXPECT_FLOAT_EQ(pointer.x, 1000.0f);
    EXPECT_FLOAT_EQ(pointer.y, 400.0f) << "design pixels become device pixels from the bottom";
    RunFrames(1);
    EXPECT_FALSE(VorlaEngine::Input::GetKey(VorlaEngine::KeyCode(int32_t('a'))));
    EXPECT_TRUE(VorlaEngine::Input::GetMouseButton(1));
}

// The on-screen keyboard as a test's controller keeps it: open, with its text.
std::string g_KeyboardText;
bool g_KeyboardOpen = false;

TEST_F(HarnessTest, TypedTextReachesTheOpenOnScreenKeyboardOnly)
{
    OnScreenKeyboardFunctions functions;
    functions.setText = [](const char* text)
    {
        g_KeyboardText = text;
    };
    functions.getText = [](std::string& text)
    {
        text = g_KeyboardText;
    };
    functions.active = []
    {
        return g_KeyboardOpen;
    };
    SetOnScreenKeyboardFunctions(functions);
    g_KeyboardText.clear();
    g_KeyboardOpen = false;
    m_Input.Type(1, "lost").Type(2, "Lev").Type(3, "el 1");
    RunFrames(2);
    EXPECT_EQ(g_KeyboardText, "") << "nothing types into a closed keyboard";
    g_KeyboardOpen = true;
    RunFrames(2);
    SetOnScreenKeyboardFunctions(OnScreenKeyboardFunctions());
    EXPECT_EQ(g_KeyboardText, "Level 1");
}

TEST_F(HarnessTest, EveryRegisteredGameStaticIsBackAtItsStartAfterAWholeSession)
{
    const std::map<std::string, std::string> start = GameStaticsFingerprint();
    ASSERT_GT(start.size(), 100u);
    RunSession(600);
    ASSERT_EQ(MKMain::get_GameState(), Game::GameState::MainMenu);
    TearDown();
    SetUp();
    const std::map<std::string, std::string> again = GameStaticsFingerprint();
    ASSERT_EQ(again.size(), start.size());
    std::string kept;
    for (const auto& [name, value] : again)
    {
        if (start.at(name) != value)
        {
            kept += " " + name;
        }
    }
    EXPECT_TRUE(kept.empty()) << "left behind by the last session:" << kept;
}

// Each frame finishes the loading and saving started before it, as the headless player's frames do:
// otherwise a busy machine lets a background load end a frame later in one of the runs.
TEST_F(HarnessTest, AScriptedSessionRunTwiceInOneProcessGivesTheSameDigests)
{
    struct SteppedBackgroundWork
    {
        SteppedBackgroundWork() { SetFramesFinishBackgroundWork(true, &Managed::WaitForThreadPoolIdle); }

        ~SteppedBackgroundWork() { SetFramesFinishBackgroundWork(false, nullptr); }
    } stepped;

    const std::vector<uint64_t> first = RunSession(600);
    EXPECT_EQ(MKMain::get_GameState(), Game::GameState::MainMenu) << "the session got through start-up";
    TearDown();
    SetUp();
    const std::vector<uint64_t> second = RunSession(600);
    ASSERT_EQ(first.size(), second.size());
    const auto parted = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(parted.first == first.end()) << "the runs part at frame " << (parted.first - first.begin());
    EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), 100u) << "the digests follow the frames";
}

// Every harness start installs the engine's pieces again; none of them may take another slot of the
// engine's few event slots each time.
TEST_F(HarnessTest, HarnessStartsLeaveTheEngineEventListsAsTheyWere)
{
    const auto counts = []
    {
        const GlobalCallbacks& lists = GetGlobalCallbacks();
        return std::vector<int>{lists.didLoadScene.CountRegistered(),
                                lists.scriptClassesReplaced.CountRegistered(),
                                lists.didUnloadScene.CountRegistered(),
                                lists.beforeIntegrateAfterLoad.CountRegistered(),
                                lists.afterIntegrateAfterLoad.CountRegistered(),
                                lists.didIntegrateScene.CountRegistered(),
                                lists.managersLoaded.CountRegistered(),
                                lists.graphicsInitialized.CountRegistered(),
                                lists.graphicsDeviceReset.CountRegistered(),
                                lists.playerQuit.CountRegistered(),
                                lists.enterPlayMode.CountRegistered(),
                                lists.exitPlayMode.CountRegistered(),
                                lists.cameraRender.CountRegistered(),
                                lists.cameraStandaloneRender.CountRegistered(),
                                lists.cullingDone.CountRegistered()};
    };
    const std::vector<int> start = counts();
    for (int i = 0; i < 3; ++i)
    {
        TearDown();
        SetUp();
    }
    EXPECT_EQ(counts(), start);
}

// A shader is loaded from the folder only when first asked for; the shader table keeps its id, so
// the next test must find it again under the same id.
TEST_F(HarnessTest, WhatATestLoadedFromTheFolderLoadsAgainUnderItsIdInTheNextTest)
{
    ScriptMapper* mapper = GetScriptMapper();
    ASSERT_NE(mapper, nullptr);
    const Shader* shader = mapper->FindShaderByName("UI/Default");
    ASSERT_NE(shader, nullptr);
    const InstanceID id = shader->GetInstanceID();
    TearDown();
    SetUp();
    const Shader* again = mapper->FindShaderByName("UI/Default");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), id);
}
} // namespace

// Outside a harness the process's user folders lie inside its own booted folder, never in the home
// folder that every other test process (and the user) shares.
TEST(BootedGameFolders, UserFilesStayInsideTheProcesssOwnFolder)
{
    const std::string root = GameTesting::BootedGame::BundleFolder().string() + "/";
    ASSERT_NE(root, "/");
    for (const FileString& folder : {GetUserDocumentsPath(), GetUserCachesPath(), GetUserLibraryPath()})
    {
        EXPECT_EQ(std::string(folder.c_str()).rfind(root, 0), 0u) << folder.c_str();
    }
}
