// The front end drawn on the OpenGL ES 3 device over Mesa: the main menu's title, the open combo box,
// the credits rolling and the text entry holding text, each test's picture by the overlay pass into a
// 1280 x 720 target read back.
// VORLA_FRONT_PIXEL_DUMP names a folder that keeps each picture as a PNG, for a look at it.
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/Achievement2.h"
#include "Game/Scene/Front/AchievementManager2.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/FrontCanvases.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector2;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

class SceneFrontOnMesa : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        m_Gles = GameTesting::FreshMesaDevice();
        CreateJobQueue(0);
        CaptureReports([&] { ScenePlayFixture::SetUp(); });
        ASSERT_NE(m_Gles, nullptr);
        RunFrames(1);
        m_Target = reinterpret_cast<RenderTexture*>(Managed::NewObject(Managed::ClassOf<RenderTexture>()));
        RenderTexture::Construct(m_Target, kWidth, kHeight, 24);
        m_Target->Create();
    }

    GfxDevice& Device() override
    {
        if (m_Gles != nullptr)
        {
            return *m_Gles;
        }
        return m_Device;
    }

    void TearDown() override
    {
        if (m_Target != nullptr)
        {
            VorlaEngine::Object::DestroyImmediate(m_Target);
        }
        ScenePlayFixture::TearDown();
        DestroyJobQueue();
        if (m_Gles != nullptr)
        {
            ShaderStageBinding none[kShaderTypeCount];
            m_Gles->SetShadersThreadable(none);
        }
    }

    // The screen's overlay canvases drawn as the frame's overlay pass draws them, into the target in
    // place of the back buffer; the pixels rows from the bottom, kept as a PNG when the dump folder is
    // set.
    std::vector<Color> Draw(const char* name)
    {
        RunFrames(1);
        VorlaEngine::Canvas::ForceUpdateCanvases();
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        EXPECT_NE(hooks.canvasOverlay, nullptr);
        RenderTexture::set_active(m_Target);
        const float clear[4] = {0.2f, 0.3f, 0.4f, 1.0f};
        m_Gles->Clear(kClearColor | kClearDepth | kClearStencil, clear, 1.0f, 0);
        if (hooks.canvasEarlyPass != nullptr)
        {
            hooks.canvasEarlyPass();
        }
        if (hooks.canvasOverlay != nullptr)
        {
            CaptureReports([&] { hooks.canvasOverlay(); });
        }
        auto* copy =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(copy, kWidth, kHeight, VorlaEngine::TextureFormat::ARGB32, false);
        copy->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(kWidth), float(kHeight)), 0, 0, false);
        RenderTexture::set_active(nullptr);
        copy->Apply();
        std::vector<Color> pixels(size_t(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
        {
            for (int32_t x = 0; x < kWidth; ++x)
            {
                pixels[size_t(y) * kWidth + size_t(x)] = copy->GetPixel(x, y);
            }
        }
        if (const char* folder = std::getenv("VORLA_FRONT_PIXEL_DUMP"))
        {
            Managed::ArrayOf<uint8_t>* png = copy->EncodeToPNG();
            std::ofstream file(std::string(folder) + "/" + name + ".png", std::ios::binary);
            if (png != nullptr)
            {
                file.write(reinterpret_cast<const char*>(png->Elements()), png->Length());
            }
        }
        VorlaEngine::Object::DestroyImmediate(copy);
        return pixels;
    }

    // Pixels of the rectangle (design pixels from the top left) within `tolerance` of `color`.
    static int32_t CountNear(const std::vector<Color>& pixels, float left, float top, float right, float bottom,
                             const Color& color, float tolerance = 0.06f)
    {
        int32_t count = 0;
        for (int32_t y = int32_t(kHeight - bottom); y < int32_t(kHeight - top); ++y)
        {
            for (int32_t x = int32_t(left); x < int32_t(right); ++x)
            {
                const Color& p = pixels[size_t(y) * kWidth + size_t(x)];
                count += std::abs(p.r - color.r) < tolerance && std::abs(p.g - color.g) < tolerance &&
                         std::abs(p.b - color.b) < tolerance;
            }
        }
        return count;
    }

    GfxDeviceGLES* m_Gles = nullptr;
    RenderTexture* m_Target = nullptr;
};

TEST_F(SceneFrontOnMesa, TheOpenComboBoxDrawsItsFaceAndRowsOverTheMainMenu)
{
    GameObject* canvasObject = m_Scene.mainMenu->get_gameObject();
    ComboBox* box =
        BuildComboBox(canvasObject, m_Scene.loadScreenText->get_font(), Vector2(0.0f, 200.0f), Vector2(400.0f, 48.0f));
    ASSERT_NE(box, nullptr);
    auto* entries = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 4));
    const char* texts[] = {"1280 x 720", "1920 x 1080", "2560 x 1440", "Full screen"};
    for (int32_t k = 0; k < 4; ++k)
    {
        (*entries)[k] = Managed::NewString(texts[k]);
    }
    box->Entries = entries;
    box->CurrentIndex = 1;
    box->get_gameObject()->SetActive(true);
    RunFrames(1);
    box->Click();
    const std::vector<Color> pixels = Draw("combo-box-open");
    // The face spans x 440 to 840 and y 136 to 184 (design pixels from the top); the rows follow.
    EXPECT_GT(CountNear(pixels, 445, 140, 780, 180, Color(0.92f, 0.92f, 0.92f, 1)), 5000) << "the face";
    EXPECT_GT(CountNear(pixels, 445, 234, 780, 278, Color(1, 0, 0, 1)), 5000) << "the chosen second row, lit";
    EXPECT_GT(CountNear(pixels, 445, 190, 780, 228, Color(1, 1, 1, 1)), 5000) << "the first row";
    EXPECT_GT(CountNear(pixels, 460, 190, 780, 228, Color(0, 0, 0, 1), 0.3f), 30) << "the first row's text";
}

TEST_F(SceneFrontOnMesa, TheMainMenuShowsItsTitleAndButtons)
{
    const std::vector<Color> pixels = Draw("main-menu");
    // The title's gold glyphs at the top, the first button's white caption under it, on its face.
    EXPECT_GT(CountNear(pixels, 500, 90, 780, 190, Color(1, 0.85f, 0.35f, 1), 0.2f), 100) << "the title";
    EXPECT_GT(CountNear(pixels, 560, 280, 720, 320, Color(1, 1, 1, 1), 0.3f), 50) << "Play";
    EXPECT_GT(CountNear(pixels, 470, 265, 540, 335, Color(0.2f, 0.27f, 0.4f, 1), 0.1f), 1000) << "its face";
}

TEST_F(SceneFrontOnMesa, TheRollingCreditsDrawTheirLines)
{
    Credits* credits = m_Scene.credits;
    ASSERT_NE(credits, nullptr);
    credits->Begin();
    // Far enough for the first sections to have come into sight.
    RunFrames(720);
    const std::vector<Color> rolled = Draw("credits-rolling");
    EXPECT_GT(CountNear(rolled, 128, 0, 1152, 720, Color(1, 1, 1, 1), 0.3f), 200) << "white lines on the dark";
}

TEST_F(SceneFrontOnMesa, TheTextEntryDrawsTheTypedText)
{
    TextEntry* entry = m_Scene.textEntry;
    ASSERT_NE(entry, nullptr);
    entry->Show(Managed::NewString("My first level"));
    RunFrames(1);
    const std::vector<Color> typed = Draw("text-entry");
    EXPECT_GT(CountNear(typed, 244, 316, 1036, 404, Color(0.05f, 0.05f, 0.1f, 1), 0.3f), 200) << "the text";
    entry->Complete(true);
}

TEST_F(SceneFrontOnMesa, TheAchievementPopUpShowsItsNameAndText)
{
    AchievementManager2* manager = m_Scene.achievements;
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->Achievements, nullptr);
    Achievement2* first = (*manager->Achievements)[0];
    first->Achieve();
    // Two frames, the second's wait and the half-second slide in.
    RunFrames(120);
    GetUserDefaults().Remove(PlayerPrefs::StoredKey(Managed::ToUtf8(first->PrefsName)).c_str());
    const std::vector<Color> pixels = Draw("achievement-popup");
    // The panel fills x 660 to 1280 and y 570 to 720 (design pixels from the top), its name in white.
    EXPECT_GT(CountNear(pixels, 800, 650, 1270, 715, Color(0.1f, 0.11f, 0.16f, 1)), 10000) << "the panel";
    EXPECT_GT(CountNear(pixels, 808, 578, 1264, 640, Color(1, 1, 1, 1), 0.3f), 150) << "the name";
    EXPECT_GT(CountNear(pixels, 808, 650, 1264, 712, Color(0.78f, 0.8f, 0.86f, 1), 0.3f), 100) << "the text";
}

TEST_F(SceneFrontOnMesa, TheAchievementsScreenListsItsRows)
{
    AchievementManager2* manager = m_Scene.achievements;
    ASSERT_NE(manager, nullptr);
    const std::string tally = PlayerPrefs::StoredKey("achTryAgain").c_str();
    Achievement2* restarts = (*manager->Achievements)[2];
    RunFrames(70);
    restarts->iValue = 5;
    restarts->Save();
    RunFrames(3);
    GetUserDefaults().Remove(tally.c_str());
    manager->Canvas->set_enabled(true);
    const std::vector<Color> pixels = Draw("achievements-screen");
    // The title over the first rows of the list, white text on the dark rows.
    EXPECT_GT(CountNear(pixels, 400, 40, 880, 140, Color(1, 1, 1, 1), 0.3f), 300) << "the title";
    EXPECT_GT(CountNear(pixels, 330, 160, 900, 400, Color(1, 1, 1, 1), 0.3f), 500) << "the rows' names";
    // The third row counts restarts: its progress in white at the right and its slider filled a fifth.
    EXPECT_GT(CountNear(pixels, 1000, 490, 1150, 530, Color(1, 1, 1, 1), 0.3f), 50) << "5 / 25";
    EXPECT_GT(CountNear(pixels, 340, 500, 420, 520, Color(0.95f, 0.72f, 0.2f, 1), 0.6f), 200) << "the filled part";
    manager->Canvas->set_enabled(false);
}

TEST_F(SceneFrontOnMesa, TheLevelEditorDrawsItsToolbarTrashAndPalette)
{
    LevelEditor2* editor = m_Scene.editor;
    ASSERT_NE(editor, nullptr);
    LevelEditor2::LevelCurrent = Game::Level::New();
    // The editor opens from the custom level list, with the main menu put away.
    m_Scene.mainMenu->set_enabled(false);
    editor->Canvas->set_enabled(true);
    editor->TurnOn();
    RunFrames(3);
    const Color panel(0.12f, 0.14f, 0.18f, 1);
    const std::vector<Color> closed = Draw("level-editor");
    EXPECT_GT(CountNear(closed, 60, 24, 120, 104, panel, 0.08f), 500) << "the toolbar at the top left";
    EXPECT_EQ(CountNear(closed, 200, 200, 1080, 600, panel, 0.08f), 0) << "the palette closed";
    editor->ObjectPanel->SetActive(true);
    RunFrames(2);
    const std::vector<Color> open = Draw("level-editor-palette");
    EXPECT_GT(CountNear(open, 128, 108, 1152, 612, panel, 0.08f), 50000) << "the palette's panel";
    // The palette's pictures cover part of it: not every cell is the panel or the button colour.
    const Color cell(0.2f, 0.22f, 0.28f, 1);
    const int32_t plain =
        CountNear(open, 128, 108, 1152, 612, panel, 0.08f) + CountNear(open, 128, 108, 1152, 612, cell, 0.04f);
    EXPECT_LT(plain, (1152 - 128) * (612 - 108) - 5000) << "the pictures";
    LevelEditor2::LevelCurrent = nullptr;
}
} // namespace
