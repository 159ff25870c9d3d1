/*
 * Runs the shell's menus and controls frame by frame under a test's control. SetUp installs the
 * font, the managers, the stepped clock and the sound sink, then fills the static fields the shell
 * reads; TearDown undoes this before the base scene is torn down. A test writes MKMain::MousePoint
 * or sets key states first, then calls Tick or Keys, which advance g_Seconds, feed both managers,
 * run the given update and close the input frame. Sounds asked for along the way collect in
 * g_Played.
 */
#pragma once

// The scene the front end's widget and screen tests share: the drawing scene with a measuring font,
// the engine's input and time managers on a stepped clock, and the menu sounds recorded instead of
// played.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/DropDownBox.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WidgetTesting
{
using namespace SpriteBatchTesting;
using Game::MenuEntry;
using Game::MenuSystem;
using Game::MKHUD;
using Game::MKMain;
using Game::Point;

inline constexpr int32_t kDown = 274;
inline constexpr int32_t kUp = 273;
inline constexpr int32_t kInsert = 277;
inline constexpr int32_t kDelete = 127;
inline constexpr int32_t kPageUp = 280;
inline constexpr int32_t kPageDown = 281;
inline constexpr double kFrame = 1.0 / 60.0;

// One value for the whole test process, so SetUp puts it back to 0 before it installs the clock.
// Tick is what moves it on.
inline double g_Seconds = 0.0;

inline double SteppedClock(void*)
{
    return g_Seconds;
}

// The sounds the widgets asked for, by clip.
inline std::vector<VorlaEngine::AudioClip*> g_Played;

// The second argument is dropped, so a test can count requests for a clip but cannot check that
// value.
inline void RecordSound(VorlaEngine::AudioClip* clip, float)
{
    g_Played.push_back(clip);
}

inline size_t PlayedCount(VorlaEngine::AudioClip* clip)
{
    return size_t(std::count(g_Played.begin(), g_Played.end(), clip));
}

// Stand-ins for the menu clips: only compared, never played.
inline VorlaEngine::AudioClip* FakeClip(uintptr_t tag)
{
    // The result points at no object and must not be dereferenced.
    return reinterpret_cast<VorlaEngine::AudioClip*>(tag);
}

inline std::string WidgetFontPath()
{
    return (std::filesystem::path(DynamicFontTest::kDejaVuFolder) / "DejaVuSans.ttf").string();
}

// The drawing scene with a measuring font, the engine's input and time managers on a stepped clock,
// and the menu sounds recorded instead of played.
class Widgets : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        InitializeTextRenderingModule();
        m_Font = std::make_unique<DynamicFontTest::DynamicFont>(DynamicFontTest::ReadFile(WidgetFontPath()));
        m_Font->Load();
        // The shell scripts are added to the game object that already carries m_Clear.
        Vorla::GameObject* shell = dynamic_cast<Vorla::GameObject*>(NativeOf(m_Clear->get_gameObject()));
        ASSERT_NE(shell, nullptr);
        m_Texter = AddScript<Game::DynamicTexter>(*shell);
        ASSERT_NE(m_Texter, nullptr);
        m_Texter->DefaultFont = ScriptOf<VorlaEngine::Font>(m_Font->font.get());
        auto* material = NewScript<VorlaEngine::Material>();
        VorlaEngine::Material::Construct(material, Game::MakeGameShader(Game::DrawingNames::kFontShader));
        m_Texter->FontMaterial = material;
        auto* style = NewScript<VorlaEngine::GUIStyle>();
        VorlaEngine::GUIStyle::Construct(style);
        m_Texter->TestStyle = style;
        m_Texter->Start();

        // A manager that is already in its slot is reused, so the input axes and the time are
        // reset below whether or not one was made here.
        if (GetInputManager() == nullptr)
        {
            SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        }
        Input().ResetInputAxes();
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Seconds = 0.0;
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        // The clock goes in after g_Seconds is zeroed and before ResetTime, so the time manager
        // starts again from 0 on the stepped clock.
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();

        Game::SpriteFont* font = Game::SpriteFont::New();
        font->Size = 48;
        font->Font = m_Texter->DefaultFont;
        MKMain::Font48 = font;
        MKMain::IsOnPC = true;
        MKMain::GT = 1.0f;
        MKMain::SCREENAREA = Rect(0.0f, 0.0f, 1280.0f, 720.0f);
        // Insets the screen by a twentieth on each side: 64 of 1280 and 36 of 720. The right edge
        // is therefore 1216 and the bottom edge 684.
        MKMain::TITLESAFEAREA = Rect(64.0f, 36.0f, 1152.0f, 648.0f);
        MKMain::MousePoint = Point(0, 0);
        MKMain::OldMousePoint = Point(0, 0);
        ResetShellFlags();

        g_Played.clear();
        Game::MenuSounds::SetSink(&RecordSound);
        Game::AudioManager::sndMenuMove = FakeClip(0x10);
        Game::AudioManager::sndMenuClick = FakeClip(0x20);
        Game::AudioManager::sndLevelUnlock = FakeClip(0x30);
    }

    void TearDown() override
    {
        // The sink goes first, so nothing is recorded while the rest is taken down.
        Game::MenuSounds::SetSink(nullptr);
        Game::AudioManager::sndMenuMove = nullptr;
        Game::AudioManager::sndMenuClick = nullptr;
        Game::AudioManager::sndLevelUnlock = nullptr;
        ResetShellFlags();
        MKMain::Font48 = nullptr;
        MKMain::IsOnPC = false;
        Input().InputEndFrame();
        Input().ResetInputAxes();
        TextRenderingPrivate::FlushTextMeshGenerators();
        // TearDown also runs when an ASSERT ended SetUp early, so the texter and the font may
        // still be null here.
        if (m_Texter != nullptr && m_Texter->TestStyle != nullptr)
        {
            // The finalizer is called by hand while the text rendering module is still up, and the
            // field is cleared so that nothing reaches the finalized style through it.
            VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(m_Texter->TestStyle));
            m_Texter->TestStyle = nullptr;
        }
        CleanupTextRenderingModule();
        // release() gives up ownership without deleting, so the reset destroys the holder but
        // neither the font nor the texture.
        if (m_Font != nullptr)
        {
            (void)m_Font->font.release();
            (void)m_Font->texture.release();
            m_Font.reset();
        }
        SpriteBatchScene::TearDown();
    }

    // Runs at both ends of a test. The fields are static, so a menu, box or picture left in them
    // would carry over into the next test.
    static void ResetShellFlags()
    {
        MKMain::bTransitioning = false;
        MKMain::MenuTransitioning = false;
        MKMain::bMenuTransitionIn = false;
        MKMain::bAssignNewGameState = false;
        MKMain::Player2Active = false;
        MKMain::texMenuBottom = nullptr;
        MKMain::MenuBottomIndex = 0;
        MKHUD::CurrentMessageBox = nullptr;
        MKHUD::MessageBoxOpen = false;
        MKLevelEditor::texWhite = nullptr;
        Game::Transition::IsTransitioning = false;
        Game::DropDownBox::OpenBox = nullptr;
        Game::MKMultiplayerMenu::menuCustomLevels = nullptr;
        Game::MKMultiplayerMenu::menuOfficialLevels = nullptr;
        Game::MKMultiplayerMenu::menuPowerups = nullptr;
    }

    using MKLevelEditor = Game::MKLevelEditor;

    // Dereferences the manager without a check, so it may be used only once SetUp has filled the
    // slot.
    static ::InputManager& Input() { return *GetInputManager(); }

    // One frame: time moves on, the axes take this frame's deltas, the widgets update, and the
    // keys' edges and the mouse movement end with the frame.
    void Tick(const std::function<void()>& update, double seconds = kFrame)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        Input().ProcessInput(float(seconds));
        update();
        Input().InputEndFrame();
        // Copied last, so update() still sees the step from the old point to the new one. A test
        // that wants a resting mouse sets both points itself.
        MKMain::OldMousePoint = MKMain::MousePoint;
    }

    // A frame in which the keys go down, then their release in a quiet frame.
    void Keys(const std::function<void()>& update, std::initializer_list<int32_t> keys)
    {
        for (int32_t key : keys)
        {
            Input().SetKeyState(key, true);
        }
        Tick(update);
        for (int32_t key : keys)
        {
            Input().SetKeyState(key, false);
        }
        // Ends the release without moving the clock, so one Keys call takes exactly one kFrame.
        // The unlock bounce test relies on this when it adds up elapsed time.
        Input().InputEndFrame();
    }

    // Only sets the button's state. The press or release is seen by the next Tick, and a button
    // left down stays held over later ones.
    void Mouse(bool down) { Input().SetKeyState(kMouseButton0, down); }

    MenuSystem* Menu(int32_t entries, int32_t rows)
    {
        MenuSystem* menu = MenuSystem::New(rows);
        for (int32_t i = 0; i < entries; ++i)
        {
            menu->MenuEntryList->Add(MenuEntry(Managed::NewString("Entry " + std::to_string(i))));
        }
        // The offsets are set before the rows are laid out, and the expected positions in the
        // tests start from this (100, 100).
        menu->OffsetX = 100.0f;
        menu->set_OffsetY(100.0f);
        menu->RefreshRectList();
        menu->set_Active(true);
        return menu;
    }

    // Owns the font that m_Texter->DefaultFont refers to, so it has to stay alive until TearDown.
    std::unique_ptr<DynamicFontTest::DynamicFont> m_Font;
    Game::DynamicTexter* m_Texter = nullptr;
};

} // namespace WidgetTesting
