// The automatic layout over script objects: options on entries, the width and height passes of
// groups, scroll groups, and whole OnGUI runs of GUILayout over the GUI manager.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayout.h"
#include "ScriptAPI/Engine/GUI/GUILayoutGroup.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace GUILayoutScriptTest
{
using LayoutStyle = VorlaEngine::GUIStyle;
using LayoutOffset = VorlaEngine::RectOffset;
using VorlaEngine::GUILayout;
using VorlaEngine::GUILayoutEntry;
using VorlaEngine::GUILayoutGroup;
using VorlaEngine::GUILayoutOption;
using VorlaEngine::GUILayoutOptions;
using VorlaEngine::GUILayoutUtility;
using VorlaEngine::GUIScrollGroup;
using Type = GUILayoutOption::Type;

// Styles made here are freed when the test ends.
class GUIScriptLayout : public IMGUITest::GUITest
{
protected:
    // Styles own native data that is released through their finalizer, so each one is finalized by
    // hand, and this happens before the base fixture is taken down.
    void TearDown() override
    {
        for (LayoutStyle* style : m_Styles)
        {
            LayoutStyle::Finalize(reinterpret_cast<Managed::Object*>(style));
        }
        IMGUITest::GUITest::TearDown();
    }

    // A style with these margins (left, right, top, bottom) and fixed sizes.
    LayoutStyle* Style(std::initializer_list<int32_t> margin = {0, 0, 0, 0}, float fixedWidth = 0.0f,
                       float fixedHeight = 0.0f)
    {
        LayoutStyle* style = LayoutStyle::New();
        // Recorded for TearDown; a style made by other means than Style or PaddedStyle is not
        // freed there.
        m_Styles.push_back(style);
        // All four margins are read without looking at the list's size, so a caller must pass
        // exactly four or leave the default.
        const int32_t* m = margin.begin();
        ::GUIStyle& native = ::GUIStyle::FromValue(*static_cast<GUIStyleValue*>(style->m_Ptr));
        native.GetOffset(1) = ::RectOffset{m[0], m[1], m[2], m[3]};
        native.fixedWidth = fixedWidth;
        native.fixedHeight = fixedHeight;
        // Stretching is switched off so that an entry grows beyond its maximum only where a test
        // asks for it.
        native.stretchWidth = false;
        return style;
    }

    // Offset 2 is the padding, where Style fills offset 1, the margin. Going through Style also
    // registers the result for TearDown.
    LayoutStyle* PaddedStyle(int32_t left, int32_t right)
    {
        LayoutStyle* style = Style();
        ::GUIStyle::FromValue(*static_cast<GUIStyleValue*>(style->m_Ptr)).GetOffset(2) =
            ::RectOffset{left, right, 0, 0};
        return style;
    }

    // Leaving the style out matters to the result: a group without one hands its outer children's
    // margins on as its own, while a group with a padded style keeps them inside.
    GUILayoutGroup* Group(bool vertical, LayoutStyle* style = nullptr)
    {
        GUILayoutGroup* group = GUILayoutGroup::New();
        group->isVertical = vertical;
        if (style != nullptr)
        {
            group->set_style(style);
        }
        return group;
    }

    GUIScrollGroup* ScrollGroup()
    {
        // The factory returns the base group type. The cast holds because the class asked for is
        // GUIScrollGroup itself.
        auto* group = reinterpret_cast<GUIScrollGroup*>(
            GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(Managed::ClassOf<GUIScrollGroup>()));
        return group;
    }

    // Heights are fixed at 10 for both minimum and maximum, so the tests vary widths alone.
    // Without a style the entry gets a fresh one with zero margins and no stretching.
    GUILayoutEntry* Entry(float minWidth, float maxWidth, LayoutStyle* style = nullptr,
                          GUILayoutOptions* options = nullptr)
    {
        return GUILayoutEntry::New(minWidth, maxWidth, 10.0f, 10.0f, style != nullptr ? style : Style(), options);
    }

    // The order is fixed: SetHorizontal hands out the width by the ranges that CalcWidth has just
    // gathered, and the heights are measured and placed in the same way once the widths are
    // settled.
    static void Pass(GUILayoutGroup* group, float width, float height = 100.0f)
    {
        group->CalcWidth();
        group->SetHorizontal(0.0f, width);
        group->CalcHeight();
        group->SetVertical(0.0f, height);
    }

private:
    std::vector<LayoutStyle*> m_Styles;
};

// Array order is kept because options are applied one after another and a later one can override
// an earlier one. A null element is allowed here; one test passes it on purpose.
GUILayoutOptions* Options(std::initializer_list<GUILayoutOption*> options)
{
    auto* array = reinterpret_cast<GUILayoutOptions*>(
        Managed::NewArray(Managed::ClassOf<GUILayoutOption>(), int32_t(options.size())));
    int32_t i = 0;
    for (GUILayoutOption* option : options)
    {
        (*array)[i++] = option;
    }
    return array;
}

// The value is boxed as a float. Sizes need this kind and stretch factors need the integer kind of
// IntOption, since applying an option casts the boxed value and raises on a mismatch.
GUILayoutOption* FloatOption(Type type, float value)
{
    return GUILayoutOption::New(type, value);
}

GUILayoutOption* IntOption(Type type, int32_t value)
{
    return GUILayoutOption::New(type, value);
}
} // namespace GUILayoutScriptTest

using namespace GUILayoutScriptTest;

TEST_F(GUIScriptLayout, OptionsOverrideSizesAndStretchInArrayOrder)
{
    struct Case
    {
        const char* what;
        float minWidth;
        LayoutStyle* style;
        std::vector<GUILayoutOption*> options;
        float expectedMin, expectedMax;
        int32_t expectedStretch;
    };

    LayoutStyle* stretching = Style();
    stretching->set_stretchWidth(true);
    // The style has both a fixed width of 40 and stretching. The entry is expected to keep its own
    // 10 with stretch 0: the fixed width only switches the stretching off.
    LayoutStyle* fixedStretching = Style({0, 0, 0, 0}, 40.0f);
    fixedStretching->set_stretchWidth(true);
    // In the first row the fixed width sets both limits to 80, then the minimum of 100 lifts
    // itself and pulls the maximum up with it. In the second the maximum of 50 drags the minimum
    // down from 70 and also cancels the style's stretching. The fourth row keeps the stretch of 1
    // that comes from the style.
    const Case cases[] = {
        {"fixed then larger minimum",
         0,
         nullptr,
         {FloatOption(Type::fixedWidth, 80), FloatOption(Type::minWidth, 100)},
         100,
         100,
         0},
        {"maximum below the minimum", 70, stretching, {FloatOption(Type::maxWidth, 50)}, 50, 50, 0},
        {"stretch factor counts in full", 10, nullptr, {IntOption(Type::stretchWidth, 3)}, 10, 10, 3},
        {"alignment and equal size change nothing",
         10,
         stretching,
         {IntOption(Type::alignStart, 5), IntOption(Type::alignMiddle, 5), IntOption(Type::alignEnd, 5),
          IntOption(Type::alignJustify, 5), IntOption(Type::equalSize, 5)},
         10,
         10,
         1},
        {"expand false on a stretching style", 10, stretching, {GUILayout::ExpandWidth(false)}, 10, 10, 0},
        {"fixed-width style never stretches", 10, fixedStretching, {}, 10, 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A row without options passes a null array, so that case is covered as well as the filled
        // one.
        GUILayoutOptions* options = nullptr;
        if (!c.options.empty())
        {
            options = reinterpret_cast<GUILayoutOptions*>(
                Managed::NewArray(Managed::ClassOf<GUILayoutOption>(), int32_t(c.options.size())));
            for (size_t i = 0; i < c.options.size(); ++i)
            {
                (*options)[int32_t(i)] = c.options[i];
            }
        }
        GUILayoutEntry* entry = Entry(c.minWidth, c.minWidth, c.style, options);
        EXPECT_EQ(entry->minWidth, c.expectedMin);
        EXPECT_EQ(entry->maxWidth, c.expectedMax);
        EXPECT_EQ(entry->stretchWidth, c.expectedStretch);
    }

    // A value of the wrong kind raises the cast error; the options before it keep their effect.
    GUILayoutEntry* entry = Entry(10, 10);
    // The fixed width of 80 is applied before the float given as a stretch factor fails its cast,
    // which is why the minimum reads 80 afterwards.
    EXPECT_THROW(entry->ApplyOptions(Options({FloatOption(Type::fixedWidth, 80), FloatOption(Type::stretchWidth, 1)})),
                 Managed::ManagedException);
    EXPECT_EQ(entry->minWidth, 80.0f);
    EXPECT_THROW(entry->ApplyOptions(Options({nullptr})), Managed::ManagedException);
}

TEST_F(GUIScriptLayout, RowsShareWidthByRangeThenByStretchAndRoundHalvesAway)
{
    GUILayoutGroup* row = Group(false);
    GUILayoutEntry* first = Entry(50, 100);
    GUILayoutEntry* second = Entry(50, 100);
    row->Add(first);
    row->Add(second);
    // The children together range from 100 to 200, and 150 lies halfway, so each sits halfway
    // between 50 and 100, at 75.
    Pass(row, 150);
    EXPECT_EQ(first->rect.width(), 75.0f);
    EXPECT_EQ(second->rect.width(), 75.0f);
    EXPECT_EQ(second->rect.x(), 75.0f);

    first->stretchWidth = 1;
    second->stretchWidth = 0;
    first->minWidth = second->minWidth = 50.0f;
    first->maxWidth = second->maxWidth = 100.0f;
    // The first pass left its totals in the row. They are set back to zero so that the second pass
    // measures like a new group.
    row->stretchWidth = 0;
    row->minWidth = row->maxWidth = 0.0f;
    // 250 is 50 more than the two maxima together. The surplus goes by stretch factor, so the
    // first child takes all of it and reaches 150, while the second stays at 100.
    Pass(row, 250);
    EXPECT_EQ(first->rect.width(), 150.0f);
    EXPECT_EQ(second->rect.width(), 100.0f);

    // Three children of 2.5: handed-out positions round away from zero, the running one keeps its
    // fraction.
    GUILayoutGroup* fractions = Group(false);
    std::vector<GUILayoutEntry*> thirds;
    for (int i = 0; i < 3; ++i)
    {
        thirds.push_back(Entry(2.5f, 2.5f));
        fractions->Add(thirds.back());
    }
    // The running positions are 0, 2.5 and 5. Rounding half to even would put the second child at
    // 2, so the expected 3 tells the two rules apart.
    Pass(fractions, 7.5f);
    EXPECT_EQ(thirds[0]->rect.x(), 0.0f);
    EXPECT_EQ(thirds[0]->rect.width(), 3.0f);
    EXPECT_EQ(thirds[1]->rect.x(), 3.0f) << "2.5 rounds to 3";
    EXPECT_EQ(thirds[2]->rect.x(), 5.0f) << "5 stays: rounding does not accumulate";
    // Starting at -5 the running positions are -5, -2.5 and 0. Adding a half and flooring would
    // give -2 for the middle one; rounding away from zero gives -3.
    fractions->SetHorizontal(-5.0f, 7.5f);
    EXPECT_EQ(thirds[1]->rect.x(), -3.0f) << "-2.5 rounds to -3";
}

TEST_F(GUIScriptLayout, MarginsCollapseBetweenNeighboursAndMoveOutOfStylelessGroups)
{
    GUILayoutGroup* row = Group(false);
    GUILayoutEntry* left = Entry(20, 20, Style({3, 4, 0, 0}));
    GUILayoutEntry* right = Entry(20, 20, Style({6, 2, 0, 0}));
    row->Add(left);
    row->Add(right);
    // 46 is 20 + 6 + 20, exactly the row's own size: the left margin 3 and right margin 2 have
    // moved out to the group's margin.
    Pass(row, 46);
    EXPECT_EQ(right->rect.x() - (left->rect.x() + left->rect.width()), 6.0f) << "facing 4 and 6 leave 6";
    EXPECT_EQ(row->m_Margin->get_left(), 3);
    EXPECT_EQ(row->m_Margin->get_right(), 2);
    EXPECT_EQ(row->minWidth, 46.0f) << "the outer margins are not part of the row";

    // This group has a style, so the child's margin stays inside and competes with the padding:
    // the larger of 2 and 5 wins.
    GUILayoutGroup* padded = Group(false, PaddedStyle(2, 0));
    GUILayoutEntry* inside = Entry(20, 20, Style({5, 0, 0, 0}));
    padded->Add(inside);
    Pass(padded, 100);
    EXPECT_EQ(inside->rect.x(), 5.0f) << "the larger of padding and margin, not their sum";

    // With no children the width is just the padding, 3 + 4 = 7, and the fixed width of 90 set
    // below does not enter into it.
    GUILayoutGroup* empty = Group(true, PaddedStyle(3, 4));
    ::GUIStyle::FromValue(*static_cast<GUIStyleValue*>(empty->m_Style->m_Ptr)).fixedWidth = 90.0f;
    empty->CalcWidth();
    EXPECT_EQ(empty->minWidth, 7.0f);
    EXPECT_EQ(empty->maxWidth, 7.0f) << "an empty group measures its padding whatever its fixed size";

    GUILayoutGroup* sized = Group(true);
    sized->ApplyOptions(Options({FloatOption(Type::fixedWidth, 50)}));
    EXPECT_TRUE(sized->userSpecifiedHeight);
    EXPECT_FALSE(sized->userSpecifiedWidth);
}

TEST_F(GUIScriptLayout, ColumnsGiveStretchingChildrenTheFullWidthAndFlexibleSpaceTakesTheRest)
{
    // A column does not share its width out: each child is fitted to the full 300 on its own, so
    // one stretches to all of it and the other stops at its maximum of 20.
    GUILayoutGroup* column = Group(true);
    GUILayoutEntry* stretching = Entry(10, 20);
    stretching->stretchWidth = 1;
    GUILayoutEntry* fixed = Entry(10, 20);
    column->Add(stretching);
    column->Add(fixed);
    Pass(column, 300);
    EXPECT_EQ(stretching->rect.width(), 300.0f);
    EXPECT_EQ(fixed->rect.width(), 20.0f);

    GUILayoutGroup* row = Group(false);
    GUILayoutEntry* label = Entry(10, 10);
    label->stretchWidth = 1;
    GUILayoutOption* flexible = GUILayout::ExpandWidth(true);
    // The option from ExpandWidth carries a small integer; its value is replaced by a boxed 10000
    // to give the space the weight of a flexible space. It must stay an integer or applying it
    // would raise.
    int32_t stretch = 10000;
    flexible->value = Managed::Box(Managed::ClassOf<int32_t>(), &stretch);
    GUILayoutEntry* space = GUILayoutEntry::New(0, 0, 0, 0, GUILayoutUtility::get_spaceStyle(), Options({flexible}));
    row->Add(label);
    row->Add(space);
    // The label needs 10 and the space 0, which leaves 10001 to split by 1 to 10000. The label
    // gets 1 more and ends at 11, the space gets 10000.
    Pass(row, 10 + 10001);
    EXPECT_EQ(space->rect.width(), 10000.0f);
    EXPECT_EQ(label->rect.width(), 11.0f);

    // The space style is shared by all spaces, so the getter puts stretching back to false on each
    // call and a change made by one user does not reach the next.
    GUILayoutUtility::s_SpaceStyle->set_stretchWidth(true);
    EXPECT_FALSE(GUILayoutUtility::get_spaceStyle()->get_stretchWidth());
}

TEST_F(GUIScriptLayout, ScrollGroupsMeasureSmallUnlessSizedAndMakeRoomForTheirBar)
{
    // Content of 500 can be scrolled, so it does not force the view to that size; unsized, the
    // view asks for 32.
    GUIScrollGroup* view = ScrollGroup();
    view->Add(Entry(500, 500));
    view->CalcWidth();
    EXPECT_EQ(view->minWidth, 32.0f);

    GUIScrollGroup* sized = ScrollGroup();
    // Stretching is set beforehand to show that an explicit width clears it and that measuring
    // does not bring it back.
    sized->stretchWidth = 1;
    sized->ApplyOptions(Options({GUILayout::Width(200)}));
    sized->Add(Entry(500, 500));
    sized->CalcWidth();
    EXPECT_EQ(sized->minWidth, 200.0f);
    EXPECT_EQ(sized->maxWidth, 200.0f);
    EXPECT_EQ(sized->stretchWidth, 0);

    GUIScrollGroup* barred = ScrollGroup();
    barred->needsVerticalScrollbar = true;
    barred->verticalScrollbar = Style({4, 0, 0, 0}, 15.0f);
    barred->Add(Entry(10, 10));
    barred->CalcWidth();
    // The height steps are left out: clientWidth depends only on the width handed in here.
    barred->SetHorizontal(0, 100);
    EXPECT_EQ(barred->clientWidth, 81.0f) << "100 less the bar's 15 and its left margin 4";
}

TEST_F(GUIScriptLayout, GetNextPastTheRecordedEntriesRaisesAndKeepsTheCursor)
{
    GUILayoutGroup* group = Group(true);
    group->Add(Entry(1, 1));
    // The only entry is returned and the cursor moves to 1. The next call raises before moving it,
    // so the cursor still reads 1.
    EXPECT_NE(group->GetNext(), nullptr);
    EXPECT_THROW(group->GetNext(), Managed::ManagedException);
    EXPECT_EQ(group->cursor, 1);
    // GUILayoutEntry is a class of the layout but not a group, and the factory refuses it.
    EXPECT_THROW(GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(Managed::ClassOf<GUILayoutEntry>()),
                 Managed::ManagedException);
}

TEST_F(GUIScriptLayout, AnAreaRowPlacesAFlexibleSpaceBetweenTwoButtons)
{
    std::vector<VorlaEngine::Rect> rects;
    LayoutStyle* buttonStyle = Style({0, 0, 0, 0}, 100.0f, 20.0f);
    LayoutStyle* rowStyle = Style();
    bool rowBoxDrawnAtZero = false;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        // One dispatched event runs OnGUI twice, first for layout and then for the
                        // event. The rectangles of the layout run are not final, so only those of
                        // the last run are kept.
                        rects.clear();
                        GUILayout::BeginArea(VorlaEngine::Rect(0, 0, 400, 100), LayoutStyle::get_none());
                        GUILayout::BeginHorizontal(rowStyle, nullptr);
                        if (state.GetCurrentEvent().type == kInputEventLayout)
                        {
                            rowBoxDrawnAtZero = true;
                        }
                        rects.push_back(GUILayoutUtility::GetRect(100, 20, buttonStyle, nullptr));
                        // The area is 400 wide and the buttons take 100 each, so the space grows
                        // to 200 and the second button starts at 300.
                        GUILayout::FlexibleSpace();
                        rects.push_back(GUILayoutUtility::GetRect(100, 20, buttonStyle, nullptr));
                        GUILayout::EndHorizontal();
                        GUILayout::Space(10);
                        GUILayout::EndArea();
                    });
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 390, 5)});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x(), 0.0f);
    EXPECT_EQ(rects[1].x(), 300.0f) << "the second button sits at the right edge";
    EXPECT_EQ(rects[1].width(), 100.0f);
    EXPECT_TRUE(rowBoxDrawnAtZero);
}

TEST_F(GUIScriptLayout, ALaterEventWithMoreControlsRaisesInsideOnGUI)
{
    int calls = 0;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        // Counted before anything can raise, so the run that fails is included in
                        // the expected two.
                        ++calls;
                        GUILayoutUtility::GetRect(10, 10, LayoutStyle::get_none(), nullptr);
                        // The layout run records one entry. The mouse-down run asks for two, and
                        // the second request goes past what was recorded.
                        if (state.GetCurrentEvent().type != kInputEventLayout)
                        {
                            GUILayoutUtility::GetRect(10, 10, LayoutStyle::get_none(), nullptr);
                        }
                    });
    // The exception does not reach the test: it is caught around OnGUI and logged, so the check
    // has to read the captured reports.
    const std::string reports =
        CaptureReports([] { IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 5, 5)}); });
    EXPECT_EQ(calls, 2);
    EXPECT_NE(reports.find("differ from those of the layout event"), std::string::npos) << reports;
}
