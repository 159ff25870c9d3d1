// The front end's small widgets on the scene generation's game scene: the combo box as its
// description builds it, the row layout and the sizing helpers, the hover lines and the two small
// button behaviours.
#include "Game/Scene/Front/ClusterHorizontal.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/FitPhysicalSize.h"
#include "Game/Scene/Front/FrontCanvases.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/MatchRectSize.h"
#include "Game/Scene/Front/MouseOverText.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/ScaleForDesktop.h"
#include "Game/Scene/Front/SetParentActive.h"
#include "Game/Scene/Front/UnfocusButton.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using Edge = VorlaEngine::RectTransform::Edge;

// The owner a combo box notifies: counts the starts of its coroutine.
class ComboOwner : public VorlaEngine::MonoBehaviour
{
public:
    // Static so that it can be read without the owner component; SetUp sets it back to zero for
    // each test.
    static inline int32_t s_Notified = 0;

    // The body never suspends, so a start counts in its first step and a test can read the number
    // right after the click, without running a frame.
    Managed::Coroutine Chosen()
    {
        ++s_Notified;
        co_return;
    }
};

// "Chosen" is the name a test puts into TargetCoroutine, so the two strings have to stay the same.
Managed::Class* const s_ComboOwner = Managed::ClassBuilder<ComboOwner>("GameTests.dll", "GameTest", "ComboOwner")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Method<&ComboOwner::Chosen>("Chosen")
                                         .Register();

// Shows null as "<null>", so that a missing text neither reaches ToUtf8 nor passes for an empty
// one.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// Copies the texts into a new managed array of the same length. An empty vector gives an array of
// length 0, not null; NewComboBox chooses null itself for a box without entries.
Managed::ArrayOf<Managed::String*>* Strings(const std::vector<std::string>& texts)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), int32_t(texts.size())));
    for (size_t k = 0; k < texts.size(); ++k)
    {
        (*array)[int32_t(k)] = Managed::NewString(texts[k]);
    }
    return array;
}

// Numbered(3) gives "Entry 0", "Entry 1" and "Entry 2"; a count of 0 gives an empty list.
std::vector<std::string> Numbered(int32_t count)
{
    std::vector<std::string> texts;
    for (int32_t k = 0; k < count; ++k)
    {
        texts.push_back("Entry " + std::to_string(k));
    }
    return texts;
}

// Asks the native object behind the script object. If there is no live one, the cast yields null
// and the answer is false, so false can mean inactive or gone.
bool SelfActive(GameObject* object)
{
    auto* native = dynamic_cast<Vorla::GameObject*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(object)));
    return native != nullptr && native->IsActive();
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

class FrontWidgets : public SceneTesting::ScenePlayFixture
{
protected:
    // The mobile setting is written before the base SetUp so that the scene comes up with the
    // desktop value, whatever an earlier test left. The main menu's object then serves as the
    // parent for the widgets the tests build.
    void SetUp() override
    {
        SetMobile(false);
        ScenePlayFixture::SetUp();
        ComboOwner::s_Notified = 0;
        RunFrames(1);
        ASSERT_NE(m_Scene.mainMenu, nullptr);
        m_Canvas = m_Scene.mainMenu->get_gameObject();
    }

    // The phone test changes a stored preference, which is not part of the scene and has to be put
    // back separately.
    void TearDown() override
    {
        SetMobile(false);
        ScenePlayFixture::TearDown();
    }

    // Writes the game's own preference key as 1 or 0. Widgets that read the setting when they wake
    // notice a change only if it comes before they are activated.
    static void SetMobile(bool mobile)
    {
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), mobile ? 1 : 0);
    }

    // The RectTransform is added before the transform is first read, which makes the cast in
    // RectOf valid. A null parent leaves the object at the root.
    static GameObject* NewObject(const char* name, GameObject* parent)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        object->AddComponent<RectTransform>();
        if (parent != nullptr)
        {
            object->get_transform()->SetParent(parent->get_transform(), false);
        }
        return object;
    }

    // The cast is unchecked, so the object has to carry a RectTransform, as those from NewObject
    // do.
    static RectTransform* RectOf(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // A rect of `width` x `height` at `left`, `top` inside its parent.
    static RectTransform* Placed(GameObject* object, float left, float top, float width, float height)
    {
        RectTransform* rect = RectOf(object);
        // The two calls anchor the rect to its parent's left and top edges. LeftInset relies on
        // the left anchor when it reads the anchored position.
        rect->SetInsetAndSizeFromParentEdge(Edge::Left, left, width);
        rect->SetInsetAndSizeFromParentEdge(Edge::Top, top, height);
        return rect;
    }

    // The distance of the rect's left side from its parent's, for a rect placed from the left edge.
    static float LeftInset(RectTransform* rect)
    {
        // The anchored position is that of the pivot, so the part of the width left of the pivot
        // is taken off: 250 with a width of 100 and pivot 0.5 gives 250 - 50 = 200.
        return rect->get_anchoredPosition().x - rect->get_rect().width() * rect->get_pivot().x;
    }

    // A combo box with the face 300 x 40 centred 200 units above the screen's centre, started.
    ComboBox* NewComboBox(const std::vector<std::string>& entries)
    {
        ComboBox* box = BuildComboBox(m_Canvas, nullptr, Vector2(0.0f, 200.0f), Vector2(300.0f, 40.0f));
        EXPECT_NE(box, nullptr);
        // The entries have to be in place before the box is activated, since the start that
        // follows builds the rows from them. An empty list is passed as null, which covers a box
        // that never got any entries.
        box->Entries = entries.empty() ? nullptr : Strings(entries);
        box->get_gameObject()->SetActive(true);
        RunFrames(1);
        return box;
    }

    // Despite its name, Font is the row's Text component; its colour tells whether the row is lit.
    // `row` has to be below the number of Items.
    static VorlaEngine::UI::Text* RowText(ComboBox* box, int32_t row) { return (*box->Items)[row]->Font; }

    // A left click at a point of the screen in design pixels (y down), the button up a frame later.
    void ClickAt(float x, float y)
    {
        // The frame number is taken once, so the pointer and the press share a frame and the
        // release comes one later. The third frame leaves room for the reaction.
        const int32_t now = FramesRun();
        m_Input.PointerTo(now, x, y).KeyDown(now, kMouseButton0).KeyUp(now + 1, kMouseButton0);
        RunFrames(3);
    }

    // Belongs to the scene; the fixture only borrows it between SetUp and TearDown.
    GameObject* m_Canvas = nullptr;
};

TEST_F(FrontWidgets, TheListIsAsHighAsItsVisibleRowsAndScrollsOnlyPastTheLimit)
{
    struct Case
    {
        const char* what;
        int32_t entries;
        int32_t rows;
        bool scrolls;
    };

    // 120 entries are over the limit: the list shows 99 rows, 99 * 40 = 3960 units, over content
    // of 120 * 40 = 4800, and therefore scrolls. Five entries give 200 for both, so there is
    // nothing to scroll.
    const Case cases[] = {
        {"120 entries", 120, 99, true},
        {"5 entries", 5, 5, false},
        {"no entries: one placeholder", 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComboBox* box = NewComboBox(Numbered(c.entries));
        ASSERT_NE(box->rtDropdown, nullptr);
        // The 40 is the height of the face given in NewComboBox, and every row takes it over.
        EXPECT_FLOAT_EQ(box->rtText->get_rect().height(), 40.0f);
        EXPECT_FLOAT_EQ(box->rtDropdown->get_rect().height(), 40.0f * float(c.rows));
        // The content grows with all the entries while the dropdown stops at the limit. With no
        // entries both are one row high, for the placeholder.
        EXPECT_FLOAT_EQ(box->rtVertArea->get_rect().height(), 40.0f * float(c.entries > 0 ? c.entries : 1));
        EXPECT_EQ(box->Items->Count(), c.entries > 0 ? c.entries : 1);
        EXPECT_EQ(SelfActive(box->Scrollbar->get_gameObject()), c.scrolls);
        ASSERT_NE(box->ScrollRect, nullptr);
        // The scroll bar and the scroll rect go on and off together, so a short list can be
        // neither dragged nor scrolled.
        EXPECT_EQ(box->ScrollRect->get_enabled(), c.scrolls);
        EXPECT_FALSE(SelfActive(box->rtDropdown->get_gameObject())) << "closed after the build";
        const std::string first = c.entries > 0 ? "Entry 0" : FrontNames::kComboBoxPlaceholder;
        EXPECT_EQ(Utf8(box->MasterText->get_text()), first);
        EXPECT_EQ(Utf8(box->CurrentString), first);
        // The row objects are named after their entry's text behind a fixed prefix, and the
        // placeholder row follows the same rule.
        EXPECT_EQ(Utf8((*box->Items)[0]->get_gameObject()->get_name()), FrontNames::kComboBoxRowPrefix + first);
    }
}

TEST_F(FrontWidgets, TheOwnerHearsOfAChangedChoiceOnceAtTheClose)
{
    ComboBox* box = NewComboBox({"a", "b", "c", "d", "e"});
    GameObject* ownerObject = NewObject("Owner", nullptr);
    box->TargetBehavior = ownerObject->AddComponent<ComboOwner>();
    // The box knows its owner's coroutine only by name, so the string has to match the registered
    // one.
    box->TargetCoroutine = Managed::NewString("Chosen");

    // Click and the row handlers are called directly, with null event data, so the test needs
    // neither a pointer position nor a frame between its steps.
    box->Click();
    EXPECT_TRUE(box->IsOpen);
    EXPECT_TRUE(SelfActive(box->rtDropdown->get_gameObject()));
    EXPECT_EQ(box->rtGraphics->get_parent(), box->rtCanvas) << "the open list draws above the canvas";
    EXPECT_EQ(RowText(box, 0)->get_color(), box->SelectedFontColor) << "the chosen row is lit";
    EXPECT_EQ(RowText(box, 1)->get_color(), box->UnselectedFontColor);

    // The pointer moves the highlight.
    (*box->Items)[3]->OnPointerEnter(nullptr);
    EXPECT_EQ(RowText(box, 0)->get_color(), box->UnselectedFontColor);
    EXPECT_EQ(RowText(box, 3)->get_color(), box->SelectedFontColor);

    (*box->Items)[0]->OnPointerClick(nullptr);
    // Clicking a row closes the list even when it was the chosen one already. Index 0 before and
    // after is no change, so the owner hears nothing.
    EXPECT_FALSE(box->IsOpen);
    EXPECT_FALSE(SelfActive(box->rtDropdown->get_gameObject()));
    EXPECT_EQ(box->rtGraphics->get_parent(), box->rtHome) << "home again after the close";
    EXPECT_EQ(ComboOwner::s_Notified, 0) << "the chosen row again is no change";

    box->Click();
    (*box->Items)[2]->OnPointerClick(nullptr);
    // The choice went from 0 to 2, so this close starts the owner's coroutine once.
    EXPECT_EQ(box->CurrentIndex, 2);
    EXPECT_EQ(Utf8(box->MasterText->get_text()), "c");
    EXPECT_EQ(ComboOwner::s_Notified, 1);
    // Opens and closes without choosing a row. The index is still the one last told, 2, so the
    // count stays at 1.
    box->Click();
    box->Click();
    EXPECT_EQ(ComboOwner::s_Notified, 1) << "opening and closing alone tells nothing";

    // SetIndex moves the choice from 2 to 4 but does not close anything, and telling the owner
    // belongs to the close. The message therefore waits for the next open and close, which bring
    // the count to 2.
    box->SetIndex(4);
    EXPECT_EQ(Utf8(box->MasterText->get_text()), "c") << "the index alone leaves the face";
    EXPECT_EQ(ComboOwner::s_Notified, 1);
    box->Click();
    EXPECT_EQ(RowText(box, 4)->get_color(), box->SelectedFontColor);
    box->Click();
    EXPECT_EQ(ComboOwner::s_Notified, 2) << "the next close tells";
}

TEST_F(FrontWidgets, AnIndexOutsideTheEntriesIsRefusedWithOneWarningAndTheChoiceStays)
{
    ComboBox* box = NewComboBox({"a", "b", "c", "d", "e"});
    // The refresh takes effect over a frame, so one has to run before the index is read.
    box->Refresh(3);
    RunFrames(1);
    ASSERT_EQ(box->CurrentIndex, 3);

    // The frame runs inside the capture because the refresh may still report after the call has
    // returned.
    const std::string refreshed = CaptureReports(
        [&]
        {
            box->Refresh(7);
            RunFrames(1);
        });
    EXPECT_EQ(Count(refreshed, "outside"), 1u) << refreshed;
    // 7 is outside 0 to 4, while the former choice 3 still fits and is kept. The rows must not be
    // doubled by the rebuild either.
    EXPECT_EQ(box->CurrentIndex, 3);
    EXPECT_EQ(Utf8(box->CurrentString), "d");
    EXPECT_EQ(Utf8(box->MasterText->get_text()), "d");
    EXPECT_EQ(box->Items->Count(), 5);

    const std::string set = CaptureReports(
        [&]
        {
            // -1 and 5 lie just outside the valid 0 to 4 on either side. Each call warns for
            // itself, and the text handed over with the second must not reach the face.
            box->SetIndex(-1);
            box->SetIndex(5, Managed::NewString("f"));
        });
    EXPECT_EQ(Count(set, "outside"), 2u) << set;
    EXPECT_EQ(box->CurrentIndex, 3);
    EXPECT_EQ(Utf8(box->MasterText->get_text()), "d");
    EXPECT_FALSE(box->IsOpen);

    // Fewer entries than the choice: the refresh falls back to the first.
    box->Entries = Strings({"x", "y"});
    // Here the capture only takes up the expected warning. 9 is refused, and the old choice 3 no
    // longer fits two entries either, so only the first row remains.
    CaptureReports(
        [&]
        {
            box->Refresh(9);
            RunFrames(1);
        });
    EXPECT_EQ(box->CurrentIndex, 0);
    EXPECT_EQ(Utf8(box->MasterText->get_text()), "x");
}

TEST_F(FrontWidgets, AClickOutsideTheOpenListClosesItAndTheFaceToggles)
{
    // This is a setting of the input manager and not of the box, so it is put back at the end of
    // the test.
    GetInputManager()->SetSimulateMouseWithTouches(false);
    ComboBox* box = NewComboBox({"a", "b", "c"});

    box->Click();
    ASSERT_TRUE(box->IsOpen);
    // In the list (the second row, below the face): it stays open.
    ClickAt(600.0f, 160.0f + 40.0f * 1.5f);
    EXPECT_TRUE(box->IsOpen);
    // x 100 is well to the left of the span from 490 to 790, so this click hits neither the list
    // nor the face.
    ClickAt(100.0f, 650.0f);
    EXPECT_FALSE(box->IsOpen);
    EXPECT_EQ(box->rtGraphics->get_parent(), box->rtHome);

    // The face's button is wired to the box.
    auto* button = box->rtClickableArea->GetComponent<VorlaEngine::UI::Button>();
    ASSERT_NE(button, nullptr);
    // Goes through the button's own event instead of calling Click, which proves the wiring. The
    // first call opens the list and the second closes it.
    button->get_onClick()->Invoke();
    EXPECT_TRUE(box->IsOpen);
    button->get_onClick()->Invoke();
    EXPECT_FALSE(box->IsOpen);
    GetInputManager()->SetSimulateMouseWithTouches(true);
}

TEST_F(FrontWidgets, TheRowIsCentredAndFittedAndSkipsChildrenWithoutPlaceOrArea)
{
    struct Child
    {
        float width;
        float height;
        bool active;
    };

    struct Placement
    {
        float left;
        float width;
        float height;
    };

    struct Case
    {
        const char* what;
        float panelWidth;
        std::vector<Child> children;
        std::vector<Placement> expected; // one per laid-out child
    };

    // Three children are 400 wide in all. In a panel of 600 they keep their size and start at (600
    // - 400) / 2 = 100. In one of 300 everything is scaled by 300 / 400 = 0.75, giving widths of
    // 75, 150 and 75 from the left edge. Two remaining children take 200 and start at (600 - 200)
    // / 2 = 200.
    const Case cases[] = {
        {"room to spare: the first child fills the height",
         600.0f,
         {{100, 100, true}, {200, 100, true}, {100, 100, true}},
         {{100, 100, 100}, {200, 200, 100}, {400, 100, 100}}},
        {"too wide: the row fills the width",
         300.0f,
         {{100, 100, true}, {200, 100, true}, {100, 100, true}},
         {{0, 75, 75}, {75, 150, 75}, {225, 75, 75}}},
        {"an inactive child takes no place",
         600.0f,
         {{100, 100, true}, {200, 100, false}, {100, 100, true}},
         {{200, 100, 100}, {300, 100, 100}}},
        {"a child without height takes no place",
         600.0f,
         {{100, 100, true}, {200, 0, true}, {100, 100, true}},
         {{200, 100, 100}, {300, 100, 100}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* panel = NewObject("Row", m_Canvas);
        Placed(panel, 100.0f, 100.0f, c.panelWidth, 100.0f);
        std::vector<RectTransform*> laid;
        for (const Child& child : c.children)
        {
            GameObject* object = NewObject("Cell", panel);
            RectTransform* rect = Placed(object, 0.0f, 0.0f, child.width, child.height);
            object->SetActive(child.active);
            // The same rule the layout follows: inactive children and those without height are
            // left out. The others are kept in order, so that entry k of `laid` matches entry k of
            // `expected`.
            if (child.active && child.height > 0.0f)
            {
                laid.push_back(rect);
            }
        }
        // Added last, so that the first layout finds the children in place with their sizes and
        // active states.
        panel->AddComponent<ClusterHorizontal>();
        RunFrames(1);
        // Stops the test before the loop could index past the end of `expected` if a case lists
        // too few or too many placements.
        ASSERT_EQ(laid.size(), c.expected.size());
        for (size_t k = 0; k < laid.size(); ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_NEAR(LeftInset(laid[k]), c.expected[k].left, 1e-3f);
            EXPECT_NEAR(laid[k]->get_rect().width(), c.expected[k].width, 1e-3f);
            EXPECT_NEAR(laid[k]->get_rect().height(), c.expected[k].height, 1e-3f);
        }
        // Removes the row with its cells, so that the next case starts without it on the canvas.
        Object::Destroy(panel);
    }
}

TEST_F(FrontWidgets, TheRowIsLaidOutAgainOnlyWhenCountScreenOrPanelChange)
{
    GameObject* panel = NewObject("Row", m_Canvas);
    Placed(panel, 0.0f, 0.0f, 600.0f, 100.0f);
    RectTransform* first = Placed(NewObject("A", panel), 0.0f, 0.0f, 100.0f, 100.0f);
    RectTransform* second = Placed(NewObject("B", panel), 0.0f, 0.0f, 100.0f, 100.0f);
    GameObject* third = NewObject("C", panel);
    Placed(third, 0.0f, 0.0f, 100.0f, 100.0f);
    // Kept inactive for now; turning it on is the change of child count in the second step below.
    third->SetActive(false);
    auto* cluster = panel->AddComponent<ClusterHorizontal>();
    RunFrames(1);
    // Two active children of 100 in a panel of 600 start at (600 - 200) / 2 = 200.
    ASSERT_NEAR(LeftInset(first), 200.0f, 1e-3f);

    // A child's own size change alone is not seen.
    first->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 50.0f);
    // The first child now sits at inset 0, where a centred row would not leave it. That makes it
    // the probe: as long as the inset is 0, no layout has run.
    RunFrames(2);
    EXPECT_NEAR(first->get_rect().width(), 50.0f, 1e-3f);
    EXPECT_NEAR(LeftInset(first), 0.0f, 1e-3f);

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };

    // The changes add up: the panel stays at 500 and the third child stays active in the steps
    // that follow.
    const Step steps[] = {
        {"the panel's size",
         [&]
         {
             RectOf(panel)->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 500.0f);
         }},
        {"the active child count",
         [&]
         {
             third->SetActive(true);
         }},
        {"the screen width",
         [&]
         {
             GameTesting::HarnessScreen::width = 1024;
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Puts the probe back to inset 0 before each change, so an inset above 0 can only come
        // from a new layout. In the first step, children of 50 and 100 in a panel of 500 would
        // start at (500 - 150) / 2 = 175.
        first->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 50.0f);
        step.change();
        RunFrames(1);
        EXPECT_NEAR(first->get_rect().height(), 100.0f, 1e-3f);
        EXPECT_GT(LeftInset(first), 0.0f) << "laid out again";
    }
    // The screen size is harness state outside the widgets, so it is put back to the width the
    // rest of the test expects.
    GameTesting::HarnessScreen::width = 1280;

    // With Dynamic every frame counts.
    cluster->Dynamic = true;
    second->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 10.0f);
    RunFrames(1);
    EXPECT_GT(LeftInset(second), 0.0f) << "laid out again";
}

TEST_F(FrontWidgets, TheSizeHelpersFollowTheirSourceTheScreenAndTheirFactor)
{
    GameObject* source = NewObject("Source", m_Canvas);
    Placed(source, 0.0f, 0.0f, 120.0f, 80.0f);
    GameObject* once = NewObject("Once", m_Canvas);
    GameObject* live = NewObject("Live", m_Canvas);
    for (GameObject* destination : {once, live})
    {
        // Inactive until the fields are set, so that the helper does not start without its two
        // rects.
        destination->SetActive(false);
        auto* match = destination->AddComponent<MatchRectSize>();
        match->SourceRect = RectOf(source);
        match->DestinationRect = RectOf(destination);
        // The only difference between the two: `live` goes on following the source, `once` takes
        // the size at its start and keeps it.
        match->Realtime = destination == live;
        match->Offsets = Vector2(5.0f, 7.0f);
        destination->SetActive(true);
    }
    RunFrames(1);
    EXPECT_FLOAT_EQ(RectOf(once)->get_rect().width(), 120.0f);
    EXPECT_FLOAT_EQ(RectOf(once)->get_rect().height(), 80.0f);
    // The source lies at inset 0, so the 5 comes from Offsets alone.
    EXPECT_NEAR(LeftInset(RectOf(once)), 5.0f, 1e-3f);
    Placed(source, 0.0f, 0.0f, 30.0f, 40.0f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(RectOf(once)->get_rect().width(), 120.0f) << "sized once, at start";
    EXPECT_FLOAT_EQ(RectOf(live)->get_rect().width(), 30.0f);
    EXPECT_FLOAT_EQ(RectOf(live)->get_rect().height(), 40.0f);

    // 1024 x 768 at 200 dpi is 6.4 inches; 1200 x 500 at 200 dpi 6.5.
    struct Screen
    {
        int32_t width;
        int32_t height;
        bool enabled;
    };

    // The diagonals are 1280 and 1300 pixels, so at 200 dpi the two screens fall on either side of
    // the helper's limit: it stays enabled at 6.4 inches and disables itself at 6.5.
    for (const Screen& screen : {Screen{1024, 768, true}, Screen{1200, 500, false}})
    {
        SCOPED_TRACE(screen.width);
        GameTesting::HarnessScreen::width = screen.width;
        GameTesting::HarnessScreen::height = screen.height;
        GameTesting::HarnessScreen::dpi = 200.0f;
        // Created after the screen values are set, because the helper decides from them when it
        // starts.
        auto* fit = NewObject("Fit", m_Canvas)->AddComponent<FitPhysicalSize>();
        RunFrames(2);
        EXPECT_EQ(fit->get_enabled(), screen.enabled);
        // The test assigns no ScreenRect; the helper has to find the canvas above it by itself.
        EXPECT_EQ(fit->ScreenRect, static_cast<RectTransform*>(m_Canvas->get_transform()));
    }
    GameTesting::HarnessScreen::width = 1280;
    GameTesting::HarnessScreen::height = 720;
    GameTesting::HarnessScreen::dpi = 0.0f;

    auto* scale = NewObject("Scaled", m_Canvas)->AddComponent<ScaleForDesktop>();
    scale->Scale = 1.5f;
    scale->rtMine = RectOf(scale->get_gameObject());
    // Started by name, and the result is read without running a frame, so the coroutine has to set
    // the scale in its first step.
    scale->StartCoroutine(Managed::NewString("scale"));
    EXPECT_FLOAT_EQ(scale->rtMine->get_localScale().x, 1.5f);
}

class HoverTexts : public FrontWidgets
{
protected:
    // A hover line over three buttons with two phrases, woken with the current setting.
    MouseOverText* NewHoverLine()
    {
        GameObject* line = NewObject("Hover", m_Canvas);
        // The Text comes before the hover line because MouseOverText looks for it on its own
        // object; the tests never assign it.
        line->AddComponent<VorlaEngine::UI::Text>();
        // Inactive while the buttons and phrases are filled in, since waking is what adds a hover
        // to each button with a phrase.
        line->SetActive(false);
        auto* hover = line->AddComponent<MouseOverText>();
        auto* buttons = reinterpret_cast<Managed::ArrayOf<VorlaEngine::UI::Button*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::UI::Button>(), 3));
        // One button more than there are phrases, so the last shows what happens to a button with
        // nothing to say.
        for (int32_t k = 0; k < 3; ++k)
        {
            (*buttons)[k] = NewObject("Button", m_Canvas)->AddComponent<VorlaEngine::UI::Button>();
        }
        hover->Buttons = buttons;
        hover->Phrases = Strings({"First level", "Second level"});
        hover->ClearOnPauseStateChange = true;
        line->SetActive(true);
        return hover;
    }

    // Null if the line added no hover to the button. The tests use this to tell which buttons were
    // wired.
    static MouseOverButton* HoverOf(MouseOverText* line, int32_t k)
    {
        return (*line->Buttons)[k]->GetComponent<MouseOverButton>();
    }
};

TEST_F(HoverTexts, OnTheDesktopEachButtonShowsItsPhraseWhileThePointerIsOverIt)
{
    MouseOverText* line = NewHoverLine();
    ASSERT_NE(line->Text, nullptr) << "the text on the same object";
    EXPECT_FALSE(line->Text->get_enabled());
    ASSERT_NE(HoverOf(line, 0), nullptr);
    ASSERT_NE(HoverOf(line, 1), nullptr);
    EXPECT_EQ(HoverOf(line, 2), nullptr) << "more buttons than phrases";

    // Index 1 and not 0, so a line that always showed its first phrase would fail here.
    HoverOf(line, 1)->OnPointerEnter(nullptr);
    EXPECT_TRUE(line->Text->get_enabled());
    EXPECT_EQ(Utf8(line->Text->get_text()), "Second level");
    // Leaving both hides the line and clears its text, so no old phrase is left to appear later.
    HoverOf(line, 1)->OnPointerExit(nullptr);
    EXPECT_FALSE(line->Text->get_enabled());
    EXPECT_EQ(Utf8(line->Text->get_text()), "");

    ASSERT_NE(PauseIngame::Instance, nullptr);
    // Lets the line see the running state once, so that the pause below counts as a change.
    RunFrames(1);
    HoverOf(line, 0)->OnPointerEnter(nullptr);
    PauseIngame::Instance->IsPaused = true;
    // The pause state is compared once a frame, so setting IsPaused alone does not hide the line
    // yet.
    RunFrames(1);
    EXPECT_FALSE(line->Text->get_enabled()) << "hidden when the pause state changes";
    EXPECT_EQ(Utf8(line->Text->get_text()), "");
    // The game is still paused, but the state no longer changes, so a phrase shown now has to
    // survive the frame.
    HoverOf(line, 0)->OnPointerEnter(nullptr);
    RunFrames(1);
    EXPECT_TRUE(line->Text->get_enabled()) << "a steady pause state leaves the line";
    PauseIngame::Instance->IsPaused = false;
}

TEST_F(HoverTexts, OnThePhoneTheLineNeverShows)
{
    // Set before the line is made, because the line reads the setting when it wakes.
    SetMobile(true);
    MouseOverText* line = NewHoverLine();
    EXPECT_FALSE(line->get_enabled());
    EXPECT_FALSE(line->Text->get_enabled());
    EXPECT_EQ(HoverOf(line, 0), nullptr);
    // Handing over new phrases is the other way hovers could be added, so a disabled line has to
    // refuse that as well.
    line->PopulatePhrases(Strings({"Again"}));
    EXPECT_EQ(HoverOf(line, 0), nullptr) << "a disabled line adds no hovers";
}

TEST_F(FrontWidgets, UnfocusClearsTheSelectionAndSetParentActiveMirrorsAFrameLater)
{
    using VorlaEngine::EventSystems::EventSystem;
    ASSERT_NE(EventSystem::get_current(), nullptr);
    GameObject* button = NewObject("Button", m_Canvas);
    auto* unfocus = button->AddComponent<UnfocusButton>();

    struct Case
    {
        const char* what;
        bool enabled;
        bool cleared;
    };

    for (const Case& c : {Case{"enabled", true, true}, Case{"disabled", false, false}})
    {
        SCOPED_TRACE(c.what);
        // Selected again in each pass, since the enabled case has just cleared it. OnPointerUp is
        // called directly, so the component has to check its own enabled state.
        EventSystem::get_current()->SetSelectedGameObject(button);
        unfocus->set_enabled(c.enabled);
        unfocus->OnPointerUp(nullptr);
        EXPECT_EQ(EventSystem::get_current()->get_currentSelectedGameObject() == nullptr, c.cleared);
    }
    // Takes the selection off the test's button before the second half begins.
    EventSystem::get_current()->SetSelectedGameObject(nullptr);

    GameObject* parent = NewObject("Parent", m_Canvas);
    GameObject* child = NewObject("Child", parent);
    auto* mirror = child->AddComponent<SetParentActive>();
    // Lets the component start first, so that turning it off is a change it can pass on.
    RunFrames(1);
    // Only the component is disabled; the child object stays active. The parent follows that state
    // in the next frame, so both sides of the delay are checked.
    mirror->set_enabled(false);
    EXPECT_TRUE(SelfActive(parent)) << "not in the same frame";
    RunFrames(1);
    EXPECT_FALSE(SelfActive(parent));
}
} // namespace
