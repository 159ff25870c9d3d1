// The title screen's drawing: the title picture that rises as the main list leaves, the level lists
// with their titles, the special rows' scores and padlocks and the special level's picture.
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
namespace
{
namespace T = MenuTexts;
using VorlaEngine::Vector2;

// A null menu counts as not sliding, so callers can test a list without checking it first.
bool SlidingOut(const MenuSystem* menu)
{
    return menu != nullptr && menu->TransitionOut;
}

void Show(Message* message, bool visible)
{
    if (message != nullptr)
    {
        message->Visible = visible;
    }
}

void DrawListTitle(VorlaEngine::Texture2D* title)
{
    WidgetDrawing::Picture(title, MKHUD::vecTitlePos, MKHUD::vecTitleOrigin, MKHUD::cWhite, 1.0f, 0.0f);
}

// An index outside the array, or a missing array, gives null instead of reading past the end.
// DrawSpecialList relies on this because it derives its index from the selection.
VorlaEngine::Texture2D* PictureAt(Managed::ArrayOf<VorlaEngine::Texture2D*>* pictures, int32_t i)
{
    return pictures != nullptr && i >= 0 && i < pictures->Length() ? (*pictures)[i] : nullptr;
}
} // namespace

// Draws back to front inside one sprite batch: title picture, main list, custom list, special
// list, then the campaign list through DrawCampaignList. It draws nothing until all four lists
// exist, and the batch is begun only after that check.
void MKMainMenu::Draw()
{
    if (MKMain::SpriteBatch == nullptr || MainMenu == nullptr || SPCampaignMenu == nullptr ||
        menuCustomLevels == nullptr || menuSpecialLevels == nullptr)
    {
        return;
    }
    MKMain::BeginSpritebatch(SpriteSortMode::Immediate);

    // A position of exactly zero means not placed yet. The title then starts centred across and
    // 256 above the top edge; its y is worked out again below whenever the main list is active.
    if (vecMainTitlePos.x == 0.0f && vecMainTitlePos.y == 0.0f)
    {
        vecMainTitlePos = Vector2(MKMain::TITLESAFEAREA.center().x, -256.0f);
    }
    if (MainMenu->get_Active())
    {
        const float c = MKMain::SCREENAREA.center().y;
        const float h = MainMenu->get_VerticalHeightFloat();
        // The distance the list covers to leave by the right edge, plus 16 to spare. Dividing the
        // current offset by it gives the share of the slide done, with a guard against a zero
        // distance.
        const float travel = MKMain::SCREENAREA.xMax() + 16.0f - MainMenu->get_OffsetX();
        const float slid = travel != 0.0f ? MainMenu->TransitionOffset.x / travel : 0.0f;
        // Title (256 high) and list are centred as one block, and the title climbs 512 over a full
        // slide. With c = 360 and h = 300 it rests at 82 and ends at -430. LayOutMainList uses the
        // same sum for the rows, so change both together.
        vecMainTitlePos.y = c - (h + 256.0f) * 0.5f - 512.0f * slid;
        // While a level list is leaving, the title picture is held back even though the main list
        // is already active.
        if (!SlidingOut(SPCampaignMenu) && !SlidingOut(menuCustomLevels) && !SlidingOut(menuSpecialLevels))
        {
            WidgetDrawing::Picture(MKMain::texTitleMain, vecMainTitlePos, MKMain::texTitleMainOrigin, MKHUD::cWhite,
                                   1.0f, 0.0f);
        }
    }

    // Hidden on each pass, so a notice shows only if something sets it visible again after this
    // point.
    for (Message* notice : {msgNotBeaten, msgUnlockNeeded, msgBeatSpecial, msgBeatStage, msgPerfect, msgSomeSaved})
    {
        Show(notice, false);
    }
    if (MainMenu->get_Active())
    {
        MainMenu->Draw();
    }
    Show(msgBack, false);

    if (menuCustomLevels->get_Active())
    {
        // The test looks at the other two level lists, not at this one. A leaving list therefore
        // keeps its title while the arriving list waits, and the two titles don't overlap.
        if (!SlidingOut(menuSpecialLevels) && !SlidingOut(SPCampaignMenu))
        {
            DrawListTitle(MKHUD::texTitleCustomSP);
        }
        // The captions are file names and shared names: their markup is shown as written.
        MKMain::SpriteBatch->SetRichText(false, DrawPersistence::Continuous);
        menuCustomLevels->Draw();
        // Rich text has to go back on here, or whatever is drawn afterwards would show its markup
        // as plain text.
        MKMain::SpriteBatch->SetRichText(true, DrawPersistence::Continuous);
        if (menuCustomLevels->Count() == 0 && !menuCustomLevels->get_Transitioning() && MKMain::Font30 != nullptr)
        {
            // An empty list says so rather than leaving a blank page.
            Managed::String* none = Managed::NewString(T::kNoCustomLevels);
            const Vector2 size = WidgetDrawing::Measure(MKMain::Font30, none);
            const Vector2 centre = MKMain::TITLESAFEAREA.center();
            // The corner is cut to whole pixels: a centre of 640 and a width of 301 give 489.5,
            // drawn at 489.
            MKMain::SpriteBatch->Drawstring(
                MKMain::Font30, none,
                Vector2(float(int32_t(centre.x - size.x * 0.5f)), float(int32_t(centre.y - size.y * 0.5f))),
                MKHUD::cBlack);
        }
        Show(msgBack, true);
    }

    if (menuSpecialLevels->get_Active())
    {
        DrawSpecialList();
    }
    else
    {
        for (int32_t i = 0; msgSpecialLock != nullptr && i < msgSpecialLock->Length(); ++i)
        {
            Show((*msgSpecialLock)[i], false);
        }
    }

    if (!DrawCampaignList())
    {
        return;
    }
    MKMain::SpriteBatch->End();
    lastMenuNumber = currentMenuNumber;
}

void MKMainMenu::DrawSpecialList()
{
    MenuSystem* menu = menuSpecialLevels;
    if (!SlidingOut(menuCustomLevels) && !SlidingOut(SPCampaignMenu))
    {
        DrawListTitle(MKHUD::texTitleSpecial);
    }
    menu->Draw();
    // During a slide only the title and rows are drawn; scores, padlocks, the back message and the
    // picture wait until the list is at rest.
    if (menu->get_Transitioning())
    {
        return;
    }
    Show(msgBack, true);

    PlayerStoredInfo* info = MKMain::PlayerInfo;
    Managed::List<Managed::String*>* scores = info != nullptr ? info->SpecialScores : nullptr;
    Managed::ArrayOf<bool>* unlocked = info != nullptr ? info->SpecialUnlocked : nullptr;
    const auto isUnlocked = [&](int32_t i)
    {
        // Without a profile, or with a table too short for the row, the level counts as locked.
        return unlocked != nullptr && i >= 0 && i < unlocked->Length() && (*unlocked)[i];
    };
    // Scores and rows are paired by index, so the loop stops at the shorter of the two. A null
    // score skips only the text; the padlock test still runs for that row.
    for (int32_t i = 0; scores != nullptr && i < scores->Count() && i < menu->Count(); ++i)
    {
        const float y = (*menu->MenuEntryList)[i].Position.y;
        const Vector2 at(MKMain::TITLESAFEAREA.xMax() - 64.0f, y);
        Managed::String* score = (*scores)[i];
        if (score != nullptr)
        {
            if (get_DrawOutlines() && MKMain::MKHUD != nullptr)
            {
                MKMain::MKHUD->DrawOutline(MKMain::Font24, score, at, MKHUD::cWhite, 1.0f);
            }
            MKMain::SpriteBatch->Drawstring(MKMain::Font24, score, at, MKHUD::cBlack);
        }
        if (!isUnlocked(i))
        {
            // The padlock sits 64 inside the left edge and is lined up with the middle of the
            // row's text, less the shared unlock offset.
            const Vector2 lock(MKMain::TITLESAFEAREA.x() + 64.0f - vecUnlockOffset.x,
                               y + menu->TextHeight * 0.5f - vecUnlockOffset.y);
            WidgetDrawing::Picture(MKHUD::texLock, lock, MKIngame::vec32, MKHUD::cBlack, 0.75f, 1.0f);
        }
    }

    const int32_t selection = menu->get_CurrentSelection();
    const int32_t locks = msgSpecialLock != nullptr ? msgSpecialLock->Length() : 0;
    // All messages go off first, so moving the selection can't leave the previous row's message
    // showing.
    for (int32_t i = 0; i < locks; ++i)
    {
        Show((*msgSpecialLock)[i], false);
    }
    if (locks >= 2)
    {
        // Message 0 belongs to a locked selection and message 1 to an unlocked one.
        Show((*msgSpecialLock)[isUnlocked(selection) ? 1 : 0], true);
    }
    if (locks >= 3)
    {
        Show((*msgSpecialLock)[2], false);
    }
    // Message 0 serves as the height anchor even when message 1 is the one showing, which is why
    // it is checked for null here.
    if (locks >= 1 && (*msgSpecialLock)[0] != nullptr && selection >= 0)
    {
        const Vector2 at(MKMain::SCREENAREA.center().x, (*msgSpecialLock)[0]->Position.y + 24.0f);
        // The special levels' pictures start at index 12 of the achievement pictures, so selection
        // 3 takes picture 15.
        WidgetDrawing::Picture(PictureAt(MKHUD::get_texAchievement(), selection + 12), at, Vector2(256.0f, 0.0f),
                               MKHUD::cWhite, 1.0f, 0.0f);
    }
}
} // namespace Game
