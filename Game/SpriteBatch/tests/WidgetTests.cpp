// The front end's widgets: the list menu's moves, window, scroll bar, hover, clicks, bounces and
// slides; the buttons; the drop-down box; the slider bar.
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Game/SpriteBatch/tests/WidgetSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using namespace WidgetTesting;
using Game::DropDownBox;
using Game::ScrollBar;
using Game::ScrollBarType;
using Game::Extensions::MyExtensions;

TEST(WidgetGeometry, Contains2CountsEveryEdgeAsInside)
{
    const Rect r(10.0f, 20.0f, 30.0f, 40.0f);

    struct Case
    {
        Point p;
        bool inside;
    };

    // The rectangle runs from 10 to 40 across and from 20 to 60 down. So (40, 60) is its far
    // corner and counts as inside, while 41, 61, 9 and 19 are each one past an edge.
    for (const Case& c : {Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{40, 20}, true}, Case{{9, 30}, false},
                          Case{{41, 30}, false}, Case{{20, 61}, false}, Case{{20, 19}, false}})
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(MyExtensions::Contains2(r, c.p), c.inside);
        EXPECT_EQ(MyExtensions::Contains2(r, Vector2(float(c.p.x), float(c.p.y))), c.inside);
    }
    EXPECT_TRUE(MyExtensions::Contains2(r, Vector2(39.5f, 59.5f)));
    EXPECT_TRUE(MyExtensions::Contains2(r, r)) << "a rectangle holds itself";
    // The inner rectangle shares three edges with the outer one, and touching still counts as
    // held.
    EXPECT_TRUE(MyExtensions::Contains2(r, Rect(10.0f, 20.0f, 1.0f, 40.0f)));
    // 10 + 31 = 41 passes the right edge by one; the next rectangle starts one left of it. Either
    // overhang is enough to fail.
    EXPECT_FALSE(MyExtensions::Contains2(r, Rect(10.0f, 20.0f, 31.0f, 1.0f)));
    EXPECT_FALSE(MyExtensions::Contains2(r, Rect(9.0f, 25.0f, 2.0f, 2.0f)));
}

TEST_F(Widgets, MovesWrapAtBothEndsAndPageUpFromTheFirstPageSelectsTheLast)
{
    struct Case
    {
        const char* what;
        void (MenuSystem::*move)();
        int32_t from;
        int32_t to;
    };

    // A page is the 8 visible rows: 10 goes to 2 and 3 goes to 11. 7 - 8 and 12 + 8 both leave the
    // 20 entries, so they land on 19 and 0 instead of stopping at the near end.
    const Case cases[] = {
        {"up from the first", &MenuSystem::MoveUp, 0, 19},        {"up", &MenuSystem::MoveUp, 5, 4},
        {"down from the last", &MenuSystem::MoveDown, 19, 0},     {"down", &MenuSystem::MoveDown, 5, 6},
        {"page up below a page", &MenuSystem::PageUp, 7, 19},     {"page up", &MenuSystem::PageUp, 10, 2},
        {"page down past the end", &MenuSystem::PageDown, 12, 0}, {"page down", &MenuSystem::PageDown, 3, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a new menu, so the window left by one move cannot influence the next.
        MenuSystem* menu = Menu(20, 8);
        menu->set_CurrentSelection(c.from);
        (menu->*c.move)();
        EXPECT_EQ(menu->get_CurrentSelection(), c.to);
        EXPECT_GE(c.to, menu->get_dispStart()) << "the window follows the selection";
        // dispEnd is one past the last visible entry, hence the strict comparison here and the
        // plain difference as the row count below.
        EXPECT_LT(c.to, menu->get_dispEnd());
        EXPECT_LE(menu->get_dispEnd() - menu->get_dispStart(), 8);

        // The move is repeated once under each flag and the selection is checked after both. Each
        // flag is lowered before the next step, so that only one of them is up at a time.
        menu->set_CurrentSelection(c.from);
        MKHUD::MessageBoxOpen = true;
        (menu->*c.move)();
        MKHUD::MessageBoxOpen = false;
        MKMain::bTransitioning = true;
        (menu->*c.move)();
        MKMain::bTransitioning = false;
        EXPECT_EQ(menu->get_CurrentSelection(), c.from) << "a message box or a level transition holds it";
    }
}

TEST_F(Widgets, KeysMoveTheSelectionButThePageKeysDoNot)
{
    MenuSystem* menu = Menu(20, 8);
    const auto update = [&]
    {
        menu->Update();
    };
    Keys(update, {kDown});
    EXPECT_EQ(menu->get_CurrentSelection(), 1);
    // The first press goes from 1 to 0 and the second wraps to 19, which leaves the selection on
    // the last entry for the paging keys below.
    Keys(update, {kUp});
    Keys(update, {kUp});
    EXPECT_EQ(menu->get_CurrentSelection(), 19);
    Keys(update, {kDelete});
    EXPECT_EQ(menu->get_CurrentSelection(), 0) << "delete pages down past the end";
    Keys(update, {kInsert});
    EXPECT_EQ(menu->get_CurrentSelection(), 19) << "insert pages up";
    Keys(update, {kPageUp});
    Keys(update, {kPageDown});
    EXPECT_EQ(menu->get_CurrentSelection(), 19);
}

TEST_F(Widgets, TheMoveSoundPlaysOncePerTenthOfASecondAndFastScrollingSilencesOnlyTheUpwardMoves)
{
    MenuSystem* menu = Menu(20, 8);
    // Both moves happen at the same clock time, so the second falls inside the first one's tenth
    // of a second and stays silent.
    menu->MoveDown();
    menu->MoveDown();
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuMove), 1u);
    // Seven frames are 7/60, about 0.117 seconds, which is just over the tenth. Six would land
    // exactly on the limit.
    for (int32_t frame = 0; frame < 7; ++frame)
    {
        Tick([&] { menu->Update(); });
    }
    menu->FastScrolling = true;
    menu->MoveUp();
    menu->PageUp();
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuMove), 1u);
    // This move comes at the same clock time as the two silent ones, so it can be heard only if a
    // silenced move does not start a new wait.
    menu->MoveDown();
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuMove), 2u);
}

TEST_F(Widgets, TheWindowShowsTheLastPageForTheLastEntryAndTheWheelStopsAtTheEndsSelectingTheRowItBrings)
{
    MenuSystem* menu = Menu(20, 8);
    // Up from entry 0 wraps to 19, and the window becomes the last full page: 20 - 8 = 12 up to,
    // but not including, 20.
    menu->MoveUp();
    EXPECT_EQ(menu->get_CurrentSelection(), 19);
    EXPECT_EQ(menu->get_dispStart(), 12);
    EXPECT_EQ(menu->get_dispEnd(), 20);
    ASSERT_EQ(menu->RectList->Count(), 8);
    // Rows are laid out from the top of the window, not of the list: entry 12 is in the first row
    // and sits at the menu's own offset, cut to whole pixels.
    EXPECT_EQ((*menu->RectList)[0].y(), float(int32_t(100.0f)));

    menu->ResetPosition();
    menu->RefreshRectList();
    // One notch is sent as 10 scroll units, positive for up, and moves the window by one row.
    const auto wheel = [&](float delta)
    {
        Input().SetMouseScrollDelta(Vector2f(0.0f, delta * 10.0f));
        Tick([&] { menu->Update(); });
    };
    // The pointer is parked left of and above the rows, with both points equal, so that neither
    // hovering nor the wheel can pick an entry.
    MKMain::MousePoint = Point(0, 0);
    MKMain::OldMousePoint = MKMain::MousePoint;
    for (int32_t notch = 0; notch < 3; ++notch)
    {
        wheel(1.0f);
    }
    EXPECT_EQ(menu->get_dispStart(), 0) << "up at the top stays at the top";
    wheel(-1.0f);
    EXPECT_EQ(menu->get_dispStart(), 1);
    // The window is now entries 1 to 8 while the selection is still 0. A wheel step may leave the
    // selected entry out of view.
    EXPECT_EQ(menu->get_dispEnd(), 9);
    EXPECT_EQ(menu->get_CurrentSelection(), 0) << "no row under the pointer";
    // Eleven notches would be enough to get from 1 to 12; the others push against the end.
    for (int32_t notch = 0; notch < 20; ++notch)
    {
        wheel(-1.0f);
    }
    EXPECT_EQ(menu->get_dispStart(), 12) << "down at the last page stays there";
    EXPECT_EQ(menu->get_dispEnd(), 20);

    // With the pointer resting on the window's third row, each notch selects the entry it brings
    // there.
    const Rect third = (*menu->RectList)[2];
    // Both points are set alike, so the pointer does not count as moved and the selections below
    // come from the wheel alone.
    MKMain::MousePoint = Point(int32_t(third.center().x), int32_t(third.center().y));
    MKMain::OldMousePoint = MKMain::MousePoint;
    wheel(1.0f);
    EXPECT_EQ(menu->get_dispStart(), 11);
    // The third row shows dispStart + 2: 11 + 2 = 13 here, and 10 + 2 = 12 after the next notch.
    EXPECT_EQ(menu->get_CurrentSelection(), 13);
    wheel(1.0f);
    EXPECT_EQ(menu->get_CurrentSelection(), 12);

    MenuSystem* shortList = Menu(5, 8);
    shortList->ResetPosition();
    shortList->RefreshRectList();
    Input().SetMouseScrollDelta(Vector2f(0.0f, 10.0f));
    Tick([&] { shortList->Update(); });
    EXPECT_EQ(shortList->get_dispStart(), 0) << "a list that fits its rows does not move";
}

TEST_F(Widgets, TheThumbShrinksOneLinePerHiddenEntryDownToOneLineAndShortListsHaveNone)
{
    struct Case
    {
        int32_t entries;
        float lines;
    };

    // The track is 8 lines tall and the thumb loses one for each hidden entry, at most 7. With 10
    // entries 2 are hidden, so 6 lines remain; with 20 entries 12 are hidden, which the cap turns
    // into 7, so 1 line remains.
    for (const Case& c : {Case{20, 1.0f}, Case{10, 6.0f}, Case{9, 7.0f}})
    {
        SCOPED_TRACE(c.entries);
        MenuSystem* menu = Menu(c.entries, 8);
        Tick([&] { menu->Update(); });
        const float line = menu->get_Line();
        // The track and the lost part are each cut to whole pixels before they are subtracted.
        // This can differ from the plain product by less than one pixel, which is the tolerance of
        // the next check.
        EXPECT_EQ(menu->rectScrollBar.height(),
                  float(int32_t(line * 8.0f) - int32_t(line * float(std::min(c.entries - 8, 7)))));
        EXPECT_NEAR(menu->rectScrollBar.height(), line * c.lines, 1.0f);
        // That is 1216 + 16 = 1232, so the bar stands outside the title area.
        EXPECT_EQ(menu->rectScrollBar.x(), MKMain::TITLESAFEAREA.xMax() + 16.0f);
    }
    MenuSystem* shortList = Menu(8, 8);
    Tick([&] { shortList->Update(); });
    EXPECT_EQ(shortList->rectScrollBar.width(), 0.0f) << "no scroll bar for a list that fits";
}

TEST_F(Widgets, DraggingTheThumbToTheBottomShowsTheLastPage)
{
    MenuSystem* menu = Menu(20, 8);
    Tick([&] { menu->Update(); });
    const Rect thumb = menu->rectScrollBar;
    // A point four pixels right of and two below the thumb's corner is on the thumb, so the press
    // takes hold of it instead of landing on the bare track.
    MKMain::MousePoint = Point(int32_t(thumb.x()) + 4, int32_t(thumb.y()) + 2);
    MKMain::OldMousePoint = MKMain::MousePoint;
    Mouse(true);
    Tick([&] { menu->Update(); });
    EXPECT_TRUE(menu->ScrollBarIsDragging);
    EXPECT_EQ(menu->ScrollBarColor.r, MKHUD::cDarkGray.r);
    // Tick has already copied the old point, so this frame sees a movement of 1000 pixels, more
    // than the screen's height, with the button still held.
    MKMain::MousePoint.y += 1000;
    Tick([&] { menu->Update(); });
    // The track starts at the menu's offset of 100 and is eight lines long. The thumb may end less
    // than a pixel short of it, because its position is whole pixels.
    const float trackEnd = 100.0f + menu->get_Line() * 8.0f;
    EXPECT_LE(menu->rectScrollBar.yMax(), trackEnd);
    EXPECT_GT(menu->rectScrollBar.yMax(), trackEnd - 1.0f) << "the thumb stops at the track's end";
    EXPECT_EQ(menu->get_dispEnd(), 20);
    EXPECT_EQ(menu->get_dispStart(), 12);
    Mouse(false);
    Tick([&] { menu->Update(); });
    EXPECT_FALSE(menu->ScrollBarIsDragging);
    EXPECT_EQ(menu->get_CurrentSelection(), 0) << "scrolling does not select";
}

TEST_F(Widgets, HoverSelectsOnlyWhenTheMouseMovesAndClickedNeedsAPressOnTheSelectedCaption)
{
    MenuSystem* menu = Menu(5, 8);
    // The menu starts at 100, so the row's clickable area begins at 103. Its height is the
    // measured caption height less 6, and both sizes are cut to whole pixels.
    const Rect row2 = (*menu->RectList)[2];
    EXPECT_EQ(row2.x(), 103.0f) << "three pixels in from the caption";
    const Vector2 measured = MKMain::Font48->Measurestring((*menu->MenuEntryList)[2].Text);
    EXPECT_EQ(row2.width(), float(int32_t(measured.x)));
    EXPECT_EQ(row2.height(), float(int32_t(measured.y) - 6));

    // Only the new point is written. The old one is still (0, 0), so the frame counts as a mouse
    // movement and hovering may select.
    MKMain::MousePoint = Point(int32_t(row2.x()) + 5, int32_t(row2.y()) + 5);
    Tick([&] { menu->Update(); });
    EXPECT_EQ(menu->get_CurrentSelection(), 2);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuMove), 1u);
    // Tick has made both points equal by now, so the pointer still lies on row 2 but is at rest,
    // and the selection set here must survive.
    menu->set_CurrentSelection(0);
    Tick([&] { menu->Update(); });
    EXPECT_EQ(menu->get_CurrentSelection(), 0) << "a resting mouse does not reselect";

    // Sets both points, so a click never counts as a movement, and asks Clicked without running
    // Update, so the selection stays what the test chose. The empty frame at the end lets the
    // release pass, which makes the next call a fresh press.
    const auto clickAt = [&](Point p)
    {
        MKMain::MousePoint = p;
        MKMain::OldMousePoint = p;
        Mouse(true);
        bool clicked = false;
        Tick([&] { clicked = menu->Clicked(); });
        Mouse(false);
        Tick([] {});
        return clicked;
    };
    menu->set_CurrentSelection(2);
    // The near and the far corner both hit, as the row's edges belong to it. The misses after them
    // are one pixel left of the row and one below it.
    EXPECT_TRUE(clickAt(Point(int32_t(row2.x()), int32_t(row2.y()))));
    EXPECT_TRUE(clickAt(Point(int32_t(row2.xMax()), int32_t(row2.yMax()))));
    EXPECT_FALSE(clickAt(Point(int32_t(row2.x()) - 1, int32_t(row2.y()) + 2)));
    EXPECT_FALSE(clickAt(Point(int32_t(row2.x()) + 2, int32_t(row2.yMax()) + 1)));
    menu->set_CurrentSelection(1);
    EXPECT_FALSE(clickAt(Point(int32_t(row2.x()) + 2, int32_t(row2.y()) + 2))) << "not the selected row";
    menu->set_CurrentSelection(2);
    MKMain::MousePoint = Point(int32_t(row2.x()) + 2, int32_t(row2.y()) + 2);
    EXPECT_FALSE(menu->Clicked()) << "no press this frame";
    // Off the desktop a press on the selected caption does not count as a click. SetUp turns the
    // flag on again for the next test.
    MKMain::IsOnPC = false;
    EXPECT_FALSE(clickAt(Point(int32_t(row2.x()) + 2, int32_t(row2.y()) + 2)));
}

TEST_F(Widgets, AnEmptyListHasNoSelectionNoClickAndMovesLeaveIt)
{
    MenuSystem* menu = Menu(0, 8);
    // A marker that no layout would produce. If the refresh cleared or rebuilt the list, the count
    // of 1 would change.
    menu->RectList->Add(Rect(1.0f, 2.0f, 3.0f, 4.0f));
    menu->RefreshRectList();
    EXPECT_EQ(menu->RectList->Count(), 1) << "nothing is rebuilt for an empty list";
    menu->RectList->Clear();
    EXPECT_EQ(menu->get_CurrentSelection(), -1);
    for (void (MenuSystem::*move)() :
         {&MenuSystem::MoveUp, &MenuSystem::MoveDown, &MenuSystem::PageUp, &MenuSystem::PageDown})
    {
        (menu->*move)();
        EXPECT_EQ(menu->get_CurrentSelection(), -1);
        EXPECT_EQ(menu->dispS, 0);
        // The window keeps its full eight rows even with nothing to show, so dispE may exceed the
        // number of entries and must not be taken as an index bound.
        EXPECT_EQ(menu->dispE, 8);
    }
    // An index the list does not have is not kept; the selection still reads as none.
    menu->set_CurrentSelection(3);
    EXPECT_EQ(menu->get_CurrentSelection(), -1);
    MKMain::MousePoint = Point(1, 2);
    Mouse(true);
    // Starts as true, so the false checked below has to come from Clicked itself.
    bool clicked = true;
    Tick([&] { clicked = menu->Clicked(); });
    EXPECT_FALSE(clicked);
}

TEST_F(Widgets, AnUnlockBounceInViewHoldsTheInputAndEndsAfterAFifthOfPiSecondsWithOneSound)
{
    MenuSystem* menu = Menu(5, 8);
    // Indexing the list yields an entry that is copied here, so the changed copy has to be written
    // back to take effect.
    MenuEntry entry = (*menu->MenuEntryList)[3];
    // Anything above 0 counts as a running bounce, so a tiny amount starts it almost at its
    // beginning.
    entry.UpdateBounceAmount = 0.0001f;
    entry.JustUpdated = true;
    (*menu->MenuEntryList)[3] = entry;
    const auto update = [&]
    {
        menu->Update();
    };
    double elapsed = 0.0;
    int32_t frames = 0;
    // The frame limit turns a bounce that never ends into a failed check instead of a hang.
    while ((*menu->MenuEntryList)[3].UpdateBounceAmount > 0.0f && frames < 200)
    {
        // Down is pressed in every frame, including the one in which the bounce ends, and none of
        // the presses may move the selection.
        Keys(update, {kDown});
        elapsed += kFrame;
        ++frames;
        if ((*menu->MenuEntryList)[3].UpdateBounceAmount > 0.0f)
        {
            EXPECT_GE((*menu->MenuEntryList)[3].BouncePosition, 0.0f);
        }
    }
    // A fifth of pi is about 0.628 seconds, or nearly 38 frames. Two frames of slack cover the
    // step in which the amount drops to 0.
    EXPECT_NEAR(elapsed, std::numbers::pi / 5.0, 2.0 * kFrame);
    EXPECT_EQ(menu->get_CurrentSelection(), 0) << "keys wait for the bounce";
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndLevelUnlock), 1u);
    EXPECT_EQ((*menu->MenuEntryList)[3].BouncePosition, 0.0f);
    Keys(update, {kDown});
    EXPECT_EQ(menu->get_CurrentSelection(), 1);

    menu->UnlockStatus = Game::UnlockStatus::Unlocking;
    Keys(update, {kDown});
    EXPECT_EQ(menu->get_CurrentSelection(), 1) << "an unlock sequence holds the input too";
}

TEST_F(Widgets, ASlideOutLeavesTheScreenAppliesThePendingStateAndLetsTheNextMenuSlideIn)
{
    MenuSystem* outgoing = Menu(3, 8);
    MenuSystem* incoming = Menu(3, 8);
    Managed::ArrayOf<VorlaEngine::Texture2D*>* pictures = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 2));
    (*pictures)[0] = NewTexture(64, 200, "bottom0");
    (*pictures)[1] = NewTexture(64, 300, "bottom1");
    // The pictures differ in height, 200 and 300, so the resting position checked later also shows
    // which of them was chosen.
    MKMain::texMenuBottom = pictures;
    outgoing->TransitionOut = true;
    incoming->set_Active(true);
    incoming->TransitionIn = true;
    // 1280 - 100 + 16 = 1196, which added to the menu's own offset puts its left side at 1296,
    // sixteen pixels past the screen.
    incoming->TransitionOffset.x = MKMain::SCREENAREA.xMax() - incoming->OffsetX + 16.0f;
    MKMain::MenuTransitioning = true;
    // The state change is only noted here. It has to be applied when the outgoing menu has left,
    // not before.
    MKMain::bAssignNewGameState = true;
    MKMain::TransitionState = Game::GameState::Options;
    MKMain::GameState = Game::GameState::MainMenu;

    int32_t frames = 0;
    while (outgoing->TransitionOut && frames < 100)
    {
        Tick(
            [&]
            {
                outgoing->Update();
                incoming->Update();
            });
        ++frames;
        if (outgoing->TransitionOut)
        {
            // The offset must be unchanged to the last frame of the slide-out: both menus update
            // in each frame, but only one may move.
            EXPECT_EQ(incoming->TransitionOffset.x, MKMain::SCREENAREA.xMax() - incoming->OffsetX + 16.0f)
                << "the incoming menu waits for the outgoing one";
        }
    }
    EXPECT_FALSE(outgoing->get_Active());
    EXPECT_GE(outgoing->OffsetX + outgoing->TransitionOffset.x, MKMain::SCREENAREA.xMax() + 16.0f);
    EXPECT_TRUE(MKMain::bMenuTransitionIn);
    EXPECT_EQ(MKMain::GameState, Game::GameState::Options);
    // Picture 0 was showing, and with two to choose from a different one can only be 1.
    EXPECT_EQ(MKMain::MenuBottomIndex, 1) << "another picture is drawn";
    // The tolerance allows -128 to 0, so this asks that the title is at or above the top edge, not
    // at an exact spot.
    EXPECT_NEAR(MKHUD::vecTitlePos.y, -64.0f, 64.0f) << "the title has left upwards";

    frames = 0;
    while (incoming->TransitionIn && frames < 100)
    {
        Tick([&] { incoming->Update(); });
        ++frames;
        // 720 - 300 = 420 is where the picture comes to rest, and it must not rise above that on
        // the way.
        EXPECT_GE(MKMain::vecMenuBottom.y, MKMain::SCREENAREA.yMax() - 300.0f);
    }
    EXPECT_EQ(incoming->TransitionOffset.x, 0.0f);
    EXPECT_FALSE(MKMain::bMenuTransitionIn);
    EXPECT_FALSE(MKMain::MenuTransitioning);
    // The last step places the title from the offset before it is clamped to 0.
    EXPECT_NEAR(MKHUD::vecTitlePos.y, MKMain::TITLESAFEAREA.y() + 64.0f, 8.0f);
    EXPECT_FLOAT_EQ(MKMain::vecMenuBottom.y, MKMain::SCREENAREA.yMax() - 300.0f);

    // One picture: the redraw keeps it instead of drawing forever.
    (*pictures)[1] = nullptr;
    // The new array holds picture 0 only, so the redraw has no different index to find. A redraw
    // that insisted on one would loop inside Update, where the frame limit below could not stop
    // it.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* single = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 1));
    (*single)[0] = (*pictures)[0];
    MKMain::texMenuBottom = single;
    MKMain::MenuBottomIndex = 0;
    incoming->TransitionOut = true;
    for (frames = 0; incoming->TransitionOut && frames < 100; ++frames)
    {
        Tick([&] { incoming->Update(); });
    }
    EXPECT_FALSE(incoming->TransitionOut);
    EXPECT_EQ(MKMain::MenuBottomIndex, 0);
}

TEST_F(Widgets, FitToVerticalAreaCentresTheRowsAndCanFitTheirCount)
{
    MenuSystem* menu = Menu(30, 8);
    const float line = menu->get_Line();
    // The area is 5.5 lines tall, so 5 rows fit and half a line is left over. Half of that, a
    // quarter line, goes above the rows.
    menu->FitToVerticalArea(100.0f, 100.0f + line * 5.5f, true);
    EXPECT_EQ(menu->MaxDisplayEntries, 5);
    EXPECT_FLOAT_EQ(menu->offsetY, 100.0f + line * 0.25f);
    // Entry 29 lies far outside the five visible rows, yet it gets its place 29 lines below the
    // first.
    EXPECT_FLOAT_EQ((*menu->MenuEntryList)[29].Position.y, menu->offsetY + 29.0f * line) << "every entry is placed";
    // Without the last argument set the row count stays at 5, though the area has changed. The
    // middle of 0 to 400 is 200, and half of five rows is 2.5 lines.
    menu->FitToVerticalArea(0.0f, 400.0f, false);
    EXPECT_EQ(menu->MaxDisplayEntries, 5);
    EXPECT_FLOAT_EQ(menu->offsetY, 200.0f - line * 2.5f);
}

TEST_F(Widgets, OnlyListsLongerThanTheirRowsDrawAScrollBarOnTheDesktopOrPageArrowsElsewhere)
{
    // These three textures are not covered by ResetShellFlags, so the test saves them here and
    // puts them back at its end.
    VorlaEngine::Texture2D* const before[] = {MKHUD::texArrowUp, MKHUD::texArrowDown, MKHUD::texSteamWorkshopIcon};
    MKLevelEditor::texWhite = Registered(4, 4, "White");
    MKHUD::texArrowUp = Registered(16, 16, "ArrowUp");
    MKHUD::texArrowDown = Registered(16, 16, "ArrowDown");
    MKHUD::texSteamWorkshopIcon = Registered(64, 64, "Workshop");
    // Clears the batch before drawing, so the number returned is what this one Draw added.
    // Captions do not add to it, as the list of eight entries gives 0.
    const auto sprites = [&](MenuSystem* menu)
    {
        m_Clear->ManuallyClear();
        menu->Draw();
        return m_Clear->get_AvailableSprite();
    };
    MenuSystem* longList = Menu(20, 8);
    MenuSystem* shortList = Menu(8, 8);
    Tick([&] { longList->Update(); });
    EXPECT_EQ(sprites(longList), 6) << "track, four frame lines and the thumb";
    EXPECT_EQ(sprites(shortList), 0);
    MKMain::MenuTransitioning = true;
    EXPECT_EQ(sprites(longList), 0) << "no scroll bar during a slide";
    MKMain::MenuTransitioning = false;

    MKMain::IsOnPC = false;
    EXPECT_EQ(sprites(shortList), 0) << "no page arrows for a list that fits";
    EXPECT_EQ(sprites(longList), 1) << "the down arrow at the top";
    // Any eight-row window that holds entry 10 starts between 3 and 10, so entries are hidden on
    // both sides. CheckBoundaries is called because the selection was set directly and not by a
    // move.
    longList->set_CurrentSelection(10);
    longList->CheckBoundaries();
    EXPECT_EQ(sprites(longList), 2) << "both arrows in the middle";
    longList->MoveUp();
    longList->set_CurrentSelection(19);
    longList->CheckBoundaries();
    EXPECT_EQ(sprites(longList), 1) << "the up arrow on the last page";
    // This is the menu's own flag, while MenuTransitioning above covers the whole shell. Either
    // one hides the paging marks.
    longList->TransitionIn = true;
    EXPECT_EQ(sprites(longList), 0) << "no arrows while sliding";

    MenuEntry entry = (*shortList->MenuEntryList)[0];
    entry.WorkshopItem = true;
    (*shortList->MenuEntryList)[0] = entry;
    EXPECT_EQ(sprites(shortList), 1) << "the workshop icon";
    MKMain::MenuTransitioning = true;
    EXPECT_EQ(sprites(shortList), 0);
    MKHUD::texArrowUp = before[0];
    MKHUD::texArrowDown = before[1];
    MKHUD::texSteamWorkshopIcon = before[2];
}

TEST_F(Widgets, VersusListsPollTheSecondPlayerOnlyWhileOneIsShown)
{
    MenuSystem* menu = Menu(3, 8);
    MenuSystem* powerups = Menu(3, 8);
    // Menu returns an active menu, so the powerups list counts as shown from the start. The polled
    // menu itself is in none of the multiplayer slots.
    Game::MKMultiplayerMenu::menuPowerups = powerups;
    MKMain::Player2Active = true;
    Tick([&] { menu->Update(); });
    EXPECT_EQ(menu->pTest, 2);
    powerups->set_Active(false);
    Tick([&] { menu->Update(); });
    // Player2Active is still true, so hiding the versus list alone brings the count back to one
    // player.
    EXPECT_EQ(menu->pTest, 1);
}

class Buttons : public Widgets
{
protected:
    Game::CommandButton* Button()
    {
        Game::CommandButton* button =
            Game::MenuButton::New(MKMain::Font48, Managed::NewString("Go"), Color(1, 1, 1, 1));
        // With a size of 192 by 64 the button covers 100 to 292 across and 100 to 164 down; the
        // points in the tests are chosen from this.
        button->Position = Vector2(100.0f, 100.0f);
        button->set_Visible(true);
        return button;
    }

    // Press at one point, release at another; whether the release clicked.
    bool PressAndRelease(Game::CommandButton* button, Point press, Point release)
    {
        MKMain::MousePoint = press;
        Mouse(true);
        Tick([&] { button->Update(); });
        // The pointer moves in a frame of its own with the button still held, so the control sees
        // it leave or enter before the release.
        MKMain::MousePoint = release;
        Tick([&] { button->Update(); });
        Mouse(false);
        bool clicked = false;
        // WasClicked is read inside the release frame, since the quiet frame after it must already
        // find it false.
        Tick(
            [&]
            {
                button->Update();
                clicked = button->WasClicked;
            });
        Tick([&] { button->Update(); });
        EXPECT_FALSE(button->WasClicked) << "a click lasts one frame";
        return clicked;
    }
};

TEST_F(Buttons, AClickIsAPressAndAReleaseBothOnTheButton)
{
    Game::CommandButton* button = Button();
    const Point on(150, 130);
    const Point off(50, 50);
    EXPECT_TRUE(PressAndRelease(button, on, on));
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 1u);
    EXPECT_FALSE(PressAndRelease(button, on, off)) << "moved off before the release";
    EXPECT_FALSE(button->IsDown);
    EXPECT_FALSE(PressAndRelease(button, off, on)) << "the press began outside";
    // These are the two opposite corners: 100 + 192 = 292 and 100 + 64 = 164.
    EXPECT_TRUE(PressAndRelease(button, Point(100, 100), Point(292, 164))) << "edges are inside";
    // A press released within its own frame, as a quick tap gives it.
    MKMain::MousePoint = on;
    // Both states are set before a single Tick, so by the time the control updates the button is
    // already up and only the two edges tell of the tap.
    Mouse(true);
    Mouse(false);
    bool tapped = false;
    Tick(
        [&]
        {
            button->Update();
            tapped = button->WasClicked;
        });
    EXPECT_TRUE(tapped) << "a press and its release in one frame";
    EXPECT_FALSE(button->IsDown);
    // A quiet frame lets the tap's click pass before the message box checks begin.
    Tick([&] { button->Update(); });

    Game::MessageBox* box =
        Game::MessageBox::New(Managed::NewString("Box"), MKMain::Font48, Game::MessageBoxPrompt::Okay, 400, 300);
    MKHUD::set_CurrentMessageBox(box);
    EXPECT_FALSE(PressAndRelease(button, on, on)) << "inert under a message box";
    button->MessageBoxButton = true;
    EXPECT_TRUE(PressAndRelease(button, on, on)) << "unless it belongs to the box";
    button->MessageBoxButton = false;
    // Hiding the box is enough to make the button work again; it need not be replaced by another
    // box or by null.
    box->set_Visible(false);
    EXPECT_TRUE(PressAndRelease(button, on, on));
    button->IsFrozen = true;
    EXPECT_FALSE(PressAndRelease(button, on, on));
}

TEST_F(Buttons, StickyButtonsToggleOnEachPress)
{
    Game::CommandButton* button = Button();
    button->IsSticky = true;
    const Point on(150, 130);
    MKMain::MousePoint = on;
    // Each pass is one press and one release. The press both toggles the state and reports the
    // click; the release does neither.
    for (bool expected : {true, false, true})
    {
        Mouse(true);
        Tick([&] { button->Update(); });
        EXPECT_TRUE(button->WasClicked);
        EXPECT_EQ(button->IsDown, expected);
        Mouse(false);
        Tick([&] { button->Update(); });
        EXPECT_FALSE(button->WasClicked);
    }
    // The loop ends with the button down, so the press below would let it up if it still toggled.
    // It must also report no click.
    button->UnstickManually = true;
    Mouse(true);
    Tick([&] { button->Update(); });
    EXPECT_TRUE(button->IsDown) << "only Unstick lets it up";
    EXPECT_FALSE(button->WasClicked);
    button->Unstick();
    EXPECT_FALSE(button->IsDown);
}

TEST_F(Buttons, EachKindHasItsSizeAndFrames)
{
    VorlaEngine::Texture2D* up = NewTexture(40, 20, "up");
    Game::CommandButton* menu = Game::MenuButton::New(MKMain::Font48, Managed::NewString("Options"), Color());
    EXPECT_EQ(menu->Width, 192);
    EXPECT_EQ(menu->Height, 64);
    // The pressed picture lies one button height below the normal one. The exit button's lies
    // beside it instead, at x = 32.
    EXPECT_EQ(menu->rectDrawFrameDown.y(), 64.0f);
    const Vector2 caption = MKMain::Font48->Measurestring(Managed::NewString("Options"));
    // Half of 192 is 96 and half of 64 is 32, so the caption's middle falls on the button's
    // middle.
    EXPECT_FLOAT_EQ(menu->vecstringPos.x, 96.0f - caption.x * 0.5f);
    EXPECT_FLOAT_EQ(menu->vecstringPos.y, 32.0f - caption.y * 0.5f);
    Game::CommandButton* exit = Game::ExitButton::New();
    EXPECT_EQ(exit->Width, 32);
    EXPECT_EQ(exit->rectDrawFrameDown.x(), 32.0f);
    // The texture is 40 by 20, yet the icon button is 64 wide: its size does not follow the
    // picture.
    Game::IconButton* icon = Game::IconButton::New(up, up, up);
    EXPECT_EQ(icon->Width, 64);
    EXPECT_EQ(icon->VecOffset.y, 2.0f);
    Game::IconButton* small = Game::IconButton::New(up, up, up, up, 0.5f);
    EXPECT_EQ(small->Width, 32);
    // At scale 0.5 the button is 32 wide but its click area only 16, so the outer part does not
    // react.
    EXPECT_EQ(small->get_RectClickArea().width(), 16.0f);
    Game::ImageButton* image = Game::ImageButton::New(up, up, up, 1.5f);
    // An image button does follow its picture: 40 * 1.5 = 60 and 20 * 1.5 = 30.
    EXPECT_EQ(image->Width, 60);
    EXPECT_EQ(image->Height, 30);
    // Type holds a managed type object, so it is turned back into a class before it is compared. A
    // menu button leaves it null.
    EXPECT_EQ(Managed::GetClassFromSystemType(image->Type), Managed::ClassOf<Game::ImageButton>());
    EXPECT_EQ(Managed::GetClassFromSystemType(small->Type), Managed::ClassOf<Game::IconButton>());
    EXPECT_EQ(menu->Type, nullptr);
}

class DropDowns : public Widgets
{
protected:
    DropDownBox* Box(float x, float y)
    {
        DropDownBox* box = DropDownBox::New(MKMain::Font48);
        for (const char* choice : {"One", "Two", "Three"})
        {
            box->AddEntry(Managed::NewString(choice));
        }
        // Called after the entries are added, because the width comes from the longest of them.
        box->SetWidthToLongestEntry(48);
        box->Position = Vector2(x, y);
        return box;
    }

    // Runs one frame for the press and one for the release, so what a press raises for a single
    // frame is already gone when this returns.
    void PressAt(Point p, const std::function<void()>& update)
    {
        MKMain::MousePoint = p;
        Mouse(true);
        Tick(update);
        Mouse(false);
        Tick(update);
    }
};

TEST_F(DropDowns, OnlyOneBoxOpensAndAPressOnAnotherClosesItWhicheverUpdatesFirst)
{
    // Both orders matter. If the open box updates first, it closes itself and the other must still
    // not take the same press; if the other goes first, it must see that a box is open and hold
    // back.
    for (bool firstIsFirst : {true, false})
    {
        SCOPED_TRACE(firstIsFirst);
        DropDownBox* a = Box(100.0f, 100.0f);
        DropDownBox* b = Box(600.0f, 100.0f);
        const auto update = [&]
        {
            if (firstIsFirst)
            {
                a->Update();
                b->Update();
            }
            else
            {
                b->Update();
                a->Update();
            }
        };
        PressAt(Point(110, 110), update);
        EXPECT_TRUE(a->IsOpen);
        EXPECT_EQ(DropDownBox::OpenBox, a);
        PressAt(Point(610, 110), update);
        EXPECT_FALSE(a->IsOpen);
        EXPECT_FALSE(b->IsOpen) << "the press that closed the other box opens none";
        EXPECT_EQ(DropDownBox::OpenBox, nullptr);
        PressAt(Point(610, 110), update);
        EXPECT_TRUE(b->IsOpen);
        // This also leaves both boxes closed, so the second pass starts with OpenBox null.
        PressAt(Point(610, 110), update);
        EXPECT_FALSE(b->IsOpen) << "a second press on the caption closes it";
    }
}

TEST_F(DropDowns, HoveredRowsRaiseValueChangedOnceAfterClosingAndCodeNever)
{
    DropDownBox* box = Box(100.0f, 100.0f);
    const auto update = [&]
    {
        box->Update();
    };
    // Selecting from code must not look like a choice by the player, so the frame after it raises
    // nothing.
    box->set_CurrentSelection(2);
    Tick(update);
    EXPECT_FALSE(box->get_ValueChanged());
    EXPECT_EQ(std::string(Managed::ToUtf8(box->get_Currentstring())), "Three");

    PressAt(Point(110, 110), update);
    ASSERT_TRUE(box->IsOpen);
    // Rows are a whole number of pixels apart, so the spacing is cut before it is used to place
    // the pointer.
    const int32_t pitch = int32_t(box->spacing);
    const Rect list = box->get_rectDropdownArea();
    EXPECT_EQ(list.height(), float(3 * pitch));
    // One pixel past the first row's height is the start of row 1.
    MKMain::MousePoint = Point(120, int32_t(list.y()) + pitch + 1);
    Tick(update);
    EXPECT_EQ(box->get_CurrentSelection(), 1);
    EXPECT_FALSE(box->get_ValueChanged()) << "nothing is raised while open";
    // The bottom edge lies exactly three rows below the top, and 3 would be one past the last
    // index, so the row has to be held at 2.
    MKMain::MousePoint = Point(120, int32_t(list.yMax()));
    Tick(update);
    EXPECT_EQ(box->get_CurrentSelection(), 2) << "the list's bottom edge is the last row";
    MKMain::MousePoint = Point(120, int32_t(list.y()) + 2);
    Tick(update);
    EXPECT_EQ(box->get_CurrentSelection(), 0);

    Mouse(true);
    Tick(update);
    EXPECT_FALSE(box->IsOpen) << "a press on a row closes the box";
    EXPECT_EQ(box->get_CurrentSelection(), 0) << "and keeps the row";
    // The value was 2 when the box opened and is 0 now. Rows passed over in between raised
    // nothing; only the closing frame reports the change.
    EXPECT_TRUE(box->get_ValueChanged());
    Mouse(false);
    Tick(update);
    EXPECT_FALSE(box->get_ValueChanged()) << "for one frame";

    MKHUD::set_CurrentMessageBox(
        Game::MessageBox::New(Managed::NewString("Box"), MKMain::Font48, Game::MessageBoxPrompt::Okay, 400, 300));
    PressAt(Point(110, 110), update);
    EXPECT_FALSE(box->IsOpen) << "inert under a message box";
}

TEST_F(DropDowns, BordersAndOutlinesThickenOnNarrowScreens)
{
    EXPECT_EQ(Box(0.0f, 0.0f)->BorderWidth, 1);
    EXPECT_EQ(ScrollBar::New(ScrollBarType::Horizontal, 0, 10, 1, Rect(0, 0, 110, 20))->OutlineWidth, 1);
    // One pixel under 1280 is already narrow for the drop-down box. New objects are made after
    // each change, so the checks read widths chosen at creation.
    g_ScreenWidth = 1279;
    EXPECT_EQ(Box(0.0f, 0.0f)->BorderWidth, 2);
    EXPECT_EQ(ScrollBar::New(ScrollBarType::Horizontal, 0, 10, 1, Rect(0, 0, 110, 20))->OutlineWidth, 1)
        << "the slider asks the design area, not the screen";
    MKMain::SCREENAREA = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
    EXPECT_EQ(ScrollBar::New(ScrollBarType::Horizontal, 0, 10, 1, Rect(0, 0, 110, 20))->OutlineWidth, 2);
    // A box without entries has no current choice to index, and it gives an empty text instead.
    DropDownBox* empty = DropDownBox::New(MKMain::Font48);
    EXPECT_EQ(std::string(Managed::ToUtf8(empty->get_Currentstring())), "");
}

TEST_F(Widgets, ASliderStopsAtTheTrackEndsSnapsToTheSlotOfItsCentreAndJumpsToAClickedSlot)
{
    // Eleven 20-pixel slots.
    ScrollBar* bar = ScrollBar::New(ScrollBarType::Horizontal, 0, 10, 1, Rect(100.0f, 50.0f, 220.0f, 20.0f));
    const auto update = [&]
    {
        bar->Update();
    };
    EXPECT_EQ(bar->Slider.width(), 20.0f);
    EXPECT_EQ(bar->get_CurrentValue(), 0);
    bar->set_CurrentValue(3);
    EXPECT_EQ(bar->Slider.x(), 160.0f);
    Tick(update);
    EXPECT_EQ(bar->get_CurrentValue(), 3);
    // A second frame with nothing new, so a change reported for the value set from code is over by
    // now.
    Tick(update);
    EXPECT_FALSE(bar->ValueChanged);

    // The game's mouse axes count one unit per device pixel, and the screen is 1280 wide.
    const auto drag = [&](float pixels)
    {
        Input().SetMouseDelta(Vector2f(pixels, 0.0f));
        Tick(update);
    };
    // The slider covers 160 to 180, so this point takes hold of it. The first drag has no movement
    // and serves only to start the hold.
    MKMain::MousePoint = Point(165, 60);
    Mouse(true);
    drag(0.0f);
    ASSERT_TRUE(bar->UnderMouseControl);
    drag(-500.0f);
    EXPECT_EQ(bar->Slider.x(), 100.0f) << "stops at the left end";
    drag(1000.0f);
    EXPECT_EQ(bar->Slider.xMax(), 320.0f) << "stops at the right end";
    // The slider's left side was at 320 - 20 = 300, so it goes to 199. It stays between slots for
    // as long as the button is held.
    drag(-101.0f);
    EXPECT_EQ(bar->Slider.x(), 199.0f);
    Mouse(false);
    Tick(update);
    // The centre is 109 pixels into the track, and 109 / 20 cut to a whole number is slot 5, which
    // starts at 200. Cutting the left side instead would give slot 4.
    EXPECT_EQ(bar->Slider.x(), 200.0f) << "snapped to the slot of its centre (209)";
    EXPECT_EQ(bar->get_CurrentValue(), 5);
    EXPECT_TRUE(bar->ValueChanged);
    Tick(update);
    EXPECT_FALSE(bar->ValueChanged);

    // The slider now covers 200 to 220, so this press lands on the bare track. It is 185 pixels
    // in, which is slot 9, starting at 280.
    MKMain::MousePoint = Point(285, 55);
    Mouse(true);
    Tick(update);
    EXPECT_EQ(bar->Slider.x(), 280.0f) << "a track click moves it to the slot under the mouse";
    Mouse(false);
    Tick(update);
    EXPECT_EQ(bar->get_CurrentValue(), 9);
}

TEST_F(Widgets, TheTwoMenuSlideStartsTheNewMenuPastTheRightEdgeAndDropsAPendingStateChange)
{
    MenuSystem* first = Menu(3, 8);
    MenuSystem* second = Menu(3, 8);
    MenuSystem* third = Menu(3, 8);
    // With this offset the expected start is 1280 - 96 + 16 = 1200.
    third->OffsetX = 96.0f;
    MKMain::StartMenuTransition(first, second, Game::GameState::Options);
    ASSERT_TRUE(MKMain::bAssignNewGameState);

    // The second menu was still due to slide in, and it is now the one that leaves, so its two
    // direction flags have to swap.
    MKMain::StartMenuTransition(second, third);
    EXPECT_FLOAT_EQ(third->TransitionOffset.x, 1200.0f);
    EXPECT_TRUE(third->get_Active());
    EXPECT_TRUE(third->TransitionIn);
    EXPECT_FALSE(third->TransitionOut);
    EXPECT_TRUE(second->TransitionOut);
    EXPECT_FALSE(second->TransitionIn);
    EXPECT_TRUE(MKMain::MenuTransitioning);
    EXPECT_FALSE(MKMain::bAssignNewGameState) << "the slide ends without a state change";
    EXPECT_FALSE(MKMain::bMenuTransitionIn) << "the new menu waits for the old one to leave";

    // No frames are run in this test, so the earlier slide never finishes and its flag is lowered
    // by hand.
    MKMain::MenuTransitioning = false;
    MenuSystem* alone = Menu(3, 8);
    MKMain::StartMenuTransition(alone);
    EXPECT_TRUE(MKMain::bMenuTransitionIn) << "with nothing sliding out the slide-in starts at once";
    EXPECT_TRUE(MKMain::MenuTransitioning);
    EXPECT_FLOAT_EQ(alone->TransitionOffset.x, MKMain::SCREENAREA.xMax() - alone->OffsetX + 16.0f);
}

TEST(ShellHelpers, InterpolationTruncationAndFocus)
{
    EXPECT_FLOAT_EQ(MKMain::FindPointBetweenValues(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(MKMain::FindPointBetweenValues(10.0f, 20.0f, 1.0f), 20.0f);
    // The fraction is cut towards zero, so -1.7 becomes -1, where rounding down would give -2.
    const VorlaEngine::Vector2 truncated = MKMain::MakeInt(VorlaEngine::Vector2(-1.7f, 2.9f));
    EXPECT_FLOAT_EQ(truncated.x, -1.0f);
    EXPECT_FLOAT_EQ(truncated.y, 2.0f);
    EXPECT_FALSE(MKMain::ReceivedAnyPadButtonPress());

    auto* shell = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
    // isFocused is static and this test has no fixture to reset it, so the old value is kept and
    // put back at the end.
    const bool before = MKMain::isFocused;
    shell->OnApplicationPause(true);
    EXPECT_FALSE(MKMain::get_IsFocused());
    shell->OnApplicationFocus(true);
    EXPECT_TRUE(MKMain::get_IsFocused());
    MKMain::isFocused = before;
}

class CritterArt : public Widgets
{
protected:
    using Textures = Managed::ArrayOf<VorlaEngine::Texture2D*>;

    static Textures* NewTextures(int32_t length)
    {
        return reinterpret_cast<Textures*>(Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), length));
    }

    void SetUp() override
    {
        Widgets::SetUp();
        // Both texture sets are static, so they are saved here and restored in TearDown before the
        // base fixture goes.
        m_SavedDebug = MKMain::texDebug;
        m_SavedStorm = MKMain::texStorm;
        // The highest critter entry is 37, so 38 is the shortest set that holds them all. Each
        // slot gets a texture of its own, so a swap to a wrong place shows.
        MKMain::texDebug = NewTextures(38);
        for (int32_t i = 0; i < 38; ++i)
        {
            (*MKMain::texDebug)[i] = NewTexture(4, 4, ("debug" + std::to_string(i)).c_str());
        }
        m_Shell = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
        m_Shell->texCustomCritter = nullptr;
        // The slots start out null and are filled by SetCustomCritterArt; a null in slot 0 later
        // shows that nothing was saved.
        m_Shell->texDefaultCritters = NewTextures(7);
        m_Shell->texCustomCritters = NewTextures(7);
        for (int32_t i = 0; i < 7; ++i)
        {
            (*m_Shell->texCustomCritters)[i] = NewTexture(4, 4, ("custom" + std::to_string(i)).c_str());
        }
    }

    void TearDown() override
    {
        MKMain::texDebug = m_SavedDebug;
        MKMain::texStorm = m_SavedStorm;
        Widgets::TearDown();
    }

    // Copies the pointers as they stand, so a set can be compared before and after a swap that
    // changes the array in place.
    std::vector<VorlaEngine::Texture2D*> Set() const
    {
        std::vector<VorlaEngine::Texture2D*> all;
        for (int32_t i = 0; i < MKMain::texDebug->Length(); ++i)
        {
            all.push_back((*MKMain::texDebug)[i]);
        }
        return all;
    }

    // Slot i of the default and custom arrays belongs to entry kEntries[i] of the shared set: slot
    // 0 to entry 5 and slot 6 to entry 37.
    static constexpr int32_t kEntries[] = {5, 30, 31, 32, 35, 36, 37};
    MKMain* m_Shell = nullptr;
    Textures* m_SavedDebug = nullptr;
    Textures* m_SavedStorm = nullptr;
};

TEST_F(CritterArt, WithoutACustomPictureNothingChangesButTheDefaultsAreSavedOnce)
{
    const std::vector<VorlaEngine::Texture2D*> original = Set();
    m_Shell->SetCustomCritterArt(true);
    EXPECT_EQ(Set(), original);
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ((*m_Shell->texDefaultCritters)[i], original[kEntries[i]]) << i;
    }
    (*MKMain::texDebug)[5] = NewTexture(4, 4, "later");
    // Entry 5 holds another texture by now, so a second save would show up in slot 0.
    m_Shell->SetCustomCritterArt(false);
    EXPECT_EQ((*m_Shell->texDefaultCritters)[0], original[5]) << "the defaults are saved only on first use";
}

TEST_F(CritterArt, SwapsTheCritterEntriesBothWaysAndIsIdempotent)
{
    const std::vector<VorlaEngine::Texture2D*> original = Set();
    m_Shell->texCustomCritter = NewTexture(4, 4, "custom");
    m_Shell->SetCustomCritterArt(true);
    // If the second call saved the defaults again, it would save the custom textures, and
    // switching back could no longer restore the original set.
    m_Shell->SetCustomCritterArt(true);
    std::vector<VorlaEngine::Texture2D*> expected = original;
    for (int32_t i = 0; i < 7; ++i)
    {
        expected[kEntries[i]] = (*m_Shell->texCustomCritters)[i];
    }
    EXPECT_EQ(Set(), expected) << "only the critter entries change";
    m_Shell->SetCustomCritterArt(false);
    EXPECT_EQ(Set(), original);
}

TEST_F(CritterArt, ShortSetsAreLeftAloneAndStormInheritsTheSharedSet)
{
    m_Shell->texCustomCritter = NewTexture(4, 4, "custom");
    // Three textures where seven are needed. The whole swap has to be refused, since a partial one
    // would mix both kinds of art.
    m_Shell->texCustomCritters = NewTextures(3);
    const std::vector<VorlaEngine::Texture2D*> original = Set();
    const std::string reports = CaptureReports(
        [&]
        {
            m_Shell->SetCustomCritterArt(true);
            m_Shell->SetCustomCritterArt(true);
        });
    EXPECT_EQ(Set(), original);
    EXPECT_LE(CountOccurrences(reports, "too short"), 1u) << "warned once at most";
    // The short set is turned down before the defaults are saved, so slot 0 is still null.
    EXPECT_EQ((*m_Shell->texDefaultCritters)[0], nullptr);

    // Two slots longer than the shared set: 0 to 37 are filled from it, and the last one shows
    // that copying stops there.
    MKMain::texStorm = NewTextures(40);
    MKMain::SetupTextureInheritence();
    for (int32_t i = 0; i < 38; ++i)
    {
        EXPECT_EQ((*MKMain::texStorm)[i], original[i]) << i;
    }
    EXPECT_EQ((*MKMain::texStorm)[39], nullptr) << "entries past the shared set are left alone";
}
} // namespace
