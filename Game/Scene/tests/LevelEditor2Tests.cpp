// The scene generation's level editor on the game scene's editor canvas: start-up and letterbox,
// background styles, picking and the grid drag, the palette, new objects, the trash can and the
// tooltips. The pointer is scripted; the clock is stepped.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/EnvironmentSwitch.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/BlockUI.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Front/CustomLevels.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/MenuAction.h"
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Loading/LevelEmulation.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Button2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LinkIndicator.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Services/Steam2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Button;

// Press, CreateObject and Release all hand this one code to the scripted input, so the button that
// one helper holds down is let go by another.
constexpr int32_t kMouseLeft = 323;

// The platform codes the tests play on; the phone unless a test says otherwise.
constexpr int32_t kPhone = 8;
// The palette's hover test switches to this code half-way; TearDown puts the phone's code back, so
// the switch does not reach the next test.
constexpr int32_t kDesktop = 13;

// A kind of its own derived from the critter: the edit panel treats it as a plain object.
struct DerivedCritter : Critter2
{
};

// Registered while the program's statics are set up, so the class is known before a test adds the
// component. Naming Critter2 as the parent makes it a derived kind for the managed type system as
// well as for C++, which the panel test needs to tell a check of the exact kind from a check of
// the base.
Managed::Class* const s_DerivedCritter =
    Managed::ClassBuilder<DerivedCritter>("GameTests.dll", "GameTest", "DerivedCritter").Parent<Critter2>().Register();

// Compares addresses, not names, and returns the first match. The -1 for an absent object is
// itself an expected result: the palette test uses it to show that a prefab was left out.
int32_t IndexIn(Managed::List<GameObject*>* list, GameObject* object)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == object)
        {
            return i;
        }
    }
    return -1;
}

// Counts matches that do not overlap, since the search goes on behind the match: "aa" is found
// once in "aaa". The part has to hold at least one character, because its length is what moves the
// search forward.
int32_t Count(const std::string& text, const std::string& part)
{
    int32_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    {
        ++found;
    }
    return found;
}

// Makes a new texture and a new sprite on every call, so two pictures differ by address even
// though their pixels are alike. The tests compare sprites by pointer and depend on that; the name
// only helps when reading a failure.
VorlaEngine::Sprite* NewSprite(const char* name)
{
    // Allocation and construction are separate steps for managed objects made from native code, so
    // Construct has to run before the texture is handed to a sprite.
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, 4, 4);
    VorlaEngine::Sprite* sprite = VorlaEngine::Sprite::Create(
        texture, VorlaEngine::Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 1, 0, VorlaEngine::SpriteMeshType::FullRect);
    sprite->set_name(Managed::NewString(name));
    return sprite;
}

// Six entries, one for each step of the style cycle. Every entry is a sprite of its own, so the
// sprite an object shows tells which index was chosen.
Managed::ArrayOf<VorlaEngine::Sprite*>* SixVersions()
{
    auto* versions = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Sprite*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Sprite>(), 6));
    for (int32_t i = 0; i < 6; ++i)
    {
        (*versions)[i] = NewSprite(("style " + std::to_string(i)).c_str());
    }
    return versions;
}

// Base of all the editor fixtures here. Input is scripted for the frame about to run: a helper
// notes the pointer or button under FramesRun() and RunFrames then plays it, so nothing the
// pointer does is seen by the editor until a frame has passed. Calls made straight on the editor
// take effect between frames.
class LevelEditor : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        // The mobile flag and the platform code go in before the base set-up, so whatever the
        // scene reads while it starts already finds them. The editor is fetched only afterwards,
        // when the scene exists and two frames have run.
        SetMobile(false);
        GameTesting::UsePlatformCode(kPhone);
        ScenePlayFixture::SetUp();
        // The pointer's button comes from the scripted mouse, not from a finger.
        GetInputManager()->SetSimulateMouseWithTouches(false);
        RunFrames(2);
        editor = m_Scene.editor;
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(LevelEditor2::Instance, editor);
    }

    void TearDown() override
    {
        // The platform code, clock source, touch simulation and mobile flag live outside the
        // fixture. They are put back here and not at the end of the tests that change them,
        // because TearDown also runs after a fatal assertion has cut a test short.
        GameTesting::UsePlatformCode(kPhone);
        Managed::DateTime::SetClockSource(nullptr);
        GetInputManager()->SetSimulateMouseWithTouches(true);
        SetMobile(true);
        ScenePlayFixture::TearDown();
    }

    static void SetMobile(bool mobile)
    {
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), mobile ? 1 : 0);
    }

    // Opens the editor as the custom level screen does.
    void Open(Game::LevelStyle style = Game::LevelStyle::Tropics)
    {
        // The order matters: NewLevel provides the LevelCurrent that the next line writes to, and
        // the style has to be in place before TurnOn, which turns it into the editor's place in
        // the style cycle. The default, Tropics, starts the cycle at index 0.
        editor->NewLevel(Managed::NewString("Test level"));
        LevelEditor2::LevelCurrent->LevelStyle = style;
        editor->Canvas->set_enabled(true);
        editor->TurnOn();
        RunFrames(3);
    }

    float ScreenHeight() const { return float(m_Screen.height); }

    // The pointer at a screen point (pixels from the lower left); world units match them here.
    void PointerAt(float x, float y) { m_Input.PointerTo(FramesRun(), x, ScreenHeight() - y); }

    // Places the pointer and presses the button in the same frame, so the press is seen at the new
    // place and not at the old one. The button stays down until Release, which lets the MoveTo
    // calls in between act as a drag.
    void Press(float x, float y)
    {
        PointerAt(x, y);
        m_Input.KeyDown(FramesRun(), kMouseLeft);
        RunFrames(1);
    }

    // Leaves the button as it is, so the same call is a drag after Press and a plain hover after
    // Release.
    void MoveTo(float x, float y)
    {
        PointerAt(x, y);
        RunFrames(1);
    }

    void Release()
    {
        m_Input.KeyUp(FramesRun(), kMouseLeft);
        RunFrames(1);
    }

    // A placed level object: a box collider of 64 units and a sprite renderer on a sorting layer.
    GameObject* Placed(const char* name, float x, float y, const char* layer = "Level", int32_t order = 0,
                       bool levelObject = true)
    {
        // The box is centred on (x, y): one placed at (400, 400) reaches from 368 to 432 on both
        // axes. The z of 1 is the depth that Snap16 gives too, so a move on the grid changes x and
        // y alone. The tests run a frame after placing before they expect a press to find the
        // collider.
        GameObject* object = NewObject(name);
        object->get_transform()->set_position(Vector3(x, y, 1.0f));
        object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(64.0f, 64.0f));
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->set_sortingLayerName(Managed::NewString(layer));
        renderer->set_sortingOrder(order);
        if (levelObject)
        {
            // Only a level object goes under the container, where it counts as a child and is
            // destroyed along with it. A plain collider stays at the root, outside the level.
            object->AddComponent<LevelObject2>();
            object->get_transform()->set_parent(editor->Container->get_transform());
        }
        return object;
    }

    static GameObject* NewObject(const char* name)
    {
        // Like the texture in NewSprite, the object is unusable until Construct has run on it.
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        return object;
    }

    // The touch controller's ordered sorting layers, lowest first.
    void ListSortingLayers()
    {
        std::vector<int32_t> ids;
        for (const char* layer : {"Background", "Level", "Foreground"})
        {
            // A layer's ID is read back from a throwaway renderer that was given the layer's name,
            // so no number has to be known here. The place in the list is then the layer's rank:
            // Background 0, Level 1, Foreground 2.
            SpriteRenderer* probe = NewObject("probe")->AddComponent<SpriteRenderer>();
            probe->set_sortingLayerName(Managed::NewString(layer));
            ids.push_back(probe->get_sortingLayerID());
            Object::Destroy(probe->get_gameObject());
        }
        m_Scene.input->SortLayerIDs = reinterpret_cast<Managed::ArrayOf<int32_t>*>(
            Managed::NewArray(Managed::GetCorlib().int32, int32_t(ids.size())));
        for (size_t i = 0; i < ids.size(); ++i)
        {
            (*m_Scene.input->SortLayerIDs)[int32_t(i)] = ids[i];
        }
    }

    // Counts direct children, and the background copy is one of them, so an opened level without
    // objects gives 1 and not 0.
    int32_t ChildCount() const { return editor->Container->get_transform()->get_childCount(); }

    // Button i belongs to entry i of PrefabList; the tests pass indices of one into the other. The
    // lookup goes through the transform and so also works while the panel is closed.
    Button* PaletteButton(int32_t i) const
    {
        return editor->ObjectPanel->get_transform()->GetChild(i)->GetComponent<Button>();
    }

    // The icon is an image on the button's first child, not on the button itself.
    VorlaEngine::UI::Image* PaletteIcon(int32_t i) const
    {
        return editor->ObjectPanel->get_transform()->GetChild(i)->GetChild(0)->GetComponent<VorlaEngine::UI::Image>();
    }

    // Finds the first prefab whose name contains the fragment, upper and lower case being
    // different. It searches the palette's own list, so the result can be used for PaletteButton;
    // -1 means that no name matched.
    int32_t PrefabIndex(const char* fragment) const
    {
        for (int32_t i = 0; i < editor->PrefabList->Count(); ++i)
        {
            if (Managed::ToUtf8((*editor->PrefabList)[i]->get_name()).find(fragment) != std::string::npos)
            {
                return i;
            }
        }
        return -1;
    }

    // A new object of the chosen prefab pulled out of the toolbar with the button held.
    void CreateObject()
    {
        // The button has to be seen as held before ConfirmDragObject is called: without it the
        // creation waits and makes nothing. Release ends the drag, and the tests then read the new
        // object from ActiveObject.
        m_Input.KeyDown(FramesRun(), kMouseLeft);
        RunFrames(1);
        editor->StartDragObject();
        // An exception is turned into a test failure with the managed stack trace instead of
        // leaving the helper, so Release still runs and the button is not left held for the rest
        // of the test.
        try
        {
            editor->ConfirmDragObject();
        }
        catch (const Managed::ManagedException& error)
        {
            ADD_FAILURE() << "the creation raised " << Managed::GetExceptionMessage(error.GetObject()) << "\n"
                          << Managed::GetExceptionStackTrace(error.GetObject());
        }
        Release();
    }

    // Reads x for the whole scale. The can rests at 0.75 and stands at 1.0 while a dragged object
    // is over it.
    float CanScale() const { return editor->Trash->get_transform()->get_localScale().x; }

    // Each tooltip text's visibility and text, which must agree.
    void ExpectTooltips(bool visible, const std::string& text) const
    {
        // A fatal failure here leaves only this helper, and the calling test goes on. The check
        // keeps the loop from running over a missing array, and the length check keeps it from
        // passing without comparing more than one text.
        ASSERT_NE(editor->Tooltips, nullptr);
        ASSERT_GE(editor->Tooltips->Length(), 2);
        for (int32_t i = 0; i < editor->Tooltips->Length(); ++i)
        {
            VorlaEngine::UI::Text* tip = (*editor->Tooltips)[i];
            EXPECT_EQ(tip->get_enabled(), visible) << "tooltip " << i;
            EXPECT_EQ(Managed::ToUtf8(tip->get_text()), text) << "tooltip " << i;
        }
    }

    // Belongs to the scene and not to the fixture; SetUp fetches it anew for each test.
    LevelEditor2* editor = nullptr;
};

class TallLevelEditor : public LevelEditor
{
protected:
    // Set in the constructor, because the test framework builds the fixture before it calls SetUp,
    // where the scene is made for this screen. 800 is 80 more than the design height, so 40 are
    // left over above and below.
    TallLevelEditor() { m_Screen.height = 800; }
};

class SmallLevelEditor : public LevelEditor
{
protected:
    // Half of 1280 by 720 on both axes, so the shape stays the same and the canvases are expected
    // at a scale of 0.5 without growing in height.
    SmallLevelEditor()
    {
        m_Screen.width = 640;
        m_Screen.height = 360;
    }
};

// The front end's canvases keep their 1280 x 720 layout on every screen: a smaller one scales them
// down whole, a taller one grows them along its height as the play camera's view grows.
void ExpectDesignLayout(const std::vector<VorlaEngine::Canvas*>& canvases, float height, float factor)
{
    for (VorlaEngine::Canvas* canvas : canvases)
    {
        ASSERT_NE(canvas, nullptr);
        SCOPED_TRACE(Managed::ToUtf8(canvas->get_gameObject()->get_name()));
        // The rectangle is in canvas units and not in pixels: a screen of 640 by 360 at a factor
        // of 0.5 still reads 1280 by 720.
        const VorlaEngine::Rect rect = static_cast<RectTransform*>(canvas->get_transform())->get_rect();
        EXPECT_FLOAT_EQ(rect.width(), 1280.0f);
        EXPECT_FLOAT_EQ(rect.height(), height);
        EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), factor);
    }
}

TEST_F(SmallLevelEditor, TheCanvasesKeepTheirLayoutScaledDownAndTheToolbarFollowsThePointer)
{
    Open();
    ExpectDesignLayout({editor->Canvas, m_Scene.mainMenu, m_Scene.levelEnd->GetComponent<VorlaEngine::Canvas>()},
                       720.0f, 0.5f);
    // The scripted pointer moves in design pixels: twenty are ten pixels of this screen, which are
    // twenty units of the canvas again.
    auto* toolbar = static_cast<RectTransform*>(editor->ToolbarPanel->get_transform());
    // Starts the toolbar well inside the canvas. Its drag panel holds it at the edges, and a
    // toolbar already near one could not travel the full 20 units.
    toolbar->set_anchoredPosition(Vector2(600.0f, -300.0f));
    const Vector2 before = toolbar->get_anchoredPosition();
    // The pointer settles at its starting point for one frame before the drag begins, so the
    // toolbar moves by the 20 from 100 to 120 and not by the way from wherever the pointer was
    // before.
    PointerAt(100.0f, 100.0f);
    RunFrames(1);
    editor->DragToolbar(true);
    MoveTo(120.0f, 100.0f);
    editor->DragToolbar(false);
    EXPECT_FLOAT_EQ(toolbar->get_anchoredPosition().x - before.x, 20.0f);
    EXPECT_FLOAT_EQ(toolbar->get_anchoredPosition().y, before.y);
}

TEST_F(TallLevelEditor, TheCanvasesGrowAlongATallScreensHeight)
{
    Open();
    // The width already matches the design, so the factor stays 1 and the 80 extra pixels all go
    // into the height.
    ExpectDesignLayout({editor->Canvas, m_Scene.mainMenu}, 800.0f, 1.0f);
}

TEST_F(LevelEditor, SnapsToTheSixteenUnitGridTowardZero)
{
    struct Case
    {
        float in;
        float out;
    };

    // The cases fit a rounding to whole units followed by a cut to a multiple of 16 toward zero:
    // 15.4 becomes 15 and then 0, 15.5 becomes 16, 31.5 becomes 32, and -24.5 ends at -16 and not
    // at -32. The last case is far beyond a 32-bit integer and has to come through unchanged.
    const Case cases[] = {{15.4f, 0.0f}, {15.5f, 16.0f},   {23.9f, 16.0f},   {31.5f, 32.0f},
                          {-8.0f, 0.0f}, {-16.5f, -16.0f}, {-24.5f, -16.0f}, {1.0e20f, 1.0e20f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        const Vector3 snapped = LevelEditor2::Snap16(Vector3(c.in, c.in, 7.0f));
        EXPECT_FLOAT_EQ(snapped.x, c.out);
        EXPECT_FLOAT_EQ(snapped.y, c.out);
        // The depth is replaced, not snapped: 7 goes in and 1 comes out.
        EXPECT_FLOAT_EQ(snapped.z, 1.0f);
    }
    Vector3 snapped;
    // Neither NaN nor infinity has a cell on the grid, so both axes fall back to 0. One call gives
    // one warning, even with two bad axes.
    const std::string log = CaptureReports(
        [&] { snapped = LevelEditor2::Snap16(Vector3(std::numeric_limits<float>::quiet_NaN(), INFINITY, 0.0f)); });
    EXPECT_EQ(snapped.x, 0.0f);
    EXPECT_EQ(snapped.y, 0.0f);
    EXPECT_EQ(Count(log, EditorNames::kSnapWarning), 1) << log;

    // The object form keeps the level object's position with the transform.
    Open();
    GameObject* box = Placed("Box", 0.0f, 0.0f);
    // 40 is cut to 32 and 70 to 64. Both the transform and LevelObject2 are read afterwards, as
    // moving one without the other would leave two different positions for one object.
    LevelEditor2::Snap16(box, Vector3(40.0f, 70.0f, 5.0f));
    EXPECT_EQ(box->get_transform()->get_position(), Vector3(32.0f, 64.0f, 1.0f));
    EXPECT_EQ(box->GetComponent<LevelObject2>()->get_Position(), Vector2(32.0f, 64.0f));
}

TEST_F(LevelEditor, AScreenOfExactly720UnitsHasNoLetterbox)
{
    EXPECT_EQ(CamMobile::Height, 720.0f);
    Open();
    // With nothing beyond 720 the bars are switched off altogether instead of being given a height
    // of zero, and the permitted area is the whole screen.
    EXPECT_EQ(editor->fHalfBeyond720p, 0.0f);
    EXPECT_FALSE(editor->LetterboxTop->get_gameObject()->get_activeInHierarchy());
    EXPECT_FALSE(editor->LetterboxBottom->get_gameObject()->get_activeInHierarchy());
    EXPECT_NEAR(editor->rtPermissible->get_rect().height(), 720.0f, 0.01f);
    EXPECT_NEAR(editor->rtPermissible->get_rect().width(), 1280.0f, 0.01f);
}

TEST_F(TallLevelEditor, ATallScreenGetsBarsAroundASixteenByNineBandThePointerIsKeptIn)
{
    EXPECT_EQ(editor->fHalfBeyond720p, 40.0f);
    Open();
    // The ratio is the rounded 1.7777 and not 16/9, so the band is about 720.03 units high and
    // each bar about 39.98, slightly less than the 40 in fHalfBeyond720p. The tolerance of 0.01 is
    // fine enough to tell these apart, so the same rounded ratio has to be used here.
    const float band = 1280.0f / 1.7777f;
    const float bar = (800.0f - band) / 2.0f;
    EXPECT_TRUE(editor->LetterboxTop->get_gameObject()->get_activeInHierarchy());
    EXPECT_NEAR(editor->LetterboxTop->get_rect().height(), bar, 0.01f);
    EXPECT_NEAR(editor->LetterboxBottom->get_rect().height(), bar, 0.01f);
    EXPECT_NEAR(editor->rtPermissible->get_rect().height(), band, 0.01f);
    EXPECT_NEAR(editor->rtPermissible->get_rect().width(), 1280.0f, 0.01f);

    // A drag that wanders into the top bar leaves the object where the pointer last was inside.
    GameObject* box = Placed("Box", 400.0f, 400.0f);
    RunFrames(1);
    Press(400.0f, 400.0f);
    ASSERT_EQ(editor->ActiveObject, box);
    // The press was on the box's centre and 464 and 432 are multiples of 16, so the object lands
    // exactly under the pointer.
    MoveTo(464.0f, 432.0f);
    EXPECT_EQ(box->get_transform()->get_position(), Vector3(464.0f, 432.0f, 1.0f));
    // A y of 795 is inside the top bar, which begins near 760. The x of 700 would be allowed by
    // itself but is dropped too: the pointer's last good position is kept whole, not clamped axis
    // by axis.
    MoveTo(700.0f, 795.0f);
    EXPECT_EQ(box->get_transform()->get_position(), Vector3(464.0f, 432.0f, 1.0f));
    EXPECT_EQ(editor->mousePos, Vector2(464.0f, 432.0f));
    Release();
}

TEST_F(LevelEditor, TurnOnMapsTheLevelsStyleToItsPlaceInTheCycle)
{
    struct Case
    {
        Game::LevelStyle style;
        int32_t index;
    };

    // The cycle runs Tropics 0, Desert 1, Swamp 2, Autumn 3, Snowy 4, Storm 5. Debug and Forest
    // have no step of their own in it.
    const Case cases[] = {{Game::LevelStyle::Swamp, 2},  {Game::LevelStyle::Desert, 1}, {Game::LevelStyle::Tropics, 0},
                          {Game::LevelStyle::Autumn, 3}, {Game::LevelStyle::Snowy, 4},  {Game::LevelStyle::Storm, 5},
                          {Game::LevelStyle::Debug, 4},  {Game::LevelStyle::Forest, 4}};
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.style));
        // Set before each call, so a result cannot be left over from the case before. Debug and
        // Forest are expected to read this same 4 afterwards.
        editor->iStyleIndex = 4;
        LevelEditor2::LevelCurrent->LevelStyle = c.style;
        editor->TurnOn();
        EXPECT_EQ(editor->iStyleIndex, c.index);
    }
}

TEST_F(LevelEditor, TheStyleButtonCyclesSixStylesOverThePlacedObjectsAndWaitsForAToolbarDrag)
{
    Open(Game::LevelStyle::Swamp);
    GameObject* block = Placed("Block", 200.0f, 200.0f);
    auto* style = block->AddComponent<EnvironmentSwitch>();
    style->Versions = SixVersions();
    // Asks the renderer afresh on each use, because the style button replaces the sprite between
    // the calls.
    const auto shown = [&]
    {
        return block->GetComponent<SpriteRenderer>()->get_sprite();
    };
    std::vector<Game::LevelStyle> seen;
    for (int32_t press = 0; press < 6; ++press)
    {
        // Swamp is step 2, so six presses go through 3, 4, 5, 0, 1 and back to 2. The argument
        // alternates between true and false to show that it does not change the direction or the
        // length of a step.
        editor->ChangeBackground(press % 2 == 0);
        seen.push_back(LevelEditor2::LevelCurrent->LevelStyle);
        // Read straight after the press with no frame run, so the placed object has to be switched
        // within the call itself.
        EXPECT_EQ(shown(), (*style->Versions)[EnvironmentSwitch::VersionIndex(seen.back())]);
    }
    const std::vector<Game::LevelStyle> expected = {Game::LevelStyle::Autumn, Game::LevelStyle::Snowy,
                                                    Game::LevelStyle::Storm,  Game::LevelStyle::Tropics,
                                                    Game::LevelStyle::Desert, Game::LevelStyle::Swamp};
    EXPECT_EQ(seen, expected);
    // Marks a toolbar drag as just moved. No frame runs before the next press, so the mark still
    // stands and the button must leave the style at Swamp.
    editor->ResolveDrag();
    editor->ChangeBackground(true);
    EXPECT_EQ(LevelEditor2::LevelCurrent->LevelStyle, Game::LevelStyle::Swamp);
}

TEST_F(LevelEditor, TurnOnAfterQuitMakesANewContainerAndBackgroundButKeepsThePalette)
{
    Open();
    GameObject* first = editor->Container;
    const int32_t buttons = editor->ObjectPanel->get_transform()->get_childCount();
    // One button for each listed prefab. The count is kept and compared after the second TurnOn,
    // where a palette filled again would show twice as many.
    EXPECT_EQ(buttons, editor->PrefabList->Count());
    EXPECT_GT(buttons, 10);
    EXPECT_EQ(ChildCount(), 1) << "the background copy";
    editor->Quit();
    // Destruction takes effect with the frame. The pointer itself stays non-null, as the managed
    // half of a destroyed object lives on, so op_Implicit is what tells whether the engine object
    // still exists.
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(first));
    EXPECT_EQ(LevelEditor2::LevelCurrent, nullptr);
    EXPECT_FALSE(editor->Canvas->get_enabled());

    Open();
    ASSERT_TRUE(Object::op_Implicit(editor->Container));
    EXPECT_NE(editor->Container, first);
    EXPECT_EQ(ChildCount(), 1);
    const std::string background = Managed::ToUtf8(editor->Container->get_transform()->GetChild(0)->get_name());
    EXPECT_NE(background.find("Background"), std::string::npos) << background;
    // The background lies at depth 0 and placed objects at 1.
    EXPECT_EQ(editor->Container->get_transform()->GetChild(0)->get_position().z, 0.0f);
    EXPECT_EQ(editor->ObjectPanel->get_transform()->get_childCount(), buttons);
    // Placed objects are editor objects for the loader's state check.
    GameObject* placed = Placed("Placed", 300.0f, 300.0f);
    EXPECT_EQ(LevelLoader::CheckState(placed->GetComponent<LevelObject2>()), ObjectState::LevelEditor);
}

TEST_F(LevelEditor, APressPicksTheTopmostLevelObjectUnderThePointer)
{
    Open();
    ListSortingLayers();

    struct Case
    {
        const char* what;

        // name, layer, order, carries LevelObject2
        struct Part
        {
            const char* name;
            const char* layer;
            int32_t order;
            bool levelObject;
        } parts[2];

        // The expected pick; null for the first of the hits.
        const char* picked;
    };

    // The two parts are created in the order written, both on the same spot. A collider without
    // LevelObject2 does not count however high it is drawn; among level objects the sorting layer
    // decides before the order, so Foreground 0 beats Level 10. Two of the cases differ only in
    // the order of creation, which must not matter when the orders differ.
    const Case cases[] = {
        {"a plain collider over a level object",
         {{"object", "Level", 0, true}, {"plain", "Foreground", 9, false}},
         "object"},
        {"the higher order on one layer", {{"high", "Level", 5, true}, {"low", "Level", 1, true}}, "high"},
        {"the higher order created second", {{"low", "Level", 1, true}, {"high", "Level", 5, true}}, "high"},
        {"a higher layer over a higher order",
         {{"front", "Foreground", 0, true}, {"back", "Level", 10, true}},
         "front"},
        {"a full tie", {{"one", "Level", 2, true}, {"two", "Level", 2, true}}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* made[2];
        for (int32_t i = 0; i < 2; ++i)
        {
            made[i] =
                Placed(c.parts[i].name, 400.0f, 400.0f, c.parts[i].layer, c.parts[i].order, c.parts[i].levelObject);
        }
        RunFrames(1);
        std::string expected = c.picked != nullptr ? c.picked : "";
        if (c.picked == nullptr)
        {
            // With layer and order equal, the first hit the physics reports wins, so the expected
            // name is taken from the same query instead of being written down. A line whose start
            // and end are one point asks for what lies under that point.
            auto* hits = VorlaEngine::Physics2D::LinecastAll(Vector2(400.0f, 400.0f), Vector2(400.0f, 400.0f));
            ASSERT_GE(hits->Length(), 2);
            expected = Managed::ToUtf8((*hits)[0].get_collider()->get_gameObject()->get_name());
        }
        Press(400.0f, 400.0f);
        ASSERT_TRUE(Object::op_Implicit(editor->SelectedObject));
        EXPECT_EQ(Managed::ToUtf8(editor->SelectedObject->get_name()), expected);
        EXPECT_EQ(editor->ActiveObject, editor->SelectedObject);
        Release();
        // A press on empty space drops the selection.
        Press(1000.0f, 150.0f);
        EXPECT_EQ(editor->SelectedObject, nullptr);
        Release();
        for (GameObject* object : made)
        {
            Object::Destroy(object);
        }
        // Destroy takes effect with the frame. Without this one, the boxes of the finished case
        // would still be under the pointer when the next case places its own on the same spot.
        RunFrames(1);
    }
}

TEST_F(LevelEditor, ADragKeepsThePicksOffsetOnTheGrid)
{
    Open();
    GameObject* box = Placed("Box", 32.0f, 400.0f);
    RunFrames(1);
    // The press is 8 to the right of and 10 above the box's position, and the drag keeps that
    // distance. A pointer at x 45 means 37, which snaps to 32; 39 means 31, which falls to 16; and
    // (140, 500) means (132, 490), which gives (128, 480).
    Press(40.0f, 410.0f);
    ASSERT_EQ(editor->ActiveObject, box);
    MoveTo(45.0f, 410.0f);
    EXPECT_EQ(box->get_transform()->get_position().x, 32.0f) << "+5 stays in the cell";
    MoveTo(39.0f, 410.0f);
    EXPECT_EQ(box->get_transform()->get_position().x, 16.0f) << "-1 leaves it toward zero";
    MoveTo(140.0f, 500.0f);
    EXPECT_EQ(box->get_transform()->get_position(), Vector3(128.0f, 480.0f, 1.0f));
    EXPECT_EQ(box->GetComponent<LevelObject2>()->get_Position(), Vector2(128.0f, 480.0f));
    Release();
    // The pointer goes on moving with the button up, and the box must no longer follow.
    MoveTo(600.0f, 600.0f);
    EXPECT_EQ(box->get_transform()->get_position(), Vector3(128.0f, 480.0f, 1.0f)) << "released";
}

TEST_F(LevelEditor, WhileTheToolbarIsDraggedNothingIsPickedAndTheToolbarFollows)
{
    Open();
    GameObject* box = Placed("Box", 400.0f, 400.0f);
    RunFrames(1);
    auto* toolbar = static_cast<RectTransform*>(editor->ToolbarPanel->get_transform());
    const Vector2 start = toolbar->get_anchoredPosition();
    // One frame at the starting point before the drag, so the toolbar's way is measured from (400,
    // 400).
    PointerAt(400.0f, 400.0f);
    RunFrames(1);
    editor->DragToolbar(true);
    // This point is the middle of the box and would pick it if no toolbar drag were under way.
    Press(400.0f, 400.0f);
    EXPECT_EQ(editor->ActiveObject, nullptr);
    // Screen points count from the lower left, so a y of 380 is 20 below the start, and both the
    // pointer and the toolbar go down by 20.
    MoveTo(420.0f, 380.0f);
    EXPECT_EQ(box->get_transform()->get_position(), Vector3(400.0f, 400.0f, 1.0f));
    EXPECT_EQ(toolbar->get_anchoredPosition(), start + Vector2(20.0f, -20.0f));
    // The toolbar's drag panel keeps it on the canvas and tells the editor the drag moved, so the
    // release presses none of the toolbar's buttons.
    MoveTo(200.0f, 380.0f);
    const VorlaEngine::Rect area = static_cast<RectTransform*>(editor->Canvas->get_transform())->get_rect();
    const VorlaEngine::Rect bar = toolbar->get_rect();
    // The local position plus the rectangle's own x is the toolbar's left edge in the canvas,
    // which has to lie exactly on the canvas's left edge.
    EXPECT_FLOAT_EQ(toolbar->get_localPosition().x + bar.x(), area.x());
    EXPECT_TRUE(editor->bResolveDrag);
    const int32_t styleBefore = editor->iStyleIndex;
    // While bResolveDrag is set the style button does nothing. The mark outlasts the end of the
    // drag and is gone after the release, so a button under the pointer at that moment is not
    // pressed by accident.
    editor->ChangeBackground(true);
    EXPECT_EQ(editor->iStyleIndex, styleBefore);
    editor->DragToolbar(false);
    Release();
    RunFrames(1);
    EXPECT_FALSE(editor->bResolveDrag);
}

TEST_F(LevelEditor, APressWhileAButtonPressIsResolvedNeitherPicksNorClosesThePanel)
{
    Open();
    GameObject* box = Placed("Box", 400.0f, 400.0f);
    RunFrames(1);
    // The open panel is set up by hand, without MoveEditPanel, so the test depends on nothing but
    // the press.
    editor->SelectedObject = box;
    editor->isEditing = true;
    editor->EditPanel->get_gameObject()->SetActive(true);
    // Shields one press and no more: it holds through the press below and is cleared by the
    // release, after which the same press on empty space drops the selection and closes the panel.
    editor->ResolveButtonPress();
    Press(1000.0f, 150.0f);
    EXPECT_EQ(editor->SelectedObject, box);
    EXPECT_TRUE(editor->isEditing);
    EXPECT_TRUE(editor->EditPanel->get_gameObject()->get_activeInHierarchy());
    Release();
    EXPECT_FALSE(editor->bResolveButtonPress);
    Press(1000.0f, 150.0f);
    EXPECT_EQ(editor->SelectedObject, nullptr);
    EXPECT_FALSE(editor->isEditing);
    EXPECT_FALSE(editor->EditPanel->get_gameObject()->get_activeInHierarchy());
    Release();
}

TEST_F(LevelEditor, ThePaletteShowsEachPrefabsPictureAndLeavesOutWhatItCannotShow)
{
    Managed::List<GameObject*>* prefabs = LevelObject2::GetPrefabList();
    ASSERT_GT(prefabs->Count(), 6);
    // The prefabs are changed before Open, because the palette is filled while the editor is
    // turned on. The first gets an editor picture, the third a set of styles, and the fifth loses
    // the renderer its picture would come from.
    GameObject* first = (*prefabs)[0];
    GameObject* styled = (*prefabs)[2];
    GameObject* broken = (*prefabs)[4];
    VorlaEngine::Sprite* editorPicture = NewSprite("editor picture");
    first->GetComponent<LevelObject2>()->LevelEditorSprite = editorPicture;
    auto* style = styled->AddComponent<EnvironmentSwitch>();
    style->Versions = SixVersions();
    const std::string brokenName = Managed::ToUtf8(broken->get_name());
    // Removed at once and not with Destroy, since no frame runs between here and the filling of
    // the palette, and the renderer would still be found.
    Object::DestroyImmediate(broken->GetComponent<SpriteRenderer>());

    std::string log;
    log = CaptureReports([&] { Open(Game::LevelStyle::Tropics); });
    EXPECT_EQ(Count(log, EditorNames::kPaletteSkipLog), 1) << log;
    EXPECT_NE(log.find(brokenName), std::string::npos) << log;
    EXPECT_EQ(editor->PrefabList->Count(), prefabs->Count() - 1);
    EXPECT_EQ(editor->ObjectPanel->get_transform()->get_childCount(), editor->PrefabList->Count());
    EXPECT_EQ(IndexIn(editor->PrefabList, broken), -1);
    // The first prefab is checked further down against its editor picture. The styled one is
    // passed over because its icon comes from its versions and not from the renderer.
    for (int32_t i = 1; i < editor->PrefabList->Count(); ++i)
    {
        SCOPED_TRACE(i);
        GameObject* prefab = (*editor->PrefabList)[i];
        if (prefab == styled)
        {
            continue;
        }
        auto* lo = prefab->GetComponent<LevelObject2>();
        VorlaEngine::Sprite* expected = Object::op_Implicit(lo->LevelEditorSprite)
                                            ? lo->LevelEditorSprite
                                            : prefab->GetComponent<SpriteRenderer>()->get_sprite();
        EXPECT_EQ(PaletteIcon(i)->get_sprite(), expected);
        // A prefab with a ScaleLevelEditor of 1 shows its icon at 0.75; a scale of 0 would make
        // the icon vanish.
        const float scale = 0.75f * prefab->GetComponent<LevelObject2>()->ScaleLevelEditor;
        EXPECT_FLOAT_EQ(PaletteIcon(i)->get_transform()->get_localScale().x, scale);
        // Every kind starts from the level object's defaults, so no icon is shrunk to nothing.
        EXPECT_GT(scale, 0.0f) << Managed::ToUtf8(prefab->get_name());
    }
    // The palette picture of the first prefab is its editor sprite; the default button shows the
    // renderer's.
    EXPECT_EQ(PaletteIcon(0)->get_sprite(), editorPicture);
    // The toolbar's picture before a first choice comes from the renderer even though this prefab
    // has an editor picture, so it differs from the palette's icon for the same prefab.
    EXPECT_EQ(editor->ActiveImage->get_sprite(), first->GetComponent<SpriteRenderer>()->get_sprite());

    // A styled prefab's icon follows the style button, and so does the toolbar picture once chosen.
    const int32_t styledIndex = IndexIn(editor->PrefabList, styled);
    ASSERT_GE(styledIndex, 0);
    // The panel is opened and a frame is run before the icon is read, since the icons are expected
    // to follow the style while the palette is open.
    editor->ObjectPanel->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(PaletteIcon(styledIndex)->get_sprite(), (*style->Versions)[0]);
    editor->ChangeBackground(true);
    RunFrames(1);
    const int32_t desert = EnvironmentSwitch::VersionIndex(Game::LevelStyle::Desert);
    EXPECT_EQ(PaletteIcon(styledIndex)->get_sprite(), (*style->Versions)[desert]);
    editor->ButtonClick(PaletteButton(styledIndex));
    EXPECT_EQ(editor->iCurrentPrefab, styledIndex);
    EXPECT_EQ(editor->ActiveImage->get_sprite(), (*style->Versions)[desert]);
    // No frame is run after this change: the toolbar's picture has to follow the style within the
    // call, unlike the icons above, which are given a frame.
    editor->ChangeBackground(true);
    const int32_t swamp = EnvironmentSwitch::VersionIndex(Game::LevelStyle::Swamp);
    EXPECT_EQ(editor->ActiveImage->get_sprite(), (*style->Versions)[swamp]);
}

TEST_F(LevelEditor, APaletteButtonsClickAndHoverNameItsOwnPrefab)
{
    Open();
    const int32_t index = 3;
    GameObject* prefab = (*editor->PrefabList)[index];
    editor->ObjectPanel->SetActive(true);
    // The stored listeners of the template were copied with each button.
    PaletteButton(index)->get_onClick()->Invoke();
    // The click went through the button's own listener, so the number shows that the copied button
    // passes itself and not the template. Choosing also closes the palette and leaves the toolbar
    // showing the same picture as the icon.
    EXPECT_EQ(editor->iCurrentPrefab, index);
    EXPECT_FALSE(editor->ObjectPanel->get_activeInHierarchy());
    EXPECT_TRUE(editor->ToolbarPanel->get_activeInHierarchy());
    EXPECT_EQ(editor->ActiveImage->get_sprite(), PaletteIcon(index)->get_sprite());

    // The same hover is made twice with the platform code switched in between, so the platform has
    // to be asked on each call and not once at start-up.
    editor->ObjectTextSet(PaletteButton(index));
    EXPECT_FALSE(editor->ObjectText->get_enabled()) << "not on the phone";
    GameTesting::UsePlatformCode(kDesktop);
    editor->ObjectTextSet(PaletteButton(index));
    EXPECT_TRUE(editor->ObjectText->get_enabled());
    EXPECT_EQ(Managed::ToUtf8(editor->ObjectText->get_text()), Managed::ToUtf8(prefab->get_name()));
    editor->ObjectTextClear();
    EXPECT_FALSE(editor->ObjectText->get_enabled());
}

TEST_F(LevelEditor, NewObjectsStopAtTwoHundredAndOneAndAtOneElevator)
{
    Open();
    // The background and 199 more: 200 children still take a new object.
    for (int32_t i = 0; i < 199; ++i)
    {
        // The fillers carry no LevelObject2, so the limit must count the container's children and
        // not the level objects among them.
        NewObject("Filler")->get_transform()->set_parent(editor->Container->get_transform());
    }
    ASSERT_EQ(ChildCount(), 200);
    // 200 children still pass the check and the new object makes 201. The next creation finds 201,
    // makes nothing, ends the creation mode and shows the warning.
    CreateObject();
    EXPECT_EQ(ChildCount(), 201);
    EXPECT_FALSE(editor->isCreatingNewObject);
    CreateObject();
    EXPECT_EQ(ChildCount(), 201);
    ExpectTooltips(true, EditorNames::kTooManyWarning);
    // About 186 frames at 60 a second, just past the three seconds the warning stays up.
    RunFrames(int32_t(3.1f * 60.0f));
    ExpectTooltips(false, "");

    // A creation without the button held waits for it.
    Object::Destroy(editor->Container->get_transform()->GetChild(200)->get_gameObject());
    RunFrames(1);
    // Without the button held, confirming leaves the creation pending and the count at 200. A
    // second confirm with the button down finishes the same creation, with no new StartDragObject.
    editor->StartDragObject();
    editor->ConfirmDragObject();
    EXPECT_TRUE(editor->isCreatingNewObject);
    EXPECT_EQ(ChildCount(), 200);
    m_Input.KeyDown(FramesRun(), kMouseLeft);
    RunFrames(1);
    editor->ConfirmDragObject();
    EXPECT_FALSE(editor->isCreatingNewObject);
    EXPECT_EQ(ChildCount(), 201);
    Release();

    // Quitting and opening again gives a container that holds just the background, so the counts
    // below start from 1.
    editor->Quit();
    RunFrames(1);
    Open();
    const int32_t elevator = PrefabIndex(EditorNames::kElevatorFragment);
    ASSERT_GE(elevator, 0);
    editor->ButtonClick(PaletteButton(elevator));
    CreateObject();
    EXPECT_EQ(ChildCount(), 2);
    GameObject* placed = editor->ActiveObject;
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->GetComponent<Elevator2>(), nullptr);
    // Refused because one elevator is already placed: the count stays at 2, the creation mode ends
    // and the tooltips say why.
    CreateObject();
    EXPECT_EQ(ChildCount(), 2);
    EXPECT_FALSE(editor->isCreatingNewObject);
    ExpectTooltips(true, EditorNames::kOneElevatorWarning);
    Object::Destroy(placed);
    // The frame lets the destruction take effect, so the check for an existing elevator no longer
    // finds the first one.
    RunFrames(1);
    CreateObject();
    EXPECT_EQ(ChildCount(), 2) << "a new elevator once the first is gone";
}

TEST_F(LevelEditor, UniqueIdsAreDrawnAgainOnAClashButNotAgainstTheObjectsOwn)
{
    Open();
    // The same seed gives the same first number, so the first ID that AssignUniqueID will draw is
    // known in advance and can be given to another object to force a clash.
    GetGlobalRandomGenerator().SetSeed(7);
    const int32_t firstDraw = VorlaEngine::Random::Range(1, 9999);
    GameObject* holder = Placed("Holder", 100.0f, 100.0f);
    holder->GetComponent<LevelObject2>()->UniqueID = firstDraw;
    GameObject* placed = Placed("Placed", 200.0f, 100.0f);
    // Seeded again after both objects exist, so that nothing their creation may draw shifts the
    // sequence.
    GetGlobalRandomGenerator().SetSeed(7);
    editor->AssignUniqueID(placed);
    const int32_t id = placed->GetComponent<LevelObject2>()->UniqueID;
    EXPECT_NE(id, firstDraw);
    EXPECT_GE(id, 1);
    // The upper bound of an integer Range is not included, so 9999 itself is not drawn.
    EXPECT_LE(id, 9998);

    // With the holder's ID out of the way, the only object that has the drawn number is the one
    // being assigned. It has to be left out of the comparison, or the number would be thrown away
    // and drawn again.
    holder->GetComponent<LevelObject2>()->UniqueID = 0;
    placed->GetComponent<LevelObject2>()->UniqueID = firstDraw;
    GetGlobalRandomGenerator().SetSeed(7);
    editor->AssignUniqueID(placed);
    EXPECT_EQ(placed->GetComponent<LevelObject2>()->UniqueID, firstDraw) << "its own id is no clash";

    // An object without LevelObject2 has nowhere to keep an ID; the call has to log that once and
    // return.
    const std::string log = CaptureReports([&] { editor->AssignUniqueID(NewObject("Bare")); });
    EXPECT_EQ(Count(log, EditorNames::kMissingObjectLog), 1) << log;

    // Every palette object placed gets an id no other holds.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 20; ++i)
    {
        // Goes round the first three prefabs, so the IDs have to be unique across kinds and not
        // just within one.
        editor->ButtonClick(PaletteButton(i % 3));
        CreateObject();
        ASSERT_NE(editor->ActiveObject, nullptr);
        ids.push_back(editor->ActiveObject->GetComponent<LevelObject2>()->UniqueID);
    }
    // Sorting brings equal numbers next to each other, so finding no equal neighbours means that
    // no ID occurs twice.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(LevelEditor, DisableForEditorStopsEverythingButCollidersAndRenderers)
{
    Open();
    GameObject* object = Placed("Machine", 300.0f, 300.0f);
    object->AddComponent<VorlaEngine::Rigidbody2D>();
    GameObject* child = NewObject("Part");
    child->get_transform()->set_parent(object->get_transform());
    auto* particles = child->AddComponent<VorlaEngine::ParticleSystem>();
    particles->Play();
    // This collider sits on the same object as PhysGround and is expected to be switched off,
    // while the box on the parent stays on, since picking works through colliders.
    auto* groundCollider = child->AddComponent<VorlaEngine::BoxCollider2D>();
    child->AddComponent<PhysGround>();
    RunFrames(1);
    LevelEditor2::DisableForEditor(object);
    // The true includes components on inactive objects, which could otherwise keep running
    // unnoticed once their object is switched on.
    auto* behaviours = object->GetComponentsInChildren<VorlaEngine::MonoBehaviour>(true);
    ASSERT_GE(behaviours->Length(), 2);
    for (int32_t i = 0; i < behaviours->Length(); ++i)
    {
        EXPECT_FALSE((*behaviours)[i]->get_enabled()) << i;
    }
    // A kinematic body is not moved by gravity or by contacts, so a placed object stays where the
    // grid put it.
    EXPECT_TRUE(object->GetComponent<VorlaEngine::Rigidbody2D>()->get_isKinematic());
    // Half a second passes before the particles and the ground collider are looked at, which also
    // shows that nothing turns them on again by itself.
    RunFrames(30);
    EXPECT_FALSE(particles->get_isPlaying());
    EXPECT_FALSE(groundCollider->get_enabled());
    EXPECT_TRUE(object->GetComponent<VorlaEngine::BoxCollider2D>()->get_enabled());
    EXPECT_TRUE(object->GetComponent<SpriteRenderer>()->get_enabled());

    // A critter from the palette runs nothing of its own.
    editor->ButtonClick(PaletteButton(0));
    CreateObject();
    ASSERT_NE(editor->ActiveObject, nullptr);
    RunFrames(2);
    auto* critter = editor->ActiveObject->GetComponentsInChildren<VorlaEngine::MonoBehaviour>(true);
    for (int32_t i = 0; i < critter->Length(); ++i)
    {
        EXPECT_FALSE((*critter)[i]->get_enabled()) << i;
    }
    auto* bodies = editor->ActiveObject->GetComponentsInChildren<VorlaEngine::Rigidbody2D>(true);
    for (int32_t i = 0; bodies != nullptr && i < bodies->Length(); ++i)
    {
        EXPECT_TRUE((*bodies)[i]->get_isKinematic());
    }
}

TEST_F(LevelEditor, ReleasingOverTheCanDeletesTheObjectEvenWithTheExitInTheSameFrame)
{
    Open();
    GameObject* box = Placed("Box", 400.0f, 400.0f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(CanScale(), 0.75f);
    Press(400.0f, 400.0f);
    MoveTo(600.0f, 300.0f);
    // Stands for the pointer entering the can while the box is being dragged.
    editor->StartDelete();
    // Fifteen frames are the quarter second the can takes to grow from 0.75 to 1.0.
    RunFrames(15);
    EXPECT_FLOAT_EQ(CanScale(), 1.0f);
    EXPECT_TRUE(editor->isDeleting);
    // The release and the exit are both given before the same frame is run. The release has to
    // win: the object is let go and deleted although the pointer counts as having left the can.
    m_Input.KeyUp(FramesRun(), kMouseLeft);
    editor->CancelDelete();
    RunFrames(1);
    EXPECT_FALSE(editor->isDeleting);
    EXPECT_EQ(editor->ActiveObject, nullptr);
    // Seven frames after the release the box still exists but is smaller; ten frames later it is
    // destroyed and the can is back at its resting size and faint colour. A reference to the box
    // has to be checked with op_Implicit after this.
    RunFrames(6);
    ASSERT_TRUE(Object::op_Implicit(box)) << "shrinking";
    EXPECT_LT(box->get_transform()->get_localScale().x, 1.0f);
    RunFrames(10);
    EXPECT_FALSE(Object::op_Implicit(box));
    EXPECT_FLOAT_EQ(CanScale(), 0.75f);
    EXPECT_EQ(editor->Trash->get_color(), VorlaEngine::Color(1.0f, 1.0f, 1.0f, 0.25f));
    EXPECT_FALSE(editor->deleteInProcess);
}

TEST_F(LevelEditor, ACanCrossedWithoutReleasingGrowsShrinksAndDeletesNothing)
{
    Open();
    // With no object held, entering the can starts nothing, so it does not even grow.
    editor->StartDelete();
    RunFrames(15);
    EXPECT_FALSE(editor->isDeleting) << "nothing dragged";
    EXPECT_FLOAT_EQ(CanScale(), 0.75f);

    GameObject* box = Placed("Box", 400.0f, 400.0f);
    RunFrames(1);
    Press(400.0f, 400.0f);
    MoveTo(420.0f, 400.0f);
    editor->StartDelete();
    RunFrames(15);
    EXPECT_FLOAT_EQ(CanScale(), 1.0f);
    editor->CancelDelete();
    // Leaving does not end the deletion at once. The mark lasts two more frames, which is what
    // lets a release in the same frame as the exit still count, as the test above needs.
    RunFrames(1);
    EXPECT_TRUE(editor->isDeleting) << "two frames of grace";
    RunFrames(15);
    EXPECT_FALSE(editor->isDeleting);
    EXPECT_FLOAT_EQ(CanScale(), 0.75f);
    Release();
    // Letting go after the grace has run out leaves the box alive.
    RunFrames(15);
    EXPECT_TRUE(Object::op_Implicit(box));

    // A shrink from half-way takes its end scale at once.
    editor->Trash->get_transform()->set_localScale(Vector3(0.875f, 0.875f, 0.875f));
    editor->TrashCanPop(false);
    RunFrames(1);
    EXPECT_FLOAT_EQ(CanScale(), 0.75f);
}

// Returns the same moment on each call, so the text of the save notice can be compared to its last
// character.
Managed::DateTime FixedNow()
{
    return Managed::DateTime::FromCivil(2026, 12, 19, 10, 30, 5);
}

TEST_F(LevelEditor, AWarningAndALaterSaveNoticeEachHideTheTooltipsOnTheirOwnTimer)
{
    Managed::DateTime::SetClockSource(&FixedNow);
    Open();
    ExpectTooltips(false, "");
    const std::string warning = "warned";
    editor->StartCoroutine(
        reinterpret_cast<VorlaEngine::Enumerator*>(editor->Warn(Managed::NewString(warning.c_str()), 3.0f).ToObject()));
    // The text is there without a frame being run, because a coroutine runs up to its first wait
    // as soon as it is started.
    ExpectTooltips(true, warning);
    // A quarter second a frame: the warning begins at 0 with a length of 3 seconds and the notice
    // replaces its text at 1 second. Seven more frames reach 2.75, where the notice still stands,
    // and two more reach 3.25, where the tooltips are empty.
    RunFrames(4, 0.25);
    editor->StartCoroutine(Managed::InternString("notifyOfSave"));
    const std::string saved = std::string(EditorNames::kSaveNotice) + "12/19/2026 10:30:05";
    ExpectTooltips(true, saved);
    RunFrames(7, 0.25);
    ExpectTooltips(true, saved);
    RunFrames(2, 0.25);
    ExpectTooltips(false, "");
}

// The editor's level files in the test's own data folder.
class LevelEditorFiles : public LevelEditor
{
protected:
    // The own levels live in one folder under the data path; FileOf adds the name and extension
    // without checking either, so the tests can also write names that the editor would refuse.
    static std::string Folder()
    {
        return Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/SPLevels";
    }

    static std::string FileOf(const std::string& name) { return Folder() + "/" + name + ".lvl"; }

    // A missing file reads as an empty string. Binary mode keeps the line ends as they are, so two
    // files can be compared byte for byte.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void Write(const std::string& path, const std::string& text)
    {
        // Makes the folders first, as opening a file for output does not create them. An existing
        // file is replaced.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Without the line of the save's date.
    static std::string WithoutDate(std::string text)
    {
        // Cuts from the opening tag up to the closing one, which stays. A text without both tags
        // comes back unchanged, so the comparison then covers all of it.
        const size_t start = text.find("<DateModified>");
        const size_t end = text.find("</DateModified>");
        if (start != std::string::npos && end != std::string::npos)
        {
            text.erase(start, end - start);
        }
        return text;
    }

    // A critter of the palette moved to (x, y).
    GameObject* PlaceCritter(float x, float y)
    {
        editor->ButtonClick(PaletteButton(0));
        CreateObject();
        GameObject* made = editor->ActiveObject;
        EXPECT_NE(made, nullptr);
        if (made != nullptr)
        {
            // The position goes through the grid: 320 and 160 are multiples of 16 and stay, while
            // an x of 200 ends at 192.
            LevelEditor2::Snap16(made, Vector3(x, y, 1.0f));
        }
        return made;
    }

    // Heights are sorted because the order of the components need not match the order of placing;
    // the list tells what was placed and not where it stands in the container.
    std::vector<float> PlacedHeights() const
    {
        std::vector<float> heights;
        auto* placed = editor->Container->GetComponentsInChildren<LevelObject2>(true);
        for (int32_t i = 0; i < placed->Length(); ++i)
        {
            heights.push_back((*placed)[i]->get_transform()->get_position().y);
        }
        std::sort(heights.begin(), heights.end());
        return heights;
    }

    void Reopen(const char* name)
    {
        // Quitting saves the current level, so its file is written again before the named one is
        // read. LoadLevel then takes the place of the NewLevel call in Open, and the canvas and
        // TurnOn follow as there.
        editor->Quit();
        RunFrames(1);
        editor->LoadLevel(Managed::NewString(name));
        editor->Canvas->set_enabled(true);
        editor->TurnOn();
        RunFrames(2);
    }

    // Gives the exception's class and message as one text, or an empty one if nothing was raised,
    // so one call serves both for "raised something" and for a search after a certain class.
    // Exceptions of other types pass through.
    static std::string RaisedBy(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const Managed::ManagedException& error)
        {
            return std::string(Managed::GetObjectClass(error.GetObject())->name) + ": " +
                   Managed::GetExceptionMessage(error.GetObject());
        }
        return "";
    }
};

TEST_F(LevelEditorFiles, TheStoredLayoutIsOneGridOffsetBelowTheEditorsAndComesBack)
{
    for (const float half : {24.0f, 0.0f})
    {
        SCOPED_TRACE(half);
        Open();
        // Set by hand in place of a taller screen. The offset used is this value cut to the grid:
        // 24 becomes 16, so heights of 16 and 96 are stored as 0 and 80. With 0 they are stored as
        // they are.
        editor->fHalfBeyond720p = half;
        PlaceCritter(320.0f, 16.0f);
        PlaceCritter(480.0f, 96.0f);
        editor->Save(false);
        Game::Level* stored = ReadLevel(Read(FileOf("Test level")));
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->ListAllObjects->Count(), 2);
        std::vector<float> heights;
        for (int32_t i = 0; i < 2; ++i)
        {
            heights.push_back((*stored->ListAllObjects)[i]->get_Position().y);
        }
        std::sort(heights.begin(), heights.end());
        EXPECT_EQ(heights, half > 0.0f ? std::vector<float>({0.0f, 80.0f}) : std::vector<float>({16.0f, 96.0f}));
        EXPECT_EQ(stored->LevelStyle, Game::LevelStyle::Tropics);
        Reopen("Test level");
        // Both rounds have to end with the same heights in the editor, so loading adds back
        // exactly what saving took off.
        EXPECT_EQ(PlacedHeights(), std::vector<float>({16.0f, 96.0f}));
        editor->Quit();
        RunFrames(1);
    }
}

TEST_F(LevelEditorFiles, ASecondSaveDiffersOnlyInItsDateAndPlayWritesNothing)
{
    Open();
    PlaceCritter(320.0f, 160.0f);
    editor->ToolbarPanel->get_transform()
        ->Find(Managed::NewString("Save"))
        ->GetComponent<Button>()
        ->get_onClick()
        ->Invoke();
    const std::string first = Read(FileOf("Test level"));
    const std::string notice = Managed::ToUtf8((*editor->Tooltips)[0]->get_text());
    // A reverse search limited to position 0 finds the notice only at the very start, which makes
    // it a test for a prefix; the date follows it.
    EXPECT_EQ(notice.rfind(EditorNames::kSaveNotice, 0), 0u) << notice;
    ExpectTooltips(true, notice);
    RunFrames(2);
    editor->Save(false);
    const std::string second = Read(FileOf("Test level"));
    EXPECT_EQ(WithoutDate(first), WithoutDate(second));
    // A save goes through a second file with this ending, which must be gone once the save is
    // done.
    EXPECT_FALSE(std::filesystem::exists(FileOf("Test level") + ".writing"));

    // The toolbar's play button.
    Button* play = editor->ToolbarPanel->get_transform()->Find(Managed::NewString("Play"))->GetComponent<Button>();
    play->get_onClick()->Invoke();
    RunUntilLoaded();
    EXPECT_TRUE(LevelEditor2::LevelCurrent->IsFromLevelEditor);
    EXPECT_FALSE(editor->get_enabled());
    // Compared with the date included, so playing cannot have saved the level again, not even with
    // the same content.
    EXPECT_EQ(Read(FileOf("Test level")), second);
}

TEST_F(LevelEditorFiles, AFailedWriteKeepsThePreviousFileAndRaises)
{
    Open();
    PlaceCritter(320.0f, 160.0f);
    editor->Save(false);
    const std::string before = Read(FileOf("Test level"));
    // A directory in the place of the intermediate file keeps it from being opened for writing, so
    // the save fails before the real file is touched.
    std::filesystem::create_directories(FileOf("Test level") + ".writing");
    PlaceCritter(480.0f, 160.0f);
    EXPECT_NE(RaisedBy([&] { editor->Save(false); }).find("IOException"), std::string::npos);
    // The second critter was added before the failed save, so a partly written or replaced file
    // would differ from the earlier text.
    EXPECT_EQ(Read(FileOf("Test level")), before);
    ASSERT_NE(ReadLevel(before), nullptr);
    ExpectTooltips(true, EditorNames::kSaveFailedWarning);
}

TEST_F(LevelEditorFiles, ARefusedOrUnreadableFileChangesNothing)
{
    Open();
    PlaceCritter(320.0f, 160.0f);
    editor->Save(false);
    const std::string good = Read(FileOf("Test level"));
    // Puts NaN in place of the first character behind the tag: a stored 320 would become NaN20.
    // The rest of the file stays well formed, so only the check of the number can refuse it.
    Write(FileOf("Bad number"), std::string(good).replace(good.find("<X>") + 3, 1, "NaN"));
    Write(FileOf("Not a level"), "<Level><Name>");
    Game::Level* current = LevelEditor2::LevelCurrent;
    const int32_t children = ChildCount();
    // Bad content, broken markup, a missing file, a path that climbs out of the folder, a
    // separator and an empty name. Each has to raise before the current level or the container is
    // changed, so the open level stays as it was.
    for (const char* name : {"Bad number", "Not a level", "Missing", "../x", "a/b", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_NE(RaisedBy([&] { editor->LoadLevel(Managed::NewString(name)); }), "");
        EXPECT_EQ(LevelEditor2::LevelCurrent, current);
        EXPECT_EQ(ChildCount(), children);
    }
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/../x.lvl"));
}

TEST_F(LevelEditorFiles, AFileSavesBackUnderTheNameItWasOpenedBy)
{
    Open();
    PlaceCritter(320.0f, 160.0f);
    editor->Save(false);
    const std::string text = Read(FileOf("Test level"));
    // The copy still carries the name "Test level" inside, so the name of the file and the name in
    // the record disagree when it is opened.
    Write(FileOf("Copy"), text);
    std::string log;
    log = CaptureReports([&] { Reopen("Copy"); });
    // The quit before the reopen saved the first level once more.
    std::filesystem::remove(FileOf("Test level"));
    EXPECT_NE(log.find(EditorNames::kRenamedLog), std::string::npos) << log;
    EXPECT_EQ(Managed::ToUtf8(LevelEditor2::LevelCurrent->Name), "Copy");
    EXPECT_EQ(PlacedHeights(), std::vector<float>({160.0f}));
    editor->Save(false);
    EXPECT_FALSE(std::filesystem::exists(FileOf("Test level")));
    Game::Level* saved = ReadLevel(Read(FileOf("Copy")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Managed::ToUtf8(saved->Name), "Copy");
}

class LevelEditorPanel : public LevelEditor
{
protected:
    GameObject* FromPalette(const char* fragment, float x, float y)
    {
        const int32_t index = PrefabIndex(fragment);
        EXPECT_GE(index, 0) << fragment;
        // Falls back to the first button when nothing matches. The failure is already recorded,
        // and a child index of -1 is avoided.
        editor->ButtonClick(PaletteButton(index < 0 ? 0 : index));
        CreateObject();
        GameObject* made = editor->ActiveObject;
        if (made != nullptr)
        {
            LevelEditor2::Snap16(made, Vector3(x, y, 1.0f));
            // As the records of these kinds carry it.
            made->GetComponent<LevelObject2>()->Toggleable = true;
        }
        return made;
    }

    void OpenPanelFor(GameObject* object)
    {
        editor->SelectedObject = object;
        // Cleared first, so MoveEditPanel decides afresh for this object and a panel left open for
        // an earlier one cannot pass for a result.
        editor->isEditing = false;
        editor->MoveEditPanel();
    }

    // Looks at the whole chain of parents, so a button that is on but sits in a closed panel
    // counts as not shown.
    static bool Shown(Button* b) { return b->get_gameObject()->get_activeInHierarchy(); }

    // EditObject works on SelectedObject, so a test has to set that first; the panel itself need
    // not be open.
    static void Run(LevelEditor2* editor, const char* command) { editor->EditObject(Managed::NewString(command)); }
};

// The picture a critter's or boss's button shows of its setting, which its image must agree with.
int32_t PictureShown(Button* button)
{
    auto* pictures = button->get_transform()->get_parent()->GetComponentInChildren<IncrementButtonImage>();
    if (pictures == nullptr)
    {
        ADD_FAILURE() << "no picture under the button's parent";
        return -1;
    }
    EXPECT_EQ(pictures->SourceImage->get_sprite(), (*pictures->Sprites)[pictures->index]);
    return pictures->index;
}

TEST_F(LevelEditorPanel, ThePanelShowsTheEditsTheObjectOffersWithTheToggleOfItsExactKind)
{
    Open();

    struct Case
    {
        const char* what;
        GameObject* object;
        bool toggle;
        bool critter;
        bool boss;
        bool text;
    };

    GameObject* plain = Placed("Plain", 400.0f, 300.0f);
    plain->GetComponent<LevelObject2>()->Toggleable = true;
    plain->GetComponent<LevelObject2>()->Colorable = true;
    GameObject* fixedObject = Placed("Fixed", 400.0f, 300.0f);
    fixedObject->GetComponent<LevelObject2>()->Rotatable = true;
    GameObject* derived = NewObject("Derived");
    // Switched off before the component is added, so the critter's own start-up does not run on
    // this bare object.
    derived->SetActive(false);
    derived->AddComponent<DerivedCritter>()->Toggleable = true;
    // The flags are toggle, critter, boss and text, and one of the four is set in every row. The
    // derived critter gets the plain toggle because the exact class is compared, and an object
    // that cannot be toggled still shows the plain toggle, though greyed out.
    const Case cases[] = {
        {"a plain toggle", plain, true, false, false, false},
        {"the critter", FromPalette("Critter", 400.0f, 300.0f), false, true, false, false},
        {"the info sign", FromPalette("InfoPoint", 400.0f, 300.0f), false, false, false, true},
        {"the boss", FromPalette("HateBot", 400.0f, 300.0f), false, false, true, false},
        {"a kind derived from the critter", derived, true, false, false, false},
        {"no toggle", fixedObject, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.object, nullptr);
        auto* lo = c.object->GetComponent<LevelObject2>();
        ASSERT_NE(lo, nullptr);
        OpenPanelFor(c.object);
        EXPECT_TRUE(editor->isEditing);
        EXPECT_TRUE(editor->EditPanel->get_gameObject()->get_activeInHierarchy());
        EXPECT_EQ(Shown(editor->EditToggle), c.toggle);
        EXPECT_EQ(Shown(editor->EditCritter), c.critter);
        EXPECT_EQ(Shown(editor->EditHateBot), c.boss);
        EXPECT_EQ(Shown(editor->EditText), c.text);
        // A plain toggle that is hidden behind one of the other buttons must not be usable either,
        // hence both conditions.
        EXPECT_EQ(editor->EditToggle->get_interactable(), lo->Toggleable && c.toggle);
        EXPECT_EQ(editor->EditColor->get_interactable(), lo->Colorable);
        EXPECT_EQ(editor->EditRotation->get_interactable(), lo->Rotatable);
        EXPECT_EQ(editor->EditLink->get_interactable(), lo->Linkable);
    }
    // The plain toggle's lamp shows its state.
    OpenPanelFor(plain);
    // The lamp is the third child of the toggle button: black for off, green for on.
    auto* lamp = editor->EditToggle->get_transform()->GetChild(2)->GetComponent<VorlaEngine::UI::Image>();
    EXPECT_EQ(lamp->get_color(), VorlaEngine::Color::black());
    Run(editor, EditorNames::kToggleCommand);
    EXPECT_TRUE(plain->GetComponent<LevelObject2>()->Enabled);
    EXPECT_EQ(lamp->get_color(), VorlaEngine::Color::green());

    // With the palette open the panel stays closed.
    editor->ObjectPanel->SetActive(true);
    OpenPanelFor(plain);
    EXPECT_FALSE(editor->isEditing);
    EXPECT_FALSE(editor->EditPanel->get_gameObject()->get_activeInHierarchy());
}

TEST_F(LevelEditorPanel, ThePanelSitsOverTheObjectUnderItAtTheTopAndInsideTheSides)
{
    Open();

    struct Case
    {
        float x;
        float y;
        float panelX;
        float panelY;
    };

    // Boxes of 64 units; the panel is 296 by 80.
    const Case cases[] = {
        {640.0f, 304.0f, 640.0f, 336.0f + 40.0f},
        {640.0f, 704.0f, 640.0f, 672.0f - 40.0f},
        {0.0f, 304.0f, 148.0f, 376.0f},
        {1280.0f, 304.0f, 1280.0f - 148.0f, 376.0f},
    };
    // The panel's centre goes half its height above the box's top edge: 304 + 32 + 40 = 376. At
    // 704 that would leave the 720-unit screen, so it goes below the bottom edge: 704 - 32 - 40 =
    // 632. At the sides its centre stays 148, half its width, from the edge.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        GameObject* box = Placed("Box", c.x, c.y);
        box->GetComponent<LevelObject2>()->Rotatable = true;
        RunFrames(1);
        OpenPanelFor(box);
        const Vector3 at = editor->EditPanel->get_position();
        EXPECT_NEAR(at.x, c.panelX, 0.5f);
        EXPECT_NEAR(at.y, c.panelY, 0.5f);
        Object::Destroy(box);
    }
}

TEST_F(LevelEditorPanel, EditsTurnStepAndWrapTheSelectedObject)
{
    Open();
    GameObject* box = Placed("Box", 400.0f, 300.0f);
    auto* lo = box->GetComponent<LevelObject2>();
    editor->SelectedObject = box;
    // A turn adds 90 degrees, and reaching or passing 360 gives 0: 270 becomes 360 and so 0, and
    // 300 would be 390 but also becomes 0 and not 30. That brings a crooked angle back to the
    // quarter turns.
    for (const float start : {270.0f, 300.0f})
    {
        lo->Rotation = start;
        Run(editor, EditorNames::kRotateCommand);
        EXPECT_EQ(lo->Rotation, 0.0f) << start;
    }
    Run(editor, EditorNames::kRotateCommand);
    EXPECT_EQ(lo->Rotation, 90.0f);
    // The object's right-hand axis points straight up after a quarter turn, so the transform
    // turned with the stored angle.
    EXPECT_NEAR(box->get_transform()->get_right().y, 1.0f, 1e-4f) << "a quarter turn";

    auto* emulation = Object::FindObjectOfType<LevelEmulation>();
    ASSERT_NE(emulation, nullptr);
    const int32_t colours = emulation->Colors->Length();
    ASSERT_GT(colours, 1);
    // The length comes from the loaded colours, so the test starts at whatever is the last one,
    // and the next step has to wrap to 0.
    lo->ColorIndex = colours - 1;
    Run(editor, EditorNames::kColorCommand);
    EXPECT_EQ(lo->ColorIndex, 0);
    EXPECT_EQ(box->GetComponent<SpriteRenderer>()->get_color(), (*emulation->Colors)[0]) << "its own sprite";
    Run(editor, EditorNames::kColorCommand);
    EXPECT_EQ(lo->ColorIndex, 1);

    Run(editor, EditorNames::kLinkCommand);
    EXPECT_TRUE(editor->isLinking);
    // Switched back by hand, since the edits that follow run frames and press the button, which
    // link mode would take as choosing a target.
    editor->isLinking = false;

    GameObject* boss = FromPalette("HateBot", 600.0f, 300.0f);
    ASSERT_NE(boss, nullptr);
    // Five is the last of the boss's settings; the step after it goes back to 0, and the picture
    // has to go along.
    boss->GetComponent<HateBot2>()->Type = Game::BossBotType(5);
    OpenPanelFor(boss);
    EXPECT_EQ(PictureShown(editor->EditHateBot), 5);
    Run(editor, EditorNames::kToggleCommand);
    EXPECT_EQ(int32_t(boss->GetComponent<HateBot2>()->Type), 0);
    EXPECT_EQ(PictureShown(editor->EditHateBot), 0);

    GameObject* critter = FromPalette("Critter", 800.0f, 300.0f);
    ASSERT_NE(critter, nullptr);
    auto* state = critter->GetComponent<LevelObject2>();
    // Two flags give the critter three settings: neither, Enabled, and Permanent with Enabled off.
    // The three steps go through them in that order and come back to neither, with pictures 1, 2
    // and 0.
    state->Enabled = false;
    state->Permanent = false;
    OpenPanelFor(critter);
    EXPECT_EQ(PictureShown(editor->EditCritter), 0);
    std::vector<std::pair<bool, bool>> seen;
    std::vector<int32_t> pictures;
    for (int32_t i = 0; i < 3; ++i)
    {
        Run(editor, EditorNames::kToggleCommand);
        seen.emplace_back(state->Enabled, state->Permanent);
        pictures.push_back(PictureShown(editor->EditCritter));
    }
    const std::vector<std::pair<bool, bool>> expected = {{true, false}, {false, true}, {false, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(pictures, (std::vector<int32_t>{1, 2, 0}));
    // The panel opened again shows the stored setting: permanent, then off.
    state->Permanent = true;
    OpenPanelFor(critter);
    EXPECT_EQ(PictureShown(editor->EditCritter), 2);
    state->Permanent = false;
    OpenPanelFor(critter);
    EXPECT_EQ(PictureShown(editor->EditCritter), 0);
}

TEST_F(LevelEditorPanel, TheInfoTextOpensWithTheSignsTextAndKeepsItOnCancel)
{
    Open();
    GameObject* sign = FromPalette("InfoPoint", 400.0f, 300.0f);
    ASSERT_NE(sign, nullptr);
    auto* dialog = sign->GetComponent<InfoDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->Text = Managed::NewString("Old");
    OpenPanelFor(sign);
    // Opening the panel also notes which dialog the text button will edit, so StartEditText needs
    // no argument.
    ASSERT_EQ(editor->loLastDialog, dialog);
    TextEntry* entry = m_Scene.textEntry;
    ASSERT_NE(entry, nullptr);
    editor->StartEditText();
    RunFrames(1);
    EXPECT_EQ(Managed::ToUtf8(entry->myInput->get_text()), "Old");
    entry->myInput->set_text(Managed::NewString("Hi"));
    // False accepts the text and true cancels. After the cancel the dialog must still hold "Hi",
    // although the input field was already changed.
    entry->Complete(false);
    RunFrames(1);
    EXPECT_EQ(Managed::ToUtf8(dialog->Text), "Hi");
    editor->StartEditText();
    RunFrames(1);
    entry->myInput->set_text(Managed::NewString("Dropped"));
    entry->Complete(true);
    RunFrames(1);
    EXPECT_EQ(Managed::ToUtf8(dialog->Text), "Hi");
}

// Objects from the palette offer the edits of their kind, and the sign its text place: a tap on a
// placed sign opens the panel, and a press resolved as a button's neither picks nor closes it.
TEST_F(LevelEditorPanel, ATappedSignFromThePaletteOpensThePanelWithItsTextButton)
{
    Open();
    // Gives null for an unknown name instead of indexing the list with -1; the assertions below
    // then stop the test.
    const auto prefab = [&](const char* fragment)
    {
        const int32_t index = PrefabIndex(fragment);
        return index < 0 ? nullptr : (*editor->PrefabList)[index]->GetComponent<LevelObject2>();
    };
    ASSERT_NE(prefab("Critter"), nullptr);
    EXPECT_TRUE(prefab("Critter")->Toggleable);
    ASSERT_NE(prefab("InfoPoint"), nullptr);
    EXPECT_TRUE(prefab("InfoPoint")->Toggleable);

    editor->ButtonClick(PaletteButton(PrefabIndex("InfoPoint")));
    CreateObject();
    GameObject* sign = editor->ActiveObject;
    ASSERT_NE(sign, nullptr);
    LevelEditor2::Snap16(sign, Vector3(640.0f, 320.0f, 1.0f));
    RunFrames(1);
    // Touches from here on, as on the phone: the panel's buttons take them through the event system,
    // and the editor reads them as the pointer.
    GetInputManager()->SetSimulateMouseWithTouches(true);
    // Two frames follow the touch and two the lifting, so both the event system and the editor get
    // to see each phase.
    const auto tap = [&](float x, float y)
    {
        Finger(1, Phase::Began, x, y);
        RunFrames(2);
        Finger(1, Phase::Ended, x, y);
        RunFrames(2);
    };
    // Taken from the collider and not from the transform, as the collider may lie off the object's
    // origin.
    const VorlaEngine::Bounds b = sign->GetComponent<VorlaEngine::Collider2D>()->get_bounds();
    tap(b.m_Center.x, b.m_Center.y);
    ASSERT_TRUE(editor->isEditing);
    ASSERT_TRUE(Shown(editor->EditText));
    // A press on the panel's buttons is theirs (the player session presses the text button).
    editor->ResolveButtonPress();
    tap(b.m_Center.x + 400.0f, b.m_Center.y);
    EXPECT_TRUE(editor->isEditing);
    EXPECT_EQ(editor->SelectedObject, sign);
}

class LevelEditorLinks : public LevelEditorPanel
{
protected:
    GameObject* NewButton(float x, float y, int32_t id)
    {
        GameObject* button = FromPalette("Button", x, y);
        EXPECT_NE(button, nullptr);
        if (button != nullptr)
        {
            EXPECT_NE(button->GetComponent<Button2>(), nullptr);
            // Replaces the drawn ID with a chosen one, so a test can say which button an Activator
            // value means.
            button->GetComponent<LevelObject2>()->UniqueID = id;
        }
        return button;
    }

    // The middle of the object's collider, where a press finds it.
    static Vector2 CentreOf(GameObject* object)
    {
        const VorlaEngine::Bounds b = object->GetComponent<VorlaEngine::Collider2D>()->get_bounds();
        return Vector2(b.m_Center.x, b.m_Center.y);
    }

    // Aims at the collider's middle, so the press hits the button whatever its pivot is.
    void LinkBy(GameObject* object, GameObject* button)
    {
        const Vector2 at = CentreOf(button);
        LinkBy(object, at.x, at.y);
    }

    // Link mode for the object, entered, then a press at (x, y).
    void LinkBy(GameObject* object, float x, float y)
    {
        // The command begins link mode and one frame passes before the press, so the press chooses
        // a target instead of picking an object. The frame after the release lets a replaced
        // line's destruction take effect before lines are counted.
        editor->SelectedObject = object;
        Run(editor, EditorNames::kLinkCommand);
        RunFrames(1);
        Press(x, y);
        Release();
        RunFrames(1);
    }

    // Includes inactive lines, so one hidden by the open palette still counts.
    int32_t LinesUnder(GameObject* object) const
    {
        return int32_t(object->GetComponentsInChildren<LinkIndicator>(true)->Length());
    }

    std::string Tooltip() const { return Managed::ToUtf8((*editor->Tooltips)[0]->get_text()); }
};

TEST_F(LevelEditorLinks, ALinkShowsOneLinePerObjectAndAPressBesideRemovesOrCancelsIt)
{
    Open();
    RunFrames(1);
    GameObject* first = NewButton(200.0f, 200.0f, 11);
    GameObject* second = NewButton(600.0f, 200.0f, 12);
    GameObject* door = Placed("Door", 400.0f, 500.0f);
    door->GetComponent<LevelObject2>()->Linkable = true;
    // An animated object fades too: the clips of its animator (held off in the editor) leave its alpha alone.
    GameObject* block = FromPalette("ColoredBlock", 800.0f, 500.0f);
    RunFrames(1);

    editor->SelectedObject = door;
    Run(editor, EditorNames::kLinkCommand);
    // Three frames are enough for the mode to hide the toolbar, set up its markers and fade the
    // objects that are no target.
    RunFrames(3);
    EXPECT_EQ(Tooltip(), EditorNames::kLinkHint);
    EXPECT_FALSE(editor->ToolbarPanel->get_activeInHierarchy());
    ASSERT_NE(editor->linkIndicators, nullptr);
    EXPECT_EQ(editor->linkIndicators->Length(), 2) << "one marker a button";
    EXPECT_LT(door->GetComponent<SpriteRenderer>()->get_color().a, 0.5f) << "faded";
    EXPECT_LT(block->GetComponent<SpriteRenderer>()->get_color().a, 0.5f) << "faded";
    Press(CentreOf(first).x, CentreOf(first).y);
    Release();
    RunFrames(1);
    EXPECT_FALSE(editor->isLinking);
    // The link is stored as the button's UniqueID on the linked object and not as a reference to
    // the button.
    EXPECT_EQ(door->GetComponent<LevelObject2>()->Activator, 11);
    EXPECT_EQ(Tooltip(), EditorNames::kLinkedNotice);
    EXPECT_EQ(LinesUnder(door), 1);
    EXPECT_EQ(door->GetComponent<SpriteRenderer>()->get_color().a, 1.0f) << "restored";
    EXPECT_TRUE(editor->ToolbarPanel->get_activeInHierarchy());

    // A second link takes the place of the first: the ID changes to 12, and one line is left both
    // under the door and in the editor's list.
    LinkBy(door, second);
    EXPECT_EQ(door->GetComponent<LevelObject2>()->Activator, 12);
    EXPECT_EQ(LinesUnder(door), 1) << "the old line goes";
    EXPECT_EQ(editor->Links->Count(), 1);

    // The palette hides the lines and closing it shows them again.
    editor->ObjectPanel->SetActive(true);
    RunFrames(1);
    EXPECT_FALSE((*editor->Links)[0]->get_activeInHierarchy());
    editor->ObjectPanel->SetActive(false);
    RunFrames(1);
    EXPECT_TRUE((*editor->Links)[0]->get_activeInHierarchy());

    // A press on empty space means two things: with a link present it is removed and the Activator
    // goes to -1, without one the mode is just cancelled. The second call below makes the same
    // press and gets the other notice.
    LinkBy(door, 1000.0f, 600.0f);
    EXPECT_EQ(Tooltip(), EditorNames::kLinkRemovedNotice);
    EXPECT_EQ(door->GetComponent<LevelObject2>()->Activator, -1);
    RunFrames(1);
    EXPECT_EQ(LinesUnder(door), 0);
    LinkBy(door, 1000.0f, 600.0f);
    EXPECT_EQ(Tooltip(), EditorNames::kLinkCancelledNotice);
    // About 126 frames, a little over the two seconds the notice stays up.
    RunFrames(int32_t(2.1f * 60.0f));
    ExpectTooltips(false, "");
    EXPECT_TRUE(Object::op_Implicit(first));
}

TEST_F(LevelEditorLinks, ADeletedButtonTakesItsLinesButNotTheActivatorsAndMarkersComeAndGo)
{
    Open();
    RunFrames(1);
    GameObject* button = NewButton(200.0f, 200.0f, 21);
    GameObject* door = Placed("Door", 400.0f, 500.0f);
    door->GetComponent<LevelObject2>()->Linkable = true;
    // Linkable is not set on the gate. That flag decides whether the panel's button can be used;
    // the command given directly links the object all the same.
    GameObject* gate = Placed("Gate", 800.0f, 500.0f);
    RunFrames(1);
    LinkBy(door, button);
    LinkBy(gate, button);
    EXPECT_EQ(editor->Links->Count(), 2);

    // The markers of that link mode shrank away within a quarter second.
    RunFrames(16);
    for (int32_t i = 0; i < editor->linkIndicators->Length(); ++i)
    {
        EXPECT_FALSE(Object::op_Implicit((*editor->linkIndicators)[i]));
    }
    // Once the last notice has gone, a new link mode grows its marker over a quarter second.
    RunFrames(int32_t(2.1f * 60.0f));
    editor->SelectedObject = door;
    Run(editor, EditorNames::kLinkCommand);
    RunFrames(7);
    ASSERT_EQ(editor->linkIndicators->Length(), 1);
    ASSERT_TRUE(Object::op_Implicit((*editor->linkIndicators)[0]));
    // Six steps of a sixtieth of a second are 0.4 of the quarter second. The tolerance is about
    // one step, 4 / 60, so the marker may be one frame ahead or behind.
    EXPECT_NEAR((*editor->linkIndicators)[0]->get_transform()->get_localScale().x, 6.0f / 60.0f * 4.0f, 0.07f);
    RunFrames(10);
    EXPECT_FLOAT_EQ((*editor->linkIndicators)[0]->get_transform()->get_localScale().x, 1.0f);
    // This press beside the button removes the door's link, so the door is linked again before the
    // button is destroyed with both lines in place.
    Press(1000.0f, 650.0f);
    Release();
    LinkBy(door, button);

    Object::Destroy(button);
    RunFrames(2);
    EXPECT_EQ(editor->Links->Count(), 0);
    EXPECT_EQ(LinesUnder(gate), 0);
    // The stored ID stays after the button is gone; only the lines are cleaned up.
    EXPECT_EQ(gate->GetComponent<LevelObject2>()->Activator, 21);
}

TEST_F(LevelEditorLinks, AButtonThatIsTheFirstOfSeveralHitsIsChosen)
{
    Open();
    RunFrames(1);
    // Made first, so the button over it is the first hit.
    GameObject* under = Placed("Under", 224.0f, 160.0f, "Default", -1000);
    GameObject* button = NewButton(200.0f, 200.0f, 31);
    const Vector2 at = CentreOf(button);
    GameObject* door = Placed("Door", 600.0f, 500.0f);
    RunFrames(1);
    auto* hits = VorlaEngine::Physics2D::LinecastAll(at, at);
    // Checks the set-up: both colliders have to be under the point and the button has to be the
    // first hit, or the press below would not test the case named.
    ASSERT_EQ(hits->Length(), 2);
    EXPECT_EQ((*hits)[0].get_collider()->get_gameObject(), button);
    LinkBy(door, at.x, at.y);
    EXPECT_EQ(door->GetComponent<LevelObject2>()->Activator, 31);
    EXPECT_TRUE(Object::op_Implicit(under));
}

TEST_F(LevelEditorLinks, LinkModeDuringASaveNoticeWaitsForTheNotice)
{
    Open();
    GameObject* door = Placed("Door", 400.0f, 500.0f);
    // The notice holds the tooltips for about two seconds. After 30 frames, half a second, link
    // mode must still be waiting, with the toolbar visible; after 130 frames the notice is over,
    // and the hint is shown and the toolbar hidden.
    editor->StartCoroutine(Managed::InternString("notifyOfSave"));
    editor->SelectedObject = door;
    Run(editor, EditorNames::kLinkCommand);
    RunFrames(30);
    EXPECT_TRUE(editor->ToolbarPanel->get_activeInHierarchy()) << "the entry waits";
    EXPECT_NE(Tooltip(), EditorNames::kLinkHint);
    RunFrames(100);
    EXPECT_FALSE(editor->ToolbarPanel->get_activeInHierarchy());
    EXPECT_EQ(Tooltip(), EditorNames::kLinkHint);
}

TEST_F(LevelEditorFiles, ALoadedLevelLinksEachObjectToTheFirstHolderOfItsActivatorsId)
{
    Open();
    GameObject* a = PlaceCritter(200.0f, 160.0f);
    GameObject* b = PlaceCritter(400.0f, 160.0f);
    GameObject* linked = PlaceCritter(600.0f, 160.0f);
    GameObject* dangling = PlaceCritter(800.0f, 160.0f);
    // Two holders of one ID and one Activator that no object answers to. The other IDs are set to
    // 3 and 4, so a number drawn on creation cannot happen to be 500 or 777.
    a->GetComponent<LevelObject2>()->UniqueID = 500;
    b->GetComponent<LevelObject2>()->UniqueID = 500;
    linked->GetComponent<LevelObject2>()->Activator = 500;
    dangling->GetComponent<LevelObject2>()->Activator = 777;
    dangling->GetComponent<LevelObject2>()->UniqueID = 3;
    linked->GetComponent<LevelObject2>()->UniqueID = 4;
    editor->Save(false);
    Reopen("Test level");
    // One line for the linked critter and none for the dangling one, whose 777 leads nowhere.
    ASSERT_EQ(editor->Links->Count(), 1);
    auto* indicator = (*editor->Links)[0]->GetComponent<LinkIndicator>();
    EXPECT_EQ(indicator->ActivatorID, 500);
    // Walks the container in component order to find the holder that comes first after loading,
    // which need not be the critter placed first.
    auto* placed = editor->Container->GetComponentsInChildren<LevelObject2>(true);
    GameObject* firstHolder = nullptr;
    for (int32_t i = 0; i < placed->Length() && firstHolder == nullptr; ++i)
    {
        if ((*placed)[i]->UniqueID == 500)
        {
            firstHolder = (*placed)[i]->get_gameObject();
        }
    }
    EXPECT_EQ(indicator->Activator, firstHolder);
    // The line hangs under the object that was linked and not under the button it leads to.
    EXPECT_EQ((*editor->Links)[0]->get_transform()->get_parent()->GetComponent<LevelObject2>()->Activator, 500);
}

class CustomLevelList : public LevelEditorFiles
{
protected:
    void SetUp() override
    {
        LevelEditorFiles::SetUp();
        screen = m_Scene.createLevels;
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(editor->CreateMenu, screen);
    }

    // Activate brings the list up to date with the files on disk, so a test writes its files
    // before calling this.
    void Show()
    {
        screen->Activate();
        RunFrames(3);
    }

    // Reads the names in the order shown. The text lies two levels down, on the first child of the
    // entry's third child.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < screen->LevelEntries->Count(); ++i)
        {
            auto* entry = (*screen->LevelEntries)[i]->get_transform();
            names.push_back(
                Managed::ToUtf8(entry->GetChild(2)->GetChild(0)->GetComponent<VorlaEngine::UI::Text>()->get_text()));
        }
        return names;
    }

    bool EditButtonsShown() const
    {
        return (*screen->EditAndDeleteButtons)[0]->get_gameObject()->get_activeInHierarchy();
    }

    // Four levels fit the list's 720 units but not a small screen's 360 pixels, eleven fit neither:
    // the screen and its limiter scroll, with the bar shown, only the longer list.
    void ExpectOnlyALongListScrolls()
    {
        auto* scroll = screen->GetComponentInChildren<VorlaEngine::UI::ScrollRect>();
        ASSERT_NE(scroll, nullptr);
        DisableScrolling* limiter = screen->DisableScrolling;
        ASSERT_NE(limiter, nullptr);
        ASSERT_NE(limiter->ScrollBar, nullptr);
        // Kept outside the loop, so the second round adds levels 4 to 10 to the four already there
        // and does not write them again.
        int32_t made = 0;
        for (const int32_t count : {4, 11})
        {
            SCOPED_TRACE(count);
            for (; made < count; ++made)
            {
                Write(FileOf("Level " + std::to_string(made)), "<Level />");
            }
            Show();
            EXPECT_EQ(Listed().size(), size_t(count));
            const bool scrolls = count > 4;
            EXPECT_EQ(scroll->get_enabled(), scrolls);
            // The refresh decides alike before the limiter looks again.
            scroll->set_enabled(!scrolls);
            screen->RefreshLevelList();
            EXPECT_EQ(scroll->get_enabled(), scrolls) << "by the refresh";
            RunFrames(2);
            EXPECT_EQ(scroll->get_enabled(), scrolls) << "by the limiter";
            EXPECT_EQ(limiter->ScrollBar->get_gameObject()->get_activeInHierarchy(), scrolls);
            if (scrolls)
            {
                EXPECT_GT(limiter->MouseWheelScrollAmount, 0.0f);
            }
        }
    }

    CreateLevels* screen = nullptr;
};

TEST_F(CustomLevelList, WithoutAFolderTheListIsEmptyAndAsHighAsTheOffsetAndOneEntry)
{
    // The folder is removed with everything in it, so the screen has to make it again and cope
    // with finding no levels.
    std::filesystem::remove_all(Folder());
    Show();
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    EXPECT_TRUE(Listed().empty());
    EXPECT_NEAR(screen->ScrollRect->get_rect().height(),
                screen->OffsetRect->get_rect().height() + screen->LevelEntryTemplate->get_rect().height(), 0.01f);
    EXPECT_FALSE(screen->LevelEntryTemplate->get_gameObject()->get_activeInHierarchy());
}

TEST_F(CustomLevelList, NamesAreStrippedNumberedAndCheckedBeforeAnyFile)
{
    struct Case
    {
        const char* what;
        std::string typed;
        const char* level;
    };

    // The rows build on each other: quitting saves the level, so "x" from the first row is taken
    // when ".x" is stripped to the same name, which gives "x (2)". The control character's string
    // is written in two pieces because the b would otherwise be read as part of the hexadecimal
    // escape.
    const Case cases[] = {
        {"a climbing name", "../x", "x"},
        {"a separator", "a/b", "ab"},
        {"empty", "", nullptr},
        {"nothing allowed", "./?", nullptr},
        {"a hidden name, taken once stripped", ".x", "x (2)"},
        {"65 characters", std::string(65, 'a'), nullptr},
        {"a control character",
         "ta\x01"
         "b",
         "tab"},
        {"plain", "Plain", "Plain"},
        {"punctuation", "Ab!c?d", "Ab!cd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Show();
        // Emptied first, so a level found afterwards was made by this call and a refused name
        // leaves null.
        LevelEditor2::LevelCurrent = nullptr;
        screen->NewLevel(Managed::NewString(c.typed));
        RunFrames(1);
        if (c.level == nullptr)
        {
            EXPECT_EQ(LevelEditor2::LevelCurrent, nullptr);
            EXPECT_TRUE(screen->GetComponent<VorlaEngine::Canvas>()->get_enabled()) << "the screen stays";
            continue;
        }
        ASSERT_NE(LevelEditor2::LevelCurrent, nullptr);
        EXPECT_EQ(Managed::ToUtf8(LevelEditor2::LevelCurrent->Name), c.level);
        EXPECT_TRUE(editor->Canvas->get_enabled());
        EXPECT_FALSE(screen->GetComponent<VorlaEngine::Canvas>()->get_enabled());
        // Quitting goes back to this screen and writes the level's file without a save being asked
        // for.
        editor->Quit();
        RunFrames(1);
        EXPECT_TRUE(screen->GetComponent<VorlaEngine::Canvas>()->get_enabled()) << "the quit comes back";
        EXPECT_TRUE(std::filesystem::exists(FileOf(c.level)));
    }
    // Searches the whole data path and not just the level folder, so a name that climbed out would
    // be found in the wrong place. Sorting goes by character code, which puts the capitals first.
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::recursive_directory_iterator(
             Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath())))
    {
        if (file.is_regular_file() && file.path().extension() == ".lvl")
        {
            EXPECT_EQ(file.path().parent_path(), std::filesystem::path(Folder()));
            files.push_back(file.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, std::vector<std::string>({"Ab!cd.lvl", "Plain.lvl", "ab.lvl", "tab.lvl", "x (2).lvl", "x.lvl"}));
}

TEST_F(CustomLevelList, TheMainMenusEntriesOpenTheLevelListAndTheBrowser)
{
    VorlaEngine::Canvas* menu = m_Scene.mainMenu;
    ASSERT_TRUE(menu->get_enabled());
    menu->get_transform()->Find(Managed::NewString("Level editor"))->GetComponent<Button>()->get_onClick()->Invoke();
    RunFrames(3);
    EXPECT_FALSE(menu->get_enabled());
    EXPECT_TRUE(screen->GetComponent<VorlaEngine::Canvas>()->get_enabled());

    // The canvases are put back by hand, as the second entry has to be pressed from the main menu.
    screen->GetComponent<VorlaEngine::Canvas>()->set_enabled(false);
    menu->set_enabled(true);
    menu->get_transform()->Find(Managed::NewString("Custom levels"))->GetComponent<Button>()->get_onClick()->Invoke();
    RunFrames(3);
    EXPECT_FALSE(menu->get_enabled());
    EXPECT_TRUE(m_Scene.customLevels->GetComponent<VorlaEngine::Canvas>()->get_enabled());
}

// The phone's keyboard as the platform layer reports it.
struct PhoneKeyboard
{
    // The callbacks below capture nothing, so what they share is kept in statics that the test
    // both sets and reads.
    static inline std::string text;
    static inline std::string initial;
    static inline std::string placeholder;
    static inline bool open = false;
    static inline bool done = false;
    static inline bool canceled = false;

    static OnScreenKeyboardFunctions Functions()
    {
        OnScreenKeyboardFunctions functions;
        // Opening starts from the given text and clears done and canceled, so the end of one
        // keyboard does not finish the next one at once.
        functions.open = [](int32_t, bool, bool, bool, bool, const char* start, const char* hint)
        {
            initial = start != nullptr ? start : "";
            placeholder = hint != nullptr ? hint : "";
            text = initial;
            open = true;
            done = canceled = false;
        };
        functions.close = []
        {
            open = false;
        };
        functions.setText = [](const char* value)
        {
            text = value;
        };
        functions.getText = [](std::string& value)
        {
            value = text;
        };
        functions.active = []
        {
            return open;
        };
        functions.done = []
        {
            return done;
        };
        functions.canceled = []
        {
            return canceled;
        };
        return functions;
    }
};

TEST_F(CustomLevelList, OnThePhoneTheKeyboardNamesTheLevelAndAnEmptyOrCancelledOneMakesNone)
{
    SetMobile(true);
    SetOnScreenKeyboardFunctions(PhoneKeyboard::Functions());
    Show();
    screen->StartCapturingText();
    ASSERT_TRUE(PhoneKeyboard::open);
    EXPECT_EQ(PhoneKeyboard::initial, "") << "the prompt is no part of the name";
    EXPECT_FALSE(PhoneKeyboard::placeholder.empty());
    // Done with nothing typed: the keyboard is kept and no level is made. Once the text is there,
    // the same done flag lets the level be created.
    PhoneKeyboard::done = true;
    RunFrames(2);
    EXPECT_NE(screen->Keyboard, nullptr) << "an empty done keyboard stays";
    EXPECT_EQ(LevelEditor2::LevelCurrent, nullptr);
    PhoneKeyboard::text = "Pad";
    RunFrames(2);
    EXPECT_EQ(screen->Keyboard, nullptr);
    ASSERT_NE(LevelEditor2::LevelCurrent, nullptr);
    EXPECT_EQ(Managed::ToUtf8(LevelEditor2::LevelCurrent->Name), "Pad");
    editor->Quit();
    RunFrames(2);

    // The first keyboard is closed before the second is asked for. Its done flag is cleared by the
    // open callback, so the cancel is what ends it.
    PhoneKeyboard::open = false;
    screen->StartCapturingText();
    ASSERT_NE(screen->Keyboard, nullptr);
    PhoneKeyboard::canceled = true;
    std::string log;
    log = CaptureReports([&] { RunFrames(2); });
    EXPECT_EQ(screen->Keyboard, nullptr);
    EXPECT_NE(log.find("keyboard was cancelled"), std::string::npos) << log;
    // An empty set of functions takes this keyboard out again, since the setting is not part of
    // the fixture.
    SetOnScreenKeyboardFunctions(OnScreenKeyboardFunctions());
    SetMobile(false);
}

TEST_F(CustomLevelList, ATakenNameGetsTheFirstFreeNumber)
{
    for (const auto& present :
         {std::vector<std::string>{"A", "A (2)", "A (3)"}, std::vector<std::string>{"A", "A (3)"}})
    {
        std::filesystem::remove_all(Folder());
        for (const std::string& name : present)
        {
            Write(FileOf(name), "<Level />");
        }
        // With 2 and 3 taken the next number is 4; with just 3 taken the gap at 2 is used.
        // Counting the files or adding one to the highest number would fail one of the two.
        const std::string expected = present.size() == 3 ? "A (4)" : "A (2)";
        EXPECT_EQ(Managed::ToUtf8(CreateLevels::CheckForExistingFilename(Managed::NewString("A"))), expected);
    }
    EXPECT_EQ(Managed::ToUtf8(CreateLevels::CheckForExistingFilename(Managed::NewString("B"))), "B");
}

TEST_F(CustomLevelList, TheListIsSortedByNameOpensTheChosenLevelAndForgetsADeletedOne)
{
    for (const char* name : {"beta", "Alpha", "alpha", "a.lvl.b"})
    {
        Open();
        // The level's name decides the file it is saved to, so one editor session after another
        // can make the four files.
        LevelEditor2::LevelCurrent->Name = Managed::NewString(name);
        PlaceCritter(320.0f, 160.0f);
        editor->Save(false);
        editor->Quit();
        RunFrames(1);
    }
    Write(Folder() + "/Alpha.png", "picture");
    Show();
    // Case matters only between names that are otherwise equal, where the small letter comes
    // first. The name "a.lvl.b" keeps its inner extension, as only the last one is taken off, and
    // the picture is not listed.
    EXPECT_EQ(Listed(), std::vector<std::string>({"a.lvl.b", "alpha", "Alpha", "beta"}));
    EXPECT_FALSE(EditButtonsShown());

    // Choosing an entry through its own button, then opening it.
    auto* entry = (*screen->LevelEntries)[2];
    entry->GetComponentInChildren<Button>()->get_onClick()->Invoke();
    EXPECT_EQ(Managed::ToUtf8(screen->strLoadLevelName), "Alpha");
    EXPECT_TRUE(EditButtonsShown());
    EXPECT_EQ(screen->ActiveButton, entry->GetComponentInChildren<Button>());
    screen->LoadChosenLevel();
    RunFrames(2);
    ASSERT_NE(LevelEditor2::LevelCurrent, nullptr);
    EXPECT_EQ(Managed::ToUtf8(LevelEditor2::LevelCurrent->Name), "Alpha");
    EXPECT_EQ(PlacedHeights(), std::vector<float>({160.0f}));
    editor->Quit();
    RunFrames(3);

    // The file name with the extension inside it opens too.
    screen->LoadLevel(
        (*screen->LevelEntries)[0]->get_transform()->GetChild(2)->GetChild(0)->GetComponent<VorlaEngine::UI::Text>());
    EXPECT_EQ(Managed::ToUtf8(LevelEditor2::LevelCurrent->Name), "a.lvl.b");
    editor->Quit();
    RunFrames(3);

    (*screen->LevelEntries)[2]->GetComponentInChildren<Button>()->get_onClick()->Invoke();
    // Deletes the level chosen by the click before it, together with the picture of the same name.
    // The choice is forgotten as well, so the edit and delete buttons go away and cannot act on a
    // file that is gone.
    screen->DeleteLevel();
    RunFrames(1);
    EXPECT_FALSE(std::filesystem::exists(FileOf("Alpha")));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/Alpha.png"));
    EXPECT_EQ(Listed(), std::vector<std::string>({"a.lvl.b", "alpha", "beta"}));
    EXPECT_FALSE(EditButtonsShown());
    EXPECT_EQ(screen->ActiveButton, nullptr);
}

class SmallCustomLevelList : public CustomLevelList
{
protected:
    // Set before SetUp makes the scene. At this size the list's canvas is 720 units high on 360
    // pixels, so comparing the list with pixels would make even four levels scroll.
    SmallCustomLevelList()
    {
        m_Screen.width = 640;
        m_Screen.height = 360;
    }
};

TEST_F(CustomLevelList, ATallListScrollsAndAShortOneDoesNot)
{
    ExpectOnlyALongListScrolls();
}

TEST_F(SmallCustomLevelList, OnASmallScreenTheListStillScrollsOnlyWhenTallerThanItsCanvas)
{
    ExpectOnlyALongListScrolls();
}

class CustomLevelBrowser : public LevelEditorFiles
{
protected:
    void SetUp() override
    {
        LevelEditorFiles::SetUp();
        browser = m_Scene.customLevels;
        ASSERT_NE(browser, nullptr);
    }

    // Workshop levels lie beside the own level folder, so both can hold a file of the same name.
    static std::string WorkshopFile(const std::string& name, const char* extension = ".lvl")
    {
        return Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/Subscribed/" + name + extension;
    }

    // A level file of `count` critters named `name` in the own or the workshop folder.
    void SaveLevel(const std::string& name, int32_t count, bool workshop)
    {
        Open();
        // 160 units apart, so the 64-unit grid of critters does not pile up; the number of objects
        // is what later tells the files apart.
        for (int32_t i = 0; i < count; ++i)
        {
            PlaceCritter(200.0f + 160.0f * float(i), 160.0f);
        }
        editor->Save(false);
        const std::string text = Read(FileOf("Test level"));
        editor->Quit();
        RunFrames(1);
        // Removed after the quit, because the quit saves the level once more and would bring the
        // file back into the list.
        std::filesystem::remove(FileOf("Test level"));
        Write(workshop ? WorkshopFile(name) : FileOf(name), text);
    }

    void Show()
    {
        browser->GetComponent<VorlaEngine::Canvas>()->set_enabled(true);
        browser->Refresh();
        RunFrames(3);
    }

    struct Entry
    {
        std::string name;
        bool workshop;
    };

    // Reads the name and whether the workshop mark is shown, which is the only thing that tells
    // two entries of one name apart.
    std::vector<Entry> Listed() const
    {
        std::vector<Entry> entries;
        for (int32_t i = 0; i < browser->LevelEntries->Count(); ++i)
        {
            auto* entry = (*browser->LevelEntries)[i]->get_transform();
            entries.push_back({Managed::ToUtf8(entry->GetChild(1)->GetComponent<VorlaEngine::UI::Text>()->get_text()),
                               entry->GetChild(3)->get_gameObject()->get_activeInHierarchy()});
        }
        return entries;
    }

    // Starts entry i and plays the camera transition the front end would run.
    // The entry's button flings the browser away to the load screen; the level starts after that.
    bool Start(int32_t i)
    {
        (*browser->LevelEntries)[i]->GetComponent<Button>()->get_onClick()->Invoke();
        EXPECT_TRUE(CamTransition::IsTransitioning);
        EXPECT_TRUE(m_Scene.loadScreen->get_enabled());
        // Waits for the load to begin, for at most 600 frames, ten seconds at 60 a second, so a
        // transition that leads nowhere fails the test and does not hang it.
        for (int32_t frame = 0; frame < 600 && !LevelLoader::bLoadingLevel; ++frame)
        {
            RunFrames(1);
        }
        // Waits for the end of the load only if one has begun.
        return LevelLoader::bLoadingLevel && RunUntilLoaded();
    }

    CustomLevels* browser = nullptr;
};

TEST_F(CustomLevelBrowser, OwnAndWorkshopLevelsOfOneNameBothListAndEachOpensFromItsFolder)
{
    Show();
    ASSERT_TRUE(Listed().empty());
    EXPECT_TRUE(browser->Template->get_gameObject()->get_activeInHierarchy()) << "an empty list shows the template";
    EXPECT_EQ(Managed::ToUtf8(browser->Template->GetChild(1)->GetComponent<VorlaEngine::UI::Text>()->get_text()),
              Game::Scene::FrontNames::kNoCustomLevelsText)
        << "which says there is nothing to play";
    EXPECT_FALSE(browser->Template->GetComponent<Button>()->get_interactable()) << "and starts nothing";
    // One, two and three critters: the two files named "Same" can be told apart after loading by
    // the number of objects.
    SaveLevel("Same", 1, false);
    SaveLevel("Same", 2, true);
    SaveLevel("a.lvl.b", 3, false);
    Show();
    const std::vector<Entry> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "a.lvl.b");
    EXPECT_EQ(listed[1].name, "Same");
    EXPECT_FALSE(listed[1].workshop) << "the own level's marker sorts first";
    EXPECT_EQ(listed[2].name, "Same");
    EXPECT_TRUE(listed[2].workshop);
    EXPECT_FALSE(browser->Template->get_gameObject()->get_activeInHierarchy());
    auto* limiter = browser->GetComponent<DisableScrolling>();
    ASSERT_NE(limiter, nullptr);
    EXPECT_EQ(limiter->TickCount, 3) << "one wheel step a level";

    // The list is sorted as "a.lvl.b", own "Same", workshop "Same", so entries 2, 1 and 0 have to
    // load 2, 1 and 3 objects.
    const struct
    {
        int32_t entry;
        int32_t objects;
    } starts[] = {{2, 2}, {1, 1}, {0, 3}};

    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.entry);
        ASSERT_TRUE(Start(start.entry));
        ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
        EXPECT_TRUE(LevelLoader::LevelCurrent->IsFromLevelEditor);
        EXPECT_EQ(LevelLoader::LevelCurrent->ListAllObjects->Count(), start.objects);
    }
}

TEST_F(CustomLevelBrowser, AnUnreadableFileFailsWithItsNameAndNoTransitionKeepsWaiting)
{
    Write(FileOf("Broken"), "<Level><ListAllObjects>");
    Show();
    ASSERT_EQ(Listed().size(), 1u);
    // Called directly and not through the entry's button, so no camera transition begins and the
    // load has to go on waiting.
    browser->LoadLevel(static_cast<RectTransform*>((*browser->LevelEntries)[0]->get_transform()));
    RunFrames(60);
    EXPECT_FALSE(LevelLoader::bLoadingLevel) << "no transition began";
    std::string log;
    log = CaptureReports(
        [&]
        {
            // The transition is played by hand as a flag that goes up for two frames and down
            // again. The load is tried after that, and the broken file is reported under its name.
            CamTransition::IsTransitioning = true;
            RunFrames(2);
            CamTransition::IsTransitioning = false;
            RunFrames(2);
        });
    EXPECT_NE(log.find(std::string(SceneNames::kFailToLoadLog) + "Broken"), std::string::npos) << log;
}

// The workshop marks of both lists open a level's page only while the desktop game service runs, and
// only for a name that passes the level-name rule.
TEST_F(CustomLevelBrowser, TheWorkshopMarksOpenALevelsPageOnlyWhileTheGameServiceRuns)
{
    auto* label = NewObject("Name")->AddComponent<VorlaEngine::UI::Text>();
    ASSERT_NE(label, nullptr);
    // Asks both screens in turn with the same label, so a permitted name is counted twice and a
    // refused one not at all.
    const auto opened = [&](const char* name)
    {
        label->set_text(Managed::NewString(name));
        const std::string log = CaptureReports(
            [&]
            {
                browser->OpenWorkshopLink(label);
                m_Scene.createLevels->OpenWorkshopLink(label);
            });
        return Count(log, OpenWebpage::kWorkshopLog);
    };
    ASSERT_FALSE(Steam2::IsActive());
    EXPECT_EQ(opened("Same"), 0) << "no game service";
    GameObject* service = NewObject("Service");
    // Setting the instance is what makes the service count as running here.
    Steam2::Instance = service->AddComponent<Steam2>();
    ASSERT_TRUE(Steam2::IsActive());
    EXPECT_EQ(opened("Same"), 2);
    EXPECT_EQ(opened(""), 0);
    EXPECT_EQ(opened("../Same"), 0);
    // A missing label has to be passed over without an exception.
    browser->OpenWorkshopLink(nullptr);
    // The object is destroyed at once and the instance cleared, so no later test finds a running
    // service.
    Object::DestroyImmediate(service);
    Steam2::Instance = nullptr;
}

TEST_F(CustomLevelBrowser, DeletingAWorkshopCopyRemovesItsFileAndPictureAndRefreshes)
{
    Write(WorkshopFile("Shared"), "<Level />");
    Write(WorkshopFile("Shared", ".png"), "picture");
    Write(WorkshopFile("Bare"), "<Level />");
    Show();
    ASSERT_EQ(Listed().size(), 2u);
    // Takes the first entry both times: the deletion refreshes the list, and the remaining level
    // moves up to the top. One of the two has no picture, so a missing picture must not stop the
    // deletion.
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* entry = (*browser->LevelEntries)[0]->get_transform();
        entry->GetChild(4)->GetComponent<Button>()->get_onClick()->Invoke();
        RunFrames(3);
    }
    EXPECT_FALSE(std::filesystem::exists(WorkshopFile("Shared")));
    EXPECT_FALSE(std::filesystem::exists(WorkshopFile("Shared", ".png")));
    EXPECT_FALSE(std::filesystem::exists(WorkshopFile("Bare")));
    EXPECT_TRUE(Listed().empty());
}
} // namespace
